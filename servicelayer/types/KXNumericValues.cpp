/*
 * Implements the numeric attribute values: a base that carries a unit symbol and an estimated
 * flag, a point value made of parameterized points, a range with optional bounds, and a plain
 * integer. Each type is built from an XML node by its node constructor, which CreateOne reaches
 * through MessageFactory, and is written back with CreateXMLNode. The point and range writers let
 * UnittedRealDataType write its two elements before adding their own. A range bound is tracked
 * twice: a bit in m_rangeType says whether it is present, and its double holds the number or NaN,
 * so the reader, writer, setters and clearers change both together. StaticInit and StaticShutdown
 * hand each type's static factory and type string to the shared registration helpers.
 */
#include "KXNumericValues.h"

#include <limits>

#include "KXValueRegistration.h"
#include "hvxMessage.h"
#include "hvxNumberText.h"
#include "hvxSLFormat.h"

namespace {

// Bit masks for m_rangeType: 1 marks a present low bound and 2 a present high one, so 3 means both
// and 0 neither.
constexpr unsigned kLowBound = 1;
constexpr unsigned kHighBound = 2;

// An absent bound holds this; the range type, not the number, says whether a bound is there.
double AbsentBound() { return std::numeric_limits<double>::signaling_NaN(); }

std::string BoundText(bool present, double value)
{
    if (!present)
        return "NaN";
    // 64 bytes is well above the longest %.17e output of a double, which is about 25 characters.
    char buffer[64] = {};
    FormatToFixedBuffer(buffer, "%.17e", value);
    return buffer;
}

// Reads one bound: "NaN" leaves it absent, any other text sets it.
void ReadBound(const XmlNode<char>* bound, unsigned bit, double* value, unsigned* rangeType)
{
    // A missing child element leaves both the value and its bit as the caller set them; the node
    // constructor has already made the value NaN and the bit clear.
    if (!bound)
        return;
    if (hvx::internal::IsNaNText(bound)) {
        *rangeType &= ~bit;
        *value = AbsentBound();
        return;
    }
    *value = hvx::internal::ReadDoubleText(bound);
    *rangeType |= bit;
}

}  // namespace

// ---- UnittedRealDataType

UnittedRealDataType::UnittedRealDataType() = default;
UnittedRealDataType::~UnittedRealDataType() = default;

// Reads the common IDataValue attributes first, then the Estimated flag and the UnitSymbol text;
// derived node constructors run this before reading their own members.
UnittedRealDataType::UnittedRealDataType(const XmlNode<char>* node)
{
    LoadCommonAttributes(node);
    ReadMembers(node, Member::Bool("Estimated", &m_estimated), Member::Text("UnitSymbol", &m_unitSymbol));
}

void UnittedRealDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // This is the base part of every derived writer: PointDataType and RangeDataType call it
    // first, so Estimated and UnitSymbol come before their own elements.
    MessageWriter(element).Bool("hbt:Estimated", m_estimated).Text("hbt:UnitSymbol", m_unitSymbol);
}

UnittedRealDataType& UnittedRealDataType::operator=(const UnittedRealDataType& other)
{
    // Copies the IDataValue part before this class's two fields, so derived assignments that call
    // this get the whole base state.
    IDataValue::operator=(other);
    m_estimated = other.m_estimated;
    m_unitSymbol = other.m_unitSymbol;
    return *this;
}

bool UnittedRealDataType::IsEstimated() const { return m_estimated; }
void UnittedRealDataType::SetIsEstimated(bool estimated) { m_estimated = estimated; }
std::string UnittedRealDataType::GetUnitSymbol() const { return m_unitSymbol; }
void UnittedRealDataType::SetUnitSymbol(const std::string& unitSymbol) { m_unitSymbol = unitSymbol; }

// ---- PointValueWithParameters

PointValueWithParameters::PointValueWithParameters() : m_valueParameters(new ParameterReferencesAndValues()) {}
PointValueWithParameters::~PointValueWithParameters() = default;

// Unlike the default constructor, this one allocates no ParameterReferencesAndValues up front;
// m_valueParameters holds whatever the reader sets for the "ValueParameters" child.
PointValueWithParameters::PointValueWithParameters(const XmlNode<char>* node)
{
    MessageReader(node).Double("Value", &m_value).EagerObject("ValueParameters", &m_valueParameters);
}

