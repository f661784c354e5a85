// Search values and the search criterion that writes them.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "MessageTestSupport.h"
#include "SearchCriteria.h"

namespace {

// Value builds a T through Make with an optional setup (the default does nothing) and upcasts it,
// so every kind fits the same SmartPtr<SearchValue> field of a table case.
template <class T>
SmartPtr<SearchValue> Value(std::function<void(T&)> setUp = [](T&) {})
{
    return SmartPtr<SearchValue>(Make<T>(setUp));
}

// Real builds any numeric kind with a value and a unit string; it serves comparisons and the
// bounds of a between value alike.
template <class T>
SmartPtr<T> Real(double value, const std::string& unit)
{
    return Make<T>([&](T& v) {
        v.SetValue(value);
        v.SetUnit(unit);
    });
}

// A criterion holding only `value`, written into "e".
std::string CriterionXml(const SmartPtr<SearchValue>& value)
{
    RecordSearchCriterion criterion;
    criterion.SetSearchValue(value);
    return WrittenXml(criterion);
}

// InValue wraps the expected value XML in the searchValue element under "e", which is the shape
// CriterionXml produces for a criterion without an attribute.
std::string InValue(const std::string& inner) { return "<e><sear:searchValue>" + inner + "</sear:searchValue></e>"; }

// Numbers are written in scientific notation with 17 fractional digits. For example, 250 becomes
// 2.50000000000000000e+02, and 1e-300 shows the nearest double's tail as ...03e-300. The unit
// attribute is dropped when the unit is empty, but tabular column attributes are kept when empty.
// Exists and does-not-exist write "true".
TEST(ServicesSearchValues, EveryKindWritten)
{
    // what labels a failing case in the output; value is the upcast value and xml is the expected
    // content of searchValue.
    struct Case {
        const char* what;
        SmartPtr<SearchValue> value;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"greater than, with unit", Real<GreaterThanSearchValue>(250, "MPa"),
         "<sear:greaterThan sear:unit=\"MPa\">2.50000000000000000e+02</sear:greaterThan>"},
        {"less than, no unit attribute for an empty unit", Real<LessThanSearchValue>(0.0, ""),
         "<sear:lessThan>0.00000000000000000e+00</sear:lessThan>"},
        {"low end on its own", Real<LowEndSearchValue>(-1.5, "K"),
         "<sear:lowEnd sear:unit=\"K\">-1.50000000000000000e+00</sear:lowEnd>"},
        {"high end on its own", Real<HighEndSearchValue>(1e-300, ""),
         "<sear:highEnd>1.00000000000000003e-300</sear:highEnd>"},
        {"between, low before high", Value<BetweenSearchValue>([](BetweenSearchValue& v) {
             // The high end is set before the low end, yet the low end is written first, so the
             // writer fixes the order. Missing bounds are omitted.
             v.SetHighEnd(Real<HighEndSearchValue>(7200, "kg/m^3"));
             v.SetLowEnd(Real<LowEndSearchValue>(7000, "kg/m^3"));
         }),
         "<sear:between><sear:lowEnd sear:unit=\"kg/m^3\">7.00000000000000000e+03</sear:lowEnd>"
         "<sear:highEnd sear:unit=\"kg/m^3\">7.20000000000000000e+03</sear:highEnd></sear:between>"},
        {"between with only a high end", Value<BetweenSearchValue>([](BetweenSearchValue& v) {
             v.SetHighEnd(Real<HighEndSearchValue>(1, ""));
         }),
         "<sear:between><sear:highEnd>1.00000000000000000e+00</sear:highEnd></sear:between>"},
        {"between without bounds", Value<BetweenSearchValue>(), "<sear:between/>"},
        {"between date times", Value<BetweenDateTimesSearchValue>([](BetweenDateTimesSearchValue& v) {
             // Date-time texts are written unchanged. Both ends are always written, as the
             // following empty case shows with its two empty elements.
             v.SetLowEnd("2019-01-01T00:00:00");
             v.SetHighEnd("2020-06-30T12:00:00");
         }),
         "<sear:betweenDateTimes><sear:lowEnd>2019-01-01T00:00:00</sear:lowEnd><sear:highEnd>2020-06-30T12:00:00"
         "</sear:highEnd></sear:betweenDateTimes>"},
        {"between date times, empty ends still written", Value<BetweenDateTimesSearchValue>(),
         "<sear:betweenDateTimes><sear:lowEnd/><sear:highEnd/></sear:betweenDateTimes>"},
        {"contains, escaped by the printer",
         Value<ContainsSearchValue>([](ContainsSearchValue& v) { v.SetValue("steel & <iron>"); }),
         "<sear:contains>steel &amp; &lt;iron&gt;</sear:contains>"},
        {"contains nothing", Value<ContainsSearchValue>(), "<sear:contains/>"},
        {"does not contain", Value<DoesNotContainSearchValue>([](DoesNotContainSearchValue& v) { v.SetValue("Bar"); }),
         "<sear:doesNotContain>Bar</sear:doesNotContain>"},
        {"exists", Value<ExistsSearchValue>(), "<sear:exists>true</sear:exists>"},
        {"does not exist", Value<DoesNotExistSearchValue>(), "<sear:doesNotExist>true</sear:doesNotExist>"},
        {"exactly minus five", Value<ExactlySearchValue>([](ExactlySearchValue& v) { v.SetValue(-5); }),
         "<sear:exactly>-5</sear:exactly>"},
        {"exactly 0", Value<ExactlySearchValue>(), "<sear:exactly>0</sear:exactly>"},
        {"contains all, duplicates and order kept", Value<ContainsAllSearchValue>([](ContainsAllSearchValue& v) {
             // Duplicates are neither removed nor reordered; each entry becomes its own discrete
             // element in insertion order.
             v.AddValue("Bar");
             v.AddValue("Plate");
             v.AddValue("Bar");
         }),
         "<sear:containsAll><sear:discrete>Bar</sear:discrete><sear:discrete>Plate</sear:discrete>"
         "<sear:discrete>Bar</sear:discrete></sear:containsAll>"},
        {"contains all of nothing", Value<ContainsAllSearchValue>(), "<sear:containsAll/>"},
        {"contains any, empty value kept", Value<ContainsAnySearchValue>([](ContainsAnySearchValue& v) {
             // An empty string in the list still writes an empty discrete element rather than
             // being dropped.
             v.SetValues({"Sheet", ""});
         }),
         "<sear:containsAny><sear:discrete>Sheet</sear:discrete><sear:discrete/></sear:containsAny>"},
        {"tabular column", Value<TabularColumnContainsSearchValue>([](TabularColumnContainsSearchValue& v) {
             v.SetColName("Supplier");
             v.SetValue("Northwind");
         }),
         "<sear:tabularColumnContains sear:tabularColumn=\"Supplier\">Northwind</sear:tabularColumnContains>"},
        {"tabular column with an empty name keeps the attribute", Value<TabularColumnContainsSearchValue>(),
         "<sear:tabularColumnContains sear:tabularColumn=\"\"/>"},
    };
    // Every case goes through a fresh criterion via CriterionXml, and c.what names the case when
    // the comparison fails.
    for (const Case& c : cases)
        EXPECT_EQ(CriterionXml(c.value), InValue(c.xml)) << c.what;
}

