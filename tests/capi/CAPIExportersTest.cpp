// The exporter wrappers seen from a C++ host of both libraries: answers that
// only the service layer can build (parsed here) read back through the
// exports, and what the exports leave in requests that no export reads back
// (the parameter values, the elements a request writes).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAPITestAnswer.h"
#include "CAPITestXml.h"
#include "EngineeringExport.h"
#include "EngineeringExporters.h"
#include "EngineeringParameters.h"
#include "KXNamedTypes.h"
#include "KXParameters.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

class CAPIExporters : public ::testing::Test {
protected:
    // Google Test calls this once before the first test in the suite, so the service layer's
    // static setup is done before any export below runs.
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// This listing has two exporters. The first fills every field and has three transforms, and its
// description carries an escaped ampersand. The second gives only a key.
const char kListing[] =
    "<r><exporter name=\"Elastic card\" version=\"2\" validatedOK=\"true\"><key>a1f0-exporter-7</key>"
    "<package>StructSolve</package><model>Elastic-plastic</model><description>Cards &amp; tables</description>"
    "<transforms><transform id=\"select\"/><transform id=\"convert\"/><transform id=\"format\"/></transforms>"
    "</exporter><exporter><key>b2e1-exporter-3</key></exporter></r>";

TEST_F(CAPIExporters, ListedExportersAndTheirTransformsAreReadAsCopies)
{
    // Received builds the response from the listing text with the given create function. A null
    // result ends the test at the next assertion.
    GetAvailableExportersResponse* response = Received(kListing, GetAvailableExportersResponse_Create);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(GetAvailableExportersResponse_GetNumberOfExporters(response), 2);

    // The exporter is the caller's own handle, and GetExporter fills it in place from the listed
    // entry at index 0.
    Exporter* exporter = Exporter_Create();
    GetAvailableExportersResponse_GetExporter(response, exporter, 0);
    EXPECT_EQ(Take(Exporter_GetKey(exporter)), "a1f0-exporter-7");
    EXPECT_EQ(Take(Exporter_GetPackage(exporter)), "StructSolve");
    EXPECT_EQ(Take(Exporter_GetModel(exporter)), "Elastic-plastic");
    // The escaped "&amp;" in the description comes back as a plain "&".
    EXPECT_EQ(Take(Exporter_GetDescription(exporter)), "Cards & tables");
    EXPECT_EQ(Take(Exporter_GetName(exporter)), "Elastic card");
    // The version attribute "2" reads back as the integer 2, and validatedOK="true" reads back as
    // true.
    EXPECT_EQ(Exporter_GetVersion(exporter), 2);
    EXPECT_TRUE(Exporter_GetValidatedOk(exporter));
    ASSERT_EQ(Exporter_GetNumberOfTransforms(exporter), 3);

    struct Case {
        int index;
        // Because out-of-range calls leave the transform as it was, this is not always the
        // transform at the index.
        std::string id;  // what the caller's transform holds afterwards
    };
    // Each call starts from the transform the case before left.
    const Case cases[] = {{0, "select"}, {2, "format"}, {3, "format"}, {-1, "format"}, {1, "convert"}};
    ExporterTransform* transform = ExporterTransform_Create();
    for (const Case& c : cases) {
        // Only indices 0 to 2 exist. For 3 and then -1 the call leaves the transform untouched, so
        // it still holds "format" from index 2. Index 1 then moves it to "convert".
        Exporter_GetTransform(exporter, transform, c.index);
        EXPECT_EQ(Take(ExporterTransform_GetId(transform)), c.id) << c.index;
        // Every case expects type 1, including the out-of-range ones that only keep the previous
        // transform.
        EXPECT_EQ(ExporterTransform_GetType(transform), 1) << c.index;
    }
    // A null target is accepted; nothing is checked beyond the call returning.
    Exporter_GetTransform(exporter, nullptr, 0);

    // The exporter read out is the caller's: it outlives the answer.
    GetAvailableExportersResponse_Destroy(&response);
    EXPECT_EQ(Take(Exporter_GetKey(exporter)), "a1f0-exporter-7");
    // The exporter's transform list also survives the answer: index 0 moves the transform back
    // from "convert" to "select".
    Exporter_GetTransform(exporter, transform, 0);
    EXPECT_EQ(Take(ExporterTransform_GetId(transform)), "select");
    ExporterTransform_Destroy(&transform);
    // Destroy takes the handle's address and leaves the caller's pointer null.
    EXPECT_EQ(transform, nullptr);
    Exporter_Destroy(&exporter);
}

TEST_F(CAPIExporters, ExportersPerRecordKeepTheirKeysAndStates)
{
    // Each outer record wraps an inner record that holds the database key, followed by its
    // exporters. The second outer record is empty, which is what the end of the test relies on.
    const std::string xml =
        "<r><records><record><record><dbKey>Sample_Alloys</dbKey></record><exporters>"
        "<exporter name=\"Card\" version=\"4\"><key>a1f0-exporter-7</key>"
        "<transforms><transform id=\"select\"/></transforms><populationState>FullyPopulated</populationState>"
        "</exporter><exporter><key>b2e1-exporter-3</key><populationState>PartiallyPopulated</populationState>"
        "</exporter></exporters></record><record/></records></r>";
    ExportersForRecordsResponse* response = Received(xml, ExportersForRecordsResponse_Create);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(ExportersForRecordsResponse_GetNumberOfRecords(response), 2);

    ExportersForRecord* entry = ExportersForRecord_Create();
    // The caller's entry is filled in place, and so is the record reference read from it.
    ExportersForRecordsResponse_GetRecord(response, entry, 0);
    RecordReference* record = RecordReference_Create();
    ExportersForRecord_GetRecord(entry, record);
    EXPECT_EQ(Take(RecordReference_GetDBKey(record)), "Sample_Alloys");
    ASSERT_EQ(ExportersForRecord_GetNumberOfExporters(entry), 2);

    struct Case {
        int index;
        const char* key;
        int state;
        int transforms;
    };
    // FullyPopulated reads back as 1 and PartiallyPopulated as 2. The second exporter has no
    // transforms element, so it counts 0 transforms.
    const Case cases[] = {{0, "a1f0-exporter-7", 1, 1}, {1, "b2e1-exporter-3", 2, 0}};
    for (const Case& c : cases) {
        // Each case uses a fresh handle and destroys it after the checks.
        ExporterPopulation* exporter = ExporterPopulation_Create();
        ExportersForRecord_GetExporter(entry, exporter, c.index);
        EXPECT_EQ(Take(ExporterPopulation_GetKey(exporter)), c.key);
        // The key the export hands out matches the key in the entry's own exporter list, read
        // through its C++ accessor.
        EXPECT_EQ(Take(ExporterPopulation_GetKey(exporter)), entry->GetExporters()[c.index]->GetKey());
        EXPECT_EQ(ExporterPopulation_GetPopulationState(exporter), c.state);
        EXPECT_EQ(ExporterPopulation_GetNumberOfTransforms(exporter), c.transforms);
        ExporterPopulation_Destroy(&exporter);
    }

    // The second entry has no record: the caller's record stays as it was.
    ExportersForRecordsResponse_GetRecord(response, entry, 1);
    // Refilling the entry from the empty record drops the two exporters it held before.
    EXPECT_EQ(ExportersForRecord_GetNumberOfExporters(entry), 0);
    ExportersForRecord_GetRecord(entry, record);
    EXPECT_EQ(Take(RecordReference_GetDBKey(record)), "Sample_Alloys");

    RecordReference_Destroy(&record);
    ExportersForRecord_Destroy(&entry);
    ExportersForRecordsResponse_Destroy(&response);
}

TEST_F(CAPIExporters, ExporterParametersAreReadDownToTheDomainValues)
{
    // One record has two attributes. The first, data="Present", holds the free parameter T (with
    // reference 31, name and unit) and the fixed parameter rate (with neither). It also holds one
    // graph domain whose single parameter domain gives T the values 20 and 400. The second
    // attribute, data="Missing", has nothing else.
    const std::string xml =
        "<r><Records><Record><Record><dbKey>Sample_Alloys</dbKey></Record><Attributes>"
        "<Attribute data=\"Present\"><Attribute><name>Stress-strain curve</name></Attribute><Parameters>"
        "<Parameter id=\"T\" usage=\"free\"><ParameterReference><parameterIdentity>31</parameterIdentity>"
        "</ParameterReference><Name>Temperature</Name><Unit><UnitSymbol>C</UnitSymbol></Unit></Parameter>"
        "<Parameter id=\"rate\" usage=\"fixed\"/></Parameters><GraphDomains><GraphDomain><ParameterDomains>"
        "<ParameterDomain interpolable=\"true\" exporterParameterId=\"T\"><Values>"
        "<Value type=\"Numeric\"><Value>20</Value></Value><Value type=\"Numeric\"><Value>400</Value></Value>"
        "</Values></ParameterDomain></ParameterDomains></GraphDomain></GraphDomains></Attribute>"
        "<Attribute data=\"Missing\"/></Attributes></Record></Records></r>";
    GetExporterParametersResponse* response = Received(xml, GetExporterParametersResponse_Create);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(GetExporterParametersResponse_GetNumberOfRecords(response), 1);

    RecordExporterParameters* record = RecordExporterParameters_Create();
    // Before it is filled, a fresh record has no record reference and no attributes.
    EXPECT_FALSE(record->GetRecord());
    EXPECT_TRUE(record->AccessAttributes().empty());
    GetExporterParametersResponse_GetRecord(response, record, 0);
    RecordReference* reference = RecordReference_Create();
    RecordExporterParameters_GetRecord(record, reference);
    EXPECT_EQ(Take(RecordReference_GetDBKey(reference)), "Sample_Alloys");
    ASSERT_EQ(RecordExporterParameters_GetNumberOfAttributes(record), 2);

    AttributeExporterParameters* attribute = AttributeExporterParameters_Create();
    // The attribute handle is filled from index 1 first and then refilled from index 0, so the
    // later reads see only the first attribute.
    RecordExporterParameters_GetAttribute(record, attribute, 1);
    // data="Missing" reads back as 3, and data="Present" below reads back as 1.
    EXPECT_EQ(AttributeExporterParameters_GetDataPresence(attribute), 3);
    RecordExporterParameters_GetAttribute(record, attribute, 0);
    EXPECT_EQ(AttributeExporterParameters_GetDataPresence(attribute), 1);
    NamedAttribute* named = NamedAttribute_Create();
    AttributeExporterParameters_GetAttribute(attribute, named);
    // The name is read through the C++ accessor, because the named attribute is checked directly
    // rather than through an export.
    EXPECT_EQ(named->GetName(), "Stress-strain curve");
    ASSERT_EQ(AttributeExporterParameters_GetNumberOfParameters(attribute), 2);

    ExporterParameter* parameter = ExporterParameter_Create();
    AttributeExporterParameters_GetParameter(attribute, parameter, 0);
    EXPECT_EQ(Take(ExporterParameter_GetId(parameter)), "T");
    // usage="free" reads back as 1, and usage="fixed" reads back as 2 further down.
    EXPECT_EQ(ExporterParameter_GetUsage(parameter), 1);
    EXPECT_EQ(Take(ExporterParameter_GetName(parameter)), "Temperature");
    UnitInformation* unit = UnitInformation_Create();
    ExporterParameter_GetUnit(parameter, unit);
    EXPECT_EQ(Take(UnitInformation_GetUnitSymbol(unit)), "C");
    ParameterReference* parameterReference = ParameterReference_Create();
    ExporterParameter_GetParameterReference(parameter, parameterReference);
    // The parameter identity 31 from the reference element comes back as the reference's ID.
    EXPECT_EQ(ParameterReference_GetID(parameterReference), 31);
    // The second parameter has no name, unit or reference, so only its id and usage are checked.
    AttributeExporterParameters_GetParameter(attribute, parameter, 1);
    EXPECT_EQ(Take(ExporterParameter_GetId(parameter)), "rate");
    EXPECT_EQ(ExporterParameter_GetUsage(parameter), 2);

    ASSERT_EQ(AttributeExporterParameters_GetNumberOfGraphDomains(attribute), 1);
    GraphDomain* graph = GraphDomain_Create();
    AttributeExporterParameters_GetGraphDomain(attribute, graph, 0);
    ASSERT_EQ(GraphDomain_GetNumberOfParameterDomains(graph), 1);
    ParameterDomain* domain = ParameterDomain_Create();
    GraphDomain_GetParameterDomain(graph, domain, 0);
    EXPECT_TRUE(ParameterDomain_GetInterpolable(domain));
    // The domain points back to its parameter by the exporter parameter id "T", not by position.
    EXPECT_EQ(Take(ParameterDomain_GetExporterParameterId(domain)), "T");
    ASSERT_EQ(ParameterDomain_GetNumberOfValues(domain), 2);
    ParameterValue* value = ParameterValue_Create();
    // Index 1 is the second value, 400. The exact comparison holds because "400" parses to exactly
    // 400.0.
    ParameterDomain_GetValue(domain, value, 1);
    EXPECT_EQ(ParameterValue_GetNumericValue(value), 400.0);

    ParameterValue_Destroy(&value);
    ParameterDomain_Destroy(&domain);
    GraphDomain_Destroy(&graph);
    ParameterReference_Destroy(&parameterReference);
    UnitInformation_Destroy(&unit);
    ExporterParameter_Destroy(&parameter);
    NamedAttribute_Destroy(&named);
    AttributeExporterParameters_Destroy(&attribute);
    RecordReference_Destroy(&reference);
    RecordExporterParameters_Destroy(&record);
    GetExporterParametersResponse_Destroy(&response);
}

TEST_F(CAPIExporters, ExportedTextIsTheWholeAnswerText)
{
    // The two CDATA sections keep their markup as text, the "&amp;" between them decodes to "&",
    // and the newline before "end" is kept.
    const std::string xml = "<r><![CDATA[<card a=\"1\">]]>&amp;<![CDATA[</card>]]>\nend</r>";
    ExportRecordDataResponse* response = Received(xml, ExportRecordDataResponse_Create);
    ASSERT_NE(response, nullptr);
    // The text is every piece joined in order, with no trimming.
    EXPECT_EQ(Take(ExportRecordDataResponse_GetText(response)), "<card a=\"1\">&</card>\nend");
    ExportRecordDataResponse_Destroy(&response);
}

TEST_F(CAPIExporters, StoredOutcomesAreCopies)
{
    // Both responses are given the same outcome object, which is then destroyed before either is
    // read.
    ServiceLayerResponse* outcome = new ServiceLayerResponse("Forbidden", 403);
    ExportersForRecordsResponse* forRecords = ExportersForRecordsResponse_Create();
    GetExporterParametersResponse* parameters = GetExporterParametersResponse_Create();
    ExportersForRecordsResponse_SetServiceLayerResponse(forRecords, outcome);
    GetExporterParametersResponse_SetServiceLayerResponse(parameters, outcome);
    ServiceLayerResponse_Destroy(&outcome);

    // Each stored outcome still reports 403 after the caller's object is gone, so each setter
    // stored its own copy.
    for (const SmartPtr<ServiceLayerResponse>& stored :
         {forRecords->GetServiceLayerResponse(), parameters->GetServiceLayerResponse()}) {
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetResponseCode(), 403);
    }
    ServiceLayerResponse* out = ServiceLayerResponse_Create();
    ExportersForRecordsResponse_GetServiceLayerResponse(forRecords, out);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(out), 403);
    // The getter fills the caller's object rather than handing out the stored one.
    EXPECT_NE(out, forRecords->GetServiceLayerResponse().Get());

    ServiceLayerResponse_Destroy(&out);
    GetExporterParametersResponse_Destroy(&parameters);
    ExportersForRecordsResponse_Destroy(&forRecords);
}

