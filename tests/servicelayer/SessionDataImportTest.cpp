// The four DataImport operations against the loopback fixture server: the
// requests as the server sees them, the sample answers read back, empty and
// malformed answers, and a record that cannot be sent.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "KXDataImportOperations.h"
#include "KXSession.h"
#include "KXTextValues.h"
#include "ServicesTestRecords.h"
#include "SessionFixture.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapXml;

namespace {

// Record references and their expected XML come from the same shared test helpers, so every body
// below agrees with whatever form those helpers give a record.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::TestRecord("Sample_Alloys", identity); }
std::string RecordXml(int identity) { return hvx::test::TestRecordXml("Sample_Alloys", identity); }

// DataImport names follow this base as "16/01/DataImport", both in the namespace and in each
// SOAPAction.
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";

// Wraps one operation's body in the envelope every DataImport request shares, soapenv:Body
// included, with dat as the prefix of the DataImport namespace.
std::string Envelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:dat=\"" + kBase + "16/01/DataImport\"><soapenv:Header/><soapenv:Body>" + body +
           "</soapenv:Body></soapenv:Envelope>";
}

// One folder path under record 100, tree names in order Steels then Plates. Colour and error mode
// are never set here, yet the expected body carries color red and FaultAndRollbackOnAnyError, the
// values the request sends when left alone.
SmartPtr<EnsureRecordFolderPathsRequest> FolderRequest()
{
    SmartPtr<EnsureRecordFolderPathsRequest> request(new EnsureRecordFolderPathsRequest());
    SmartPtr<RecordFolderPath> path(new RecordFolderPath());
    // This record becomes the dat:parent element of the path.
    path->SetRecordReference(Record(100));
    path->AddTreeName("Steels");
    path->AddTreeName("Plates");
    request->AddFolderPath(path);
    return request;
}

// Two records and one attribute, the picture attribute 20; the answer gives one upload address per
// record for it.
SmartPtr<GetUploadAddressesRequest> UploadRequest()
{
    SmartPtr<GetUploadAddressesRequest> request(new GetUploadAddressesRequest());
    request->AddRecord(Record(1001));
    request->AddRecord(Record(1002));
    SmartPtr<AttributeReference> picture(new AttributeReference());
    picture->SetDBKey("Sample_Alloys");
    picture->SetAttributeID(20);
    request->AddAttributeReference(picture);
    return request;
}

// Two import records that take different branches in the body: an update of 1001 that sets
// attribute 16 to S235J2, and a create of a record with no values under 100.
SmartPtr<SetRecordAttributesRequest> ImportRequest()
{
    SmartPtr<SetRecordAttributesRequest> request(new SetRecordAttributesRequest());
    // The update keeps its default release, which the body sends as releaseRecord 1.
    SmartPtr<ImportRecord> update(
        new ImportRecord(Record(1001), "Steel S-235 plate", ImportRecordModes::Update, false));
    SmartPtr<ShortTextDataType> grade(new ShortTextDataType());
    grade->SetValue("S235J2");
    SmartPtr<AttributeReference> attribute(new AttributeReference());
    attribute->SetDBKey("Sample_Alloys");
    attribute->SetAttributeID(16);
    // The value is paired with the attribute it sets; the body nests it as hbt:value around a
    // ShortTextDataValue.
    update->AddImportAttributeValue(
        SmartPtr<ImportAttributeValue>(new ImportAttributeValue(SmartPtr<IDataValue>(grade.Get()), attribute)));
    request->AddImportRecord(update);
    // For a create, this record is sent as hbt:parentRecord, not as hbt:record.
    SmartPtr<ImportRecord> create(new ImportRecord(Record(100), "Steel S-275 tube", ImportRecordModes::Create, false));
    // With release set to false, the create's body has no releaseRecord element at all.
    create->SetRelease(false);
    request->AddImportRecord(create);
    // Sent as the hbtCommitThreshold attribute of dat:transactionControl. This request's body also
    // carries LogAndContinueWherePossible as its error mode, unlike the other three operations.
    request->SetCommitThreshold(50);
    return request;
}

