// The EngineeringData operations against the loopback fixture server: the
// request each one sends and its answer read back into every field.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXEngineeringDataOperations.h"
#include "KXSession.h"
#include "SessionFixture.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapAnswer;

namespace {

// Every namespace in EnvelopeStart and every expected SOAPAction is this base plus a path, so
// changing it changes all of them at once.
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";
// These are exporter keys the server knows. ExporterFields prints only the last character of a
// key, which is why the expected lines carry 1, 2 and 3.
const std::string kElasticV1 = "7c1e0d52-aa10-4c57-9e61-000000000001";
const std::string kElasticV2 = "7c1e0d52-aa10-4c57-9e61-000000000002";
const std::string kPlastic = "7c1e0d52-aa10-4c57-9e61-000000000003";

// Builds the exact prefix the client must write, up to the empty Header, with the namespace
// declarations in this order. Request bodies are compared byte for byte, so any change in
// declaration order or quoting fails RequestSideTable.
std::string EnvelopeStart()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:eng=\"" + kBase + "16/01/EngineeringData\"><soapenv:Header/>";
}

// The default key is the same one RecordXml hard-codes, so RecordXml(n) is the serialized form of
// Record(n) only while the key is left at its default.
SmartPtr<RecordReference> Record(int identity, const std::string& dbKey = "Sample_Alloys")
{
    SmartPtr<RecordReference> record(new RecordReference());
    record->SetDBKey(dbKey);
    record->SetIdentity(identity);
    return record;
}

// The identity is written as a recordHistoryIdentity inside an identity element, all under the hbt
// prefix.
std::string RecordXml(int identity)
{
    return "<hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>" +
           std::to_string(identity) + "</hbt:recordHistoryIdentity></hbt:identity></hbt:record>";
}

// The content type set here appears in error messages as "with text/xml; charset=utf-8".
Answer Xml(int status, const std::string& body)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    return a;
}

class SessionEngineeringDataTest : public ::testing::Test {
protected:
    // The loggers used by tests are locals of the test body and are already gone by TearDown.
    // Clearing the logger leaves the session with no pointer to them.
    void TearDown() override { session->SetLogger(nullptr); }

    // Declared before session so it is constructed first, because the session's initializer reads
    // server.Url().
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
};

