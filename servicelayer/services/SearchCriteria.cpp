/*
 * Writes the conditions of a criteria search into an XML message. Each SearchValue subclass
 * supplies two halves: GetNodeName names its element and CreateXMLNode fills that element once it
 * exists, so the element itself is made by the caller, either WriteNamedValue here or the
 * criterion. RecordSearchCriterion writes its attribute reference, then a sear:searchValue child
 * that holds the value's named element, and BetweenSearchValue nests its two bound values the same
 * way. The four unitted real kinds share one writer and differ only by name, and the two
 * multi-valued kinds share one list but each writes it under its own element.
 */
#include "SearchCriteria.h"

#include <utility>

#include "hvxMessage.h"
#include "hvxSLFormat.h"

namespace {

// The value's own element, named after it, under `parent`, filled by the value.
void WriteNamedValue(const MessageWriter& parent, const SearchValue& value)
{
    // Adding the "sear:" prefix here means GetNodeName returns a bare local name. For a
    // LowEndSearchValue the element becomes "sear:lowEnd", and for a GreaterThanSearchValue it
    // becomes "sear:greaterThan".
    const std::string name = "sear:" + value.GetNodeName();
    MessageWriter element = parent.Child(name.c_str());
    // The value fills the element only when the child writer tests true. Otherwise nothing of the
    // value is written and this function raises no error.
    if (element)
        value.CreateXMLNode(element.Element());
}

}  // namespace

// ---------------------------------------------------------------- SearchValue

SearchValue::SearchValue() = default;
SearchValue::~SearchValue() = default;

// ---------------------------------------------------------------- UnittedRealCriterionValue

UnittedRealCriterionValue::UnittedRealCriterionValue() = default;
UnittedRealCriterionValue::~UnittedRealCriterionValue() = default;

// Copies the number and the unit. The four named kinds add no fields of their own, so their
// assignments delegate here.
UnittedRealCriterionValue& UnittedRealCriterionValue::operator=(const UnittedRealCriterionValue& other)
{
    m_value = other.m_value;
    m_unit = other.m_unit;
    return *this;
}

void UnittedRealCriterionValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // An empty unit writes no sear:unit attribute at all, so a unitless value carries no unit
    // attribute rather than an empty one.
    if (!m_unit.empty())
        w.AttrText("sear:unit", m_unit);
    char text[64];
    // "%.17e" keeps 17 digits after the point, which is 18 significant digits and enough to carry
    // a double without rounding; 1.5 becomes "1.50000000000000000e+00". The longest output, a
    // negative value with a three-digit exponent, is about 25 characters, well inside the 64-byte
    // buffer.
    FormatToFixedBuffer(text, "%.17e", m_value);
    w.OwnText(text);
}

double UnittedRealCriterionValue::GetValue() const { return m_value; }
void UnittedRealCriterionValue::SetValue(double value) { m_value = value; }
std::string UnittedRealCriterionValue::GetUnit() const { return m_unit; }
void UnittedRealCriterionValue::SetUnit(const std::string& unit) { m_unit = unit; }

// ---------------------------------------------------------------- MultiValuedDiscreteCriterion

MultiValuedDiscreteCriterion::MultiValuedDiscreteCriterion() = default;
MultiValuedDiscreteCriterion::~MultiValuedDiscreteCriterion() = default;

// Replaces the whole list, and the containsAll and containsAny assignments delegate here.
MultiValuedDiscreteCriterion& MultiValuedDiscreteCriterion::operator=(const MultiValuedDiscreteCriterion& other)
{
    m_values = other.m_values;
    return *this;
}

// Returns the live vector, so callers may edit the list in place. The reference stays valid only
// as long as this object lives.
std::vector<std::string>& MultiValuedDiscreteCriterion::AccessValues() { return m_values; }
// Appends without checking for duplicates or empty text.
void MultiValuedDiscreteCriterion::AddValue(const std::string& value) { m_values.push_back(value); }
void MultiValuedDiscreteCriterion::SetValues(const std::vector<std::string>& values) { m_values = values; }

