// The record tree, record version and link, and attribute detail operations
// end to end against the loopback fixture server: the requests as sent, the
// sample answers read back, failed, empty, malformed and deep answers.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BrowseRecordsTestSupport.h"
#include "KXBrowseRecordOperations.h"
#include "KXSession.h"
#include "MessageTestSupport.h"
#include "SessionFixture.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapAnswer;
using hvx::test::TreesText;
using hvx::test::TreeText;

namespace {

// Both the envelope's namespace declarations and the expected SOAPAction header are built from
// this prefix, so they cannot drift apart.
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";
// Every sample reference carries this database key, but the expected bodies in RequestsAsSent also
// spell it out literally, so changing it here alone makes those comparisons fail.
const char kDB[] = "Sample_Alloys";

// These wrappers bind the shared sample helpers to kDB so tests name only an identity. Record(n)
// and RecordXml(n) must describe the same reference, because expected bodies embed RecordXml where
// the request holds Record.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::SampleRecord(kDB, identity); }
std::string RecordXml(int identity) { return hvx::test::SampleRecordXml(kDB, identity); }
SmartPtr<RecordLinkGroupReference> LinkGroup(int identity) { return hvx::test::SampleLinkGroup(kDB, identity); }
SmartPtr<AttributeReference> Attribute(int identity) { return hvx::test::SampleAttribute(kDB, identity); }

std::string EnvelopeStart()
{
    // Request bodies are compared byte for byte against this opening, so the order and spelling of
    // the namespace declarations must match what the serializer writes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:brow=\"" + kBase + "16/01/Browse\">";
}

// Only the name and the database key are set. The GetRootNode body in RequestsAsSent shows that
// exactly these two fields are written.
SmartPtr<TableReference> SampleTable(const std::string& name)
{
    SmartPtr<TableReference> table(new TableReference());
    table->SetTableName(name);
    table->SetDBKey(kDB);
    return table;
}

// Each test gets its own loopback server and an anonymous session pointed at it.
class SessionBrowseRecordsTest : public StartedLibrary {
protected:
    FixtureServer server;
    // Members are initialised in declaration order, and this initialiser reads server.Url(), so
    // server must stay declared above session.
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());

    // The one request of the last call; the call's answer must have been 200.
    hvx::test::Request OnlyRequest()
    {
        // EXPECT rather than ASSERT lets a wrong count be reported while still returning. On an
        // empty list a default Request comes back, so the caller's checks fail instead of indexing
        // past the end.
        const auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? hvx::test::Request() : requests[0];
    }
};

