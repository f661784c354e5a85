/*
 * Round-trips configured objects of the reference, unit, parameter and typed-value classes through
 * ExpectRoundTrip, with a label naming each case. Values are chosen to stress the text form.
 * Strings hold "&", "<", ">", quotes, apostrophes, a newline and a space. Numbers include negative
 * identities, 1/3, the extremes of double and the lowest 32-bit integer. Default-constructed
 * objects and lists mixing filled and default entries are also covered. Shared tables and
 * parameter values come from small factories, so each case owns its objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "KXParameters.h"
#include "KXTableReference.h"
#include "KXUnits.h"
#include "MessageTestSupport.h"

namespace {

// Heap-allocates a default-constructed T, so the default state itself must survive; T therefore
// needs a default constructor.
template <class T>
void ExpectDefaultRoundTrip(const char* what)
{
    ExpectRoundTrip(SmartPtr<T>(new T()), what);
}

// Builds a parameter value that points at its parameter by DB key "DB" and name, then sets a
// number on the value object it already holds. The lambda captures by copy, so the name pointer
// and value are copied into it.
SmartPtr<ParameterReferenceAndValue> At(const char* parameter, double value)
{
    return Make<ParameterReferenceAndValue>([=](ParameterReferenceAndValue& p) {
        SmartPtr<ParameterReference> reference(new ParameterReference());
        reference->SetDBKey("DB");
        reference->SetName(parameter);
        p.SetParameter(reference);
        p.GetParameterValue()->SetValue_Numeric(value);
    });
}

TEST(TypesRoundTrip, References)
{
    // Returns a new table on each call, so no two cases share one object. The name holds "&", "<"
    // and ">" to test escaping.
    auto table = [] {
        return Make<PartialTableReference>([](PartialTableReference& t) {
            t.SetTableID(3);
            t.SetTableGUID("tg");
            t.SetTableName("Metals & <Alloys>");
        });
    };
    ExpectRoundTrip(SmartPtr<RecordReference>(new RecordReference()), "default record");
    ExpectRoundTrip(Make<RecordReference>([](RecordReference& r) {
                        r.SetDBKey("Sample_DB");
                        r.SetIdentity(1234);
                        r.SetRecordGUID("00000000-0000-0000-0000-000000000001");
                        r.SetHistoryGUID("00000000-0000-0000-0000-000000000002");
                    }),
                    "record");
    ExpectRoundTrip(Make<AttributeReference>([](AttributeReference& a) {
                        a.SetDBKey("DB");
                        // A negative identity must come back with its sign intact.
                        a.SetAttributeID(-5);
                    }),
                    "attribute by identity");
    ExpectRoundTrip(Make<AttributeReference>([&](AttributeReference& a) {
                        // Both an apostrophe and double quotes appear, so the name has to survive
                        // either quoting style.
                        a.SetName("Young's \"modulus\"");
                        a.SetPartialTableReference(table());
                    }),
                    "attribute by name in a table");
    ExpectRoundTrip(Make<AttributeReference>([](AttributeReference& a) {
                        a.SetName("Density");
                        a.SetIsStandardName(true);
                    }),
                    "attribute by standard name");
    ExpectRoundTrip(SmartPtr<SubsetReference>(new SubsetReference()), "default subset");
    ExpectRoundTrip(Make<SubsetReference>([&](SubsetReference& s) {
                        s.SetName("S");
                        s.SetPartialTableReference(table());
                    }),
                    "subset by name");
    ExpectRoundTrip(Make<SubsetReference>([](SubsetReference& s) { s.SetSubsetIdentity(77); }), "subset by identity");
    ExpectRoundTrip(Make<LayoutReference>([&](LayoutReference& l) {
                        l.SetDBKey("K");
                        l.SetName("L");
                        l.SetPartialTableReference(table());
                    }),
                    "layout by name");
    ExpectRoundTrip(Make<LayoutReference>([](LayoutReference& l) { l.SetLayoutIdentity(6); }), "layout by identity");
    // Every link-group type name the writer can emit, including "Unknown", is tried on the same
    // identity. The label is the type string itself.
    for (const char* type : {"static", "dynamic", "crossDatabase", "Unknown"}) {
        ExpectRoundTrip(Make<RecordLinkGroupReference>([type](RecordLinkGroupReference& g) {
                            g.SetRecordLinkGroupIdentity(3);
                            g.SetRecordLinkGroupType(type);
                        }),
                        type);
    }
    ExpectRoundTrip(Make<RecordLinkGroupReference>([&](RecordLinkGroupReference& g) {
                        g.SetName("G");
                        g.SetPartialTableReference(table());
                    }),
                    "link group by name");
    // A standard name is checked without a table, since the writer drops a standard link group's
    // table.
    ExpectRoundTrip(Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                        g.SetName("G");
                        g.SetStandard(true);
                    }),
                    "link group by standard name");
    ExpectRoundTrip(Make<ParameterReference>([](ParameterReference& p) { p.SetID(8); }), "parameter by identity");
    ExpectRoundTrip(Make<ParameterReference>([](ParameterReference& p) { p.SetName("Temperature"); }),
                    "parameter by name");
    ExpectRoundTrip(table(), "partial table");
    ExpectRoundTrip(Make<TableReference>([](TableReference& t) {
                        t.SetDBKey("DB");
                        t.SetTableName("T");
                    }),
                    "table");
    ExpectRoundTrip(Make<KXDatabase>([](KXDatabase& d) { d.SetDBKey("DB"); }), "database");
}

TEST(TypesRoundTrip, BaseTypes)
{
    ExpectRoundTrip(Make<NamedAttribute>([](NamedAttribute& a) {
                             a.SetName("Young's modulus");
                             a.SetAttribute(Make<AttributeReference>([](AttributeReference& r) {
                                 r.SetDBKey("DB");
                                 r.SetAttributeID(12);
                             }));
                         }),
                         "named attribute");
    ExpectDefaultRoundTrip<UnitConversionContext>("default context");
    ExpectRoundTrip(Make<UnitConversionContext>([](UnitConversionContext& c) {
                             c.SetUnitSystem("Metric");
                             c.SetCurrency("EUR");
                             c.SetAbsoluteUnits(false);
                         }),
                         "context");
    ExpectRoundTrip(Make<SpecificUnitConversionContext>([](SpecificUnitConversionContext& c) {
                             c.SetUnitSymbol("°C");
                             c.SetAbsoluteUnits(true);
                         }),
                         "specific context");
    ExpectRoundTrip(Make<UnitInformation>([](UnitInformation& u) {
                             u.SetUnitName("kelvin");
                             u.SetUnitSymbol("K");
                         }),
                         "unit");
    ExpectDefaultRoundTrip<ParameterInformation>("default parameter information");
    ExpectDefaultRoundTrip<ParameterValue>("default parameter value");
    // 1/3 has no short decimal form, so it tests that the written number keeps enough precision.
    ExpectRoundTrip(Make<ParameterValue>([](ParameterValue& v) { v.SetValue_Numeric(1.0 / 3.0); }),
                         "numeric parameter value");
    // The discrete text "1.5" looks numeric and must still come back as a discrete value.
    ExpectRoundTrip(Make<ParameterValue>([](ParameterValue& v) { v.SetValue_Discrete("1.5"); }),
                         "discrete parameter value that looks like a number");
    ExpectDefaultRoundTrip<ParameterReferenceAndValue>("default parameter with value");
    ExpectRoundTrip(Make<ParameterReferencesAndValues>([](ParameterReferencesAndValues& list) {
                             list.AddParameterWithValue(At("T", 293.15));
                             // A tiny negative value near the bottom of the double range.
                             list.AddParameterWithValue(At("p", -1e-300));
                         }),
                         "parameters with values");
    ExpectRoundTrip(Make<Parameters>([](Parameters& list) {
                             list.AddParameter(Make<ParameterInformation>([](ParameterInformation& p) {
                                 p.SetName("Temperature");
                                 p.GetUnit()->SetUnitSymbol("K");
                                 p.GetParameterReference()->SetID(4);
                             }));
                             // A default entry after a filled one checks that list order and empty
                             // entries survive together.
                             list.AddParameter(SmartPtr<ParameterInformation>(new ParameterInformation()));
                         }),
                         "parameters");
}

TEST(TypesRoundTrip, TypedValues)
{
    // StaticInit is run before any HyperlinkDisplay value is used below.
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    ExpectDefaultRoundTrip<PointDataType>("default point");
    ExpectRoundTrip(Make<PointDataType>([](PointDataType& p) {
                             p.SetUnitSymbol("GPa");
                             p.SetIsEstimated(true);
                             p.GetParameters()->AddParameter(
                                 Make<ParameterInformation>([](ParameterInformation& i) { i.SetName("T"); }));
                             SmartPtr<PointValueWithParameters> point(new PointValueWithParameters());
                             point->SetValue(210.5);
                             point->GetValueParameters()->AddParameterWithValue(At("T", 20.0));
                             p.AddPoint(point);
                             // An empty point follows the filled one, so an empty entry must
                             // survive inside a list.
                             p.AddPoint(SmartPtr<PointValueWithParameters>(new PointValueWithParameters()));
                         }),
                         "point");
    ExpectDefaultRoundTrip<RangeDataType>("empty range");
    // Only the high bound is set, so the low bound stays unset.
    ExpectRoundTrip(Make<RangeDataType>([](RangeDataType& r) { r.SetHigh(-0.5); }), "range open low");
    ExpectRoundTrip(Make<RangeDataType>([](RangeDataType& r) {
                             // The smallest normal and largest finite double.
                             r.SetLow(2.2250738585072014e-308);
                             r.SetHigh(1.7976931348623157e308);
                         }),
                         "complete range");
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so negating
    // it would not give an int.
    ExpectRoundTrip(Make<IntegerDataType>([](IntegerDataType& i) { i.SetValue(-2147483647 - 1); }),
                         "integer");
    ExpectDefaultRoundTrip<LogicalDataType>("logical");
    ExpectRoundTrip(Make<DiscreteDataType>([](DiscreteDataType& d) {
                             d.AddDiscreteValue(Make<DiscreteValue>([](DiscreteValue& v) {
                                 v.SetValue("Good");
                                 v.SetOrder(-1);
                             }));
                             // A default discrete value after the filled one, which has order -1.
                             d.AddDiscreteValue(SmartPtr<DiscreteValue>(new DiscreteValue()));
                         }),
                         "discrete");
    ExpectRoundTrip(Make<ShortTextDataType>([](ShortTextDataType& t) { t.SetValue("<x> & \"y\""); }),
                         "short text");
    ExpectRoundTrip(Make<LongTextDataType>([](LongTextDataType& t) { t.SetValue("line 1\nline 2"); }),
                         "long text");
    ExpectDefaultRoundTrip<DateTimeDataType>("empty date");
    for (auto display : {HyperlinkDataType::HyperlinkDisplay::New, HyperlinkDataType::HyperlinkDisplay::Top,
                         HyperlinkDataType::HyperlinkDisplay::Content}) {
        ExpectRoundTrip(Make<HyperlinkDataType>([=](HyperlinkDataType& h) {
                                 h.SetDisplay(display);
                                 // The space in the link must survive unchanged, along with the
                                 // description, for each display mode.
                                 h.SetValue("https://example.org/a b");
                                 h.SetDescription("Data sheet");
                             }),
                             "hyperlink");
    }
}

}  // namespace