// Operation -> SOAPAction and the body the server sees.
TEST_F(SessionEngineeringDataTest, RequestSideTable)
{
    // name doubles as the operation name: the expected SOAPAction is the base path, then name,
    // then "Request".
    struct Case {
        const char* name;
        std::function<void(KXSession*)> call;
        std::string body;
    };
    // The bodies fix several details. Booleans appear as the attribute "true" or as element text 1
    // or 0. Unset flags such as specificAttributeExportersOnly and populateGUIDs are still written
    // as 0. GetExporterParameters uses capitalized ExporterKey and UnitConversionContext where
    // ExportRecordData uses lower case. Significant figures go in an attribute on an empty
    // parameterValues element.
    const std::vector<Case> cases = {
        {"GetAvailableExporters",
         [](KXSession* s) {
             SmartPtr<GetAvailableExportersRequest> request(new GetAvailableExportersRequest());
             request->SetDbKey("Sample_Alloys");
             request->SetTable(PartialTableReference::CreateOneFromTableName("Wrought steels"));
             request->SetMatchDb(true);
             request->SetVersionPolicy(VersionPolicy::LatestVersionPerName);
             GetAvailableExportersResponse response;
             GetAvailableExportersImpl(s).GetAvailableExporters(request, &response);
         },
         "<eng:GetAvailableExporters><eng:dbKey>Sample_Alloys</eng:dbKey><eng:table eng:matchDatabase=\"true\">"
         "<hbt:tableName>Wrought steels</hbt:tableName></eng:table><eng:versionPolicy>LatestVersionPerName"
         "</eng:versionPolicy></eng:GetAvailableExporters>"},
        {"ExportersForRecords",
         [](KXSession* s) {
             SmartPtr<ExportersForRecordsRequest> request(new ExportersForRecordsRequest());
             request->SetPackageAndModelRequired(true);
             request->SetPackage("StructSolve");
             request->AddRecord(Record(1001));
             ExportersForRecordsResponse response;
             ExportersForRecordsImpl(s).GetExportersForRecords(request, &response);
         },
         "<eng:ExportersForRecords><eng:packageAndModelRequired>1</eng:packageAndModelRequired>"
         "<eng:specificAttributeExportersOnly>0</eng:specificAttributeExportersOnly><eng:package>StructSolve"
         "</eng:package><hbt:recordReferences>" +
             RecordXml(1001) + "</hbt:recordReferences></eng:ExportersForRecords>"},
        {"GetExporterParameters",
         [](KXSession* s) {
             SmartPtr<GetExporterParametersRequest> request(new GetExporterParametersRequest());
             request->AddRecord(Record(1002));
             request->SetExporterKey(kPlastic);
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             context->SetUnitSystem("SI");
             request->SetUnitConversionContext(context);
             GetExporterParametersResponse response;
             GetExporterParametersImpl(s).GetExporterParameters(request, &response);
         },
         "<eng:GetExporterParameters><hbt:recordReferences>" + RecordXml(1002) +
             "</hbt:recordReferences><eng:ExporterKey>" + kPlastic +
             "</eng:ExporterKey><eng:UnitConversionContext><hbt:unitSystem>SI</hbt:unitSystem>"
             "</eng:UnitConversionContext><eng:populateGUIDs>0</eng:populateGUIDs></eng:GetExporterParameters>"},
        {"ExportRecordData",
         [](KXSession* s) {
             SmartPtr<ExportRecordDataRequest> request(new ExportRecordDataRequest());
             request->AddRecord(Record(1001));
             request->SetExporterKey(kPlastic);
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             context->SetUnitSystem("SI");
             request->SetUnitConversionContext(context);
             request->SetSigFigs(3);
             request->SetStopBeforeIndex(2);
             ExportRecordDataResponse response;
             ExportRecordDataImpl(s).ExportRecordData(request, &response);
         },
         "<eng:ExportRecordData><hbt:recordReferences>" + RecordXml(1001) + "</hbt:recordReferences><eng:exporterKey>" +
             kPlastic +
             "</eng:exporterKey><eng:unitConversionContext><hbt:unitSystem>SI</hbt:unitSystem>"
             "</eng:unitConversionContext><eng:parameterValues eng:significantFigures=\"3\"/><eng:stopBefore>"
             "<eng:index eng:value=\"2\"/></eng:stopBefore></eng:ExportRecordData>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each call so Requests() holds only this case's exchange, which is checked
        // to be exactly one request.
        server.Reset();
        // The answer is not inspected here; only what reached the server is checked.
        c.call(session.Get());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/svc/EngineeringData.svc");
        // Header returns every value of that header, so a one-element vector also rules out a
        // repeated SOAPAction.
        EXPECT_EQ(requests[0].Header("SOAPAction"),
                  std::vector<std::string>{kBase + "16/01/EngineeringData/" + c.name + "Request"});
        EXPECT_EQ(requests[0].body,
                  EnvelopeStart() + "<soapenv:Body>" + c.body + "</soapenv:Body></soapenv:Envelope>");
    }
}

// Flattens an exporter to one line: name, "v" and version, "ok" or "-" for the validated flag, the
// last key character, package/model, the description in brackets, then type:id for each transform.
// For example, the thermal exporter with no transforms gives "Thermal card v1 ok 4
// HeatFlow/Conduction [Conductivity and specific heat]". The key must be non-empty, because
// otherwise size() - 1 lies past the end and substr throws std::out_of_range.
std::string ExporterFields(Exporter& e)
{
    std::string fields = e.GetName() + " v" + std::to_string(e.GetVersion()) + (e.GetValidatedOk() ? " ok " : " - ") +
                         e.GetKey().substr(e.GetKey().size() - 1) + " " + e.GetPackage() + "/" + e.GetModel() + " [" +
                         e.GetDescription() + "]";
    for (const ExporterTransform& t : e.GetTransforms())
        fields += " " + std::to_string(t.GetType()) + ":" + t.GetId();
    return fields;
}

TEST_F(SessionEngineeringDataTest, GetAvailableExportersReadsEveryField)
{
    GetAvailableExportersImpl operation(session.Get());
    GetAvailableExportersResponse response;
    // An empty request is answered with all four exporters, and the third of them is not
    // validated.
    operation.GetAvailableExporters(SmartPtr<GetAvailableExportersRequest>(new GetAvailableExportersRequest()),
                                    &response);
    ASSERT_TRUE(response.GetServiceLayerResponse());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    std::vector<std::string> fields;
    for (const auto& exporter : response.GetExporters())
        fields.push_back(ExporterFields(*exporter));
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "Elastic card v1 ok 1 StructSolve/Isotropic elastic [Young's modulus and Poisson's ratio at "
                          "room temperature] 1:select 1:convert",
                          "Elastic card v2 ok 2 StructSolve/Isotropic elastic [Young's modulus and Poisson's ratio over "
                          "temperature] 1:select 1:interpolate 1:convert",
                          "Elastic-plastic card v3 - 3 StructSolve/Elastic-plastic [Stress-strain curves <true stress> "
                          "& plastic strain] 1:select 1:true-stress 1:tabulate",
                          "Thermal card v1 ok 4 HeatFlow/Conduction [Conductivity and specific heat]",
                      }));

    // A second call replaces the list rather than appending to it.
    SmartPtr<GetAvailableExportersRequest> latest(new GetAvailableExportersRequest());
    // With StructSolve and the latest version per name, only the v2 elastic card and the plastic
    // card remain. The v1 card loses to v2 of the same name, and the thermal card belongs to
    // another package.
    latest->SetPackage("StructSolve");
    latest->SetVersionPolicy(VersionPolicy::LatestVersionPerName);
    operation.GetAvailableExporters(latest, &response);
    ASSERT_EQ(response.GetExporters().size(), 2u);
    EXPECT_EQ(response.GetExporters()[0]->GetKey(), kElasticV2);
    EXPECT_EQ(response.GetExporters()[1]->GetKey(), kPlastic);
}