// ---------------------------------------------------------------- the four unitted real kinds

LowEndSearchValue::LowEndSearchValue() = default;
LowEndSearchValue::~LowEndSearchValue() = default;
LowEndSearchValue& LowEndSearchValue::operator=(const LowEndSearchValue& other)
{
    UnittedRealCriterionValue::operator=(other);
    return *this;
}
// These four kinds inherit the number, the unit and the writer, so this name is the only thing
// that tells a low end from a greater-than in the message.
std::string LowEndSearchValue::GetNodeName() const { return "lowEnd"; }

HighEndSearchValue::HighEndSearchValue() = default;
HighEndSearchValue::~HighEndSearchValue() = default;
HighEndSearchValue& HighEndSearchValue::operator=(const HighEndSearchValue& other)
{
    UnittedRealCriterionValue::operator=(other);
    return *this;
}
std::string HighEndSearchValue::GetNodeName() const { return "highEnd"; }

GreaterThanSearchValue::GreaterThanSearchValue() = default;
GreaterThanSearchValue::~GreaterThanSearchValue() = default;
GreaterThanSearchValue& GreaterThanSearchValue::operator=(const GreaterThanSearchValue& other)
{
    UnittedRealCriterionValue::operator=(other);
    return *this;
}
std::string GreaterThanSearchValue::GetNodeName() const { return "greaterThan"; }

LessThanSearchValue::LessThanSearchValue() = default;
LessThanSearchValue::~LessThanSearchValue() = default;
LessThanSearchValue& LessThanSearchValue::operator=(const LessThanSearchValue& other)
{
    UnittedRealCriterionValue::operator=(other);
    return *this;
}
std::string LessThanSearchValue::GetNodeName() const { return "lessThan"; }

// ---------------------------------------------------------------- BetweenSearchValue

BetweenSearchValue::BetweenSearchValue() = default;
BetweenSearchValue::~BetweenSearchValue() = default;

// Copies both bound pointers, so a null bound in the source stays null here.
BetweenSearchValue& BetweenSearchValue::operator=(const BetweenSearchValue& other)
{
    m_lowEnd = other.m_lowEnd;
    m_highEnd = other.m_highEnd;
    return *this;
}

// Each bound is written as its own child, named by that bound's GetNodeName: first sear:lowEnd,
// then sear:highEnd, each carrying its own unit and number.
void BetweenSearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (m_lowEnd)
        WriteNamedValue(w, *m_lowEnd);
    if (m_highEnd)
        WriteNamedValue(w, *m_highEnd);
}

std::string BetweenSearchValue::GetNodeName() const { return "between"; }

SmartPtr<LowEndSearchValue> BetweenSearchValue::GetLowEnd() const { return m_lowEnd; }
void BetweenSearchValue::SetLowEnd(const SmartPtr<LowEndSearchValue>& lowEnd) { m_lowEnd = lowEnd; }
SmartPtr<HighEndSearchValue> BetweenSearchValue::GetHighEnd() const { return m_highEnd; }
void BetweenSearchValue::SetHighEnd(const SmartPtr<HighEndSearchValue>& highEnd) { m_highEnd = highEnd; }

// ---------------------------------------------------------------- BetweenDateTimesSearchValue

BetweenDateTimesSearchValue::BetweenDateTimesSearchValue() = default;
BetweenDateTimesSearchValue::~BetweenDateTimesSearchValue() = default;

BetweenDateTimesSearchValue& BetweenDateTimesSearchValue::operator=(const BetweenDateTimesSearchValue& other)
{
    m_lowEnd = other.m_lowEnd;
    m_highEnd = other.m_highEnd;
    return *this;
}

void BetweenDateTimesSearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    // Both texts are written exactly as stored, with no check that they parse as dates or that the
    // low end comes before the high end.
    MessageWriter(element).Text("sear:lowEnd", m_lowEnd).Text("sear:highEnd", m_highEnd);
}