// One of each kind of link change. The body writes them as unlinkAllRecords, unlinkRecords,
// linkRecords, linkAllCombinations, whatever order they are added in.
SmartPtr<ModifyRecordLinksRequest> LinksRequest()
{
    SmartPtr<ModifyRecordLinksRequest> request(new ModifyRecordLinksRequest());
    SmartPtr<RecordLinkGroupReference> group(new RecordLinkGroupReference());
    group->SetDBKey("Sample_Alloys");
    // The group type is never set and goes out as the attribute recordLinkGroupType Unknown.
    group->SetRecordLinkGroupIdentity(3);
    request->SetRecordLinkGroupReference(group);
    request->SetRecordLinkCheckMode("CheckForwardAndReverseLinks");
    SmartPtr<RecordLinkModifications> changes(new RecordLinkModifications());
    SmartPtr<LinkRecords> link(new LinkRecords());
    SmartPtr<NotatedTargettedSourceRecord> source(new NotatedTargettedSourceRecord());
    source->SetRecord(Record(1001));
    SmartPtr<NotatedTargetRecord> target(new NotatedTargetRecord());
    target->SetRecord(Record(2002));
    // Only forward notes are set; the body still holds an empty dat:reverseNotes element.
    target->SetNotes("fastened by");
    source->AddRecord(target);
    link->AddSourceRecord(source);
    changes->AddLinkRecords(link);
    SmartPtr<UnlinkRecords> unlink(new UnlinkRecords());
    SmartPtr<TargettedSourceRecord> unlinkSource(new TargettedSourceRecord());
    unlinkSource->SetRecord(Record(1002));
    unlinkSource->AddRecord(Record(2003));
    unlink->AddSourceRecord(unlinkSource);
    changes->AddUnlinkRecords(unlink);
    SmartPtr<UnlinkAllRecords> unlinkAll(new UnlinkAllRecords());
    unlinkAll->AddSourceRecord(Record(1003));
    changes->AddUnlinkAllRecords(unlinkAll);
    // Two sources and one target; the answer lists a linked entry for each source, 1004 and 1005,
    // both to record 2004.
    SmartPtr<LinkAllCombinations> all(new LinkAllCombinations());
    all->AddSourceRecord(Record(1004));
    all->AddSourceRecord(Record(1005));
    all->AddTargetRecord(Record(2004));
    changes->AddLinkAllCombinations(all);
    request->SetRecordLinkModifications(changes);
    return request;
}

// Unlike the export fixture there is no SetUp or TearDown; members are built in declaration order,
// server before session.
class SessionDataImportTest : public ::testing::Test {
protected:
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
};

