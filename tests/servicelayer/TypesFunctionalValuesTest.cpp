/*
 * Covers writing, reading, round trips and copying for XY data, constraints, series, series
 * graphs, functional point and range values, and the gridded and series data types. Writers run
 * through RunWriterTable, which compares the compact XML produced under an element "e". Readers
 * use ParsedXml with direct checks or RunReaderTable, and malformed input goes through
 * RunReadErrorTable. ExpectRoundTrip writes an object and reads it back. Make<T> builds an object
 * and passes it to a lambda that configures it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXFunctionalTypes.h"
#include "KXFunctionalValues.h"
#include "KXGraphs.h"
#include "KXXYData.h"
#include "MessageTestSupport.h"

namespace {

// Setting a numeric value makes the writer emit X with xsi:type NumericParameterValue instead of
// the default discrete one.
SmartPtr<ParameterValue> NumericX(double x)
{
    SmartPtr<ParameterValue> value(new ParameterValue());
    value->SetValue_Numeric(x);
    return value;
}

// Builds a constraint on a parameter named "T" with a discrete value and a label. An empty label
// writes no Label element.
SmartPtr<Constraint> TemperatureAt(const std::string& value, const std::string& label)
{
    return Make<Constraint>([&](Constraint& c) {
        SmartPtr<ParameterReference> parameter(new ParameterReference());
        parameter->SetName("T");
        c.SetParameter(parameter);
        c.GetParameterValue()->SetValue_Discrete(value);
        c.SetLabel(label);
    });
}

// What a freshly built XYPoint writes for its X: a discrete parameter value with an empty Value.
const char kDefaultX[] = "<hbt:X xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value/></hbt:X>";
// What a default graph writes for its X axis: a parameter reference with an empty dbKey and an
// empty Unit.
const char kDefaultXAxis[] =
    "<hbt:XAxisParameter><hbt:ParameterReference><hbt:dbKey/></hbt:ParameterReference><hbt:Unit/></hbt:XAxisParameter>";

TEST(TypesFunctionalWriter, XYData)
{
    // Y is written in scientific form with 17 fractional digits, and Estimated defaults to false.
    // A null X still writes an empty hbt:X with no type attribute.
    RunWriterTable({
        {"empty list writes nothing", [](XmlNode<char>* e) { XYData().CreateXMLNode(e); }, "<e/>"},
        {"point", [](XmlNode<char>* e) { Make<XYPoint>([](XYPoint& p) { p.SetY(1.5); })->CreateXMLNode(e); },
         std::string("<e xsi:type=\"hbt:XYPoint\">").append(kDefaultX).append(
             "<hbt:Estimated>false</hbt:Estimated><hbt:Y>1.50000000000000000e+00</hbt:Y></e>").c_str()},
        {"X left null still writes an empty hbt:X",
         [](XmlNode<char>* e) { Make<XYPoint>([](XYPoint& p) { p.SetParameterValue(nullptr); })->CreateXMLNode(e); },
         "<e xsi:type=\"hbt:XYPoint\"><hbt:X/><hbt:Estimated>false</hbt:Estimated>"
         "<hbt:Y>0.00000000000000000e+00</hbt:Y></e>"},
        {"range and point share the item name; nulls are skipped",
         [](XmlNode<char>* e) {
             XYData data;
             // AddXYPoint ignores null, so the size is 3: the range, the null pushed directly, and
             // the point. The writer skips the pushed null and names each item hbt:XYPoint, with
             // the subclass in xsi:type.
             data.AddXYPoint(Make<XYRange>([](XYRange& r) {
                 r.SetParameterValue(NumericX(2));
                 r.SetLowerY(-1);
                 r.SetUpperY(3);
             }));
             data.AccessXYPoints().push_back(nullptr);
             data.AddXYPoint(nullptr);
             data.AddXYPoint(Make<XYPoint>([](XYPoint&) {}));
             EXPECT_EQ(data.AccessXYPoints().size(), 3u);
             data.CreateXMLNode(e);
         },
         "<e><hbt:XYPoint xsi:type=\"hbt:XYRange\"><hbt:X xsi:type=\"hbt:NumericParameterValue\">"
         "<hbt:Value>2.00000000000000000e+00</hbt:Value></hbt:X><hbt:Estimated>false</hbt:Estimated>"
         "<hbt:LowerY>-1.00000000000000000e+00</hbt:LowerY><hbt:UpperY>3.00000000000000000e+00</hbt:UpperY>"
         "</hbt:XYPoint><hbt:XYPoint xsi:type=\"hbt:XYPoint\"><hbt:X xsi:type=\"hbt:DiscreteParameterValue\">"
         "<hbt:Value/></hbt:X><hbt:Estimated>false</hbt:Estimated><hbt:Y>0.00000000000000000e+00</hbt:Y>"
         "</hbt:XYPoint></e>"},
    });
}

TEST(TypesFunctionalWriter, GraphsSeriesConstraints)
{
    // A lone constraint writes Parameter and ParameterValue directly. The Constraints list wraps
    // each one in hbt:Constraint and skips nulls.
    RunWriterTable({
        {"empty constraints", [](XmlNode<char>* e) { Constraints().CreateXMLNode(e); }, "<e/>"},
        {"constraint without label",
         [](XmlNode<char>* e) { TemperatureAt("20", "")->CreateXMLNode(e); },
         "<e><hbt:Parameter><hbt:dbKey/><hbt:name>T</hbt:name></hbt:Parameter>"
         "<hbt:ParameterValue xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value>20</hbt:Value></hbt:ParameterValue>"
         "</e>"},
        {"constraints with a label and a null entry",
         [](XmlNode<char>* e) {
             Constraints constraints;
             constraints.AccessConstraints().push_back(nullptr);
             constraints.AddConstraint(TemperatureAt("20", "room"));
             constraints.CreateXMLNode(e);
         },
         "<e><hbt:Constraint><hbt:Parameter><hbt:dbKey/><hbt:name>T</hbt:name></hbt:Parameter>"
         "<hbt:ParameterValue xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value>20</hbt:Value></hbt:ParameterValue>"
         "<hbt:Label>room</hbt:Label></hbt:Constraint></e>"},
        {"default series", [](XmlNode<char>* e) { Series().CreateXMLNode(e); },
         "<e hbt:decoration=\"Markers\"><hbt:Constraints/><hbt:XYPoints/></e>"},
        {"series with null members and an unnamed decoration",
         [](XmlNode<char>* e) {
             // Null constraints and points still write empty elements. The undefined decoration
             // value 7 is written as Markers, the same as the default.
             Make<Series>([](Series& s) {
                 s.SetConstraints(nullptr);
                 s.SetXYPoints(nullptr);
                 s.SetDecoration(static_cast<GraphDecoration::eOptions>(7));
             })->CreateXMLNode(e);
         },
         "<e hbt:decoration=\"Markers\"><hbt:Constraints/><hbt:XYPoints/></e>"},
        {"series drawn with lines",
         [](XmlNode<char>* e) { Make<Series>([](Series& s) { s.SetDecoration(GraphDecoration::Lines); })->CreateXMLNode(e); },
         "<e hbt:decoration=\"Lines\"><hbt:Constraints/><hbt:XYPoints/></e>"},
        {"default series graph", [](XmlNode<char>* e) { FloatFunctionalSeriesGraph().CreateXMLNode(e); },
         std::string("<e hbt:HideGraph=\"false\" hbt:LogarithmicYAxis=\"false\">").append(kDefaultXAxis).append("</e>").c_str()},
        {"graph with series, a null series and no X axis",
         [](XmlNode<char>* e) {
             // A null X axis writes an empty XAxisParameter after the series, and the null series
             // is skipped.
             FloatFunctionalSeriesGraph graph;
             graph.SetHideGraph(true);
             graph.SetXAxisParameter(nullptr);
             graph.AccessSeries().push_back(nullptr);
             graph.AddSeries(Make<Series>([](Series& s) { s.SetDecoration(GraphDecoration::LinesAndMarkers); }));
             graph.CreateXMLNode(e);
         },
         "<e hbt:HideGraph=\"true\" hbt:LogarithmicYAxis=\"false\"><hbt:Series hbt:decoration=\"LinesAndMarkers\">"
         "<hbt:Constraints/><hbt:XYPoints/></hbt:Series><hbt:XAxisParameter/></e>"},
    });
}

TEST(TypesFunctionalWriter, FunctionalValuesAndTypes)
{
    // A point is typed FloatFunctionalPointValue, but a range is written as
    // FloatFunctionalRangedValue. The range's null constraints still produce an empty Constraints
    // element.
    RunWriterTable({
        {"empty values", [](XmlNode<char>* e) { FloatFunctionalValues().CreateXMLNode(e); }, "<e/>"},
        {"point and range with a null between",
         [](XmlNode<char>* e) {
             FloatFunctionalValues values;
             values.AddValue(Make<FloatFunctionalPointValue>([](FloatFunctionalPointValue& p) { p.SetValue(2); }));
             values.AccessValues().push_back(nullptr);
             values.AddValue(Make<FloatFunctionalRangeValue>([](FloatFunctionalRangeValue& r) {
                 r.SetLowValue(1);
                 r.SetHighValue(4);
                 r.SetEstimated(true);
                 r.SetConstraints(nullptr);
             }));
             values.CreateXMLNode(e);
         },
         "<e><hbt:Value xsi:type=\"hbt:FloatFunctionalPointValue\"><hbt:Constraints/>"
         "<hbt:Estimated>false</hbt:Estimated><hbt:Value>2.00000000000000000e+00</hbt:Value></hbt:Value>"
         "<hbt:Value xsi:type=\"hbt:FloatFunctionalRangedValue\"><hbt:Constraints/><hbt:Estimated>true</hbt:Estimated>"
         "<hbt:Low>1.00000000000000000e+00</hbt:Low><hbt:High>4.00000000000000000e+00</hbt:High></hbt:Value></e>"},
        {"default gridded value", [](XmlNode<char>* e) { FloatFunctionalGriddedDataType().CreateXMLNode(e); },
         "<e hbt:isNotApplicable=\"false\" hbt:decoration=\"Markers\"><hbt:Parameters/><hbt:Unit/><hbt:Values/></e>"},
        {"gridded value with X axis, lines, null unit and parameters",
         [](XmlNode<char>* e) {
             // A null unit and null parameters still write empty elements. DefaultXAxisParameter
             // appears only when set, and its null reference and unit are left out entirely.
             FloatFunctionalGriddedDataType value;
             value.SetUnitInformation(nullptr);
             value.SetParameters(nullptr);
             value.SetDecoration(GraphDecoration::Lines);
             value.SetDefaultXAxisParameter(Make<ParameterInformation>([](ParameterInformation& p) {
                 p.SetName("Temperature");
                 p.SetParameterReference(nullptr);
                 p.SetUnit(nullptr);
             }));
             value.SetValues(SmartPtr<FloatFunctionalValues>(new FloatFunctionalValues()));
             value.CreateXMLNode(e);
         },
         "<e hbt:isNotApplicable=\"false\" hbt:decoration=\"Lines\"><hbt:Parameters/><hbt:Unit/><hbt:Values/>"
         "<hbt:DefaultXAxisParameter><hbt:Name>Temperature</hbt:Name></hbt:DefaultXAxisParameter></e>"},
        {"default series value",
         [](XmlNode<char>* e) { FloatFunctionalSeriesDataType().CreateXMLNode(e); },
         std::string("<e hbt:isNotApplicable=\"false\"><hbt:Parameters/><hbt:Unit/>"
                     "<hbt:Graph hbt:HideGraph=\"false\" hbt:LogarithmicYAxis=\"false\">")
             .append(kDefaultXAxis)
             .append("</hbt:Graph></e>")
             .c_str()},
        {"series value without graph, with a unit and a parameter",
         [](XmlNode<char>* e) {
             // The series data type writes no decoration attribute. A null graph writes an empty
             // Graph, and the parameter's null reference and unit are omitted.
             FloatFunctionalSeriesDataType value;
             value.SetGraph(nullptr);
             SmartPtr<UnitInformation> unit(new UnitInformation());
             unit->SetUnitSymbol("MPa");
             value.SetUnitInformation(unit);
             value.GetParameters()->AddParameter(Make<ParameterInformation>([](ParameterInformation& p) {
                 p.SetParameterReference(nullptr);
                 p.SetUnit(nullptr);
                 p.SetName("T");
             }));
             value.CreateXMLNode(e);
         },
         "<e hbt:isNotApplicable=\"false\"><hbt:Parameters><hbt:Parameter><hbt:Name>T</hbt:Name></hbt:Parameter>"
         "</hbt:Parameters><hbt:Unit><hbt:UnitSymbol>MPa</hbt:UnitSymbol></hbt:Unit><hbt:Graph/></e>"},
    });
}

TEST(TypesFunctionalWriter, DetachedOrNullElementGetsNothing)
{
    // A node from CreateNode that is never appended gets no children or attributes from these
    // writers, and a null target is accepted without effect.
    XmlDocument<char> document;
    XmlNode<char>* detached = XMLUtilites::CreateNode("e", std::string(), &document);
    FloatFunctionalGriddedDataType().CreateXMLNode(detached);
    FloatFunctionalSeriesDataType().CreateXMLNode(detached);
    Series().CreateXMLNode(detached);
    EXPECT_EQ(PrintCompact(detached), "<e/>");
    FloatFunctionalSeriesDataType().CreateXMLNode(nullptr);
    XYData().CreateXMLNode(nullptr);
}

TEST(TypesFunctionalReader, XYDataPicksItemsBySubstringOfTheirType)
{
    // Items are chosen by substring of their type attribute, with prefixes ignored on both element
    // and attribute (x:XYPoint with x:type). The untyped item and hbt:Other are skipped, and one
    // of the last two elements becomes the third item, a range.
    ParsedXml xml(
        "<d xmlns:x='u'>"
        "<XYPoint xsi:type='hbt:XYRange'><Estimated>1</Estimated><LowerY>1</LowerY><UpperY>2</UpperY>"
        "<X xsi:type='Numeric'><Value>5</Value></X></XYPoint>"
        "<XYPoint><Y>9</Y></XYPoint>"
        "<x:XYPoint x:type='XYPoint'><Y>3.5</Y></x:XYPoint>"
        "<XYPoint xsi:type='hbt:Other'><Y>4</Y></XYPoint>"
        "<XYRange xsi:type='hbt:XYRange'/>"
        "<XYPoint type='XYRange'/>"
        "</d>");
    SmartPtr<XYData> data = XYData::CreateOne(xml.Root());
    ASSERT_TRUE(data);
    std::vector<SmartPtr<XYDatum>>& points = data->AccessXYPoints();
    ASSERT_EQ(points.size(), 3u);
    // The list's type is taken from its first item, here the range.
    EXPECT_EQ(data->GetType(), XYDatum::XYRange);
    EXPECT_EQ(data->GetTypeAsString(data->GetType()), "XYRange");

    ASSERT_EQ(points[0]->GetType(), XYDatum::XYRange);
    // The cast is valid only because the ASSERT above confirmed the item is a range. X typed just
    // "Numeric" is still read as numeric.
    const XYRange& range = static_cast<const XYRange&>(*points[0]);
    EXPECT_TRUE(range.GetIsEstimated());
    EXPECT_EQ(range.GetLowerY(), 1.0);
    EXPECT_EQ(range.GetUpperY(), 2.0);
    EXPECT_EQ(range.GetParameterValue()->eGetType(), ParameterValue::Numeric);
    EXPECT_EQ(range.GetParameterValue()->GetValue_Numeric(), 5.0);

    ASSERT_EQ(points[1]->GetType(), XYDatum::XYPoint);
    // A point without an Estimated child reads as not estimated.
    EXPECT_EQ(static_cast<const XYPoint&>(*points[1]).GetY(), 3.5);
    EXPECT_FALSE(points[1]->GetIsEstimated());
    // Without an "X" child the fresh default parameter value stays.
    ASSERT_TRUE(points[1]->GetParameterValue());
    EXPECT_EQ(points[1]->GetParameterValue()->eGetType(), ParameterValue::Discrete);

    EXPECT_EQ(points[2]->GetType(), XYDatum::XYRange);
}

TEST(TypesFunctionalReader, TypeOfEmptyAndNullLeadingLists)
{
    XYData data;
    // An empty XYData reports 2, whose name is "Unknown". Null entries are skipped, so the first
    // non-null item decides once a point is added.
    EXPECT_EQ(data.GetType(), 2);
    EXPECT_EQ(data.GetTypeAsString(data.GetType()), "Unknown");
    data.AccessXYPoints().push_back(nullptr);
    EXPECT_EQ(data.GetType(), 2);
    data.AddXYPoint(SmartPtr<XYDatum>(new XYPoint()));
    EXPECT_EQ(data.GetType(), XYDatum::XYPoint);

    FloatFunctionalValues values;
    // An empty values list reports 0, and a leading null does not change that.
    EXPECT_EQ(values.GetType(), 0);
    values.AccessValues().push_back(nullptr);
    EXPECT_EQ(values.GetType(), 0);
    values.AddValue(SmartPtr<FloatFunctionalValue>(new FloatFunctionalRangeValue()));
    EXPECT_EQ(values.GetType(), FloatFunctionalValue::RangeValue);
}

TEST(TypesFunctionalReader, FunctionalValuesBySubstringOfTheirType)
{
    // "a:FloatFunctionalPointValue" matches by substring. "FloatFunctionalRangeValue" does not
    // match because the range reader needs "Ranged". The untyped value is skipped, leaving two
    // items.
    ParsedXml xml(
        "<v>"
        "<Value xsi:type='a:FloatFunctionalPointValue'><Value>2</Value><Estimated>yes</Estimated></Value>"
        "<Value xsi:type='hbt:FloatFunctionalRangeValue'><Low>1</Low></Value>"
        "<Value><Value>3</Value></Value>"
        "<Value xsi:type='FloatFunctionalRangedValue'><Low>1</Low><High>2</High><Constraints><Constraint>"
        "<Parameter><name>T</name></Parameter><Label>hot</Label></Constraint></Constraints></Value>"
        "</v>");
    SmartPtr<FloatFunctionalValues> values = FloatFunctionalValues::CreateOne(xml.Root());
    ASSERT_TRUE(values);
    ASSERT_EQ(values->AccessValues().size(), 2u);
    EXPECT_EQ(values->GetType(), FloatFunctionalValue::PointValue);

    const auto& point = static_cast<const FloatFunctionalPointValue&>(*values->AccessValues()[0]);
    EXPECT_EQ(point.GetValue(), 2.0);
    // Estimated "yes" reads as true. A point with no Constraints element still gets an empty
    // Constraints object.
    EXPECT_TRUE(point.GetEstimated());
    ASSERT_TRUE(point.GetConstraints());
    EXPECT_TRUE(point.GetConstraints()->AccessConstraints().empty());

    const auto& range = static_cast<const FloatFunctionalRangeValue&>(*values->AccessValues()[1]);
    EXPECT_EQ(range.GetType(), FloatFunctionalValue::RangeValue);
    EXPECT_EQ(range.GetHighValue(), 2.0);
    ASSERT_EQ(range.GetConstraints()->AccessConstraints().size(), 1u);
    SmartPtr<Constraint> constraint = range.GetConstraints()->AccessConstraints()[0];
    EXPECT_EQ(constraint->GetLabel(), "hot");
    EXPECT_EQ(constraint->GetParameter()->GetName(), "T");
}

TEST(TypesFunctionalReader, SeriesGraphAndDecorations)
{
    // The decoration attribute is matched case-sensitively and prefix-free. If it is absent the
    // result is Markers; an unknown spelling such as "markers" gives NotGiven.
    auto decoration = [](const XmlNode<char>* node) {
        return std::to_string(Series::CreateOne(node)->GetDecoration());
    };
    RunReaderTable({
        {"<s/>", decoration, std::to_string(GraphDecoration::Markers)},
        {"<s decoration='Lines'/>", decoration, std::to_string(GraphDecoration::Lines)},
        {"<s hbt:decoration='LinesAndMarkers'/>", decoration, std::to_string(GraphDecoration::LinesAndMarkers)},
        {"<s decoration='markers'/>", decoration, std::to_string(GraphDecoration::NotGiven)},
    });
    // ToString maps NotGiven and out-of-range values to "Markers", which is why the writer prints
    // Markers for 7.
    EXPECT_EQ(GraphDecoration::ToString(GraphDecoration::NotGiven), "Markers");
    EXPECT_EQ(GraphDecoration::ToString(static_cast<GraphDecoration::eOptions>(-1)), "Markers");

    // "YES" and "f" parse as booleans. Unknown children like Other are skipped. A Series without a
    // decoration reads as Markers.
    ParsedXml graph(
        "<g HideGraph='YES' LogarithmicYAxis='f'><Other/><Series decoration='Lines'/><Series/>"
        "<XAxisParameter><Name>T</Name></XAxisParameter></g>");
    SmartPtr<FloatFunctionalSeriesGraph> read = FloatFunctionalSeriesGraph::CreateOne(graph.Root());
    EXPECT_TRUE(read->GetHideGraph());
    EXPECT_FALSE(read->GetLogarithmicYAxis());
    ASSERT_EQ(read->AccessSeries().size(), 2u);
    EXPECT_EQ(read->AccessSeries()[0]->GetDecoration(), GraphDecoration::Lines);
    EXPECT_EQ(read->AccessSeries()[1]->GetDecoration(), GraphDecoration::Markers);
    EXPECT_EQ(read->GetXAxisParameter()->GetName(), "T");
}

TEST(TypesFunctionalReader, FunctionalTypes)
{
    ParsedXml gridded(
        "<FloatFunctionalGriddedDataValue isNotApplicable='true' decoration='lines'>"
        "<Unit><UnitSymbol>K</UnitSymbol></Unit><Parameters><Parameter><Name>T</Name></Parameter></Parameters>"
        "<Values><Value xsi:type='FloatFunctionalPointValue'><Value>1</Value></Value></Values>"
        "<DefaultXAxisParameter><Name>T</Name></DefaultXAxisParameter></FloatFunctionalGriddedDataValue>");
    // isNotApplicable is not read here, and the lowercase "lines" gives NotGiven. The type string
    // differs from the node names, which are the same for export and import.
    SmartPtr<FloatFunctionalGriddedDataType> g = FloatFunctionalGriddedDataType::CreateOne(gridded.Root());
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->IsApplicable());  // the common attributes are not read
    EXPECT_EQ(g->GetDecoration(), GraphDecoration::NotGiven);
    EXPECT_EQ(g->GetUnitInformation()->GetUnitSymbol(), "K");
    ASSERT_EQ(g->GetParameters()->AccessParameters().size(), 1u);
    ASSERT_TRUE(g->GetValues());
    EXPECT_EQ(g->GetValues()->AccessValues().size(), 1u);
    EXPECT_EQ(g->GetDefaultXAxisParameter()->GetName(), "T");
    EXPECT_EQ(g->GetNodeName(), "FloatFunctionalGriddedDataValue");
    EXPECT_EQ(g->GetImportNodeName(), "FloatFunctionalGriddedDataValue");
    EXPECT_EQ(g->GetTypeString(), "FLOAT_FUNCTIONAL_GRIDDED");

    ParsedXml empty("<g/>");
    // With no children, Values and DefaultXAxisParameter stay null while the unit and parameters
    // are default objects.
    SmartPtr<FloatFunctionalGriddedDataType> bare = FloatFunctionalGriddedDataType::CreateOne(empty.Root());
    EXPECT_FALSE(bare->GetValues());
    EXPECT_FALSE(bare->GetDefaultXAxisParameter());
    EXPECT_TRUE(bare->GetUnitInformation());
    EXPECT_TRUE(bare->GetParameters());

    ParsedXml series("<s isNotApplicable='true'/>");
    // A graph object is created even when the element has none. Every reader here returns null for
    // a null node.
    SmartPtr<FloatFunctionalSeriesDataType> s = FloatFunctionalSeriesDataType::CreateOne(series.Root());
    ASSERT_TRUE(s->GetGraph());
    EXPECT_TRUE(s->GetGraph()->AccessSeries().empty());
    EXPECT_TRUE(s->IsApplicable());
    EXPECT_EQ(s->GetTypeString(), "FLOAT_FUNCTIONAL_SERIES");
    EXPECT_EQ(s->GetNodeName(), "FloatFunctionalSeriesDataValue");

    EXPECT_FALSE(FloatFunctionalSeriesDataType::CreateOne(nullptr));
    EXPECT_FALSE(FloatFunctionalGriddedDataType::CreateOne(nullptr));
    EXPECT_FALSE(XYData::CreateOne(nullptr));
    EXPECT_FALSE(Series::CreateOne(nullptr));
}

TEST(TypesFunctionalReader, MalformedNumbersAndFlagsThrow)
{
    auto data = [](const XmlNode<char>* n) { XYData::CreateOne(n); };
    // An empty Estimated is a boolean error. An empty Y is an invalid argument. 1e999 overflows a
    // double and is out of range. HideGraph "maybe" fails as a boolean. A Low of "x" is an invalid
    // argument.
    RunReadErrorTable({
        {"<d><XYPoint xsi:type='XYPoint'><Estimated/></XYPoint></d>", data, ReadError::Boolean},
        {"<d><XYPoint xsi:type='XYPoint'><Y/></XYPoint></d>", data, ReadError::InvalidArgument},
        {"<d><XYPoint xsi:type='XYRange'><UpperY>1e999</UpperY></XYPoint></d>", data, ReadError::OutOfRange},
        {"<g HideGraph='maybe'/>", [](const XmlNode<char>* n) { FloatFunctionalSeriesGraph::CreateOne(n); },
         ReadError::Boolean},
        {"<v><Value xsi:type='FloatFunctionalRangedValue'><Low>x</Low></Value></v>",
         [](const XmlNode<char>* n) { FloatFunctionalValues::CreateOne(n); }, ReadError::InvalidArgument},
    });
}

TEST(TypesFunctionalRoundTrip, WrittenAndReadClasses)
{
    // A discrete constraint value, a negative lower Y, 1e300 and 0.125 must all come back equal
    // after the 17-digit scientific output is read again.
    auto series = Make<Series>([](Series& s) {
        s.SetDecoration(GraphDecoration::LinesAndMarkers);
        s.GetConstraints()->AddConstraint(TemperatureAt("hot", "label"));
        s.GetXYPoints()->AddXYPoint(Make<XYRange>([](XYRange& r) {
            r.SetParameterValue(NumericX(0.125));
            r.SetLowerY(-2.5);
            r.SetUpperY(1e300);
        }));
        s.GetXYPoints()->AddXYPoint(Make<XYPoint>([](XYPoint& p) { p.SetY(42); }));
    });
    ExpectRoundTrip(series, "series");
    // The graph holds the series checked above, and the series value reuses this graph, so each
    // level is round-tripped on its own and as a child.
    auto graph = Make<FloatFunctionalSeriesGraph>([&](FloatFunctionalSeriesGraph& g) {
        g.SetLogarithmicYAxis(true);
        g.AddSeries(series);
        g.GetXAxisParameter()->SetName("Temperature");
    });
    ExpectRoundTrip(graph, "graph");
    ExpectRoundTrip(Make<FloatFunctionalSeriesDataType>([&](FloatFunctionalSeriesDataType& v) { v.SetGraph(graph); }),
                    "series value");
    auto values = Make<FloatFunctionalValues>([](FloatFunctionalValues& v) {
        v.AddValue(Make<FloatFunctionalRangeValue>([](FloatFunctionalRangeValue& r) {
            r.SetLowValue(1);
            r.SetHighValue(2);
            r.SetEstimated(true);
            r.GetConstraints()->AddConstraint(TemperatureAt("20", ""));
        }));
        v.AddValue(Make<FloatFunctionalPointValue>([](FloatFunctionalPointValue& p) { p.SetValue(-7.75); }));
    });
    ExpectRoundTrip(values, "functional values");
    // The gridded value gets the values list, a non-default decoration and a default
    // ParameterInformation as its X axis, so the optional DefaultXAxisParameter is also written
    // and read.
    ExpectRoundTrip(Make<FloatFunctionalGriddedDataType>([&](FloatFunctionalGriddedDataType& g) {
                        g.SetValues(values);
                        g.SetDecoration(GraphDecoration::LinesAndMarkers);
                        g.SetDefaultXAxisParameter(SmartPtr<ParameterInformation>(new ParameterInformation()));
                    }),
                    "gridded value");
}

TEST(TypesFunctionalCopy, AssignmentSharesObjects)
{
    FloatFunctionalGriddedDataType a;
    FloatFunctionalGriddedDataType b;
    b.SetValues(SmartPtr<FloatFunctionalValues>(new FloatFunctionalValues()));
    b.SetDecoration(GraphDecoration::Lines);
    // Assignment copies the pointers, not the objects. A value added through b afterwards shows up
    // in a, and the parameters and unit are the same objects.
    a = b;
    b.GetValues()->AddValue(SmartPtr<FloatFunctionalValue>(new FloatFunctionalPointValue()));
    EXPECT_EQ(a.GetValues()->AccessValues().size(), 1u);
    EXPECT_EQ(a.GetDecoration(), GraphDecoration::Lines);
    EXPECT_EQ(a.GetParameters(), b.GetParameters());
    EXPECT_EQ(a.GetUnitInformation(), b.GetUnitInformation());

    XYPoint p;
    XYPoint q;
    q.SetY(3);
    // The XYPoint copy shares the parameter value object with its source.
    p = q;
    EXPECT_EQ(p.GetY(), 3.0);
    EXPECT_EQ(p.GetParameterValue(), q.GetParameterValue());

    Constraint c;
    // The temporary constraint from TemperatureAt is released after this statement, and c still
    // reads its label and parameter.
    c = *TemperatureAt("1", "x");
    EXPECT_EQ(c.GetLabel(), "x");
    EXPECT_EQ(c.GetParameter()->GetName(), "T");
}

}  // namespace
