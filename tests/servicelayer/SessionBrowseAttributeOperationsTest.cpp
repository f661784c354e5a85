// The nine Browse operations on attributes, record attributes, parameters,
// subsets, layouts and integration profiles, against the loopback fixture
// server: the request as sent and the sample answer read back.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BrowseSampleReferences.h"
#include "KXBrowseAttributeOperations.h"
#include "KXSession.h"
#include "MessageTestSupport.h"
#include "SessionFixture.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SampleAttribute;
using hvx::test::SampleLayout;
using hvx::test::SampleParameter;
using hvx::test::SampleRecord;
using hvx::test::SampleSubset;
using hvx::test::SampleTable;
using hvx::test::SoapAnswer;

namespace {

// Base namespace URI shared by the expected envelope namespaces and the expected SOAPAction
// header, which is kBase + "16/01/Browse/" + operation + "Request".
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";

// Builds the exact request text the client is expected to write: the XML declaration, then the
// envelope with its namespace declarations in a fixed order, an empty header, and the given body.
// RequestsAsSent compares this string for equality with the bytes the server received, so any
// change in namespace order, quoting or spacing here or in the serializer fails every case.
std::string Envelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:brow=\"" + kBase + "16/01/Browse\"><soapenv:Header/><soapenv:Body>" + body +
           "</soapenv:Body></soapenv:Envelope>";
}

// Expected XML for one attribute reference in Sample_Alloys by identity; AttributeItem(7) yields
// an hbt:attribute holding dbKey Sample_Alloys and attributeIdentity 7.
std::string AttributeItem(int identity)
{
    return "<hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>" + std::to_string(identity) +
           "</hbt:attributeIdentity></hbt:attribute>";
}

// Expected XML for one record reference in Sample_Alloys, identified by its recordHistoryIdentity
// inside an hbt:identity element.
std::string RecordItem(int identity)
{
    return "<hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>" +
           std::to_string(identity) + "</hbt:recordHistoryIdentity></hbt:identity></hbt:record>";
}

// Inner content of a table element, with the table name written before the dbKey; both the
// GetSubsets and the GetLayouts expectations wrap it in brow:table.
const std::string kWroughtSteels = "<hbt:tableName>Wrought steels</hbt:tableName><hbt:dbKey>Sample_Alloys</hbt:dbKey>";

// A 200 answer with this body.
Answer Ok(const std::string& body)
{
    // Only the body and a text/xml content type are set, so any other field of the answer keeps
    // the default that Answer gives it.
    Answer answer;
    answer.body = body;
    answer.headers = {{"Content-Type", "text/xml"}};
    return answer;
}