// Each case runs one operation against a freshly reset server and compares the one request it
// sent.
TEST_F(SessionDataImportTest, RequestsAsSent)
{
    struct Case {
        const char* name;
        // Builds and sends its request; the response stays local to the call, as only the request
        // is compared.
        std::function<void(KXSession*)> call;
        std::string action;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"EnsureRecordFolderPaths",
         [](KXSession* s) {
             EnsureRecordFolderPathsResponse r;
             EnsureRecordFolderPathsImpl(s).EnsureRecordFolderPath(FolderRequest(), &r);
         },
         "EnsureRecordFolderPathsRequest",
         "<dat:EnsureRecordFolderPathsRequest><dat:folderPaths><dat:folderPath><dat:parent>" + RecordXml(100) +
             "</dat:parent><dat:treeNames><dat:treeName>Steels</dat:treeName><dat:treeName>Plates</dat:treeName>"
             "</dat:treeNames><dat:color>red</dat:color></dat:folderPath></dat:folderPaths><dat:importErrorMode>"
             "FaultAndRollbackOnAnyError</dat:importErrorMode></dat:EnsureRecordFolderPathsRequest>"},
        {"GetUploadAddresses",
         [](KXSession* s) {
             GetUploadAddressesResponse r;
             GetUploadAddressesImpl(s).GetUploadAddresses(UploadRequest(), &r);
         },
         "GetUploadAddressesRequest",
         "<dat:GetUploadAddressesRequest><dat:records><dat:record>" + RecordXml(1001) + "</dat:record><dat:record>" +
             RecordXml(1002) +
             "</dat:record></dat:records><dat:attributes><dat:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
             "<hbt:attributeIdentity>20</hbt:attributeIdentity></dat:attribute></dat:attributes>"
             "</dat:GetUploadAddressesRequest>"},
        {"SetRecordAttributes",
         [](KXSession* s) {
             SetRecordAttributesResponse r;
             SetRecordAttributesImpl(s).SetRecordAttributes_Request(ImportRequest(), &r);
         },
         "SetRecordAttributesRequest",
         "<dat:SetRecordAttributesRequest><dat:importRecords><hbt:update><hbt:importAttributeValues>"
         "<hbt:importAttributeValue><hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>16"
         "</hbt:attributeIdentity></hbt:attribute><hbt:value><hbt:ShortTextDataValue>S235J2</hbt:ShortTextDataValue>"
         "</hbt:value></hbt:importAttributeValue></hbt:importAttributeValues><hbt:releaseRecord>1</hbt:releaseRecord>"
         "<hbt:recordName>Steel S-235 plate</hbt:recordName><hbt:isFolder>0</hbt:isFolder><hbt:record>" +
             RecordXml(1001) +
             "</hbt:record></hbt:update><hbt:create><hbt:importAttributeValues/><hbt:recordName>Steel S-275 tube"
             "</hbt:recordName><hbt:isFolder>0</hbt:isFolder><hbt:parentRecord>" +
             RecordXml(100) +
             "</hbt:parentRecord></hbt:create></dat:importRecords><dat:importErrorMode>LogAndContinueWherePossible"
             "</dat:importErrorMode><dat:transactionControl hbtCommitThreshold=\"50\"/>"
             "</dat:SetRecordAttributesRequest>"},
        {"ModifyRecordLinks",
         [](KXSession* s) {
             ModifyRecordLinksResponse r;
             ModifyRecordLinksImpl(s).ModifyRecordLinks(LinksRequest(), &r);
         },
         "ModifyRecordLinksRequest",
         "<dat:ModifyRecordLinksRequest><dat:recordLinkGroup><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "<hbt:recordLinkGroupIdentity hbt:recordLinkGroupType=\"Unknown\">3</hbt:recordLinkGroupIdentity>"
         "</dat:recordLinkGroup><dat:importErrorMode>FaultAndRollbackOnAnyError</dat:importErrorMode>"
         "<dat:recordLinkCheckMode>CheckForwardAndReverseLinks</dat:recordLinkCheckMode><dat:recordLinkModifications>"
         "<dat:unlinkAllRecords><dat:sourceRecords><dat:sourceRecord>" +
             RecordXml(1003) +
             "</dat:sourceRecord></dat:sourceRecords></dat:unlinkAllRecords><dat:unlinkRecords><dat:sourceRecords>"
             "<dat:sourceRecord><dat:record>" +
             RecordXml(1002) + "</dat:record><dat:targetRecords><dat:targetRecord>" + RecordXml(2003) +
             "</dat:targetRecord></dat:targetRecords></dat:sourceRecord></dat:sourceRecords></dat:unlinkRecords>"
             "<dat:linkRecords><dat:sourceRecords><dat:sourceRecord><dat:record>" +
             RecordXml(1001) + "</dat:record><dat:targetRecords><dat:targetRecord><dat:record>" + RecordXml(2002) +
             "</dat:record><dat:notes>fastened by</dat:notes><dat:reverseNotes/></dat:targetRecord>"
             "</dat:targetRecords></dat:sourceRecord></dat:sourceRecords></dat:linkRecords><dat:linkAllCombinations>"
             "<dat:sourceRecords><dat:sourceRecord>" +
             RecordXml(1004) + "</dat:sourceRecord><dat:sourceRecord>" + RecordXml(1005) +
             "</dat:sourceRecord></dat:sourceRecords><dat:targetRecords><dat:targetRecord>" + RecordXml(2004) +
             "</dat:targetRecord></dat:targetRecords></dat:linkAllCombinations></dat:recordLinkModifications>"
             "</dat:ModifyRecordLinksRequest>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset drops the requests recorded so far, so the size check sees only this case's
        // request.
        server.Reset();
        c.call(session.Get());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/svc/DataImport.svc");
        // The SOAPAction is built from the operation name, which here is the
        // body element without its "Request".
        EXPECT_EQ(requests[0].Header("SOAPAction"), std::vector<std::string>{kBase + "16/01/DataImport/" + c.action});
        // Whole-body comparison, so any change in element order or in a default value shows up
        // here.
        EXPECT_EQ(requests[0].body, Envelope(c.body));
    }
}

// No answer is scripted, so the fixture's default answer is read; the leaf's identity 5000 and
// GUID come from that answer, not from the parent record 100 in the request.
TEST_F(SessionDataImportTest, FolderPathAnswer)
{
    EnsureRecordFolderPathsResponse response;
    EnsureRecordFolderPathsImpl(session.Get()).EnsureRecordFolderPath(FolderRequest(), &response);
    ASSERT_TRUE(response.GetServiceLayerResponse());
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    ASSERT_EQ(response.AccessPathLeaves().size(), 1u);
    const SmartPtr<PathLeaf>& leaf = response.AccessPathLeaves()[0];
    EXPECT_EQ(leaf->GetShortName(), "Plates");
    EXPECT_EQ(leaf->GetLongName(), "Steels / Plates");
    EXPECT_EQ(leaf->GetRecordReference()->GetDBKey(), "Sample_Alloys");
    EXPECT_EQ(leaf->GetRecordReference()->GetIdentity(), 5000);
    EXPECT_EQ(leaf->GetRecordReference()->GetRecordGUID(), "0b5c1e2a-5000-4000-8000-0000000000ff");
}