TEST_F(CAPIExporters, ListingRequestsWriteAPolicyOnlyWhenOneIsGiven)
{
    GetAvailableExportersRequest* available = GetAvailableExportersRequest_Create();
    ExportersForRecordsRequest* forRecords = ExportersForRecordsRequest_Create();
    // An exporters-for-records request always writes these two flags, as 0 when never set, ahead
    // of any version policy.
    const std::string flags =
        "<eng:packageAndModelRequired>0</eng:packageAndModelRequired>"
        "<eng:specificAttributeExportersOnly>0</eng:specificAttributeExportersOnly>";
    // With no policy set, the listing request writes nothing inside its element, and the records
    // request writes only the flags and an empty record list.
    EXPECT_EQ(Written(*available), "<e/>");
    EXPECT_EQ(Written(*forRecords), "<e>" + flags + "<hbt:recordReferences/></e>");

    // Policy 2 is written as LatestVersionPerName and policy 1 as IncludeAll. The later
    // out-of-table calls leave these in place.
    GetAvailableExportersRequest_SetVersionPolicy(available, 2);
    ExportersForRecordsRequest_SetVersionPolicy(forRecords, 1);
    // Values outside the table never reach the request (they would be sent empty).
    GetAvailableExportersRequest_SetVersionPolicy(available, 3);
    ExportersForRecordsRequest_SetVersionPolicy(forRecords, -1);
    EXPECT_EQ(Written(*available), "<e><eng:versionPolicy>LatestVersionPerName</eng:versionPolicy></e>");
    // The version policy is written between the flags and the record references.
    EXPECT_EQ(Written(*forRecords),
              "<e>" + flags + "<eng:versionPolicy>IncludeAll</eng:versionPolicy><hbt:recordReferences/></e>");

    GetAvailableExportersRequest_Destroy(&available);
    ExportersForRecordsRequest_Destroy(&forRecords);
}