SmartPtr<PointValueWithParameters> PointValueWithParameters::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<PointValueWithParameters>(node);
}

void PointValueWithParameters::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Double("hbt:Value", m_value).ObjectAlways("hbt:ValueParameters", m_valueParameters);
}

PointValueWithParameters& PointValueWithParameters::operator=(const PointValueWithParameters& other)
{
    // Assigns the SmartPtr itself; no new parameter list is made here.
    m_value = other.m_value;
    m_valueParameters = other.m_valueParameters;
    return *this;
}

double PointValueWithParameters::GetValue() const { return m_value; }
void PointValueWithParameters::SetValue(double value) { m_value = value; }
SmartPtr<ParameterReferencesAndValues> PointValueWithParameters::GetValueParameters() const
{
    return m_valueParameters;
}
void PointValueWithParameters::SetValueParameters(const SmartPtr<ParameterReferencesAndValues>& valueParameters)
{
    m_valueParameters = valueParameters;
}

// ---- PointDataType

TypedDataValueFactory<PointDataType>* PointDataType::s_factory = nullptr;

PointDataType::PointDataType() : m_parameters(new Parameters()) {}
PointDataType::~PointDataType() = default;

// Reads the base fields through UnittedRealDataType first, then the "Point" children into m_points
// and the "Parameters" child.
PointDataType::PointDataType(const XmlNode<char>* node) : UnittedRealDataType(node)
{
    ReadMembers(node, Member::Items("Point", &m_points), Member::EagerObject("Parameters", &m_parameters));
}

SmartPtr<PointDataType> PointDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<PointDataType>(node);
}

void PointDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // The base elements go first; the writer below then adds the isNotApplicable attribute, the
    // Parameters element and one hbt:Point for each entry of m_points.
    UnittedRealDataType::CreateXMLNode(element);
    // Import requests always state the value as applicable.
    MessageWriter(element)
        .AttrText("hbt:isNotApplicable", "false")
        .ObjectAlways("hbt:Parameters", m_parameters)
        .Items("hbt:Point", m_points);
}

std::string PointDataType::GetNodeName() const { return "PointDataValue"; }
std::string PointDataType::GetTypeString() const { return AttributeTypes::POINT_TYPE_STRING; }

PointDataType& PointDataType::operator=(const PointDataType& other)
{
    UnittedRealDataType::operator=(other);
    m_parameters = other.m_parameters;
    m_points = other.m_points;
    return *this;
}

// Returns the stored vector itself, so callers can add, remove or reorder points, including null
// ones that AddPoint would refuse.
std::vector<SmartPtr<PointValueWithParameters>>& PointDataType::AccessPoints() { return m_points; }

void PointDataType::AddPoint(SmartPtr<PointValueWithParameters> point)
{
    if (point)
        m_points.push_back(point);
}

SmartPtr<Parameters> PointDataType::GetParameters() const { return m_parameters; }
void PointDataType::SetParameters(const SmartPtr<Parameters>& parameters) { m_parameters = parameters; }

// Passes s_factory and the POINT type string to StartTypedFactory; StaticShutdown hands the same
// pointer to StopRegistry, so it belongs after StaticInit.
void PointDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::POINT_TYPE_STRING); }

void PointDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- RangeDataType

TypedDataValueFactory<RangeDataType>* RangeDataType::s_factory = nullptr;

// Both bounds start absent and m_rangeType stays 0, so a new range is empty.
RangeDataType::RangeDataType() : m_low(AbsentBound()), m_high(AbsentBound()) {}
RangeDataType::~RangeDataType() = default;

// The bounds are set absent before reading, so a missing LowValue or HighValue child, which
// ReadBound skips, still leaves a defined NaN. Example: LowValue "NaN" with HighValue "5" gives
// m_rangeType 2, so IsOpenEndedHigh is true and GetHigh returns 5.
RangeDataType::RangeDataType(const XmlNode<char>* node)
    : UnittedRealDataType(node), m_low(AbsentBound()), m_high(AbsentBound())
{
    ReadBound(XmlFindChild(node, "LowValue"), kLowBound, &m_low, &m_rangeType);
    ReadBound(XmlFindChild(node, "HighValue"), kHighBound, &m_high, &m_rangeType);
}

SmartPtr<RangeDataType> RangeDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RangeDataType>(node);
}