TEST_F(SessionDataImportTest, UploadAddressAnswer)
{
    GetUploadAddressesResponse response;
    GetUploadAddressesImpl(session.Get()).GetUploadAddresses(UploadRequest(), &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    const auto& records = response.AccessRecordsWithAttributeAddresses();
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int identity = 1001 + static_cast<int>(i);
        EXPECT_EQ(records[i]->GetRecordReference()->GetIdentity(), identity);
        ASSERT_EQ(records[i]->AccessAttributeAddresses().size(), 1u);
        const SmartPtr<AttributeAddress>& address = records[i]->AccessAttributeAddresses()[0];
        EXPECT_EQ(address->GetAttributeID(), 20);
        EXPECT_EQ(address->GetURL(), "http://127.0.0.1/upload/" + std::to_string(identity) + "/20");
    }
}

// The answer names both records: the update keeps 1001, while the created one comes back as 7001
// rather than its parent's 100.
TEST_F(SessionDataImportTest, ImportAnswer)
{
    SetRecordAttributesResponse response;
    SetRecordAttributesImpl(session.Get()).SetRecordAttributes_Request(ImportRequest(), &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    const auto& imported = response.AccessRecordsImported();
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0]->GetShortName(), "Steel S-235 plate");
    EXPECT_EQ(imported[0]->GetRecordReference()->GetIdentity(), 1001);
    EXPECT_EQ(imported[1]->GetLongName(), "Steel S-275 tube");
    EXPECT_EQ(imported[1]->GetRecordReference()->GetIdentity(), 7001);
}

TEST_F(SessionDataImportTest, LinkAnswerForEveryKind)
{
    ModifyRecordLinksResponse response;
    ModifyRecordLinksImpl(session.Get()).ModifyRecordLinks(LinksRequest(), &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    SmartPtr<RecordLinkChanges> changes = response.GetRecordLinkChanges();
    ASSERT_TRUE(changes);
    // Flattens a list of source records to "identity:target names,;" so one string compares a
    // whole list; source 1001 with target Record 2002 gives "1001:Record 2002,;".
    auto describe = [](std::vector<SmartPtr<NamedTargettedSourceRecord>>& list) {
        std::string text;
        for (const auto& source : list) {
            text += std::to_string(source->GetRecord()->GetRecordReference()->GetIdentity()) + ":";
            for (const auto& target : source->AccessTargetRecords())
                text += target->GetShortName() + ",";
            text += ";";
        }
        return text;
    };
    // LinkAllCombinations appears as one entry per source, 1004 and 1005, each linked to 2004.
    EXPECT_EQ(describe(changes->AccessLinked()), "1001:Record 2002,;1004:Record 2004,;1005:Record 2004,;");
    // The unlink-all for 1003 comes back with a target the request never named, Record 2001.
    EXPECT_EQ(describe(changes->AccessUnlinked()), "1003:Record 2001,;1002:Record 2003,;");
}

// A record that has no element name never reaches the server, and the
// caller learns it from the call itself.
TEST_F(SessionDataImportTest, RecordWithoutModeStopsTheCall)
{
    // Index 1 is the create record; its mode is replaced below.
    SmartPtr<SetRecordAttributesRequest> request = ImportRequest();
    // The text is matched by case, so upper-case "COPY" does not give the copy mode.
    request->AccessImportRecords()[1]->SetImportRecordMode(ImportRecordModes::ImportRecordMode_FromString("COPY"));
    SetRecordAttributesResponse response;
    EXPECT_THROW(SetRecordAttributesImpl(session.Get()).SetRecordAttributes_Request(request, &response),
                 std::invalid_argument);
    EXPECT_TRUE(server.Requests().empty());
    // The throw comes before any response is stored, so the response has no service layer
    // response.
    EXPECT_FALSE(response.GetServiceLayerResponse());

    // Its own lower-case text gives a mode the request can send.
    request->AccessImportRecords()[1]->SetImportRecordMode(ImportRecordModes::ImportRecordMode_FromString("copy"));
    // The same request and response are reused; this call fills the response that the first one
    // left empty.
    SetRecordAttributesImpl(session.Get()).SetRecordAttributes_Request(request, &response);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].body.find("<hbt:copy>"), std::string::npos);
    // Read from the fixture's default answer, which names two records.
    EXPECT_EQ(response.AccessRecordsImported().size(), 2u);
}