TEST_F(CAPIExporters, ParameterValuesShareTheParameterAndCopyTheUnitSymbol)
{
    // The pair is given a name and the numeric value 20 through its C++ accessors before the value
    // copies it.
    ParameterReferenceAndValue* parameter = ParameterReferenceAndValue_Create();
    parameter->GetParameter()->SetName("Temperature");
    parameter->GetParameterValue()->SetValue_Numeric(20.0);

    UnittedParameterValue* value = UnittedParameterValue_Create();
    // A fresh value has no pair and an empty unit symbol.
    EXPECT_FALSE(value->parameterWithValues);
    EXPECT_EQ(value->unitSymbol, "");
    UnittedParameterValue_SetParameterWithValues(value, parameter);
    UnittedParameterValue_SetUnitSymbol(value, "C");
    // The value holds its own copy of the caller's pair.
    ASSERT_TRUE(value->parameterWithValues);
    EXPECT_NE(value->parameterWithValues.Get(), parameter);
    // Destroying the caller's pair does not touch the copy the value now holds.
    ParameterReferenceAndValue_Destroy(&parameter);
    // Null handles and arguments change nothing.
    UnittedParameterValue_SetUnitSymbol(value, nullptr);
    UnittedParameterValue_SetParameterWithValues(value, nullptr);
    UnittedParameterValue_SetUnitSymbol(nullptr, "K");
    UnittedParameterValue_SetParameterWithValues(nullptr, parameter);
    EXPECT_EQ(value->unitSymbol, "C");
    // This is the copy that every stored value is expected to share from here on.
    ParameterReferenceAndValue* shared = value->parameterWithValues.Get();

    ExportRecordDataRequest* request = ExportRecordDataRequest_Create();
    // Adding the same value twice gives two entries. Each entry copies the unit symbol but points
    // at the same pair.
    ExportRecordDataRequest_AddParameterValues(request, value);
    ExportRecordDataRequest_AddParameterValues(request, value);
    // Changing the value's symbol to K after adding does not reach the entries already in the
    // request.
    UnittedParameterValue_SetUnitSymbol(value, "K");
    ASSERT_EQ(ExportRecordDataRequest_GetNumberOfParameterValues(request), 2);
    for (const UnittedParameterValue& stored : request->AccessParameterValues()) {
        EXPECT_EQ(stored.unitSymbol, "C");
        EXPECT_EQ(stored.parameterWithValues.Get(), shared);
    }

    UnittedParameterValue* out = UnittedParameterValue_Create();
    ExportRecordDataRequest_GetParameterValue(request, out, 1);
    EXPECT_EQ(out->unitSymbol, "C");
    EXPECT_EQ(out->parameterWithValues.Get(), shared);
    // The sentinel shows that out-of-range indices 2 and -1 leave the caller's value untouched.
    UnittedParameterValue_SetUnitSymbol(out, "sentinel");
    for (int index : {2, -1}) {
        ExportRecordDataRequest_GetParameterValue(request, out, index);
        EXPECT_EQ(out->unitSymbol, "sentinel") << index;
    }

    // The request's values outlive the caller's value and keep the pair alive.
    UnittedParameterValue_Destroy(&value);
    EXPECT_EQ(value, nullptr);
    // The significant figures are written as an attribute on the parameter values element.
    ExportRecordDataRequest_SetSigFigs(request, 3);
    const std::string written = Written(*request);
    EXPECT_NE(written.find("<eng:parameterValues eng:significantFigures=\"3\">"), std::string::npos) << written;
    // The written unit symbol is C from the stored copies. The later K set on the caller's value
    // never reached the request.
    EXPECT_NE(written.find("<hbt:UnitSymbol>C</hbt:UnitSymbol>"), std::string::npos) << written;

    // Clearing drops both entries, so the count goes from 2 to 0.
    ExportRecordDataRequest_ClearParameterValues(request);
    EXPECT_EQ(ExportRecordDataRequest_GetNumberOfParameterValues(request), 0);
    UnittedParameterValue_Destroy(&out);
    ExportRecordDataRequest_Destroy(&request);
}

