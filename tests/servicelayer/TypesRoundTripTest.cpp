#include <gtest/gtest.h>

#include <string>

#include "KXNamedTypes.h"
#include "KXParameters.h"
#include "KXUnits.h"
#include "TypesTestSupport.h"

namespace {

// Writes the object, prints it, parses the print, reads a new object and
// writes that one: both prints must agree.
template <class T>
void ExpectTypesRoundTrip(const SmartPtr<T>& original, const char* what)
{
    WriteTarget first;
    original->CreateXMLNode(first.Element());
    const std::string written = first.Xml();

    ParsedXml parsed(written);
    SmartPtr<T> read = T::CreateOne(parsed.Root());
    ASSERT_TRUE(read) << what;

    WriteTarget second;
    read->CreateXMLNode(second.Element());
    EXPECT_EQ(second.Xml(), written) << what;
}

template <class T>
void ExpectDefaultRoundTrip(const char* what)
{
    ExpectTypesRoundTrip(SmartPtr<T>(new T()), what);
}

SmartPtr<ParameterReferenceAndValue> At(const char* parameter, double value)
{
    return MakeTyped<ParameterReferenceAndValue>([=](ParameterReferenceAndValue& p) {
        SmartPtr<ParameterReference> reference(new ParameterReference());
        reference->SetDBKey("DB");
        reference->SetName(parameter);
        p.SetParameter(reference);
        p.GetParameterValue()->SetValue_Numeric(value);
    });
}

TEST(TypesRoundTrip, BaseTypes)
{
    ExpectTypesRoundTrip(MakeTyped<NamedAttribute>([](NamedAttribute& a) {
                             a.SetName("Young's modulus");
                             a.SetAttribute(MakeTyped<AttributeReference>([](AttributeReference& r) {
                                 r.SetDBKey("DB");
                                 r.SetAttributeID(12);
                             }));
                         }),
                         "named attribute");
    ExpectDefaultRoundTrip<UnitConversionContext>("default context");
    ExpectTypesRoundTrip(MakeTyped<UnitConversionContext>([](UnitConversionContext& c) {
                             c.SetUnitSystem("Metric");
                             c.SetCurrency("EUR");
                             c.SetAbsoluteUnits(false);
                         }),
                         "context");
    ExpectTypesRoundTrip(MakeTyped<SpecificUnitConversionContext>([](SpecificUnitConversionContext& c) {
                             c.SetUnitSymbol("°C");
                             c.SetAbsoluteUnits(true);
                         }),
                         "specific context");
    ExpectTypesRoundTrip(MakeTyped<UnitInformation>([](UnitInformation& u) {
                             u.SetUnitName("kelvin");
                             u.SetUnitSymbol("K");
                         }),
                         "unit");
    ExpectDefaultRoundTrip<ParameterInformation>("default parameter information");
    ExpectDefaultRoundTrip<ParameterValue>("default parameter value");
    ExpectTypesRoundTrip(MakeTyped<ParameterValue>([](ParameterValue& v) { v.SetValue_Numeric(1.0 / 3.0); }),
                         "numeric parameter value");
    ExpectTypesRoundTrip(MakeTyped<ParameterValue>([](ParameterValue& v) { v.SetValue_Discrete("1.5"); }),
                         "discrete parameter value that looks like a number");
    ExpectDefaultRoundTrip<ParameterReferenceAndValue>("default parameter with value");
    ExpectTypesRoundTrip(MakeTyped<ParameterReferencesAndValues>([](ParameterReferencesAndValues& list) {
                             list.AddParameterWithValue(At("T", 293.15));
                             list.AddParameterWithValue(At("p", -1e-300));
                         }),
                         "parameters with values");
    ExpectTypesRoundTrip(MakeTyped<Parameters>([](Parameters& list) {
                             list.AddParameter(MakeTyped<ParameterInformation>([](ParameterInformation& p) {
                                 p.SetName("Temperature");
                                 p.GetUnit()->SetUnitSymbol("K");
                                 p.GetParameterReference()->SetID(4);
                             }));
                             list.AddParameter(SmartPtr<ParameterInformation>(new ParameterInformation()));
                         }),
                         "parameters");
}

TEST(TypesRoundTrip, TypedValues)
{
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    ExpectDefaultRoundTrip<PointDataType>("default point");
    ExpectTypesRoundTrip(MakeTyped<PointDataType>([](PointDataType& p) {
                             p.SetUnitSymbol("GPa");
                             p.SetIsEstimated(true);
                             p.GetParameters()->AddParameter(
                                 MakeTyped<ParameterInformation>([](ParameterInformation& i) { i.SetName("T"); }));
                             SmartPtr<PointValueWithParameters> point(new PointValueWithParameters());
                             point->SetValue(210.5);
                             point->GetValueParameters()->AddParameterWithValue(At("T", 20.0));
                             p.AddPoint(point);
                             p.AddPoint(SmartPtr<PointValueWithParameters>(new PointValueWithParameters()));
                         }),
                         "point");
    ExpectDefaultRoundTrip<RangeDataType>("empty range");
    ExpectTypesRoundTrip(MakeTyped<RangeDataType>([](RangeDataType& r) { r.SetHigh(-0.5); }), "range open low");
    ExpectTypesRoundTrip(MakeTyped<RangeDataType>([](RangeDataType& r) {
                             r.SetLow(2.2250738585072014e-308);
                             r.SetHigh(1.7976931348623157e308);
                         }),
                         "complete range");
    ExpectTypesRoundTrip(MakeTyped<IntegerDataType>([](IntegerDataType& i) { i.SetValue(-2147483647 - 1); }),
                         "integer");
    ExpectDefaultRoundTrip<LogicalDataType>("logical");
    ExpectTypesRoundTrip(MakeTyped<DiscreteDataType>([](DiscreteDataType& d) {
                             d.AddDiscreteValue(MakeTyped<DiscreteValue>([](DiscreteValue& v) {
                                 v.SetValue("Good");
                                 v.SetOrder(-1);
                             }));
                             d.AddDiscreteValue(SmartPtr<DiscreteValue>(new DiscreteValue()));
                         }),
                         "discrete");
    ExpectTypesRoundTrip(MakeTyped<ShortTextDataType>([](ShortTextDataType& t) { t.SetValue("<x> & \"y\""); }),
                         "short text");
    ExpectTypesRoundTrip(MakeTyped<LongTextDataType>([](LongTextDataType& t) { t.SetValue("line 1\nline 2"); }),
                         "long text");
    ExpectDefaultRoundTrip<DateTimeDataType>("empty date");
    for (auto display : {HyperlinkDataType::HyperlinkDisplay::New, HyperlinkDataType::HyperlinkDisplay::Top,
                         HyperlinkDataType::HyperlinkDisplay::Content}) {
        ExpectTypesRoundTrip(MakeTyped<HyperlinkDataType>([=](HyperlinkDataType& h) {
                                 h.SetDisplay(display);
                                 h.SetValue("https://example.org/a b");
                                 h.SetDescription("Data sheet");
                             }),
                             "hyperlink");
    }
}

}  // namespace