SmartPtr<AttributeReference> YieldStrength()
{
    // This is a reference by identity, DB key plus attribute ID 12, which the expected XML writes
    // as dbKey and attributeIdentity.
    return Make<AttributeReference>([](AttributeReference& a) {
        a.SetDBKey("Sample_Alloys");
        a.SetAttributeID(12);
    });
}

std::function<void(XmlNode<char>*)> Criterion(std::function<void(RecordSearchCriterion&)> setUp)
{
    // This has the same shape as Request in the parameters test: a fresh criterion built from
    // setUp, written into the given element.
    return [setUp](XmlNode<char>* e) { Make<RecordSearchCriterion>(setUp)->CreateXMLNode(e); };
}

TEST(ServicesSearchCriterion, Combinations)
{
    const std::string attribute =
        "<sear:searchAttribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>12</hbt:attributeIdentity>"
        "</sear:searchAttribute>";
    // A criterion with neither part writes a bare <e/>. When both are present the attribute always
    // precedes the value, although the setters below run value, type, attribute. The stored search
    // value type text never appears in the output.
    RunWriterTable({
        {"neither attribute nor value", Criterion([](RecordSearchCriterion&) {}), "<e/>"},
        {"only an attribute", Criterion([](RecordSearchCriterion& c) { c.SetSearchAttribute(YieldStrength()); }),
         "<e>" + attribute + "</e>"},
        {"attribute, then the value; the type text is never written",
         Criterion([](RecordSearchCriterion& c) {
             c.SetSearchValue(Real<GreaterThanSearchValue>(250, "MPa"));
             c.SetSearchValueType("GreaterThanSearchValue");
             c.SetSearchAttribute(YieldStrength());
         }),
         "<e>" + attribute +
             "<sear:searchValue><sear:greaterThan sear:unit=\"MPa\">2.50000000000000000e+02</sear:greaterThan>"
             "</sear:searchValue></e>"},
        {"an attribute by name",
         Criterion([](RecordSearchCriterion& c) {
             // By name, the reference writes hbt:name with isStandard="false", holding the table
             // before attributeName.
             c.SetSearchAttribute(Make<AttributeReference>([](AttributeReference& a) {
                 a.SetDBKey("Sample_Alloys");
                 a.SetName("Form");
                 a.SetPartialTableReference(PartialTableReference::CreateOneFromTableName("Wrought steels"));
             }));
             c.SetSearchValue(Value<ExistsSearchValue>());
         }),
         "<e><sear:searchAttribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name hbt:isStandard=\"false\">"
         "<hbt:table><hbt:tableName>Wrought steels</hbt:tableName></hbt:table><hbt:attributeName>Form"
         "</hbt:attributeName></hbt:name></sear:searchAttribute><sear:searchValue><sear:exists>true</sear:exists>"
         "</sear:searchValue></e>"},
    });

    // Not under a document, or no element: nothing is written, nothing fails.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Criterion([](RecordSearchCriterion& c) {
        c.SetSearchAttribute(YieldStrength());
        c.SetSearchValue(Value<ExistsSearchValue>());
    })(loose);
    // A null element is accepted without a throw, even with a value set.
    Criterion([](RecordSearchCriterion& c) { c.SetSearchValue(Value<ExistsSearchValue>()); })(nullptr);
    // The loose element stays empty after both criterion writers.
    EXPECT_EQ(PrintCompact(loose), "<e/>");
    // Value writers on their own also write nothing into the loose element, for a comparison and
    // for a between value with a bound.
    Real<GreaterThanSearchValue>(1, "MPa")->CreateXMLNode(loose);
    Value<BetweenSearchValue>([](BetweenSearchValue& v) {
        v.SetLowEnd(Real<LowEndSearchValue>(1, ""));
    })->CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// A value whose writer fails, as a value class of a caller might.