TEST_F(CAPIExporters, StopBeforePointIsWrittenAsItReadsBack)
{
    struct Case {
        const char* what;
        // -2 is the only index used to mean "no index set", so the first case writes no stop
        // element.
        int index;         // set first, unless below -1
        const char* id;    // set next, unless null
        std::string stop;  // the element written
    };
    // An identifier set after an index replaces it in what is written, but an empty identifier
    // leaves the index in place.
    const Case cases[] = {
        {"new request", -2, nullptr, ""},
        {"index", 2, nullptr, "<eng:stopBefore><eng:index eng:value=\"2\"/></eng:stopBefore>"},
        {"identifier after an index", 2, "convert",
         "<eng:stopBefore><eng:transformId eng:value=\"convert\"/></eng:stopBefore>"},
        {"empty identifier keeps the index", 0, "", "<eng:stopBefore><eng:index eng:value=\"0\"/></eng:stopBefore>"},
    };
    for (const Case& c : cases) {
        ExportRecordDataRequest* request = ExportRecordDataRequest_Create();
        if (c.index >= -1)
            ExportRecordDataRequest_SetStopBeforeIndex(request, c.index);
        if (c.id)
            ExportRecordDataRequest_SetStopBeforeId(request, c.id);
        const std::string written = Written(*request);
        const std::size_t at = written.find("<eng:stopBefore");
        // The substring runs from the stop element to the end, minus the 4 characters of the
        // closing "</e>". When no stop element is written, the empty string matches the first
        // case.
        EXPECT_EQ(at == std::string::npos ? std::string() : written.substr(at, written.size() - at - 4), c.stop)
            << c.what;
        ExportRecordDataRequest_Destroy(&request);
    }
}

}  // namespace