// Operation -> SOAPAction and body element as sent; every call is answered
// by the fixture's sample database with 200.
TEST_F(SessionBrowseRecordsTest, RequestsAsSent)
{
    // Each case pairs an operation name, a lambda that builds and sends its request, and the exact
    // body element expected. The name also forms the SOAPAction suffix.
    struct Case {
        const char* operation;
        std::function<int(KXSession*)> call;  // gives the outcome's status
        std::string body;
    };
    const std::vector<Case> cases = {
        {"GetRootNode",
         [](KXSession* s) {
             SmartPtr<GetRootNode> request(new GetRootNode());
             request->SetTable(SampleTable("Wrought steels"));
             GetRootNodeResponse response;
             GetRootNodeImpl(s).RequestRootNode(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetRootNode><brow:table><hbt:tableName>Wrought steels</hbt:tableName><hbt:dbKey>Sample_Alloys"
         "</hbt:dbKey></brow:table></brow:GetRootNode>"},
        {"GetChildNodes",
         [](KXSession* s) {
             SmartPtr<GetChildNodes> request(new GetChildNodes());
             request->SetParent(Record(100));
             request->SetRecurse(true);
             // Recursion is capped at one level. The expected body also carries populateGUIDs as
             // false although it is never set here, so the default is written out as a word.
             request->SetRecurseMaxDepth(1);
             GetChildNodesResponse response;
             GetChildNodesImpl(s).RequestChildNodes(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetChildNodes><brow:parent>" + RecordXml(100) +
             "</brow:parent><brow:recurse>true</brow:recurse><brow:recurseMaxDepth>1</brow:recurseMaxDepth>"
             "<brow:populateGUIDs>false</brow:populateGUIDs></brow:GetChildNodes>"},
        {"GetTreeRecords",
         [](KXSession* s) {
             SmartPtr<GetTreeRecordsRequest> request(new GetTreeRecordsRequest());
             request->AddRecord(Record(112));
             GetTreeRecordsResponse response;
             GetTreeRecordsImpl(s).RequestTreeNodes(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetTreeRecords><hbt:recordReferences><hbt:record>" + RecordXml(112) +
             "</hbt:record></hbt:recordReferences></brow:GetTreeRecords>"},
        {"GetRecordVersions",
         [](KXSession* s) {
             SmartPtr<GetRecordVersionsRequest> request = GetRecordVersionsRequest::CreateOne();
             // The versions choice is written first, as its own element, ahead of the record
             // references.
             request->SetVersions(GetRecordVersionsRequest::AllReleased);
             request->AddRecord(Record(111));
             GetRecordVersionsResponse response;
             GetRecordVersionsImpl(s).GetRecordVersions(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetRecordVersions><brow:versions>AllReleased</brow:versions><hbt:recordReferences><hbt:record>" +
             RecordXml(111) + "</hbt:record></hbt:recordReferences></brow:GetRecordVersions>"},
        {"GetRecordLinkGroups",
         [](KXSession* s) {
             SmartPtr<GetRecordLinkGroups> request(new GetRecordLinkGroups());
             request->SetDBKey(kDB);
             // The dbKey and the standardNamesOnly flag are expected inside a database wrapper
             // element, not directly under the operation element.
             request->SetStandardNamesOnly(true);
             GetRecordLinkGroupsResponse response;
             GetRecordLinkGroupsImpl(s).GetRecordLinkGroups(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetRecordLinkGroups><brow:database><brow:dbKey>Sample_Alloys</brow:dbKey>"
         "<brow:standardNamesOnly>true</brow:standardNamesOnly></brow:database></brow:GetRecordLinkGroups>"},
        {"GetLinkedRecords",
         [](KXSession* s) {
             SmartPtr<GetLinkedRecordsRequest> request(new GetLinkedRecordsRequest());
             request->AddRecordLinkGroup(LinkGroup(4));
             request->AddRecordReference(Record(111));
             // This flag is expected as "1", while GetChildNodes writes "false"; the two expected
             // bodies pin both spellings.
             request->SetPopulateGUIDs(true);
             GetLinkedRecordsResponse response;
             GetLinkedRecordsImpl(s).GetLinkedRecords(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetLinkedRecords><hbt:recordLinkGroups><hbt:recordLinkGroup><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:recordLinkGroupIdentity hbt:recordLinkGroupType=\"static\">4</hbt:recordLinkGroupIdentity>"
         "</hbt:recordLinkGroup></hbt:recordLinkGroups><hbt:recordReferences><hbt:record>" +
             RecordXml(111) +
             "</hbt:record></hbt:recordReferences><brow:populateGUIDs>1</brow:populateGUIDs>"
             "</brow:GetLinkedRecords>"},
        {"GetAttributeDetails",
         [](KXSession* s) {
             SmartPtr<GetAttributeDetailsRequest> request(new GetAttributeDetailsRequest());
             request->AddAttributeReference(Attribute(7));
             GetAttributeDetailsResponse response;
             GetAttributeDetailsImpl(s).RequestAttributeDetails(request, &response);
             return response.GetServiceLayerResponse()->GetResponseCode();
         },
         "<brow:GetAttributeDetails><hbt:attributeReferences><hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:attributeIdentity>7</hbt:attributeIdentity></hbt:attribute></hbt:attributeReferences>"
         "</brow:GetAttributeDetails>"},
    };
    // Resetting the server before each case clears the recorded requests, so OnlyRequest sees only
    // this case's request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        server.Reset();
        EXPECT_EQ(c.call(session.Get()), 200);
        const hvx::test::Request r = OnlyRequest();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/svc/Browse.svc");
        // Header gives every value sent under that name. Comparing against a one-element vector
        // checks the header was sent exactly once, as base, browse path, operation name and
        // "Request".
        EXPECT_EQ(r.Header("SOAPAction"),
                  std::vector<std::string>{kBase + "16/01/Browse/" + c.operation + "Request"});
        // The header element is expected empty, and the whole envelope is compared, so any extra
        // namespace or whitespace fails the case.
        EXPECT_EQ(r.body, EnvelopeStart() + "<soapenv:Header/><soapenv:Body>" + c.body +
                              "</soapenv:Body></soapenv:Envelope>");
    }
}

// Each operation handed a null request must log one level-1 line naming the operation, and must
// send nothing to the server.
TEST_F(SessionBrowseRecordsTest, NullRequestsSendNothing)
{
    RecordingLogger logger;
    // The logger is a local that dies before the fixture's session, so it is detached again once
    // the calls are done.
    session->SetLogger(&logger);
    GetRootNodeResponse root;
    GetRootNodeImpl(session.Get()).RequestRootNode(SmartPtr<GetRootNode>(), &root);
    GetChildNodesResponse children;
    GetChildNodesImpl(session.Get()).RequestChildNodes(SmartPtr<GetChildNodes>(), &children);
    GetTreeRecordsResponse records;
    GetTreeRecordsImpl(session.Get()).RequestTreeNodes(SmartPtr<GetTreeRecordsRequest>(), &records);
    GetRecordVersionsResponse versions;
    GetRecordVersionsImpl(session.Get()).GetRecordVersions(SmartPtr<GetRecordVersionsRequest>(), &versions);
    GetRecordLinkGroupsResponse groups;
    GetRecordLinkGroupsImpl(session.Get()).GetRecordLinkGroups(SmartPtr<GetRecordLinkGroups>(), &groups);
    GetLinkedRecordsResponse linked;
    GetLinkedRecordsImpl(session.Get()).GetLinkedRecords(SmartPtr<GetLinkedRecordsRequest>(), &linked);
    GetAttributeDetailsResponse details;
    GetAttributeDetailsImpl(session.Get()).RequestAttributeDetails(SmartPtr<GetAttributeDetailsRequest>(), &details);
    session->SetLogger(nullptr);

    EXPECT_TRUE(server.Requests().empty());
    std::vector<std::string> lines;
    for (const auto& line : logger.lines)
        lines.push_back(std::to_string(line.first) + " " + line.second);
    const std::vector<std::string> expected = {
        "1 GetRootNode: Request cannot be NULL.",       "1 GetChildNodes: Request cannot be NULL.",
        "1 GetTreeRecords: Request cannot be NULL.",    "1 GetRecordVersions: Request cannot be NULL.",
        "1 GetRecordLinkGroups: Request cannot be NULL.", "1 GetLinkedRecords: Request cannot be NULL.",
        "1 GetAttributeDetails: Request cannot be NULL.",
    };
    EXPECT_EQ(lines, expected);
    // A rejected null request leaves no outcome on the response; only the first and last
    // operations are checked here.
    EXPECT_FALSE(root.GetServiceLayerResponse());
    EXPECT_FALSE(details.GetServiceLayerResponse());
}

TEST_F(SessionBrowseRecordsTest, RecordTreeFromTheSampleDatabase)
{
    // The table "Wrought steels" resolves to record 100 as its root node.
    SmartPtr<GetRootNode> rootRequest(new GetRootNode());
    rootRequest->SetTable(SampleTable("Wrought steels"));
    GetRootNodeResponse root;
    GetRootNodeImpl(session.Get()).RequestRootNode(rootRequest, &root);
    ASSERT_TRUE(root.GetRootNode());
    EXPECT_EQ(TreeText(root.GetRootNode()), "Wrought steels(Black,Folder,0)");
    EXPECT_EQ(root.GetRootNode()->GetLongName(), "Wrought steels");
    EXPECT_EQ(root.GetRootNode()->GetRecordReference()->GetDBKey(), kDB);
    EXPECT_EQ(root.GetRootNode()->GetRecordReference()->GetIdentity(), 100);

    // The whole subtree, with GUIDs.
    SmartPtr<GetChildNodes> request(new GetChildNodes());
    // The parent is the reference read back from the root answer rather than Record(100), so this
    // also checks that a parsed reference can be sent again.
    request->SetParent(root.GetRootNode()->GetRecordReference());
    request->SetRecurse(true);
    request->SetPopulateGUIDs(true);
    GetChildNodesResponse children;
    GetChildNodesImpl(session.Get()).RequestChildNodes(request, &children);
    // With recursion unbounded, both folders come back with their two records each.
    EXPECT_EQ(TreesText(children.AccessTreeRecords()),
              "Carbon(Blue,Folder,100)[WS-10(Black,Record,101);WS-45(Red,Record,101);] "
              "Stainless(Blue,Folder,100)[SS-04(Black,Record,102);SS-16L(Green,Record,102);] ");
    // Index [0] is the Carbon folder and its child [1] is WS-45, the second record in the text
    // above.
    SmartPtr<TreeRecord> ws45 = children.AccessTreeRecords()[0]->AccessChildren()[1];
    EXPECT_EQ(ws45->GetLongName(), "Grade WS-45, quenched & tempered");
    EXPECT_EQ(ws45->GetRecordReference()->GetIdentity(), 112);
    // These GUIDs are filled only because populateGUIDs was set to true on this request.
    EXPECT_EQ(ws45->GetRecordReference()->GetHistoryGUID(), "5e0c0070-0000-4000-8000-000000000070");
    EXPECT_EQ(ws45->GetRecordReference()->GetRecordGUID(), "5e0c0070-0001-4000-8000-000000000070");
    // WS-45 is a leaf, so it reports no children.
    EXPECT_FALSE(ws45->GetHasChildren());

    // One level only, and the same response object reused: replaced, not merged.
    request->SetRecurse(false);
    request->SetPopulateGUIDs(false);
    // The same response object is reused. The tree list is replaced, so the folders now appear
    // without children.
    GetChildNodesImpl(session.Get()).RequestChildNodes(request, &children);
    EXPECT_EQ(TreesText(children.AccessTreeRecords()), "Carbon(Blue,Folder,100) Stainless(Blue,Folder,100) ");
    // Without populateGUIDs, the history GUID comes back empty.
    EXPECT_EQ(children.AccessTreeRecords()[0]->GetRecordReference()->GetHistoryGUID(), "");

    SmartPtr<GetTreeRecordsRequest> recordsRequest(new GetTreeRecordsRequest());
    recordsRequest->AddRecord(Record(122));
    recordsRequest->AddRecord(Record(112));
    GetTreeRecordsResponse records;
    // The records come back in request order, 122 before 112, not sorted by identity.
    GetTreeRecordsImpl(session.Get()).RequestTreeNodes(recordsRequest, &records);
    EXPECT_EQ(TreesText(records.AccessTreeRecords()), "SS-16L(Green,Record,102) WS-45(Red,Record,101) ");
    EXPECT_EQ(records.GetServiceLayerResponse()->GetResponseCode(), 200);
}

// Each state is written as identity/four GUID characters:version. For a GUID like
// "5e0c0070-0001-4000-…", substr(9, 4) picks "0001", the group that tells one record's versions
// apart.
std::string States(const GetRecordVersionsResponse& response)
{
    std::string out;
    for (const auto& state : response.AccessRecordStates())
        out += std::to_string(state->GetRecord()->GetIdentity()) + "/" +
               state->GetRecord()->GetRecordGUID().substr(9, 4) + ":" + std::to_string(state->GetVersion()) + " ";
    return out;
}

TEST_F(SessionBrowseRecordsTest, RecordVersionsFromTheSampleDatabase)
{
    // Without SetVersions, every version is returned: two for 111 and two for 122, where only
    // 122's second version carries a non-zero version number.
    SmartPtr<GetRecordVersionsRequest> request = GetRecordVersionsRequest::CreateOne();
    request->AddRecord(Record(111));
    request->AddRecord(Record(122));
    GetRecordVersionsResponse response;
    // One operation object and one response serve all three calls, and each call replaces the
    // states of the last.
    GetRecordVersionsImpl operation(session.Get());
    operation.GetRecordVersions(request, &response);
    EXPECT_EQ(States(response), "111/0001:1 111/0002:0 122/0001:0 122/0002:3 ");

    // Latest keeps only the last state of each record.
    request->SetVersions(GetRecordVersionsRequest::Latest);
    operation.GetRecordVersions(request, &response);
    EXPECT_EQ(States(response), "111/0002:0 122/0002:3 ");

    request->SetVersions(GetRecordVersionsRequest::AllReleased);
    // AccessRecords gives the list to change in place, so assigning replaces both records sent.
    // Only 112 has a released version here, and nothing comes back for 121.
    request->AccessRecords() = {Record(121), Record(112)};
    operation.GetRecordVersions(request, &response);
    EXPECT_EQ(States(response), "112/0001:0 ");
}

TEST_F(SessionBrowseRecordsTest, RecordLinksFromTheSampleDatabase)
{
    // Without standardNamesOnly, both groups come back in the order checked below.
    SmartPtr<GetRecordLinkGroups> groupsRequest(new GetRecordLinkGroups());
    groupsRequest->SetDBKey(kDB);
    GetRecordLinkGroupsResponse groups;
    GetRecordLinkGroupsImpl(session.Get()).GetRecordLinkGroups(groupsRequest, &groups);
    ASSERT_EQ(groups.AccessRecordLinkGroups().size(), 2u);
    const SmartPtr<RecordLinkGroupDetail> joined = groups.AccessRecordLinkGroups()[0];
    EXPECT_EQ(joined->GetName(), "Joined by");
    EXPECT_EQ(joined->GetLinkGroupType(), "static");
    EXPECT_EQ(joined->GetReference()->GetRecordLinkGroupIdentity(), 4);
    EXPECT_EQ(joined->GetReference()->GetRecordLinkGroupType(), "static");
    // The static group's reverse is group 5, under its own name.
    EXPECT_EQ(joined->GetReverseReference()->GetRecordLinkGroupIdentity(), 5);
    EXPECT_EQ(joined->GetReverseName(), "Joins");
    EXPECT_EQ(joined->GetFromTable()->GetTableName(), "Wrought steels");
    EXPECT_EQ(joined->GetFromTable()->GetDBKey(), kDB);
    EXPECT_EQ(joined->GetToTable()->GetTableName(), "Joints & Fasteners");
    EXPECT_EQ(joined->GetToTable()->GetTableID(), 3);
    EXPECT_EQ(joined->AccessStandardNames(), std::vector<std::string>{"JOINING"});
    const SmartPtr<RecordLinkGroupDetail> coated = groups.AccessRecordLinkGroups()[1];
    EXPECT_EQ(coated->GetLinkGroupType(), "crossDatabase");
    // The cross-database group has no reverse group and no standard names.
    EXPECT_FALSE(coated->GetReverseReference());
    EXPECT_TRUE(coated->AccessStandardNames().empty());

    // Standard names only: the group without one is left out.
    groupsRequest->SetStandardNamesOnly(true);
    // The same response is reused; its list is replaced, which leaves the single group that has a
    // standard name.
    GetRecordLinkGroupsImpl(session.Get()).GetRecordLinkGroups(groupsRequest, &groups);
    ASSERT_EQ(groups.AccessRecordLinkGroups().size(), 1u);
    EXPECT_EQ(groups.AccessRecordLinkGroups()[0]->GetName(), "Joined by");

    // No link group is added. The expected text shows both groups reported for each source record.
    SmartPtr<GetLinkedRecordsRequest> linkedRequest(new GetLinkedRecordsRequest());
    linkedRequest->AddRecordReference(Record(111));
    linkedRequest->AddRecordReference(Record(121));
    linkedRequest->SetPopulateGUIDs(true);
    GetLinkedRecordsResponse linked;
    GetLinkedRecordsImpl(session.Get()).GetLinkedRecords(linkedRequest, &linked);
    std::string text;
    // Each source prints as "id:" followed by one bracket per group: the group name, each linked
    // record as short/long/identity/first eight history-GUID characters, then each table filter as
    // "f<n>" and each standard name as "s<name>".
    for (const auto& source : linked.GetSourceRecords()) {
        text += std::to_string(source->GetRecord()->GetIdentity()) + ":";
        for (const auto& group : source->GetRecordLinkGroups()->AccessRecordLinkGroups()) {
            text += "[" + group->GetName();
            for (const auto& record : group->GetLinkedRecords())
                text += " " + record->GetShortName() + "/" + record->GetLongName() + "/" +
                        std::to_string(record->GetRecordReference()->GetIdentity()) + "/" +
                        record->GetRecordReference()->GetHistoryGUID().substr(0, 8);
            // The filter enum is printed as its integer value.
            for (TableFilters::eTablesFilter filter : group->GetTableFilters())
                text += " f" + std::to_string(filter);
            for (const std::string& name : group->GetStandardNames())
                text += " s" + name;
            text += "]";
        }
        text += " ";
    }
    // A group with no links for a source is still listed, with its filter and standard names. Here
    // 111 has only a joining record and 121 only a coating.
    EXPECT_EQ(text, "111:[Joined by Bolt M8/Bolt M8, grade 8.8/311/5e0c0137 f0 sJOINING][Coated with f0] "
                    "121:[Joined by f0 sJOINING][Coated with ZN-12/Zinc flake 12 um/401/5e0c0191 f0] ");
}

TEST_F(SessionBrowseRecordsTest, AttributeDetailsFromTheSampleDatabase)
{
    SmartPtr<GetAttributeDetailsRequest> request(new GetAttributeDetailsRequest());
    // Details come back in request order: 7 point, 8 discrete, 9 tabular.
    for (int identity : {7, 8, 9})
        request->AddAttributeReference(Attribute(identity));
    GetAttributeDetailsResponse response;
    GetAttributeDetailsImpl(session.Get()).RequestAttributeDetails(request, &response);
    ASSERT_EQ(response.AccessAttributeDetails().size(), 3u);

    const SmartPtr<AttributeDetail> density = response.AccessAttributeDetails()[0];
    EXPECT_EQ(density->GetAttribute()->GetDBKey(), kDB);
    EXPECT_EQ(density->GetAttribute()->GetAttributeID(), 7);
    EXPECT_EQ(density->GetName(), "Density");
    EXPECT_EQ(density->GetIdentity(), 7);
    EXPECT_EQ(density->GetType(), "POIN");
    EXPECT_EQ(density->GetDefaultThreshold(), "0.1");
    EXPECT_EQ(density->GetDatabaseUnit(), "kg/m^3");
    // A point attribute has no discrete values and no columns.
    EXPECT_TRUE(density->AccessDiscreteValues().empty());
    EXPECT_EQ(density->GetRevisionInfo()->GetCreatedUser(), "admin");
    EXPECT_EQ(density->GetRevisionInfo()->GetModified(), "2022-01-17T14:05:00");
    EXPECT_EQ(density->GetRevisionInfo()->GetUpdateCount(), 7);
    EXPECT_EQ(density->GetHelpInfo()->GetHelpURI(), "help/attributes/7.html");
    EXPECT_FALSE(density->GetHelpInfo()->GetDatabaseHelp());
    EXPECT_EQ(density->GetOrder(), 1);
    EXPECT_TRUE(density->GetIsSearchable());
    EXPECT_FALSE(density->GetIsMultiValued());
    EXPECT_TRUE(density->GetChartable());
    EXPECT_EQ(density->GetAxisName(), "Density");
    EXPECT_FALSE(density->IsMeta());
    EXPECT_TRUE(density->GetColumns().empty());

    const SmartPtr<AttributeDetail> grade = response.AccessAttributeDetails()[1];
    EXPECT_EQ(grade->GetType(), "DISC");
    EXPECT_EQ(grade->AccessDiscreteValues(),
              (std::vector<std::string>{"Structural", "Tooling", "Corrosion resistant"}));
    EXPECT_TRUE(grade->GetIsMultiValued());

    const SmartPtr<AttributeDetail> steps = response.AccessAttributeDetails()[2];
    EXPECT_EQ(steps->GetType(), "TABL");
    std::string columns;
    for (const auto& c : steps->GetColumns()) {
        // Each column prints as name:type number:data type:unit:created stamp, or "-" when there
        // is no revision info, followed by its discrete values. Only the first column has revision
        // info, and the last two have an empty data type and unit.
        columns += c->GetName() + ":" + std::to_string(c->GetType()) + ":" + c->GetDataType() + ":" +
                   c->GetDatabaseUnit() + ":" + (c->GetRevisionInfo() ? c->GetRevisionInfo()->GetCreated() : "-");
        for (const std::string& v : c->GetDiscreteValues())
            columns += ":" + v;
        columns += ";";
    }
    EXPECT_EQ(columns, "Temperature:0:POIN:K:2021-03-02T10:00:00;Medium:0:DISC::-:Air:Oil;Furnace:2:::-;Cost:4:::-;");

    // An unknown attribute is a fault: the earlier details stay, the outcome is replaced.
    request->AddAttributeReference(Attribute(99));
    GetAttributeDetailsImpl(session.Get()).RequestAttributeDetails(request, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "Unknown attribute 99.");
    // The three details from the earlier answer are kept, while the outcome reflects the fault.
    EXPECT_EQ(response.AccessAttributeDetails().size(), 3u);
}

// The text/xml content type set here appears in the error messages of FailedAndEmptyAnswers as
// "with text/xml".
Answer Xml(int status, const std::string& body)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "text/xml"}};
    return a;
}

// Scripted answers to GetTreeRecords and GetLinkedRecords -> outcome, error
// text and content afterwards ("old" when the earlier content stayed).
TEST_F(SessionBrowseRecordsTest, FailedAndEmptyAnswers)
{
    // The error may hold "%s", which is replaced by the operation name before comparing. "old" in
    // records or sources means the seeded content survived.
    struct Case {
        const char* name;
        Answer answer;
        int code;
        std::string error;
        std::string records;
        std::string sources;
    };
    const std::string fault =
        "<s:Fault><faultcode>s:Client</faultcode><faultstring>Record 7 is not in this table.</faultstring></s:Fault>";
    const std::vector<Case> cases = {
        {"empty answer elements", Xml(200, SoapAnswer("<GetTreeRecordsResponse/><GetLinkedRecordsResponse/>")), 200,
         "", "", ""},
        {"empty lists", Xml(200, SoapAnswer("<GetTreeRecordsResponse><treeRecords/></GetTreeRecordsResponse>"
                                            "<GetLinkedRecordsResponse><sourceRecords/></GetLinkedRecordsResponse>")),
         200, "", "", ""},
        {"items outside their containers",
         Xml(200, SoapAnswer("<GetTreeRecordsResponse><treeRecord><shortName>X</shortName></treeRecord>"
                             "</GetTreeRecordsResponse><GetLinkedRecordsResponse><sourceRecord/>"
                             "</GetLinkedRecordsResponse>")),
         200, "", "", ""},
        {"bare items", Xml(200, SoapAnswer("<GetTreeRecordsResponse><treeRecords><treeRecord/></treeRecords>"
                                           "</GetTreeRecordsResponse><GetLinkedRecordsResponse><sourceRecords>"
                                           "<sourceRecord/></sourceRecords></GetLinkedRecordsResponse>")),
         200, "", "(Black,,0) ", "-,-;"},
        {"another operation's answer", Xml(200, SoapAnswer("<GetRootNodeResponse/>")), 200,
         "The answer holds no \"%sResponse\" element: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml: \"" +
             SoapAnswer("<GetRootNodeResponse/>") + "\"",
         "old", "old"},
        {"fault", Xml(500, SoapAnswer(fault)), 500, "Record 7 is not in this table.", "old", "old"},
        {"not found, empty", Xml(404, ""), 404,
         "%s FAILED: the server answered HTTP 404 (Not Found) for POST /svc/Browse.svc with an empty body",
         "old", "old"},
    };
    GetTreeRecordsImpl treeOperation(session.Get());
    GetLinkedRecordsImpl linkedOperation(session.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes two requests, one per operation, against this one scripted answer, so it
        // is marked repeat.
        Answer repeated = c.answer;
        repeated.repeat = true;
        server.Script({repeated});

        GetTreeRecordsResponse records;
        // A marker record with parent identity -1 is seeded. If it is still the only record after
        // the call, the earlier content stayed.
        records.AddTreeRecord(SmartPtr<TreeRecord>(new TreeRecord()));
        records.AccessTreeRecords()[0]->SetParentRecordHistoryIdentity(-1);
        SmartPtr<GetTreeRecordsRequest> recordsRequest(new GetTreeRecordsRequest());
        // An empty but non-null request passes the null check and is sent.
        treeOperation.RequestTreeNodes(recordsRequest, &records);
        ASSERT_TRUE(records.GetServiceLayerResponse());
        EXPECT_EQ(records.GetServiceLayerResponse()->GetResponseCode(), c.code);
        const bool recordsOld = records.AccessTreeRecords().size() == 1 &&
                                records.AccessTreeRecords()[0]->GetParentRecordHistoryIdentity() == -1;
        // "Empty answer elements" and "empty lists" clear the marker, so TreesText is empty. "Bare
        // items" yields one default record, "(Black,,0) ", and items outside their containers are
        // ignored.
        EXPECT_EQ(recordsOld ? "old" : TreesText(records.AccessTreeRecords()), c.records);

        GetLinkedRecordsResponse linked;
        // A prior outcome is seeded so the check below can prove that every answer, failed or not,
        // installs a new outcome object.
        SmartPtr<ServiceLayerResponse> before(new ServiceLayerResponse("before", 1));
        linked.SetServiceLayerResponse(before);
        linkedOperation.GetLinkedRecords(SmartPtr<GetLinkedRecordsRequest>(new GetLinkedRecordsRequest()), &linked);
        std::string sources;
        for (const auto& source : linked.GetSourceRecords())
            sources += std::string(source->GetRecord() ? "r" : "-") + "," +
                       (source->GetRecordLinkGroups() ? "g" : "-") + ";";
        // The failed roads leave the list as it was (empty here).
        EXPECT_EQ(sources, c.sources == "old" ? "" : c.sources);
        EXPECT_FALSE(linked.GetServiceLayerResponse() == before);
        EXPECT_EQ(linked.GetServiceLayerResponse()->GetResponseCode(), c.code);

        std::string error = c.error;
        // A "%s" slot means the message names the operation, so the expected text is built once
        // for each operation.
        const size_t slot = error.find("%s");
        if (slot != std::string::npos) {
            EXPECT_EQ(records.GetServiceLayerResponse()->GetErrorMessage(),
                      std::string(error).replace(slot, 2, "GetTreeRecords"));
            EXPECT_EQ(linked.GetServiceLayerResponse()->GetErrorMessage(),
                      std::string(error).replace(slot, 2, "GetLinkedRecords"));
        } else {
            EXPECT_EQ(records.GetServiceLayerResponse()->GetErrorMessage(), error);
            EXPECT_EQ(linked.GetServiceLayerResponse()->GetErrorMessage(), error);
        }
    }
}

TEST_F(SessionBrowseRecordsTest, MalformedAnswersThrowAndKeepTheResponse)
{
    // Each case is a 200 answer whose body cannot be read. The exception must escape to the
    // caller, and check tests its exact type.
    struct Case {
        const char* name;
        std::string body;
        std::function<void(const std::exception&)> check;
    };
    const std::vector<Case> cases = {
        {"not XML", "Service temporarily unavailable",
         [](const std::exception& e) { EXPECT_NE(dynamic_cast<const std::runtime_error*>(&e), nullptr); }},
        {"identity not a number",
         SoapAnswer("<GetChildNodesResponse><treeRecords><treeRecord><parentRecordHistoryIdentity>n/a"
                    "</parentRecordHistoryIdentity></treeRecord></treeRecords></GetChildNodesResponse>"),
         [](const std::exception& e) { EXPECT_NE(dynamic_cast<const std::invalid_argument*>(&e), nullptr); }},
        {"nested identity out of range",
         SoapAnswer("<GetChildNodesResponse><treeRecords><treeRecord><children><treeRecord><recordReference>"
                    "<identity><recordHistoryIdentity>99999999999</recordHistoryIdentity></identity>"
                    "</recordReference></treeRecord></children></treeRecord></treeRecords></GetChildNodesResponse>"),
         [](const std::exception& e) { EXPECT_NE(dynamic_cast<const std::out_of_range*>(&e), nullptr); }},
    };
    GetChildNodesImpl operation(session.Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script({Xml(200, c.body)});
        GetChildNodesResponse response;
        // The old record is compared by pointer below, proving the list was left untouched rather
        // than rebuilt.
        SmartPtr<TreeRecord> old(new TreeRecord());
        response.AddTreeRecord(old);
        try {
            operation.RequestChildNodes(SmartPtr<GetChildNodes>(new GetChildNodes()), &response);
            // If nothing throws, ADD_FAILURE records the failure, and the checks after the try
            // still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            c.check(e);
        }
        ASSERT_EQ(response.AccessTreeRecords().size(), 1u);
        EXPECT_TRUE(response.AccessTreeRecords()[0] == old);
        SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        // The outcome holds the status and why reading failed.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), 200);
        EXPECT_NE(outcome->GetErrorMessage(), "");
    }
}

// Tree records nested `levels` deep in a GetTreeRecords answer.
std::string DeepTreeAnswer(std::size_t levels)
{
    // levels-1 wrappers surround the leaf, so levels 1 gives only the leaf and levels 3 gives two
    // treeRecord/children pairs around it.
    std::string inner = "<treeRecord><shortName>leaf</shortName></treeRecord>";
    std::string open, close;
    // The two tags are 22 and 24 characters long, so these reserves avoid regrowing the strings
    // even for the 200000-level answer.
    open.reserve(levels * 22);
    close.reserve(levels * 24);
    for (std::size_t i = 1; i < levels; ++i) {
        open += "<treeRecord><children>";
        close += "</children></treeRecord>";
    }
    return SoapAnswer("<GetTreeRecordsResponse><treeRecords>" + open + inner + close +
                      "</treeRecords></GetTreeRecordsResponse>");
}

std::size_t Depth(const SmartPtr<TreeRecord>& record)
{
    // Depth follows only the first child of each record: 1 for a leaf, one more per level. The
    // record passed in must not be null.
    std::size_t depth = 1;
    for (SmartPtr<TreeRecord> r = record; !r->AccessChildren().empty(); r = r->AccessChildren()[0])
        ++depth;
    return depth;
}

// A hostile answer nests tree records without end. The parser refuses it at
// its nesting limit before the recursive reader runs, so the stack holds;
// the deepest answer it takes is read whole (the sanitizer build shows
// neither reads overflow).
TEST_F(SessionBrowseRecordsTest, DeepTreeAnswers)
{
    // Envelope, body, answer element and "treeRecords" come first; each
    // level takes a "treeRecord" and a "children" element, the leaf its name.
    const std::size_t deepest = (XmlDocument<char>::MaxElementDepth - 4 - 2) / 2 + 1;
    GetTreeRecordsImpl operation(session.Get());
    SmartPtr<GetTreeRecordsRequest> request(new GetTreeRecordsRequest());

    server.Script({Xml(200, DeepTreeAnswer(deepest))});
    GetTreeRecordsResponse response;
    operation.RequestTreeNodes(request, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    ASSERT_EQ(response.AccessTreeRecords().size(), 1u);
    // The tree at exactly the limit is read in full, down to the leaf.
    EXPECT_EQ(Depth(response.AccessTreeRecords()[0]), deepest);

    // Both one level past the limit and a very deep answer must fail with "nested too deeply".
    for (std::size_t levels : {deepest + 1, std::size_t(200000)}) {
        SCOPED_TRACE(levels);
        server.Script({Xml(200, DeepTreeAnswer(levels))});
        try {
            operation.RequestTreeNodes(request, &response);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
        }
        // The response keeps the tree from the accepted answer, while its outcome carries the
        // nesting error.
        EXPECT_NE(response.GetServiceLayerResponse()->GetErrorMessage().find("nested too deeply"), std::string::npos);
        EXPECT_EQ(Depth(response.AccessTreeRecords()[0]), deepest);
    }

    // The operation stays usable.
    request->AddRecord(Record(111));
    operation.RequestTreeNodes(request, &response);
    EXPECT_EQ(TreesText(response.AccessTreeRecords()), "WS-10(Black,Record,101) ");
}

}  // namespace