std::string Num(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Each test gets its own fixture server and an anonymous session pointed at it; the library is
// started in SetUp and stopped in TearDown. Both members are built in the fixture constructor,
// which runs before SetUp.
class SessionBrowseAttributeOperations : public ::testing::Test {
protected:
    void SetUp() override { hvxtkKXServiceLayer::Initialize(); }
    void TearDown() override { hvxtkKXServiceLayer::Shutdown(); }

    FixtureServer server;
    // The session sends every operation to the fixture server's URL; the tests read back what the
    // server recorded through server.Requests().
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
};

// ---- the requests as the server sees them

struct RequestCase {
    // Label passed to SCOPED_TRACE so a failing check names its case.
    const char* name;
    // Builds a request, runs one operation on the given session, and returns the outcome stored in
    // that operation's response.
    std::function<SmartPtr<ServiceLayerResponse>(KXSession*)> call;
    // Operation name, used to build the expected SOAPAction value.
    std::string operation;
    // Expected SOAP body, which Envelope wraps before comparing.
    std::string body;
};

// Each case sends one request, then checks the HTTP method, path, SOAPAction header and exact body
// seen by the server, plus a 200 outcome with no error message.
TEST_F(SessionBrowseAttributeOperations, RequestsAsSent)
{
    // The cases also fix serialization rules: element order is fixed by the serializer and not by
    // call order (GetSubsets), unset flags are either omitted (GetRecordAttributes) or written as
    // 0 (GetDatabaseParameters), and empty requests still produce an element.
    const std::vector<RequestCase> cases = {
        {"GetAttributeParameters",
         [](KXSession* s) {
             SmartPtr<GetAttributeParametersRequest> request(new GetAttributeParametersRequest());
             request->AddAttributeReference(SampleAttribute(10));
             GetAttributeParametersResponse response;
             GetAttributeParametersImpl(s).GetAttributeParameters(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetAttributeParameters",
         "<brow:GetAttributeParameters><hbt:attributeReferences>" + AttributeItem(10) +
             "</hbt:attributeReferences></brow:GetAttributeParameters>"},
        {"GetParameterDetails",
         [](KXSession* s) {
             SmartPtr<GetParameterDetailsRequest> request(new GetParameterDetailsRequest());
             request->AddParameterReference(SampleParameter(1));
             // A parameter referenced by name: the expected body holds hbt:name "Test direction"
             // and no parameterIdentity element for this entry, unlike SampleParameter(1) just
             // above.
             request->AddParameterReference(SampleParameter(0, "Test direction"));
             // The functional attribute and the record reference are written after the parameter
             // list, in brow elements rather than hbt ones.
             request->SetFunctionalAttribute(SampleAttribute(10));
             request->SetRecordReference(SampleRecord(111));
             GetParameterDetailsResponse response;
             GetParameterDetailsImpl(s).GetParameterDetails(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetParameterDetails",
         "<brow:GetParameterDetails><hbt:parameterReferences><hbt:parameter><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:parameterIdentity>1</hbt:parameterIdentity></hbt:parameter><hbt:parameter><hbt:dbKey>Sample_Alloys"
         "</hbt:dbKey><hbt:name>Test direction</hbt:name></hbt:parameter></hbt:parameterReferences>"
         "<brow:functionalAttribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>10"
         "</hbt:attributeIdentity></brow:functionalAttribute><brow:recordReference><hbt:dbKey>Sample_Alloys"
         "</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>111</hbt:recordHistoryIdentity></hbt:identity>"
         "</brow:recordReference></brow:GetParameterDetails>"},
        {"GetDatabaseParameters",
         [](KXSession* s) {
             SmartPtr<GetDatabaseParameters> request(new GetDatabaseParameters());
             request->SetDBKey("Sample_Coatings");
             // Only requireStandardNames is set, yet the expected body also carries
             // useStandardNamesWherePossible as 0, so this request writes both booleans every time
             // as 1 or 0.
             request->SetRequireStandardNames(true);
             GetDatabaseParametersResponse response;
             GetDatabaseParametersImpl(s).RequestDatabaseParameters(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetDatabaseParameters",
         "<brow:GetDatabaseParameters><brow:dbKey>Sample_Coatings</brow:dbKey><brow:requireStandardNames>1"
         "</brow:requireStandardNames><brow:useStandardNamesWherePossible>0</brow:useStandardNamesWherePossible>"
         "</brow:GetDatabaseParameters>"},
        {"GetMetaAttributes, by identity and by name",
         [](KXSession* s) {
             SmartPtr<GetMetaAttributesRequest> request(new GetMetaAttributesRequest());
             request->AddAttributeReference(SampleAttribute(7));
             // An attribute referenced by name within a table; the expected XML marks the name
             // isStandard="false" and nests the table name before the attribute name.
             request->AddAttributeReference(SampleAttribute("Hardness", "Wrought steels"));
             GetMetaAttributesResponse response;
             GetMetaAttributesImpl(s).GetMetaAttributes(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetMetaAttributes",
         "<brow:GetMetaAttributes><hbt:attributeReferences>" + AttributeItem(7) +
             "<hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name hbt:isStandard=\"false\"><hbt:table>"
             "<hbt:tableName>Wrought steels</hbt:tableName></hbt:table><hbt:attributeName>Hardness"
             "</hbt:attributeName></hbt:name></hbt:attribute></hbt:attributeReferences></brow:GetMetaAttributes>"},
        {"GetAttributeMinMax, a reference added through the list",
         [](KXSession* s) {
             SmartPtr<GetAttributeMinMaxRequest> request(new GetAttributeMinMaxRequest());
             // Adding through the list accessor gives the same XML as AddAttributeReference, so
             // the request reads its list only when it is serialized.
             request->AccessAttributeReferences().push_back(SampleAttribute(7));
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             // The unit system is written as hbt:unitSystem inside brow:unitConversionContext,
             // after the attribute references.
             context->SetUnitSystem("SI");
             request->SetUnitConversionContext(context);
             GetAttributeMinMaxResponse response;
             GetAttributeMinMaxImpl(s).RequestAttributeMinMax(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetAttributeMinMax",
         "<brow:GetAttributeMinMax><hbt:attributeReferences>" + AttributeItem(7) +
             "</hbt:attributeReferences><brow:unitConversionContext><hbt:unitSystem>SI</hbt:unitSystem>"
             "</brow:unitConversionContext></brow:GetAttributeMinMax>"},
        {"GetRecordAttributes with a record list: no flags",
         [](KXSession* s) {
             GetRecordAttributesResponse response;
             // The record-list overload builds its own request with no flags, so the expected body
             // holds only the record references, 111 then 122, in the order given.
             GetRecordAttributesImpl(s).RequestRecordAttributes({SampleRecord(111), SampleRecord(122)}, &response);
             return response.GetServiceLayerResponse();
         },
         "GetRecordAttributes",
         "<brow:GetRecordAttributes><hbt:recordReferences>" + RecordItem(111) + RecordItem(122) +
             "</hbt:recordReferences></brow:GetRecordAttributes>"},
        {"GetRecordAttributes with an empty record list still sends",
         [](KXSession* s) {
             GetRecordAttributesResponse response;
             // An empty list is not rejected: one request is still sent, with a self-closed
             // hbt:recordReferences element.
             GetRecordAttributesImpl(s).RequestRecordAttributes(std::vector<SmartPtr<RecordReference>>(), &response);
             return response.GetServiceLayerResponse();
         },
         "GetRecordAttributes", "<brow:GetRecordAttributes><hbt:recordReferences/></brow:GetRecordAttributes>"},
        {"GetRecordAttributes with a request and two flags",
         [](KXSession* s) {
             // Only the two flags set here are written, each as 1; includeEmpty is never set in
             // this case and its element is absent from the expected body.
             SmartPtr<GetRecordAttributesRequest> request = GetRecordAttributesRequest::CreateOne();
             request->AddRecordReference(SampleRecord(111));
             request->SetIncludeMeta(true);
             request->SetIncludeParamDetails(true);
             GetRecordAttributesResponse response;
             GetRecordAttributesImpl(s).RequestRecordAttributes(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetRecordAttributes",
         "<brow:GetRecordAttributes><hbt:recordReferences>" + RecordItem(111) +
             "</hbt:recordReferences><brow:includeMetaAttributes>1</brow:includeMetaAttributes>"
             "<brow:includeParameterDetails>1</brow:includeParameterDetails></brow:GetRecordAttributes>"},
        {"GetSubsets: table first",
         [](KXSession* s) {
             SmartPtr<GetSubsets> request(new GetSubsets());
             // The subset is added before the table, but the expected body writes brow:table
             // first, so the order comes from the serializer.
             request->AddSubsetRefernece(SampleSubset(3));
             request->SetTable(SampleTable("Wrought steels"));
             GetSubsetsResponse response;
             GetSubsetsImpl(s).GetSubsets(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetSubsets",
         "<brow:GetSubsets><brow:table>" + kWroughtSteels +
             "</brow:table><hbt:subsetReferences><hbt:subset><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:subsetIdentity>"
             "3</hbt:subsetIdentity></hbt:subset></hbt:subsetReferences></brow:GetSubsets>"},
        {"GetLayouts",
         [](KXSession* s) {
             SmartPtr<GetLayouts> request(new GetLayouts());
             request->SetTable(SampleTable("Wrought steels"));
             // The layout reference follows the table in the body, after the table element.
             request->AddLayout(SampleLayout(2));
             GetLayoutsResponse response;
             GetLayoutsImpl(s).RequestLayouts(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetLayouts",
         "<brow:GetLayouts><brow:table>" + kWroughtSteels +
             "</brow:table><hbt:layoutReferences><hbt:layout><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:layoutIdentity>2"
             "</hbt:layoutIdentity></hbt:layout></hbt:layoutReferences></brow:GetLayouts>"},
        {"GetLayouts default: an empty body element",
         [](KXSession* s) {
             GetLayoutsResponse response;
             // A request with nothing set serializes to a self-closed brow:GetLayouts element,
             // with no table and no layout references.
             GetLayoutsImpl(s).RequestLayouts(SmartPtr<GetLayouts>(new GetLayouts()), &response);
             return response.GetServiceLayerResponse();
         },
         "GetLayouts", "<brow:GetLayouts/>"},
        {"GetIntegrationProfiles",
         [](KXSession* s) {
             SmartPtr<GetIntegrationProfiles> request(new GetIntegrationProfiles());
             // The depth is written by name ("Tables"), which depends on the text maps filled by
             // Initialize; see the start-up test at the end.
             request->SetDepth(GetIntegrationProfiles::Depth::Tables);
             request->AddDatabase("Sample_Coatings");
             GetIntegrationProfilesResponse response;
             GetIntegrationProfilesImpl(s).RequestIntegrationProfiles(request, &response);
             return response.GetServiceLayerResponse();
         },
         "GetIntegrationProfiles",
         "<brow:GetIntegrationProfiles><brow:Depth>Tables</brow:Depth><brow:Databases><brow:dbKey>Sample_Coatings"
         "</brow:dbKey></brow:Databases></brow:GetIntegrationProfiles>"},
    };
    // Runs the cases in order against one fixture server, resetting its record before each so that
    // exactly one request belongs to the current case.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        SmartPtr<ServiceLayerResponse> outcome = c.call(session.Get());
        // ASSERT_TRUE returns from the whole test body, so a null outcome here skips every later
        // case, not just this one.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), 200);
        EXPECT_EQ(outcome->GetErrorMessage(), "");
        const auto requests = server.Requests();
        // One call has to produce exactly one request; a retry or an extra round trip makes the
        // size differ from 1.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/svc/Browse.svc");
        // Header returns every value of that header, so this also checks the header appears once;
        // for GetSubsets the value is kBase + "16/01/Browse/GetSubsetsRequest".
        EXPECT_EQ(requests[0].Header("SOAPAction"),
                  std::vector<std::string>{kBase + "16/01/Browse/" + c.operation + "Request"});
        // Byte-for-byte comparison of the whole envelope, including the XML declaration.
        EXPECT_EQ(requests[0].body, Envelope(c.body));
    }
}

// Every operation given a null request logs one error line and sends nothing to the server.
TEST_F(SessionBrowseAttributeOperations, NullRequestsSendNothing)
{
    RecordingLogger logger;
    // The recording logger collects each logged line as a level and text pair, in call order.
    session->SetLogger(&logger);
    KXSession* s = session.Get();
    GetAttributeParametersResponse attributeParameters;
    GetAttributeParametersImpl(s).GetAttributeParameters(nullptr, &attributeParameters);
    GetParameterDetailsResponse parameterDetails;
    GetParameterDetailsImpl(s).GetParameterDetails(nullptr, &parameterDetails);
    GetDatabaseParametersResponse databaseParameters;
    GetDatabaseParametersImpl(s).RequestDatabaseParameters(nullptr, &databaseParameters);
    GetMetaAttributesResponse metaAttributes;
    GetMetaAttributesImpl(s).GetMetaAttributes(nullptr, &metaAttributes);
    GetAttributeMinMaxResponse minMax;
    GetAttributeMinMaxImpl(s).RequestAttributeMinMax(nullptr, &minMax);
    GetRecordAttributesResponse recordAttributes;
    // A typed null is passed here so the call takes the request overload rather than the
    // record-list overload.
    GetRecordAttributesImpl(s).RequestRecordAttributes(SmartPtr<GetRecordAttributesRequest>(), &recordAttributes);
    GetSubsetsResponse subsets;
    GetSubsetsImpl(s).GetSubsets(nullptr, &subsets);
    GetLayoutsResponse layouts;
    GetLayoutsImpl(s).RequestLayouts(nullptr, &layouts);
    GetIntegrationProfilesResponse profiles;
    GetIntegrationProfilesImpl(s).RequestIntegrationProfiles(nullptr, &profiles);

    // None of the nine calls reached the server.
    EXPECT_TRUE(server.Requests().empty());
    std::vector<std::string> lines;
    for (const auto& line : logger.lines) {
        // Every logged line has to be at level 1; a line at another level fails here even if its
        // text matches.
        EXPECT_EQ(line.first, 1);
        lines.push_back(line.second);
    }
    // One line per call, in the order the calls were made, each prefixed with the operation name.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GetAttributeParameters: Request cannot be NULL.",
                         "GetParameterDetails: Request cannot be NULL.",
                         "GetDatabaseParameters: Request cannot be NULL.",
                         "GetMetaAttributes: Request cannot be NULL.",
                         "GetAttributeMinMax: Request cannot be NULL.",
                         "GetRecordAttributes: Request cannot be NULL.",
                         "GetSubsets: Request cannot be NULL.",
                         "GetLayouts: Request cannot be NULL.",
                         "GetIntegrationProfiles: Request cannot be NULL.",
                     }));
    // A rejected request leaves the response's outcome unset; this is checked for GetSubsets
    // alone.
    EXPECT_FALSE(subsets.GetServiceLayerResponse());
    // Detaches the logger before the local logger is destroyed, since the session is a fixture
    // member and lives past the end of this test body.
    session->SetLogger(nullptr);
}

// ---- the sample answers read back

std::string ValueText(const SmartPtr<KXParameterValue>& value)
{
    // Renders a parameter value as number:name, or "-" when there is none; 293.15 named Room gives
    // "293.15:Room", and a value with an empty name gives "0.001:".
    return value ? Num(value->GetValue()) + ":" + value->GetValueName() : "-";
}

// Every member of a parameter detail, as one text.
std::string ParameterText(const ParameterDetail& p)
{
    // The reference and the unit are dereferenced without a null check, so every detail passed in
    // has to carry both.
    const SmartPtr<ParameterReference> reference = p.GetParameterReference();
    const SmartPtr<RevisionInfo> revision = p.GetRevisionInfo();
    // Joins the fields with "|": name, id@dbKey, unit name/symbol, default value, then scale,
    // interpolation and parameter type as integers written one after another (Test direction gives
    // "002"), then the revision as five comma-separated fields or "-", then the help URI with "*"
    // appended when the help comes from the database.
    std::string text = p.GetName() + "|" + std::to_string(reference->GetID()) + "@" + reference->GetDBKey() + "|" +
                       p.GetUnit()->GetUnitName() + "/" + p.GetUnit()->GetUnitSymbol() + "|" +
                       ValueText(p.GetDefaultValue()) + "|" + std::to_string(p.GetScaleType()) +
                       std::to_string(p.GetInterpolationType()) + std::to_string(p.GetParameterType()) + "|" +
                       (revision ? revision->GetCreated() + "," + revision->GetCreatedUser() + "," +
                                       revision->GetModified() + "," + revision->GetModifiedUser() + "," +
                                       std::to_string(revision->GetUpdateCount())
                                 : "-") +
                       "|" +
                       (p.GetHelpInfo() ? p.GetHelpInfo()->GetHelpURI() + (p.GetHelpInfo()->GetDatabaseHelp() ? "*" : "")
                                        : "-") +
                       "|";
    // Each listed value in brackets, one after another; with no values this field stays empty,
    // giving the "||" in kTemperature.
    for (const auto& value : p.GetParameterValues())
        text += "[" + ValueText(value) + "]";
    // The attribute the detail applies to, by identity, or "-" when unset; the same rule follows
    // for the record.
    text += "|" + (p.GetAppliesToAttribute() ? std::to_string(p.GetAppliesToAttribute()->GetAttributeID()) : "-");
    text += "|" + (p.GetAppliesToRecord() ? std::to_string(p.GetAppliesToRecord()->GetIdentity()) : "-");
    // The order comes last, so kTemperature + "10|111|1" reads as applies to attribute 10, record
    // 111, order 1.
    return text + "|" + std::to_string(p.GetOrder());
}

// Applies ParameterText to each detail in list order; every pointer in the list is dereferenced,
// so none may be null.
std::vector<std::string> ParameterTexts(const std::vector<SmartPtr<ParameterDetail>>& details)
{
    std::vector<std::string> texts;
    for (const auto& detail : details)
        texts.push_back(ParameterText(*detail));
    return texts;
}

// Created and modified fields shared by every sample parameter; each constant below appends its
// own update count after the trailing comma.
const std::string kRevision = "2020-06-15T09:30:00,curator,2020-06-15T09:30:00,curator,";
// Each constant stops after the values field and its closing "|", so a test appends the applies-to
// attribute, record and order, as in kTemperature + "-|-|0".
const std::string kTemperature =
    "Temperature|1@Sample_Alloys|Kelvin/K|293.15:Room|110|" + kRevision + "1|help/parameters/1.html*||";
const std::string kStrainRate = "Strain rate|2@Sample_Alloys|per second/1/s|0.001:|221|" + kRevision +
                                "2|help/parameters/2.html*|[0.001:Quasi-static][0.1:][10:Dynamic]|";
// Test direction has an empty unit name and symbol, giving "/", and no default value, giving "-".
const std::string kTestDirection = "Test direction|3@Sample_Alloys|/|-|002|" + kRevision +
                                   "3|help/parameters/3.html*|[1:Longitudinal][2:Transverse]|";

// Reads back the three parameter operations and checks every field of every detail through
// ParameterText.
TEST_F(SessionBrowseAttributeOperations, ParameterAnswers)
{
    SmartPtr<GetAttributeParametersRequest> byAttribute(new GetAttributeParametersRequest());
    byAttribute->AddAttributeReference(SampleAttribute(10));
    byAttribute->AddAttributeReference(SampleAttribute(7));
    GetAttributeParametersResponse attributeParameters;
    GetAttributeParametersImpl(session.Get()).GetAttributeParameters(byAttribute, &attributeParameters);
    // Two attributes yield three details, none tied to an attribute or record and each with order
    // 0.
    EXPECT_EQ(ParameterTexts(attributeParameters.AccessAttributeParameters()),
              (std::vector<std::string>{kTemperature + "-|-|0", kStrainRate + "-|-|0", kTestDirection + "-|-|0"}));

    // Against a functional attribute and a record, each says where it applies.
    SmartPtr<GetParameterDetailsRequest> details(new GetParameterDetailsRequest());
    details->AddParameterReference(SampleParameter(3));
    details->AddParameterReference(SampleParameter(0, "Temperature"));
    // Identity 99 is unknown to the fixture and yields no detail, so three references give two
    // entries.
    details->AddParameterReference(SampleParameter(99));
    details->SetFunctionalAttribute(SampleAttribute(10));
    details->SetRecordReference(SampleRecord(111));
    GetParameterDetailsResponse parameterDetails;
    GetParameterDetailsImpl(session.Get()).GetParameterDetails(details, &parameterDetails);
    // The answer follows the request order, Test direction (3) before Temperature, and each detail
    // now names attribute 10, record 111 and its own order.
    EXPECT_EQ(ParameterTexts(parameterDetails.AccessAttributeParameters()),
              (std::vector<std::string>{kTestDirection + "10|111|3", kTemperature + "10|111|1"}));

    SmartPtr<GetDatabaseParameters> database(new GetDatabaseParameters());
    database->SetDBKey("Sample_Coatings");
    GetDatabaseParametersResponse databaseParameters;
    // One operation object is used for both calls below, so a fault in the second call is reported
    // through the same response.
    GetDatabaseParametersImpl operation(session.Get());
    operation.RequestDatabaseParameters(database, &databaseParameters);
    EXPECT_EQ(ParameterTexts(databaseParameters.AccessParameterDetails()),
              (std::vector<std::string>{"Coating thickness|4@Sample_Coatings|micrometre/um|12:|110|" + kRevision +
                                        "4|help/parameters/4.html*||-|-|0"}));

    // An unknown database is a fault: the outcome says so, the list stays.
    database->SetDBKey("Sample_Polymers");
    // The same response object is reused; the 500 fault replaces the outcome but the detail from
    // the first call stays in the list.
    operation.RequestDatabaseParameters(database, &databaseParameters);
    EXPECT_EQ(databaseParameters.GetServiceLayerResponse()->GetResponseCode(), 500);
    EXPECT_EQ(databaseParameters.GetServiceLayerResponse()->GetErrorMessage(), "Unknown database 'Sample_Polymers'.");
    EXPECT_EQ(databaseParameters.AccessParameterDetails().size(), 1u);
}

// Meta attributes come back grouped under each requested attribute that the fixture knows.
TEST_F(SessionBrowseAttributeOperations, MetaAttributeAnswer)
{
    SmartPtr<GetMetaAttributesRequest> request(new GetMetaAttributesRequest());
    request->AddAttributeReference(SampleAttribute(7));
    request->AddAttributeReference(SampleAttribute("Hardness", "Wrought steels"));
    // Identity 999 is unknown and yields no group, so three references give two groups.
    request->AddAttributeReference(SampleAttribute(999));
    GetMetaAttributesResponse response;
    GetMetaAttributesImpl(session.Get()).GetMetaAttributes(request, &response);

    std::string text;
    // Builds "parentId/parentName:" then "name(id) about X," for each meta attribute, or " not
    // meta," when IsMeta is false, closing each group with ";".
    for (const auto& attribute : response.GetAttributes()) {
        // The parent attribute is dereferenced unchecked, so every group in the answer has to
        // carry one.
        const SmartPtr<AttributeReference> parent = attribute->GetParentAttribute();
        text += std::to_string(parent->GetAttributeID()) + "/" + parent->GetName() + ":";
        for (const auto& meta : attribute->GetMetaAttributes()) {
            text += meta->GetName() + "(" + std::to_string(meta->GetAttribute()->GetAttributeID()) + ")";
            text += meta->IsMeta() ? " about " + meta->GetMetaAboutAttribute()->GetName() : " not meta";
            text += ",";
        }
        text += ";";
    }
    // The name reference to Hardness comes back resolved to identity 11 with no meta attributes,
    // giving "11/Hardness:;".
    EXPECT_EQ(text, "7/Density:Density test method(20) about Density,Density source(21) about Density,;11/Hardness:;");
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
}

// Renders one bound by its type: a date as "date" plus its text, a double through Num, an integer
// with an "int" prefix, NaN as "NaN", a missing bound as "none", and any other type as its integer
// value.
std::string Bound(const SmartPtr<MinMaxValue>& value)
{
    if (!value)
        return "none";
    switch (value->GetType()) {
    case MinMaxValue::Date:
        return "date " + value->GetDateTime();
    case MinMaxValue::Double:
        return Num(value->GetDouble());
    case MinMaxValue::Integer:
        return "int " + std::to_string(value->GetInteger());
    case MinMaxValue::NotANumber:
        return "NaN";
    default:
        return "type " + std::to_string(value->GetType());
    }
}

// Five attributes, one per kind of bound the fixture can return, checked in request order.
TEST_F(SessionBrowseAttributeOperations, MinMaxAnswerHasEveryKindOfBound)
{
    SmartPtr<GetAttributeMinMaxRequest> request(new GetAttributeMinMaxRequest());
    // The identities are in the order of the expected lines below: 7 Density, 11 Hardness, 12
    // Released on, 13 Fatigue ratio, 8 Grade class.
    for (int identity : {7, 11, 12, 13, 8})
        request->AddAttributeReference(SampleAttribute(identity));
    GetAttributeMinMaxResponse response;
    GetAttributeMinMaxImpl(session.Get()).RequestAttributeMinMax(request, &response);

    std::vector<std::string> ranges;
    for (const auto& range : response.AccessAttributeMinMaxes())
        ranges.push_back(range->GetAttributeReference()->GetName() + " [" + range->GetUnits() +
                         "]: " + Bound(range->GetMinValue()) + " .. " + Bound(range->GetMaxValue()));
    // Doubles print through Num, so 7650 has no decimal point; empty units give "[]", and Grade
    // class has neither bound.
    EXPECT_EQ(ranges, (std::vector<std::string>{
                          "Density [kg/m^3]: 7650 .. 8050",
                          "Hardness [HV]: int 120 .. int 620",
                          "Released on []: date 2019-04-01T00:00:00 .. date 2024-11-30T00:00:00",
                          "Fatigue ratio []: NaN .. NaN",
                          "Grade class []: none .. none",
                      }));
}

// Renders each record attribute as "record name[*] (id) data|empty [by user #count]
// vCreated-Retired/Version" followed by its parameter names; "*" marks a meta attribute.
std::vector<std::string> RecordAttributeTexts(GetRecordAttributesResponse& response)
{
    std::vector<std::string> texts;
    for (const auto& a : response.AccessRecordAttributes()) {
        const SmartPtr<NamedAttribute> attribute = a->GetAttribute();
        std::string text = std::to_string(a->GetRecordReference()->GetIdentity()) + " " + attribute->GetName() +
                           (attribute->IsMeta() ? "*" : "") + " (" +
                           std::to_string(attribute->GetAttribute()->GetAttributeID()) + ") " +
                           (a->GetHasData() ? "data" : "empty");
        // The revision is optional; an attribute with no data, such as Hardness in the full
        // answer, has none and so no "by" part.
        if (a->GetDataRevisionInfo())
            text += " by " + a->GetDataRevisionInfo()->GetCreatedUser() + " #" +
                    std::to_string(a->GetDataRevisionInfo()->GetUpdateCount());
        // The created and retired record versions and the data version: "v1-0/2" means created in
        // version 1, retired 0, data version 2.
        text += " v" + std::to_string(a->GetDataCreatedRecordVersion()) + "-" +
                std::to_string(a->GetDataRetiredRecordVersion()) + "/" + std::to_string(a->GetDataVersionNumber());
        for (const auto& parameter : a->GetParameterDetails())
            text += " " + parameter->GetName();
        texts.push_back(text);
    }
    return texts;
}

// The same operation object serves the list call, the flagged request and the scripted answer
// below.
TEST_F(SessionBrowseAttributeOperations, RecordAttributeAnswers)
{
    GetRecordAttributesImpl operation(session.Get());
    GetRecordAttributesResponse plain;
    // Without flags only attributes that have data come back, and identity 999 adds nothing.
    operation.RequestRecordAttributes({SampleRecord(112), SampleRecord(999)}, &plain);
    EXPECT_EQ(RecordAttributeTexts(plain), (std::vector<std::string>{
                                               "112 Density (7) data by lab #1 v1-0/1",
                                               "112 Yield strength (10) data by lab #1 v1-0/1",
                                           }));

    SmartPtr<GetRecordAttributesRequest> request = GetRecordAttributesRequest::CreateOne();
    request->AddRecordReference(SampleRecord(122));
    request->SetIncludeMeta(true);
    request->SetIncludeEmpty(true);
    request->SetIncludeParamDetails(true);
    GetRecordAttributesResponse full;
    // With meta, empty and parameter-detail flags, a meta attribute and the empty Hardness entry
    // appear, and Yield strength lists its three parameters.
    operation.RequestRecordAttributes(request, &full);
    EXPECT_EQ(RecordAttributeTexts(full),
              (std::vector<std::string>{
                  "122 Density (7) data by lab #2 v1-0/2",
                  "122 Yield strength (10) data by lab #2 v1-0/2 Temperature Strain rate Test direction",
                  "122 Density test method* (20) data by lab #2 v1-0/2",
                  "122 Hardness (11) empty v0-0/0",
              }));
    // The details come in full.
    EXPECT_EQ(ParameterText(*full.AccessRecordAttributes()[1]->GetParameterDetails()[1]), kStrainRate + "-|-|0");

    // An answer without "recordAttributes" leaves the list and sets the outcome.
    server.Script({Ok(SoapAnswer("<GetRecordAttributesResponse><recordAttribute/>"
                                          "</GetRecordAttributesResponse>"))});
    // Keeps the current outcome to check below that the next call replaces it with a new object.
    SmartPtr<ServiceLayerResponse> before = full.GetServiceLayerResponse();
    operation.RequestRecordAttributes(request, &full);
    // The scripted answer has recordAttribute but no recordAttributes element, so the four entries
    // from the previous call stay.
    EXPECT_EQ(full.AccessRecordAttributes().size(), 4u);
    // Compares pointers: the call installed a new outcome object even though the list was left
    // alone.
    EXPECT_FALSE(full.GetServiceLayerResponse() == before);
    EXPECT_EQ(full.GetServiceLayerResponse()->GetResponseCode(), 200);
}

// Reads back subsets and layouts for the Wrought steels table.
TEST_F(SessionBrowseAttributeOperations, SubsetAndLayoutAnswers)
{
    SmartPtr<GetSubsets> subsetsRequest(new GetSubsets());
    subsetsRequest->SetTable(SampleTable("Wrought steels"));
    subsetsRequest->AddSubsetRefernece(SampleSubset(3));
    GetSubsetsResponse subsets;
    GetSubsetsImpl(session.Get()).GetSubsets(subsetsRequest, &subsets);
    std::vector<std::string> subsetTexts;
    // Each subset detail is rendered as "name (identity in table/dbKey)", with the table taken
    // from the subset's partial table reference.
    for (const auto& detail : subsets.AccessSubsetDetails()) {
        const SmartPtr<SubsetReference> subset = detail->GetSubset();
        subsetTexts.push_back(detail->GetName() + " (" + std::to_string(subset->GetSubsetIdentity()) + " in " +
                              subset->GetPartialTableReference()->GetTableName() + "/" + subset->GetDBKey() + ")");
    }
    // The fixture answers with three subsets, the third from Cast irons, although only subset 3 of
    // Wrought steels was asked for.
    EXPECT_EQ(subsetTexts, (std::vector<std::string>{"All wrought steels (1 in Wrought steels/Sample_Alloys)",
                                                     "Structural grades (2 in Wrought steels/Sample_Alloys)",
                                                     "All cast irons (3 in Cast irons/Sample_Alloys)"}));
    EXPECT_EQ(subsets.GetServiceLayerResponse()->GetResponseCode(), 200);

    SmartPtr<GetLayouts> layoutsRequest(new GetLayouts());
    layoutsRequest->SetTable(SampleTable("Wrought steels"));
    GetLayoutsResponse layouts;
    GetLayoutsImpl(session.Get()).RequestLayouts(layoutsRequest, &layouts);
    std::vector<std::string> layoutTexts;
    // Renders "id name (table)" then "order.category[...]" per category; each attribute is
    // "name:type:unit:order" followed by "c" if chartable, "r" if read-only and "!" if required.
    for (const auto& layout : layouts.AccessLayoutDetails()) {
        std::string text = std::to_string(layout->GetLayout()->GetLayoutIdentity()) + " " + layout->GetName() + " (" +
                           layout->GetTable()->GetTableName() + ")";
        for (const auto& category : layout->AccessAttributeCategories()) {
            text += " " + std::to_string(category->GetOrder()) + "." + category->GetName() + "[";
            for (const auto& a : category->AccessCategoryAttributeDetails())
                text += a->GetName() + ":" + a->GetType() + ":" + a->GetDatabaseUnit() + ":" +
                        std::to_string(a->GetOrder()) + (a->GetChartable() ? "c" : "") + (a->GetIsReadOnly() ? "r" : "") +
                        (a->GetIsRequired() ? "!" : "") + ",";
            text += "]";
        }
        layoutTexts.push_back(text);
    }
    // Density is chartable and required ("1c!"), Yield strength is read-only ("1r"), and Grade
    // class has an empty unit, giving "DISC::2".
    EXPECT_EQ(layoutTexts,
              (std::vector<std::string>{
                  "1 Default (Wrought steels) 1.Physical[Density:POIN:kg/m^3:1c!,Hardness:INPT:HV:2,] "
                  "2.Mechanical[Yield strength:FUNC:MPa:1r,Grade class:DISC::2,]",
                  "2 Summary (Wrought steels) 1.Overview[Grade class:DISC::1,]"}));
}

// Profile key, name, group and description {database key and volume {table: subset, layout}}.
std::string ProfileTree(GetIntegrationProfilesResponse& response)
{
    // One line per profile: key, name, group, optional description with its type, then databases
    // and their tables inside braces.
    std::string text;
    for (const auto& profile : response.AccessProfileDetails()) {
        text += profile->GetProfile()->GetKey() + " " + profile->GetName() + " (" + profile->GetGroupName() + ")";
        // The description is optional; when present its value is quoted and its type printed as an
        // integer after "/".
        if (const SmartPtr<RichText> description = profile->GetDescription())
            text += " \"" + description->GetValue() + "\"/" + std::to_string(description->GetType());
        text += " {";
        // Each database prints "dbKey volume, company, author" followed by its tables in braces.
        for (const auto& database : profile->AccessIntegrationDatabases()) {
            text += database->GetDBKey() + " " + database->GetVolumeName() + ", " + database->GetCompany() + ", " +
                    database->GetAuthor() + " {";
            for (const auto& table : database->AccessIntegrationTables()) {
                // Each table prints "name@dbKey: subset, layout" and each filter as an integer;
                // empty defaults give ", , ".
                text += table->GetTableReference()->GetTableName() + "@" + table->GetTableReference()->GetDBKey() +
                        ": " + table->GetDefaultSubset() + ", " + table->GetDefaultLayout();
                for (TableFilters::eTablesFilter filter : table->AccessTableFilters())
                    text += ", filter " + std::to_string(filter);
                text += "; ";
            }
            text += "} ";
        }
        text += "}\n";
    }
    return text;
}

// One request and one response are reused across three depths; each call replaces the profile list
// rather than adding to it, so each check sees only that depth's answer.
TEST_F(SessionBrowseAttributeOperations, IntegrationProfileTreeToEachDepth)
{
    GetIntegrationProfilesImpl operation(session.Get());
    SmartPtr<GetIntegrationProfiles> request(new GetIntegrationProfiles());
    GetIntegrationProfilesResponse response;

    // The default request yields profiles only, with empty braces for the databases.
    operation.RequestIntegrationProfiles(request, &response);
    EXPECT_EQ(ProfileTree(response),
              "MAT-ALL All materials (Engineering) \"Every **approved** material table.\"/1 {}\n"
              "COAT Coatings only (Surface) {}\n");

    // At Databases depth with Sample_Coatings listed, each profile shows just that database and no
    // tables.
    request->SetDepth(GetIntegrationProfiles::Depth::Databases);
    request->AddDatabase("Sample_Coatings");
    operation.RequestIntegrationProfiles(request, &response);
    EXPECT_EQ(ProfileTree(response),
              "MAT-ALL All materials (Engineering) \"Every **approved** material table.\"/1 {Sample_Coatings Coatings, "
              "Example Materials Co., Materials team {} }\n"
              "COAT Coatings only (Surface) {Sample_Coatings Coatings, Example Materials Co., Materials team {} }\n");

    request->SetDepth(GetIntegrationProfiles::Depth::Tables);
    // Clearing the database list at Tables depth brings back every database of each profile, now
    // with its tables.
    request->AccessDatabases().clear();
    operation.RequestIntegrationProfiles(request, &response);
    EXPECT_EQ(ProfileTree(response),
              "MAT-ALL All materials (Engineering) \"Every **approved** material table.\"/1 {"
              "Sample_Alloys Sample alloys, Example Materials Co., Materials team {"
              "Wrought steels@Sample_Alloys: All wrought steels, Default, filter 1; "
              "Cast irons@Sample_Alloys: All cast irons, , filter 1; } "
              "Sample_Coatings Coatings, Example Materials Co., Materials team {"
              "Coatings@Sample_Coatings: , , filter 1; } }\n"
              "COAT Coatings only (Surface) {Sample_Coatings Coatings, Example Materials Co., Materials team {"
              "Coatings@Sample_Coatings: , , filter 1; Substrates@Sample_Coatings: , , filter 1; } }\n");
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
}

// ---- answers that are empty or malformed

TEST_F(SessionBrowseAttributeOperations, EmptyAnswerElementsGiveEmptyLists)
{
    // Each case seeds its response with one entry, scripts a self-closed response element, and
    // expects the list emptied afterwards.
    KXSession* s = session.Get();
    struct Case {
        const char* element;
        // Returns how many entries the list holds after the call.
        std::function<size_t()> call;  // entries afterwards, each list holding one entry before
    };
    const std::vector<Case> cases = {
        {"GetAttributeParametersResponse",
         [s] {
             GetAttributeParametersResponse r;
             r.AccessAttributeParameters().push_back(SmartPtr<ParameterDetail>(new ParameterDetail()));
             GetAttributeParametersImpl(s).GetAttributeParameters(new GetAttributeParametersRequest(), &r);
             return r.AccessAttributeParameters().size();
         }},
        {"GetParameterDetailsResponse",
         [s] {
             GetParameterDetailsResponse r;
             r.AccessAttributeParameters().push_back(SmartPtr<ParameterDetail>(new ParameterDetail()));
             GetParameterDetailsImpl(s).GetParameterDetails(new GetParameterDetailsRequest(), &r);
             return r.AccessAttributeParameters().size();
         }},
        {"GetDatabaseParametersResponse",
         [s] {
             GetDatabaseParametersResponse r;
             r.AddParameterDetail(SmartPtr<ParameterDetail>(new ParameterDetail()));
             GetDatabaseParametersImpl(s).RequestDatabaseParameters(new GetDatabaseParameters(), &r);
             return r.AccessParameterDetails().size();
         }},
        {"GetMetaAttributesResponse",
         [s] {
             GetMetaAttributesResponse r;
             // GetMetaAttributes is not seeded, so this case checks only that an empty element
             // adds nothing.
             GetMetaAttributesImpl(s).GetMetaAttributes(new GetMetaAttributesRequest(), &r);
             return r.GetAttributes().size();
         }},
        {"GetAttributeMinMaxResponse",
         [s] {
             GetAttributeMinMaxResponse r;
             r.AddAttributeMinMax(SmartPtr<AttributeMinMax>(new AttributeMinMax()));
             GetAttributeMinMaxImpl(s).RequestAttributeMinMax(new GetAttributeMinMaxRequest(), &r);
             return r.AccessAttributeMinMaxes().size();
         }},
        {"GetSubsetsResponse",
         [s] {
             GetSubsetsResponse r;
             r.AccessSubsetDetails().push_back(SmartPtr<SubsetDetail>(new SubsetDetail()));
             GetSubsetsImpl(s).GetSubsets(new GetSubsets(), &r);
             return r.AccessSubsetDetails().size();
         }},
        {"GetLayoutsResponse",
         [s] {
             GetLayoutsResponse r;
             r.AddLayoutDetail(SmartPtr<LayoutDetail>(new LayoutDetail()));
             GetLayoutsImpl(s).RequestLayouts(new GetLayouts(), &r);
             return r.AccessLayoutDetails().size();
         }},
        {"GetIntegrationProfilesResponse",
         [s] {
             GetIntegrationProfilesResponse r;
             r.AddProfileDetail(SmartPtr<IntegrationProfileDetail>(new IntegrationProfileDetail()));
             GetIntegrationProfilesImpl(s).RequestIntegrationProfiles(new GetIntegrationProfiles(), &r);
             return r.AccessProfileDetails().size();
         }},
    };
    // Scripts one answer per case, the response element wrapped by SoapAnswer, so each case
    // consumes its own answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        server.Script({Ok(SoapAnswer("<" + std::string(c.element) + "/>"))});
        EXPECT_EQ(c.call(), 0u);
    }
}

// A parse failure inside an answer is thrown out of the operation's entry method, leaving the
// caller to handle it.
TEST_F(SessionBrowseAttributeOperations, MalformedAnswersLeaveTheCallUncaught)
{
    GetParameterDetailsImpl operation(session.Get());
    SmartPtr<GetParameterDetailsRequest> request(new GetParameterDetailsRequest());
    request->AddParameterReference(SampleParameter(1));
    GetParameterDetailsResponse response;
    // The first call uses the fixture's sample answer and fills one detail, so the failing call
    // below has something to leave in place.
    operation.GetParameterDetails(request, &response);
    ASSERT_EQ(response.AccessAttributeParameters().size(), 1u);

    // A number that is none, deep in a detail, passes out of the entry method.
    server.Script({Ok(SoapAnswer("<GetParameterDetailsResponse><parameterDetails><parameterDetail>"
                                          "<appliesTo><order>first</order></appliesTo></parameterDetail>"
                                          "</parameterDetails></GetParameterDetailsResponse>"))});
    // An order of "first" is not a number and throws std::invalid_argument out of
    // GetParameterDetails.
    EXPECT_THROW(operation.GetParameterDetails(request, &response), std::invalid_argument);
    // The detail list from the first call is untouched by the failed call.
    EXPECT_EQ(response.AccessAttributeParameters().size(), 1u);

    // So does a bound that is no number, and an answer that is no XML.
    GetAttributeMinMaxResponse minMax;
    // A double bound of "low" likewise throws std::invalid_argument.
    server.Script({Ok(SoapAnswer("<GetAttributeMinMaxResponse><minMaxes><minMax><min><double>low</double>"
                                          "</min></minMax></minMaxes></GetAttributeMinMaxResponse>"))});
    EXPECT_THROW(GetAttributeMinMaxImpl(session.Get()).RequestAttributeMinMax(new GetAttributeMinMaxRequest(), &minMax),
                 std::invalid_argument);
    // Unterminated, non-SOAP text makes the layout call throw std::runtime_error.
    server.Script({Ok("<GetLayoutsResponse><layoutDetails>")});
    GetLayoutsResponse layouts;
    EXPECT_THROW(GetLayoutsImpl(session.Get()).RequestLayouts(new GetLayouts(), &layouts), std::runtime_error);
    // The outcome is already set to 200 when parsing fails, so it is stored before the body is
    // read.
    ASSERT_TRUE(layouts.GetServiceLayerResponse());
    EXPECT_EQ(layouts.GetServiceLayerResponse()->GetResponseCode(), 200);

    // The operation stays usable.
    operation.GetParameterDetails(request, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
}

// ---- start-up

// The text maps are never emptied, so their state before start-up can only be
// seen in a process that has not started the library (ctest runs every test
// in a process of its own).
TEST(SessionBrowseAttributeStartUp, InitializeFillsTheParameterAndDepthTexts)
{
    // Runs without the fixture, so the library has not been started in this process unless another
    // test did so.
    GetIntegrationProfiles request;
    // Skips when either text map already holds entries, because the checks before start-up need
    // both maps empty.
    if (!GetIntegrationProfiles::Depth::ToString(GetIntegrationProfiles::Depth::Profiles).empty() ||
        ParameterDetail::ScaleType::FromString("Log") != ParameterDetail::ScaleType::NotSet)
        GTEST_SKIP() << "the library was started earlier in this process";
    // Before start-up the default depth, Profiles, has no text, so the element is written empty.
    EXPECT_EQ(WrittenXml(request), "<e><brow:Depth/></e>");
    ParsedXml xml("<p><scaleType>Log</scaleType><interpolationMethod>CubicSpline</interpolationMethod>"
                  "<parameterType>Discrete</parameterType></p>");
    // Before start-up "Discrete" is not recognized, and the parameter type stays at
    // NumericUnrestricted.
    EXPECT_EQ(ParameterDetail::CreateOne(xml.Root())->GetParameterType(),
              ParameterDetail::ParameterType::NumericUnrestricted);

    // Start-up fills the maps and shutdown leaves them as they are, so the checks after it still
    // find them filled.
    hvxtkKXServiceLayer::Initialize();
    hvxtkKXServiceLayer::Shutdown();
    // Filled by start-up and left filled by shutdown.
    EXPECT_EQ(WrittenXml(request), "<e><brow:Depth>Profiles</brow:Depth></e>");
    EXPECT_EQ(GetIntegrationProfiles::Depth::FromString("Tables"), GetIntegrationProfiles::Depth::Tables);
    // The same XML parsed again now gives the Log, CubicSpline and Discrete values it named.
    SmartPtr<ParameterDetail> detail = ParameterDetail::CreateOne(xml.Root());
    EXPECT_EQ(detail->GetScaleType(), ParameterDetail::ScaleType::Log);
    EXPECT_EQ(detail->GetInterpolationType(), ParameterDetail::Interpolation::CubicSpline);
    EXPECT_EQ(detail->GetParameterType(), ParameterDetail::ParameterType::Discrete);
}

}  // namespace