TEST_F(SessionEngineeringDataTest, ExportersForRecordsReadsEveryField)
{
    SmartPtr<ExportersForRecordsRequest> request(new ExportersForRecordsRequest());
    // Three records come from one database and one from another. The response keeps all four in
    // request order, even the two that have no exporters.
    for (int identity : {1001, 1002, 1003})
        request->AddRecord(Record(identity));
    request->AddRecord(Record(7, "Sample_Coatings"));
    ExportersForRecordsResponse response;
    ExportersForRecordsImpl(session.Get()).GetExportersForRecords(request, &response);

    std::vector<std::string> fields;
    for (const auto& item : response.GetRecords()) {
        // The GUID comes from the answer. The Sample_Coatings record has none, which gives
        // "Sample_Coatings/7/:".
        std::string text = item->GetRecord()->GetDBKey() + "/" + std::to_string(item->GetRecord()->GetIdentity()) +
                           "/" + item->GetRecord()->GetRecordGUID() + ":";
        for (const auto& exporter : item->GetExporters())
            text += " " + ExporterFields(*exporter) + " =" + std::to_string(exporter->GetPopulationState());
        fields.push_back(text);
    }
    EXPECT_EQ(fields,
              (std::vector<std::string>{
                  "Sample_Alloys/1001/5d0c9a8e-1001-4b7d-8c2a-000000001001: Elastic card v1 ok 1 StructSolve/Isotropic "
                  "elastic [Young's modulus and Poisson's ratio at room temperature] 1:select 1:convert =1 Elastic "
                  "card v2 ok 2 StructSolve/Isotropic elastic [Young's modulus and Poisson's ratio over temperature] "
                  "1:select 1:interpolate 1:convert =1 Elastic-plastic card v3 - 3 StructSolve/Elastic-plastic "
                  "[Stress-strain curves <true stress> & plastic strain] 1:select 1:true-stress 1:tabulate =2",
                  "Sample_Alloys/1002/5d0c9a8e-1002-4b7d-8c2a-000000001002: Elastic card v2 ok 2 "
                  "StructSolve/Isotropic elastic [Young's modulus and Poisson's ratio over temperature] 1:select "
                  "1:interpolate 1:convert =2",
                  "Sample_Alloys/1003/5d0c9a8e-1003-4b7d-8c2a-000000001003:",
                  "Sample_Coatings/7/:",
              }));
}