// Per operation: an empty answer element gives empty lists, a wrong element
// keeps what the response held, a malformed number leaves the call.
TEST_F(SessionDataImportTest, EmptyAndMalformedAnswers)
{
    // Captures what the failing answers log; detached at the end, before the local goes out of
    // scope.
    RecordingLogger logger;
    session->SetLogger(&logger);
    struct Case {
        const char* name;
        std::string element;
        std::string malformed;
        // Calls the operation; returns the number of items the response holds.
        std::function<std::size_t(KXSession*)> call;
    };
    // "?" is not a number, so any identity read from this fragment fails to convert.
    const std::string badIdentity =
        "<recordReference><identity><recordHistoryIdentity>?</recordHistoryIdentity></identity></recordReference>";
    // Each call seeds one item first, so its count tells a response replaced by the answer (0)
    // from one left alone (1).
    const std::vector<Case> cases = {
        {"EnsureRecordFolderPaths", "EnsureRecordFolderPathsResponse",
         "<pathLeaves><pathLeaf>" + badIdentity + "</pathLeaf></pathLeaves>",
         [](KXSession* s) {
             EnsureRecordFolderPathsResponse r;
             // The seed counted when the answer is not taken in.
             r.AccessPathLeaves().push_back(SmartPtr<PathLeaf>(new PathLeaf()));
             EnsureRecordFolderPathsImpl(s).EnsureRecordFolderPath(FolderRequest(), &r);
             return r.AccessPathLeaves().size();
         }},
        {"GetUploadAddresses", "GetUploadAddressesResponse", "<records><record>" + badIdentity + "</record></records>",
         [](KXSession* s) {
             GetUploadAddressesResponse r;
             r.AccessRecordsWithAttributeAddresses().push_back(
                 SmartPtr<RecordWithAttributeAddresses>(new RecordWithAttributeAddresses()));
             GetUploadAddressesImpl(s).GetUploadAddresses(UploadRequest(), &r);
             return r.AccessRecordsWithAttributeAddresses().size();
         }},
        {"SetRecordAttributes", "SetRecordAttributesResponse",
         "<recordsImported><record>" + badIdentity + "</record></recordsImported>",
         [](KXSession* s) {
             SetRecordAttributesResponse r;
             r.AccessRecordsImported().push_back(SmartPtr<NamedRecord>(new NamedRecord()));
             SetRecordAttributesImpl(s).SetRecordAttributes_Request(ImportRequest(), &r);
             return r.AccessRecordsImported().size();
         }},
        {"ModifyRecordLinks", "ModifyRecordLinksResponse",
         "<unlinked><sourceRecord><record>" + badIdentity + "</record></sourceRecord></unlinked>",
         [](KXSession* s) {
             ModifyRecordLinksResponse r;
             // Link changes live in one object, so the seed goes into a fresh RecordLinkChanges
             // set on the response.
             SmartPtr<RecordLinkChanges> old(new RecordLinkChanges());
             old->AccessLinked().push_back(SmartPtr<NamedTargettedSourceRecord>(new NamedTargettedSourceRecord()));
             r.SetRecordLinkChanges(old);
             ModifyRecordLinksImpl(s).ModifyRecordLinks(LinksRequest(), &r);
             // Counts linked and unlinked entries together; 99 marks a response whose changes were
             // cleared to null, a result that fails both the 0 and the 1 check.
             return r.GetRecordLinkChanges() ? r.GetRecordLinkChanges()->AccessLinked().size() +
                                                   r.GetRecordLinkChanges()->AccessUnlinked().size()
                                             : 99;
         }},
    };
    // Four answers per operation: an empty element of the right name clears to 0, a misnamed
    // element and a fault with status 500 leave the seed, and a bad identity inside the right
    // element throws.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts the answer for the call that follows.
        server.Script({SoapXml(200, "<" + c.element + "/>")});
        EXPECT_EQ(c.call(session.Get()), 0u);
        server.Script({SoapXml(200, "<" + c.element + "Wrong/>")});
        EXPECT_EQ(c.call(session.Get()), 1u);
        server.Script({SoapXml(500, "<s:Fault><faultstring>Record is locked</faultstring></s:Fault>")});
        EXPECT_EQ(c.call(session.Get()), 1u);
        server.Script({SoapXml(200, "<" + c.element + ">" + c.malformed + "</" + c.element + ">")});
        // The malformed number surfaces as invalid_argument from all four operations alike.
        EXPECT_THROW(c.call(session.Get()), std::invalid_argument);
    }
    // Detached before the local logger is destroyed, as the session is a fixture member that
    // outlives it.
    session->SetLogger(nullptr);
}

}  // namespace