void RangeDataType::CreateXMLNode(XmlNode<char>* element) const
{
    UnittedRealDataType::CreateXMLNode(element);
    // The bound texts follow the presence bits, not the stored doubles, so an absent bound always
    // writes "NaN" whatever m_low or m_high holds.
    MessageWriter(element)
        .AttrText("hbt:isNotApplicable", "false")
        .Text("hbt:LowValue", BoundText(HasLowBound(), m_low))
        .Text("hbt:HighValue", BoundText(HasHighBound(), m_high));
}

std::string RangeDataType::GetNodeName() const { return "RangeDataValue"; }
std::string RangeDataType::GetTypeString() const { return AttributeTypes::RANGE_TYPE_STRING; }

RangeDataType& RangeDataType::operator=(const RangeDataType& other)
{
    UnittedRealDataType::operator=(other);
    m_low = other.m_low;
    m_high = other.m_high;
    m_rangeType = other.m_rangeType;
    return *this;
}

unsigned RangeDataType::GetRangeType() const { return m_rangeType; }
// The four shape tests compare the whole bit set: 0 is empty, 1 is low only, 2 is high only and 3
// is both. HasLowBound and HasHighBound test single bits, so a value of 3 passes both of those but
// neither open-ended test.
bool RangeDataType::IsEmptyRange() const { return m_rangeType == 0; }
bool RangeDataType::IsOpenEndedLow() const { return m_rangeType == kLowBound; }
bool RangeDataType::IsOpenEndedHigh() const { return m_rangeType == kHighBound; }
bool RangeDataType::IsCompleteRange() const { return m_rangeType == (kLowBound | kHighBound); }
bool RangeDataType::HasLowBound() const { return (m_rangeType & kLowBound) != 0; }
bool RangeDataType::HasHighBound() const { return (m_rangeType & kHighBound) != 0; }
double RangeDataType::GetLow() const { return m_low; }
double RangeDataType::GetHigh() const { return m_high; }

// Setting a bound always marks it present; for example, SetLow on an empty range moves m_rangeType
// from 0 to 1.
void RangeDataType::SetLow(double low)
{
    m_low = low;
    m_rangeType |= kLowBound;
}

void RangeDataType::SetHigh(double high)
{
    m_high = high;
    m_rangeType |= kHighBound;
}

// Resets the value to NaN along with the bit, so GetLow matches the absent state; on a complete
// range (3) this leaves 2.
void RangeDataType::ClearLow()
{
    m_low = AbsentBound();
    m_rangeType &= ~kLowBound;
}

void RangeDataType::ClearHigh()
{
    m_high = AbsentBound();
    m_rangeType &= ~kHighBound;
}

void RangeDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::RANGE_TYPE_STRING); }

void RangeDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- IntegerDataType

TypedDataValueFactory<IntegerDataType>* IntegerDataType::s_factory = nullptr;

IntegerDataType::IntegerDataType() = default;
IntegerDataType::~IntegerDataType() = default;

// A null node leaves m_value at 0 and also skips the common attributes.
IntegerDataType::IntegerDataType(const XmlNode<char>* node)
{
    if (!node)
        return;
    LoadCommonAttributes(node);
    // Read also when the value is marked not applicable: an empty text throws.
    m_value = hvx::internal::ReadIntText(node);
}

SmartPtr<IntegerDataType> IntegerDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<IntegerDataType>(node);
}

// Writes the number as the element's own text rather than as a child element, so -42 becomes
// "-42"; 64 bytes is far more than any int needs.
void IntegerDataType::CreateXMLNode(XmlNode<char>* element) const
{
    char buffer[64] = {};
    FormatToFixedBuffer(buffer, "%d", m_value);
    MessageWriter(element).OwnText(buffer);
}

std::string IntegerDataType::GetNodeName() const { return "IntegerDataValue"; }
std::string IntegerDataType::GetTypeString() const { return AttributeTypes::INTEGER_TYPE_STRING; }

IntegerDataType& IntegerDataType::operator=(const IntegerDataType& other)
{
    IDataValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

int IntegerDataType::GetValue() const { return m_value; }
void IntegerDataType::SetValue(int value) { m_value = value; }

// Registers under the INTEGER type string, with the same pairing to StaticShutdown as the point
// and range types.
void IntegerDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::INTEGER_TYPE_STRING); }

void IntegerDataType::StaticShutdown() { StopRegistry(s_factory); }