TEST_F(SessionEngineeringDataTest, GetExporterParametersReadsEveryField)
{
    SmartPtr<GetExporterParametersRequest> request(new GetExporterParametersRequest());
    request->AddRecord(Record(1001));
    request->AddRecord(Record(1003));
    request->SetExporterKey(kPlastic);
    GetExporterParametersResponse response;
    // Asks for the plastic exporter's parameters on records 1001 and 1003. Only 1001 gets
    // parameters and domains for its stress-strain curve. 1003 lists the same three attributes,
    // with a different data presence for the curve and no parameters.
    GetExporterParametersImpl(session.Get()).GetExporterParameters(request, &response);
    ASSERT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);

    std::vector<std::string> fields;
    for (const auto& record : response.GetRecords()) {
        std::string text = std::to_string(record->GetRecord()->GetIdentity()) + ":";
        for (const auto& attribute : record->AccessAttributes()) {
            const SmartPtr<NamedAttribute> named = attribute->GetAttribute();
            // Each attribute prints as its name, then # and its ID, then its data presence as an
            // int.
            text += " [" + named->GetName() + " #" + std::to_string(named->GetAttribute()->GetAttributeID()) + " " +
                    std::to_string(attribute->GetDataPresence());
            for (const auto& p : attribute->AccessParameters())
                text += " " + p->GetId() + "/" + std::to_string(p->GetUsage()) + "/" + p->GetName() + "/" +
                        p->GetUnit()->GetUnitName() + "/" + p->GetUnit()->GetUnitSymbol() + "/" +
                        std::to_string(p->GetParameterReference()->GetID());
            for (const auto& graph : attribute->AccessGraphDomains()) {
                for (const auto& domain : graph->GetParameterDomains()) {
                    // "~" marks an interpolable domain and "=" one that is not. T is "~" with the
                    // values 20 and 200, and rate is "=" with a single discrete value.
                    text += " {" + domain->GetExporterParameterId() + (domain->GetInterpolable() ? "~" : "=");
                    for (const auto& value : domain->GetValues())
                        text += value->eGetType() == ParameterValue::Numeric
                                    ? " " + std::to_string(static_cast<int>(value->GetValue_Numeric()))
                                    : " '" + value->GetValue_Discrete() + "'";
                    text += "}";
                }
            }
            text += "]";
        }
        fields.push_back(text);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{
                          "1001: [Young's modulus #201 1] [Stress-strain curve #205 1 T/1/Temperature/degree "
                          "Celsius/\xC2\xB0" "C/31 rate/2/Strain rate/per second/1/s/32 {T~ 20 200} {rate= "
                          "'quasi-static'}] [Fatigue limit #209 4]",
                          "1003: [Young's modulus #201 1] [Stress-strain curve #205 2] [Fatigue limit #209 4]",
                      }));
}

TEST_F(SessionEngineeringDataTest, ExportRecordDataReadsTheWholeSplitText)
{
    // The fixture sends each line as a CDATA section with the CR LF between
    // them as character references, as a server does to keep its CRs.
    SmartPtr<ExportRecordDataRequest> request(new ExportRecordDataRequest());
    request->AddRecord(Record(1001));
    request->AddRecord(Record(1002));
    request->SetExporterKey(kPlastic);
    ExportRecordDataImpl operation(session.Get());
    ExportRecordDataResponse response;
    operation.ExportRecordData(request, &response);
    ASSERT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    // The raw answer is checked for CDATA, so the test really covers text joined from CDATA
    // pieces.
    EXPECT_NE(response.GetServiceLayerResponse()->GetResponseMessage().find("<![CDATA["), std::string::npos);
    // CR LF stays as it is between lines, and the joined text carries no trailing line break.
    EXPECT_EQ(response.GetText(),
              "# exporter: Elastic-plastic card v3\r\nrecord,temperature_C,strain,stress_MPa\r\n"
              "HX-220,20,0.002,220\r\nHX-220,20,0.05,310\r\nHX-220,200,0.002,198\r\nHX-220,200,0.05,281.5\r\n"
              "HX-350 Q&T,20,0.002,350\r\nHX-350 Q&T,20,0.04,455");

    // The parameter value chosen reaches the exporter.
    SmartPtr<ParameterReferenceAndValue> temperature(new ParameterReferenceAndValue());
    // A temperature of 200 on parameter 31 narrows the export to the two HX-220 rows at 200.
    // HX-350 Q&T has no row at 200 and drops out.
    temperature->GetParameter()->SetDBKey("Sample_Alloys");
    temperature->GetParameter()->SetID(31);
    temperature->GetParameterValue()->SetValue_Numeric(200);
    request->AddParameterValue(UnittedParameterValue{temperature, "\xC2\xB0" "C"});
    operation.ExportRecordData(request, &response);
    EXPECT_EQ(response.GetText(),
              "# exporter: Elastic-plastic card v3\r\nrecord,temperature_C,strain,stress_MPa\r\n"
              "HX-220,200,0.002,198\r\nHX-220,200,0.05,281.5");
    // The unit symbol given with the value is sent in a UnitSymbol element of the request.
    EXPECT_NE(server.Requests().back().body.find("<hbt:UnitSymbol>\xC2\xB0" "C</hbt:UnitSymbol>"),
              std::string::npos);

    // Text, CDATA and a split CDATA end marker in one answer.
    server.Script({Xml(200, SoapAnswer("<a:text xmlns:a=\"urn:x\">E = <![CDATA[210 GPa]]>&#10;<![CDATA[a]]]]>"
                                       "<![CDATA[>b]]> &lt;end&gt;</a:text>"))});
    // Traced: the text "E = ", then CDATA "210 GPa", then &#10; as a newline, then CDATA "a]]"
    // followed by CDATA ">b", which join into "a]]>b", then " <end>" from the entities. The text
    // element is found even though its prefix a is bound to another namespace.
    operation.ExportRecordData(request, &response);
    EXPECT_EQ(response.GetText(), "E = 210 GPa\na]]>b <end>");
}