class UnwritableValue : public SearchValue {
public:
    // Every write throws, so any use of this value in a writer fails.
    void CreateXMLNode(XmlNode<char>*) const override { throw std::runtime_error("value unwritable"); }
    // It reports an ordinary node name, so the failure comes only from CreateXMLNode.
    std::string GetNodeName() const override { return "exactly"; }
};

TEST(ServicesSearchCriterion, FailingValueFailsTheWriter)
{
    // A criterion that lost its value would search for something else: the
    // failure reaches the caller instead of a request without the test.
    RecordSearchCriterion criterion;
    criterion.SetSearchAttribute(YieldStrength());
    criterion.SetSearchValue(SmartPtr<SearchValue>(new UnwritableValue()));
    WriteTarget target;
    // The runtime_error must reach the caller of the criterion's writer with its type kept, so the
    // writer neither catches it nor writes a partial criterion silently.
    EXPECT_THROW(criterion.CreateXMLNode(target.Element()), std::runtime_error);
}

TEST(ServicesSearchCriterion, AssignmentSharesAttributeAndValue)
{
    RecordSearchCriterion source;
    source.SetSearchAttribute(YieldStrength());
    SmartPtr<ContainsSearchValue> contains = Make<ContainsSearchValue>([](ContainsSearchValue& v) { v.SetValue("a"); });
    source.SetSearchValue(contains);
    source.SetSearchValueType("ContainsSearchValue");
    RecordSearchCriterion copy;
    // Attribute and value pointers are shared, so changing contains afterwards shows up in the
    // copy's XML. The type text is a string held by value, so changing it on the source later
    // leaves the copy's text as it was.
    copy = source;
    EXPECT_TRUE(copy.GetSearchAttribute() == source.GetSearchAttribute());
    EXPECT_TRUE(copy.GetSearchValue() == source.GetSearchValue());
    EXPECT_EQ(copy.GetSearchValueType(), "ContainsSearchValue");
    contains->SetValue("b");
    EXPECT_NE(WrittenXml(copy).find("<sear:contains>b</sear:contains>"), std::string::npos);
    source.SetSearchValueType("changed");
    EXPECT_EQ(copy.GetSearchValueType(), "ContainsSearchValue");

    RecordSearchCriterion fresh;
    EXPECT_FALSE(fresh.GetSearchAttribute());
    EXPECT_FALSE(fresh.GetSearchValue());
    // Defaults: a null attribute, a null value and an empty type text.
    EXPECT_EQ(fresh.GetSearchValueType(), "");
}

// Assigns a filled value to a fresh one of the same class; the copy must write the same.
template <class T>
void ExpectAssignedCopyWritesTheSame(std::function<void(T&)> setUp, const char* what)
{
    SmartPtr<T> source = Make<T>(setUp);
    SmartPtr<T> copy(new T());
    *copy = *source;
    EXPECT_EQ(CriterionXml(copy), CriterionXml(source)) << what;
    // This second check ensures setUp changed something visible. Otherwise the first equality
    // would pass trivially between two default values.
    EXPECT_NE(CriterionXml(copy), CriterionXml(SmartPtr<T>(new T()))) << what;
}