std::string BetweenDateTimesSearchValue::GetNodeName() const { return "betweenDateTimes"; }

std::string BetweenDateTimesSearchValue::GetLowEnd() const { return m_lowEnd; }
void BetweenDateTimesSearchValue::SetLowEnd(std::string lowEnd) { m_lowEnd = std::move(lowEnd); }
std::string BetweenDateTimesSearchValue::GetHighEnd() const { return m_highEnd; }
void BetweenDateTimesSearchValue::SetHighEnd(std::string highEnd) { m_highEnd = std::move(highEnd); }

// ---------------------------------------------------------------- ContainsSearchValue, DoesNotContainSearchValue

ContainsSearchValue::ContainsSearchValue() = default;
ContainsSearchValue::~ContainsSearchValue() = default;

ContainsSearchValue& ContainsSearchValue::operator=(const ContainsSearchValue& other)
{
    m_value = other.m_value;
    return *this;
}

// The search text becomes the element's own text, with no wrapper child. DoesNotContain writes the
// same way, and only its element name differs.
void ContainsSearchValue::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText(m_value); }
std::string ContainsSearchValue::GetNodeName() const { return "contains"; }
std::string ContainsSearchValue::GetValue() const { return m_value; }
void ContainsSearchValue::SetValue(const std::string& value) { m_value = value; }

DoesNotContainSearchValue::DoesNotContainSearchValue() = default;
DoesNotContainSearchValue::~DoesNotContainSearchValue() = default;

DoesNotContainSearchValue& DoesNotContainSearchValue::operator=(const DoesNotContainSearchValue& other)
{
    m_value = other.m_value;
    return *this;
}

void DoesNotContainSearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).OwnText(m_value);
}
std::string DoesNotContainSearchValue::GetNodeName() const { return "doesNotContain"; }
std::string DoesNotContainSearchValue::GetValue() const { return m_value; }
void DoesNotContainSearchValue::SetValue(const std::string& value) { m_value = value; }

// ---------------------------------------------------------------- ExistsSearchValue, DoesNotExistSearchValue

ExistsSearchValue::ExistsSearchValue() = default;
ExistsSearchValue::~ExistsSearchValue() = default;
// Carries no data: the fixed text "true" fills the element, and only the element name tells exists
// from doesNotExist.
void ExistsSearchValue::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText("true"); }
std::string ExistsSearchValue::GetNodeName() const { return "exists"; }

DoesNotExistSearchValue::DoesNotExistSearchValue() = default;
DoesNotExistSearchValue::~DoesNotExistSearchValue() = default;
void DoesNotExistSearchValue::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText("true"); }
std::string DoesNotExistSearchValue::GetNodeName() const { return "doesNotExist"; }

// ---------------------------------------------------------------- ExactlySearchValue

ExactlySearchValue::ExactlySearchValue() = default;
ExactlySearchValue::~ExactlySearchValue() = default;

ExactlySearchValue& ExactlySearchValue::operator=(const ExactlySearchValue& other)
{
    m_value = other.m_value;
    return *this;
}

void ExactlySearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    char text[64];
    // "%d" renders the int in decimal, so 42 becomes "42" and -7 becomes "-7". No int needs more
    // than a dozen characters, so 64 bytes are enough.
    FormatToFixedBuffer(text, "%d", m_value);
    MessageWriter(element).OwnText(text);
}

std::string ExactlySearchValue::GetNodeName() const { return "exactly"; }
int ExactlySearchValue::GetValue() const { return m_value; }
void ExactlySearchValue::SetValue(int value) { m_value = value; }

// ---------------------------------------------------------------- ContainsAllSearchValue, ContainsAnySearchValue

ContainsAllSearchValue::ContainsAllSearchValue() = default;
ContainsAllSearchValue::~ContainsAllSearchValue() = default;

ContainsAllSearchValue& ContainsAllSearchValue::operator=(const ContainsAllSearchValue& other)
{
    MultiValuedDiscreteCriterion::operator=(other);
    return *this;
}

void ContainsAllSearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes m_values under repeated sear:discrete children. The containsAny writer below uses the
    // same tag, so the name from GetNodeName is the only difference between the two.
    MessageWriter(element).TextItems("sear:discrete", m_values);
}
std::string ContainsAllSearchValue::GetNodeName() const { return "containsAll"; }

ContainsAnySearchValue::ContainsAnySearchValue() = default;
ContainsAnySearchValue::~ContainsAnySearchValue() = default;

ContainsAnySearchValue& ContainsAnySearchValue::operator=(const ContainsAnySearchValue& other)
{
    MultiValuedDiscreteCriterion::operator=(other);
    return *this;
}

void ContainsAnySearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).TextItems("sear:discrete", m_values);
}
std::string ContainsAnySearchValue::GetNodeName() const { return "containsAny"; }

// ---------------------------------------------------------------- TabularColumnContainsSearchValue

TabularColumnContainsSearchValue::TabularColumnContainsSearchValue() = default;
TabularColumnContainsSearchValue::~TabularColumnContainsSearchValue() = default;

TabularColumnContainsSearchValue& TabularColumnContainsSearchValue::operator=(
    const TabularColumnContainsSearchValue& other)
{
    m_value = other.m_value;
    m_colName = other.m_colName;
    return *this;
}

void TabularColumnContainsSearchValue::CreateXMLNode(XmlNode<char>* element) const
{
    // The column name goes in the sear:tabularColumn attribute and the searched text goes in the
    // element's own text. Unlike the unit attribute, the column attribute is set without an empty
    // check.
    MessageWriter(element).AttrText("sear:tabularColumn", m_colName).OwnText(m_value);
}

std::string TabularColumnContainsSearchValue::GetNodeName() const { return "tabularColumnContains"; }
std::string TabularColumnContainsSearchValue::GetValue() const { return m_value; }
void TabularColumnContainsSearchValue::SetValue(const std::string& value) { m_value = value; }
std::string TabularColumnContainsSearchValue::GetColName() const { return m_colName; }
void TabularColumnContainsSearchValue::SetColName(const std::string& colName) { m_colName = colName; }

// ---------------------------------------------------------------- RecordSearchCriterion

RecordSearchCriterion::RecordSearchCriterion() = default;
RecordSearchCriterion::~RecordSearchCriterion() = default;

// Copies all three fields, so a copy keeps the value type too.
RecordSearchCriterion& RecordSearchCriterion::operator=(const RecordSearchCriterion& other)
{
    m_searchAttribute = other.m_searchAttribute;
    m_searchValue = other.m_searchValue;
    m_searchValueType = other.m_searchValueType;
    return *this;
}

void RecordSearchCriterion::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    w.Object("sear:searchAttribute", m_searchAttribute);
    // The value is written only when a value is set and the writer still tests true after the
    // attribute reference is written. A null value leaves out the whole sear:searchValue child.
    // The result nests sear:searchValue around, for example, sear:greaterThan, whose text is the
    // number.
    if (w && m_searchValue)
        WriteNamedValue(w.Child("sear:searchValue"), *m_searchValue);
}

SmartPtr<AttributeReference> RecordSearchCriterion::GetSearchAttribute() const { return m_searchAttribute; }
void RecordSearchCriterion::SetSearchAttribute(SmartPtr<AttributeReference> searchAttribute)
{
    m_searchAttribute = searchAttribute;
}
SmartPtr<SearchValue> RecordSearchCriterion::GetSearchValue() const { return m_searchValue; }
void RecordSearchCriterion::SetSearchValue(SmartPtr<SearchValue> searchValue) { m_searchValue = searchValue; }
std::string RecordSearchCriterion::GetSearchValueType() const { return m_searchValueType; }
void RecordSearchCriterion::SetSearchValueType(const std::string& searchValueType)
{
    m_searchValueType = searchValueType;
}