// Roads of a call that reads no answer element: the content stays, the outcome says why.
TEST_F(SessionEngineeringDataTest, FaultsAndEmptyAnswersLeaveTheContent)
{
    // A successful export runs first, so each failure below can be checked to leave this text
    // untouched.
    RecordingLogger logger;
    session->SetLogger(&logger);
    ExportRecordDataImpl exportOperation(session.Get());
    SmartPtr<ExportRecordDataRequest> exportRequest(new ExportRecordDataRequest());
    exportRequest->SetExporterKey(kElasticV1);
    exportRequest->AddRecord(Record(1003));
    ExportRecordDataResponse exported;
    exportOperation.ExportRecordData(exportRequest, &exported);
    const std::string text = exported.GetText();
    // Elastic v1 on record 1003 gives a single data row.
    EXPECT_EQ(text, "# exporter: Elastic card v1\r\nrecord,E_GPa,nu\r\nGJS-400,169,0.275");

    // Each call gives the outcome stored on its response object.
    struct Case {
        const char* what;
        std::function<SmartPtr<ServiceLayerResponse>()> call;
        int code;
        std::string error;
    };
    GetExporterParametersResponse parameters;
    // The cases share exportRequest and run in order. The first sets the unknown key, and the two
    // scripted cases keep it, but their answers come from the script.
    const std::vector<Case> cases = {
        {"unknown exporter key",
         [&] {
             exportRequest->SetExporterKey("no-such-exporter");
             exportOperation.ExportRecordData(exportRequest, &exported);
             return exported.GetServiceLayerResponse();
         },
         500, "Unknown exporter 'no-such-exporter'."},
        {"answer without the text element",
         [&] {
             server.Script({Xml(200, SoapAnswer("<ExportRecordDataResponse/>"))});
             exportOperation.ExportRecordData(exportRequest, &exported);
             return exported.GetServiceLayerResponse();
         },
         200,
         "The answer holds no \"text\" element: HTTP 200 (OK) for POST /svc/EngineeringData.svc with text/xml; "
         "charset=utf-8: \"" + SoapAnswer("<ExportRecordDataResponse/>") + "\""},
        {"empty body",
         [&] {
             server.Script({Xml(200, "")});
             exportOperation.ExportRecordData(exportRequest, &exported);
             return exported.GetServiceLayerResponse();
         },
         200, "The answer holds no SOAP envelope: HTTP 200 (OK) for POST /svc/EngineeringData.svc with an empty body"},
        {"unknown key for the parameters",
         [&] {
             SmartPtr<GetExporterParametersRequest> request(new GetExporterParametersRequest());
             request->AddRecord(Record(1001));
             // No exporter key was set, so the server answers 500 with an empty name in quotes.
             GetExporterParametersImpl(session.Get()).GetExporterParameters(request, &parameters);
             return parameters.GetServiceLayerResponse();
         },
         500, "Unknown exporter ''."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logger.lines.clear();
        const SmartPtr<ServiceLayerResponse> outcome = c.call();
        EXPECT_EQ(exported.GetText(), text);
        // Only the last case reads into parameters, and it must still hold no records after that
        // failure.
        EXPECT_TRUE(parameters.GetRecords().empty());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), c.code);
        EXPECT_EQ(outcome->GetErrorMessage(), c.error);
        // The failure line, then the timing line.
        ASSERT_EQ(logger.lines.size(), 2u);
        // Level 1 is the failure line and level 3 is the timing line, and each case starts from a
        // cleared log.
        EXPECT_EQ(logger.lines[0].first, 1);
        EXPECT_EQ(logger.lines[1].first, 3);
    }
}