TEST(ServicesSearchValues, AssignmentCopiesMembers)
{
    ExpectAssignedCopyWritesTheSame<GreaterThanSearchValue>([](GreaterThanSearchValue& v) {
        v.SetValue(2);
        v.SetUnit("GPa");
    }, "greater than");
    // Only the unit is set here, which is enough because the unit alone changes the written
    // attribute.
    ExpectAssignedCopyWritesTheSame<LessThanSearchValue>([](LessThanSearchValue& v) { v.SetUnit("K"); }, "less than");
    ExpectAssignedCopyWritesTheSame<LowEndSearchValue>([](LowEndSearchValue& v) { v.SetValue(3); }, "low end");
    ExpectAssignedCopyWritesTheSame<HighEndSearchValue>([](HighEndSearchValue& v) { v.SetValue(4); }, "high end");
    ExpectAssignedCopyWritesTheSame<BetweenDateTimesSearchValue>([](BetweenDateTimesSearchValue& v) {
        v.SetLowEnd("a");
        v.SetHighEnd("b");
    }, "between date times");
    ExpectAssignedCopyWritesTheSame<ContainsSearchValue>([](ContainsSearchValue& v) { v.SetValue("x"); }, "contains");
    ExpectAssignedCopyWritesTheSame<DoesNotContainSearchValue>([](DoesNotContainSearchValue& v) { v.SetValue("x"); },
                                                               "does not contain");
    ExpectAssignedCopyWritesTheSame<ExactlySearchValue>([](ExactlySearchValue& v) { v.SetValue(7); }, "exactly");
    ExpectAssignedCopyWritesTheSame<ContainsAllSearchValue>([](ContainsAllSearchValue& v) { v.AddValue("x"); },
                                                            "contains all");
    ExpectAssignedCopyWritesTheSame<ContainsAnySearchValue>([](ContainsAnySearchValue& v) { v.AddValue("x"); },
                                                            "contains any");
    ExpectAssignedCopyWritesTheSame<TabularColumnContainsSearchValue>([](TabularColumnContainsSearchValue& v) {
        v.SetColName("c");
    }, "tabular column");

    // The bounds of a between value are shared, not copied.
    BetweenSearchValue between;
    between.SetLowEnd(Real<LowEndSearchValue>(1, ""));
    BetweenSearchValue betweenCopy;
    betweenCopy.SetHighEnd(Real<HighEndSearchValue>(9, ""));
    // betweenCopy had a high end before assignment and has none after, so assignment replaces both
    // bound pointers, including with null.
    betweenCopy = between;
    EXPECT_TRUE(betweenCopy.GetLowEnd() == between.GetLowEnd());
    EXPECT_FALSE(betweenCopy.GetHighEnd());

    // Copied, not shared: a later change of the source stays there.
    ContainsAllSearchValue all;
    all.SetValues({"a", "b"});
    ContainsAllSearchValue allCopy;
    allCopy = all;
    // AccessValues hands out the live list, so clearing it empties the source only.
    all.AccessValues().clear();
    EXPECT_EQ(allCopy.AccessValues(), (std::vector<std::string>{"a", "b"}));
}

// Defaults: numeric values 0.0, units empty, exactly 0, and between bounds null.
TEST(ServicesSearchValues, AccessorsAndDefaults)
{
    GreaterThanSearchValue greater;
    EXPECT_EQ(greater.GetValue(), 0.0);
    EXPECT_EQ(greater.GetUnit(), "");
    greater.SetValue(1.5);
    greater.SetUnit("MPa");
    EXPECT_EQ(greater.GetValue(), 1.5);
    EXPECT_EQ(greater.GetUnit(), "MPa");

    ExactlySearchValue exactly;
    EXPECT_EQ(exactly.GetValue(), 0);
    TabularColumnContainsSearchValue column;
    column.SetColName("c");
    column.SetValue("v");
    EXPECT_EQ(column.GetColName() + column.GetValue(), "cv");
    BetweenDateTimesSearchValue dates;
    dates.SetLowEnd("l");
    dates.SetHighEnd("h");
    EXPECT_EQ(dates.GetLowEnd() + dates.GetHighEnd(), "lh");
    BetweenSearchValue between;
    EXPECT_FALSE(between.GetLowEnd());
    EXPECT_FALSE(between.GetHighEnd());

    // The list is the value's own: changed in place, replaced by SetValues.
    ContainsAnySearchValue any;
    // AccessValues returns the value's own vector, so push_back changes it directly. AddValue
    // keeps an empty string, and SetValues replaces the whole list.
    any.AccessValues().push_back("a");
    any.AddValue("");
    EXPECT_EQ(any.AccessValues(), (std::vector<std::string>{"a", ""}));
    any.SetValues({"z"});
    EXPECT_EQ(any.AccessValues(), std::vector<std::string>{"z"});
}

}  // namespace
