// The exporter run messages: ExportRecordData with its parameter values and
// stop-before point, and the exported text of the answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineeringExport.h"
#include "MessageTestSupport.h"

namespace {

// Builds a writer for the table: each call of the returned function makes a fresh default request,
// lets setUp fill it, and writes it into the element it is given. Rows therefore never share
// request state.
std::function<void(XmlNode<char>*)> Request(std::function<void(ExportRecordDataRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        ExportRecordDataRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// Makes a parameter value for parameter 31 in Sample_Alloys holding the given number. For
// Value(20, ...) the parameter part is written exactly as kTemperature20, and the unit symbol is
// written only when it is not empty.
UnittedParameterValue Value(double numeric, const std::string& unit)
{
    SmartPtr<ParameterReferenceAndValue> pair(new ParameterReferenceAndValue());
    pair->GetParameter()->SetDBKey("Sample_Alloys");
    pair->GetParameter()->SetID(31);
    pair->GetParameterValue()->SetValue_Numeric(numeric);
    return UnittedParameterValue{pair, unit};
}

// The numeric value is written in scientific form with seventeen fraction digits, so 20 becomes
// 2.00000000000000000e+01.
const std::string kTemperature20 =
    "<hbt:Parameter><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:parameterIdentity>31</hbt:parameterIdentity>"
    "</hbt:Parameter><hbt:ParameterValue xsi:type=\"hbt:NumericParameterValue\"><hbt:Value>"
    "2.00000000000000000e+01</hbt:Value></hbt:ParameterValue>";

// Even a default request writes an empty record list and an empty exporter key. The element is
// left open so that each row appends its own tail and then "</e>".
const std::string kDefault = "<e><hbt:recordReferences/><eng:exporterKey/>";

TEST(ServicesExportRecordData, Writer)
{
    using R = ExportRecordDataRequest;
    // The full row sets the members in a scrambled order, yet the expected text is in a fixed
    // order: records, attributes, exporter key, unit conversion context, filter, parameter values
    // with the figures attribute, and then stop-before. The writer's order does not depend on the
    // order of the setters.
    RunWriterTable({
        {"default", Request([](R&) {}), kDefault + "</e>"},
        {"every member in order, lower-case key and context",
         Request([](R& r) {
             r.SetStopBeforeId("tabulate");
             r.SetSigFigs(4);
             r.AddParameterValue(Value(20, "C"));
             SmartPtr<RecordFilter> filter(new RecordFilter());
             filter->SetProfile("Crash profile");
             r.SetFilter(filter);
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             context->SetCurrency("EUR");
             r.SetUnitConversionContext(context);
             r.SetExporterKey("7c1e-3");
             SmartPtr<AttributeReference> attribute(new AttributeReference());
             attribute->SetDBKey("Sample_Alloys");
             r.AddAttribute(attribute);
             // A null attribute reference writes nothing, so only one eng:attribute appears in the
             // expected text.
             r.AddAttribute(SmartPtr<AttributeReference>());
             SmartPtr<RecordReference> record(new RecordReference());
             record->SetDBKey("Sample_Alloys");
             record->SetIdentity(1001);
             r.AddRecord(record);
         }),
         "<e><hbt:recordReferences><hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity>"
         "<hbt:recordHistoryIdentity>1001</hbt:recordHistoryIdentity></hbt:identity></hbt:record>"
         "</hbt:recordReferences><eng:attributes><eng:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "</eng:attribute></eng:attributes><eng:exporterKey>7c1e-3</eng:exporterKey><eng:unitConversionContext>"
         "<hbt:currency>EUR</hbt:currency></eng:unitConversionContext><eng:recordFilter><hbt:Profile><hbt:Key>"
         "Crash profile</hbt:Key></hbt:Profile></eng:recordFilter><eng:parameterValues "
         "eng:significantFigures=\"4\"><eng:parameterValue>" +
             kTemperature20 +
             "<hbt:UnitSymbol>C</hbt:UnitSymbol></eng:parameterValue></eng:parameterValues><eng:stopBefore>"
             "<eng:transformId eng:value=\"tabulate\"/></eng:stopBefore></e>"},
        {"significant figures alone", Request([](R& r) { r.SetSigFigs(3); }),
         kDefault + "<eng:parameterValues eng:significantFigures=\"3\"/></e>"},
        {"no significant figures at 0 or below",
         Request([](R& r) { r.SetSigFigs(-2); }), kDefault + "</e>"},
        {"values without figures; a value without its parameter is an empty item",
         Request([](R& r) {
             // A value whose parameter pointer is null still writes an item, but an empty one, and
             // its "MPa" unit is dropped as well. The next value has an empty unit, so it carries
             // no UnitSymbol.
             r.AddParameterValue(UnittedParameterValue{SmartPtr<ParameterReferenceAndValue>(), "MPa"});
             r.AddParameterValue(Value(20, ""));
         }),
         kDefault + "<eng:parameterValues><eng:parameterValue/><eng:parameterValue>" + kTemperature20 +
             "</eng:parameterValue></eng:parameterValues></e>"},
        {"stop before the first transform", Request([](R& r) { r.SetStopBeforeIndex(0); }),
         kDefault + "<eng:stopBefore><eng:index eng:value=\"0\"/></eng:stopBefore></e>"},
        {"an id after an index wins",
         Request([](R& r) {
             // The index and the id exclude each other: the setter called last decides which
             // stop-before element is written, as this row and the next show.
             r.SetStopBeforeIndex(2);
             r.SetStopBeforeId("true-stress");
         }),
         kDefault + "<eng:stopBefore><eng:transformId eng:value=\"true-stress\"/></eng:stopBefore></e>"},
        {"an index after an id wins",
         Request([](R& r) {
             r.SetStopBeforeId("true-stress");
             r.SetStopBeforeIndex(2);
         }),
         kDefault + "<eng:stopBefore><eng:index eng:value=\"2\"/></eng:stopBefore></e>"},
        {"a negative index leaves the id in force",
         Request([](R& r) {
             // Here -5 is not a usable index, so the earlier id stays the one that is written.
             r.SetStopBeforeId("select");
             r.SetStopBeforeIndex(-5);
         }),
         kDefault + "<eng:stopBefore><eng:transformId eng:value=\"select\"/></eng:stopBefore></e>"},
        {"an empty id leaves the index",
         Request([](R& r) {
             // An empty id does not clear the index, so index 4 is still written.
             r.SetStopBeforeIndex(4);
             r.SetStopBeforeId("");
         }),
         kDefault + "<eng:stopBefore><eng:index eng:value=\"4\"/></eng:stopBefore></e>"},
    });

    // Not under a document: nothing is written, the parameter value's writer included.
    XmlDocument<char> document;
    // The node is created from the document but never attached to it. Both the request's writer
    // and the parameter value's own writer find no document above it and add nothing.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Request([](R& r) { r.AddParameterValue(Value(1, "K")); })(loose);
    Value(1, "K").CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// The three stop-before states and the moves between them.
TEST(ServicesExportRecordData, StopBeforeState)
{
    // Each case holds the getter results expected after its steps. The default state is index -1
    // with an empty id.
    struct Case {
        const char* what;
        std::function<void(ExportRecordDataRequest&)> steps;
        int index;
        std::string id;
    };
    // The getters show the raw state behind the writer's choice. A negative index is stored as
    // given (-7) while the id is kept. Setting an id resets the index to -1, and setting an index
    // of 0 or more clears the id.
    const std::vector<Case> cases = {
        {"default", [](ExportRecordDataRequest&) {}, -1, ""},
        {"index clears id",
         [](ExportRecordDataRequest& r) {
             r.SetStopBeforeId("a");
             r.SetStopBeforeIndex(0);
         },
         0, ""},
        {"id resets index",
         [](ExportRecordDataRequest& r) {
             r.SetStopBeforeIndex(3);
             r.SetStopBeforeId("b");
         },
         -1, "b"},
        {"negative index keeps id",
         [](ExportRecordDataRequest& r) {
             r.SetStopBeforeId("c");
             r.SetStopBeforeIndex(-7);
         },
         -7, "c"},
        {"empty id keeps index",
         [](ExportRecordDataRequest& r) {
             r.SetStopBeforeIndex(4);
             r.SetStopBeforeId("");
         },
         4, ""},
    };
    for (const Case& c : cases) {
        ExportRecordDataRequest request;
        c.steps(request);
        EXPECT_EQ(request.GetStopBeforeIndex(), c.index) << c.what;
        EXPECT_EQ(request.GetStopBeforeId(), c.id) << c.what;
    }
}

// AddParameterValue stores a copy of the struct, so changing the local unit to "K" leaves the
// stored "C". The parameter pointer inside it is shared, which is why the equality test compares
// pointers.
TEST(ServicesExportRecordData, ValuesAreCopiedAndRequestsAssigned)
{
    ExportRecordDataRequest request;
    UnittedParameterValue value = Value(20, "C");
    request.AddParameterValue(value);
    request.AddParameterValue(value);
    value.unitSymbol = "K";
    ASSERT_EQ(request.AccessParameterValues().size(), 2u);
    EXPECT_EQ(request.AccessParameterValues()[0].unitSymbol, "C");
    EXPECT_TRUE(request.AccessParameterValues()[1].parameterWithValues == value.parameterWithValues);

    request.SetRecords({SmartPtr<RecordReference>(new RecordReference())});
    request.SetAttributes({SmartPtr<AttributeReference>(new AttributeReference())});
    request.SetExporterKey("k");
    request.SetFilter(SmartPtr<RecordFilter>(new RecordFilter()));
    request.SetUnitConversionContext(SmartPtr<UnitConversionContext>(new UnitConversionContext()));
    request.SetSigFigs(5);
    request.SetStopBeforeId("t");
    ExportRecordDataRequest copy;
    // Assignment shares the filter and record pointers but copies the parameter-value vector.
    // Changing the copy's unit to "F" therefore leaves the original's "C", and clearing the
    // original's values leaves the copy's 2.
    copy = request;
    EXPECT_EQ(WrittenXml(copy), WrittenXml(request));
    EXPECT_TRUE(copy.GetFilter() == request.GetFilter());
    EXPECT_TRUE(copy.AccessRecords()[0] == request.AccessRecords()[0]);
    copy.AccessParameterValues()[0].unitSymbol = "F";
    EXPECT_EQ(request.AccessParameterValues()[0].unitSymbol, "C");

    request.SetParameterValues({});
    EXPECT_TRUE(request.AccessParameterValues().empty());
    EXPECT_EQ(copy.AccessParameterValues().size(), 2u);
}

// Reads the response and then assigns it into a second object, so every reader row also checks
// that assignment carries the text over.
std::string Text(const XmlNode<char>* node)
{
    SmartPtr<ExportRecordDataResponse> response = ExportRecordDataResponse::CreateOne(node);
    ExportRecordDataResponse copy;
    copy = *response;
    return copy.GetText();
}

TEST(ServicesExportRecordData, ResponseReadsTheWholeText)
{
    // The text is concatenated from character data, entity references and CDATA sections; comments
    // and child elements are skipped ("a", "b", "c" gives "abc"). Text made only of spaces reads
    // as empty, while spaces next to other content are kept. In the split CDATA row, "head & " + "
    // x ]]" + "> " + "tail" gives "head &  x ]]> tail".
    RunReaderTable({
        {"<text>record,E_GPa\nHX-220,210</text>", Text, "record,E_GPa\nHX-220,210"},
        {"<text/>", Text, ""},
        {"<text>  </text>", Text, ""},
        {"<text><![CDATA[a<b]]></text>", Text, "a<b"},
        {"<text><![CDATA[line 1]]>&#13;&#10;<![CDATA[line 2]]></text>", Text, "line 1\r\nline 2"},
        {"<text>head &amp; <![CDATA[ x ]]]]><![CDATA[> ]]>tail</text>", Text, "head &  x ]]> tail"},
        {"<text>a<!-- note -->b<sub>ignored</sub>c</text>", Text, "abc"},
    });
    // A null element produces no response object.
    EXPECT_FALSE(ExportRecordDataResponse::CreateOne(nullptr));

    // The target has no outcome of its own, so after assignment it holds the same outcome object
    // as the source.
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("m", 200));
    ExportRecordDataResponse source;
    source.SetServiceLayerResponse(outcome);
    ExportRecordDataResponse target;
    target = source;
    EXPECT_TRUE(target.GetServiceLayerResponse() == outcome);
}

}  // namespace