TEST_F(SessionEngineeringDataTest, MalformedAnswersThrowAndKeepTheOutcome)
{
    struct Case {
        const char* what;
        std::string body;
        std::function<void(KXSession*)> call;
        std::function<void()> expectThrow;
    };
    GetAvailableExportersResponse available;
    ExportersForRecordsResponse forRecords;
    GetExporterParametersResponse parameters;
    ExportRecordDataResponse exported;
    auto callAvailable = [&](KXSession* s) {
        GetAvailableExportersImpl(s).GetAvailableExporters(
            SmartPtr<GetAvailableExportersRequest>(new GetAvailableExportersRequest()), &available);
    };
    auto callForRecords = [&](KXSession* s) {
        ExportersForRecordsImpl(s).GetExportersForRecords(
            SmartPtr<ExportersForRecordsRequest>(new ExportersForRecordsRequest()), &forRecords);
    };
    auto callParameters = [&](KXSession* s) {
        GetExporterParametersImpl(s).GetExporterParameters(
            SmartPtr<GetExporterParametersRequest>(new GetExporterParametersRequest()), &parameters);
    };
    auto callExport = [&](KXSession* s) {
        ExportRecordDataImpl(s).ExportRecordData(SmartPtr<ExportRecordDataRequest>(new ExportRecordDataRequest()),
                                                 &exported);
    };

    // The queued answers are taken one per call in this order: HTML for the export, plain text for
    // parameters, a non-numeric version, an unparseable validatedOK, and a non-numeric value in a
    // numeric parameter. Reordering the calls below would pair them with the wrong answers.
    server.Script({Xml(200, "<html><body>Service unavailable</body>"), Xml(200, "plain text"),
                   Xml(200, SoapAnswer("<GetAvailableExportersResponse><exporter version=\"two\"/>"
                                       "</GetAvailableExportersResponse>")),
                   Xml(200, SoapAnswer("<ExportersForRecordsResponse><records><record><exporters>"
                                       "<exporter validatedOK=\"perhaps\"/></exporters></record></records>"
                                       "</ExportersForRecordsResponse>")),
                   Xml(200, SoapAnswer("<GetExporterParametersResponse><Records><Record><Attributes><Attribute>"
                                       "<GraphDomains><GraphDomain><ParameterDomains><ParameterDomain>"
                                       "<Values><Value type=\"NumericParameterValue\"><Value>warm</Value></Value>"
                                       "</Values></ParameterDomain></ParameterDomains></GraphDomain></GraphDomains>"
                                       "</Attribute></Attributes></Record></Records></GetExporterParametersResponse>"))});
    // Bodies that are not SOAP throw std::runtime_error, while bad numbers inside an answer throw
    // std::invalid_argument.
    EXPECT_THROW(callExport(session.Get()), std::runtime_error);
    EXPECT_THROW(callParameters(session.Get()), std::runtime_error);
    EXPECT_THROW(callAvailable(session.Get()), std::invalid_argument);
    // A try block is used instead of EXPECT_THROW so the exception text can be compared.
    try {
        callForRecords(session.Get());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "boolean value not parseable");
    }
    EXPECT_THROW(callParameters(session.Get()), std::invalid_argument);
    // Both a parse failure and a reader failure store the outcome first.
    ASSERT_TRUE(exported.GetServiceLayerResponse());
    EXPECT_EQ(exported.GetServiceLayerResponse()->GetResponseCode(), 200);
    ASSERT_TRUE(available.GetServiceLayerResponse());
    EXPECT_EQ(available.GetServiceLayerResponse()->GetResponseCode(), 200);
    // No list keeps entries read before the failure.
    EXPECT_TRUE(available.GetExporters().empty());
    EXPECT_TRUE(forRecords.GetRecords().empty());
    EXPECT_TRUE(parameters.GetRecords().empty());
}

// A large, fully nested answer read through the operation.
TEST_F(SessionEngineeringDataTest, LargeNestedParameterAnswer)
{
    // There are 150 records, each with 12 attributes, each attribute with two domains of 25
    // values: 150*12*2*25 = 90000 values to count.
    const int records = 150, attributes = 12, values = 25;
    std::string domain = "<ParameterDomain interpolable=\"true\" exporterParameterId=\"T\"><Values>";
    for (int v = 0; v < values; ++v)
        domain += "<Value type=\"NumericParameterValue\"><Value>" + std::to_string(v * 10) + "</Value></Value>";
    domain += "</Values></ParameterDomain>";
    std::string attribute = "<Attribute data=\"Present\"><Attribute><name>A</name></Attribute><Parameters>"
                            "<Parameter id=\"T\" usage=\"free\"><Name>Temperature</Name></Parameter></Parameters>"
                            "<GraphDomains><GraphDomain><ParameterDomains>" +
                            domain + domain + "</ParameterDomains></GraphDomain></GraphDomains></Attribute>";
    std::string body = "<GetExporterParametersResponse><Records>";
    for (int r = 0; r < records; ++r) {
        body += "<Record><Record><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>" + std::to_string(r) +
                "</recordHistoryIdentity></identity></Record><Attributes>";
        for (int a = 0; a < attributes; ++a)
            body += attribute;
        body += "</Attributes></Record>";
    }
    body += "</Records></GetExporterParametersResponse>";
    server.Script({Xml(200, SoapAnswer(body))});

    GetExporterParametersResponse response;
    GetExporterParametersImpl(session.Get())
        .GetExporterParameters(SmartPtr<GetExporterParametersRequest>(new GetExporterParametersRequest()), &response);
    ASSERT_EQ(response.GetRecords().size(), static_cast<size_t>(records));
    size_t valueCount = 0;
    for (const auto& record : response.GetRecords()) {
        ASSERT_EQ(record->AccessAttributes().size(), static_cast<size_t>(attributes));
        for (const auto& a : record->AccessAttributes())
            for (const auto& d : a->AccessGraphDomains()[0]->GetParameterDomains())
                valueCount += d->GetValues().size();
    }
    EXPECT_EQ(valueCount, static_cast<size_t>(records * attributes * 2 * values));
    // Identities run from 0 to 149, so the last record's identity is records - 1.
    EXPECT_EQ(response.GetRecords().back()->GetRecord()->GetIdentity(), records - 1);
    // Record 7, attribute 3, second domain, last value: 24 * 10 = 240.
    EXPECT_EQ(response.GetRecords()[7]->AccessAttributes()[3]->AccessGraphDomains()[0]->GetParameterDomains()[1]
                  ->GetValues()[24]->GetValue_Numeric(),
              240.0);
}

TEST_F(SessionEngineeringDataTest, NullRequestSendsNothingAndLogsOnce)
{
    RecordingLogger logger;
    session->SetLogger(&logger);
    GetAvailableExportersResponse available;
    ExportersForRecordsResponse forRecords;
    GetExporterParametersResponse parameters;
    ExportRecordDataResponse exported;
    // With a null request, no HTTP call is made and no outcome is stored on the response. Each
    // operation logs one level-1 line that starts with its operation name.
    GetAvailableExportersImpl(session.Get()).GetAvailableExporters(SmartPtr<GetAvailableExportersRequest>(),
                                                                   &available);
    ExportersForRecordsImpl(session.Get()).GetExportersForRecords(SmartPtr<ExportersForRecordsRequest>(), &forRecords);
    GetExporterParametersImpl(session.Get()).GetExporterParameters(SmartPtr<GetExporterParametersRequest>(),
                                                                   &parameters);
    ExportRecordDataImpl(session.Get()).ExportRecordData(SmartPtr<ExportRecordDataRequest>(), &exported);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(exported.GetServiceLayerResponse());
    EXPECT_EQ(logger.lines, (std::vector<std::pair<int, std::string>>{
                                {1, "GetAvailableExporters: Request cannot be NULL."},
                                {1, "ExportersForRecords: Request cannot be NULL."},
                                {1, "GetExporterParameters: Request cannot be NULL."},
                                {1, "ExportRecordData: Request cannot be NULL."},
                            }));
}

}  // namespace
