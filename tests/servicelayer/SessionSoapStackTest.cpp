// All 34 operations end to end against a real SOAP 1.1 stack
// (tests/fixture/soap_stack_server.py): the server validates every request
// against its schema and answers from its own models, so a request element
// out of order or in the wrong namespace, or an answer the readers cannot
// take, fails here. Calls go through KXServiceLayerServices wherever it
// hands the operation out, through the operation object otherwise.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "BrowseRecordsTestSupport.h"
#include "BrowseSampleReferences.h"
#include "KXServiceLayerServices.h"
#include "SessionServicesSupport.h"
#include "hvxFixtureProcess.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::Getter;
using hvx::test::Outcome;
using hvx::test::Services;

namespace {

// The operations no service hands out, made with the services' session.
template <class Impl, class Req, class Response>
Getter Direct(const char* name, void (Impl::*entry)(SmartPtr<Req>, Response*), const char* service)
{
    return {name, service, "", [entry](Services& services) {
                Impl operation(services.session);
                Outcome outcome;
                outcome.sameObjectTwice = true;
                hvx::test::Invoke(operation, entry, outcome);
                return outcome;
            }};
}

std::vector<Getter> AllOperations()
{
    std::vector<Getter> all = hvx::test::Getters();
    all.push_back(Direct("GetLayouts", &GetLayoutsImpl::RequestLayouts, "Browse"));
    all.push_back(Direct("GetTreeRecords", &GetTreeRecordsImpl::RequestTreeNodes, "Browse"));
    all.push_back(Direct("ModifyRecordLinks", &ModifyRecordLinksImpl::ModifyRecordLinks, "DataImport"));
    return all;
}

using hvx::test::Hook;
using hvx::test::SampleAttribute;
using hvx::test::SampleRecord;
using hvx::test::SampleTable;

template <class T>
void Fill(std::function<void(T&)> fill)
{
    Hook<T>() = std::move(fill);
}

SmartPtr<UnitConversionContext> System(const std::string& name)
{
    SmartPtr<UnitConversionContext> context(new UnitConversionContext());
    context->SetUnitSystem(name);
    return context;
}

const char kPlastic[] = "7c1e0d52-aa10-4c57-9e61-000000000003";

// A filled request per operation, of the shapes a caller sends: references,
// flags and lists, so the stack's schema checks real content and the
// fixture's sample data answers with entries.
void FillEveryRequest()
{
    Fill<GetTables>([](GetTables& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetTableFilter(TableFilters::NoFilter);
        r.AddAttributeSelector(GetTables::NonMetaAttributes);
    });
    Fill<GetAttributeDetailsRequest>([](GetAttributeDetailsRequest& r) {
        r.AddAttributeReference(SampleAttribute(7));
        r.AddAttributeReference(SampleAttribute(8));
    });
    Fill<GetAttributeMinMaxRequest>([](GetAttributeMinMaxRequest& r) {
        r.AddAttributeReference(SampleAttribute(7));
        r.SetUnitConversionContext(System("SI"));
    });
    Fill<GetRecordAttributesRequest>([](GetRecordAttributesRequest& r) {
        r.AddRecordReference(SampleRecord(111));
        r.AddRecordReference(SampleRecord(122));
        r.SetIncludeMeta(true);
        r.SetIncludeParamDetails(true);
    });
    Fill<GetSubsets>([](GetSubsets& r) {
        r.SetTable(SampleTable("Wrought steels"));
        r.AddSubsetRefernece(hvx::test::SampleSubset(3));
    });
    Fill<GetUnitSystems>([](GetUnitSystems& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetExcludeCurrencies(true);
    });
    Fill<GetUnitConversions>([](GetUnitConversions& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetUnitConversionContexts({System("SI"), System("US Customary")});
        r.SetUnitSymbols({"MPa", "K"});
    });
    Fill<GetUnits>([](GetUnits& r) { r.SetDBKey(hvx::test::kSampleDB); });
    Fill<GetRootNode>([](GetRootNode& r) { r.SetTable(SampleTable("Wrought steels")); });
    Fill<GetChildNodes>([](GetChildNodes& r) {
        r.SetParent(SampleRecord(100));
        r.SetRecurse(true);
        r.SetRecurseMaxDepth(1);
    });
    Fill<GetRecordLinkGroups>([](GetRecordLinkGroups& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetStandardNamesOnly(true);
    });
    Fill<GetRecordVersionsRequest>([](GetRecordVersionsRequest& r) {
        r.SetVersions(GetRecordVersionsRequest::AllReleased);
        r.AddRecord(SampleRecord(111));
    });
    Fill<GetLinkedRecordsRequest>([](GetLinkedRecordsRequest& r) {
        r.AddRecordLinkGroup(hvx::test::SampleLinkGroup(hvx::test::kSampleDB, 4));
        r.AddRecordReference(SampleRecord(111));
        r.SetPopulateGUIDs(true);
    });
    Fill<GetAttributeParametersRequest>(
        [](GetAttributeParametersRequest& r) { r.AddAttributeReference(SampleAttribute(10)); });
    Fill<GetParameterDetailsRequest>([](GetParameterDetailsRequest& r) {
        r.AddParameterReference(hvx::test::SampleParameter(1));
        r.AddParameterReference(hvx::test::SampleParameter(0, "Test direction"));
        r.SetFunctionalAttribute(SampleAttribute(10));
        r.SetRecordReference(SampleRecord(111));
    });
    Fill<GetMetaAttributesRequest>([](GetMetaAttributesRequest& r) {
        r.AddAttributeReference(SampleAttribute(7));
        r.AddAttributeReference(SampleAttribute("Hardness", "Wrought steels"));
    });
    Fill<GetDatabaseParameters>([](GetDatabaseParameters& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetUseStandardNamesWherePossible(true);
    });
    Fill<GetIntegrationProfiles>([](GetIntegrationProfiles& r) {
        r.SetDepth(GetIntegrationProfiles::Depth::Tables);
        r.AddDatabase(hvx::test::kSampleDB);
    });
    Fill<GetLayouts>([](GetLayouts& r) {
        r.SetTable(SampleTable("Wrought steels"));
        r.AddLayout(hvx::test::SampleLayout(2));
    });
    Fill<GetTreeRecordsRequest>([](GetTreeRecordsRequest& r) {
        r.AddRecord(SampleRecord(112));
        r.AddRecord(SampleRecord(100));
    });
    Fill<SimpleTextSearch>([](SimpleTextSearch& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        r.SetSearchValue("HX");
        r.SetSearchMode(SearchModes::ReadOnly);
        r.SetPopulateGUIDs(true);
    });
    Fill<CriteriaSearch>([](CriteriaSearch& r) {
        r.SetDBKey(hvx::test::kSampleDB);
        SmartPtr<GreaterThanSearchValue> strength(new GreaterThanSearchValue());
        strength->SetValue(400);
        strength->SetUnit("MPa");
        SmartPtr<RecordSearchCriterion> criterion(new RecordSearchCriterion());
        criterion->SetSearchAttribute(SampleAttribute(12));
        criterion->SetSearchValue(strength);
        r.AddSearchCriterion(criterion);
    });
    Fill<RecordNameSearchRequest>([](RecordNameSearchRequest& r) {
        SmartPtr<TableReference> table(new TableReference());
        table->SetDBKey(hvx::test::kSampleDB);
        table->SetTableName("Cast irons");
        r.SetTable(table);
        r.SetRecordName("G-30");
        r.SetSearchShortNames(true);
        r.SetPopulateGUIDs(true);
    });
    Fill<GetRecordAttributesByRefRequest>([](GetRecordAttributesByRefRequest& r) {
        r.AddRecordReference(SampleRecord(1001));
        r.AddRecordReference(SampleRecord(1002));
        SmartPtr<AttributeReference> name(new AttributeReference());
        name->MakePseudoAttribute(AttributeReference::PseudoAttrs::name);
        r.AddAttributeReference(name);
        SmartPtr<ExportedAttribute> density(new ExportedAttribute());
        density->SetDBKey(hvx::test::kSampleDB);
        density->SetAttributeID(11);
        SmartPtr<SpecificUnitConversionContext> unit(new SpecificUnitConversionContext());
        unit->SetUnitSymbol("g/cm^3");
        density->SetSpecificUnitConversionContext(unit);
        r.AddExportedAttribute(density);
        r.SetPopulateGUIDs(true);
    });
    Fill<SetRecordAttributesRequest>([](SetRecordAttributesRequest& r) {
        SmartPtr<ImportRecord> update(
            new ImportRecord(SampleRecord(1001), "Steel S-235 plate", ImportRecordModes::Update, false));
        SmartPtr<ShortTextDataType> grade(new ShortTextDataType());
        grade->SetValue("S235J2");
        update->AddImportAttributeValue(SmartPtr<ImportAttributeValue>(
            new ImportAttributeValue(SmartPtr<IDataValue>(grade.Get()), SampleAttribute(16))));
        r.AddImportRecord(update);
        r.AddImportRecord(SmartPtr<ImportRecord>(
            new ImportRecord(SampleRecord(100), "Steel S-275 tube", ImportRecordModes::Create, false)));
        r.SetCommitThreshold(50);
    });
    Fill<GetUploadAddressesRequest>([](GetUploadAddressesRequest& r) {
        r.AddRecord(SampleRecord(1001));
        r.AddRecord(SampleRecord(1002));
        r.AddAttributeReference(SampleAttribute(20));
    });
    Fill<EnsureRecordFolderPathsRequest>([](EnsureRecordFolderPathsRequest& r) {
        SmartPtr<RecordFolderPath> path(new RecordFolderPath());
        path->SetRecordReference(SampleRecord(100));
        path->AddTreeName("Steels");
        path->AddTreeName("Plates");
        r.AddFolderPath(path);
    });
    Fill<ModifyRecordLinksRequest>([](ModifyRecordLinksRequest& r) {
        SmartPtr<RecordLinkGroupReference> group(new RecordLinkGroupReference());
        group->SetDBKey(hvx::test::kSampleDB);
        group->SetRecordLinkGroupIdentity(3);
        r.SetRecordLinkGroupReference(group);
        r.SetRecordLinkCheckMode("CheckForwardAndReverseLinks");
        SmartPtr<RecordLinkModifications> changes(new RecordLinkModifications());
        SmartPtr<LinkRecords> link(new LinkRecords());
        SmartPtr<NotatedTargettedSourceRecord> source(new NotatedTargettedSourceRecord());
        source->SetRecord(SampleRecord(1001));
        for (int identity : {2002, 2003}) {
            SmartPtr<NotatedTargetRecord> target(new NotatedTargetRecord());
            target->SetRecord(SampleRecord(identity));
            target->SetNotes("fastened by");
            source->AddRecord(target);
        }
        link->AddSourceRecord(source);
        changes->AddLinkRecords(link);
        SmartPtr<UnlinkAllRecords> unlinkAll(new UnlinkAllRecords());
        unlinkAll->AddSourceRecord(SampleRecord(1003));
        changes->AddUnlinkAllRecords(unlinkAll);
        r.SetRecordLinkModifications(changes);
    });
    Fill<GetAvailableExportersRequest>([](GetAvailableExportersRequest& r) {
        r.SetDbKey(hvx::test::kSampleDB);
        r.SetTable(PartialTableReference::CreateOneFromTableName("Wrought steels"));
        r.SetMatchDb(true);
        r.SetVersionPolicy(VersionPolicy::LatestVersionPerName);
    });
    Fill<ExportRecordDataRequest>([](ExportRecordDataRequest& r) {
        r.AddRecord(SampleRecord(1001));
        r.SetExporterKey(kPlastic);
        r.SetUnitConversionContext(System("SI"));
        r.SetSigFigs(3);
    });
    Fill<GetExporterParametersRequest>([](GetExporterParametersRequest& r) {
        r.AddRecord(SampleRecord(1002));
        r.SetExporterKey(kPlastic);
        r.SetUnitConversionContext(System("SI"));
    });
    Fill<ExportersForRecordsRequest>([](ExportersForRecordsRequest& r) {
        r.SetPackage("StructSolve");
        r.AddRecord(SampleRecord(1001));
        r.AddRecord(SampleRecord(1002));
    });
}

class SessionSoapStack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hvxtkKXServiceLayer::Initialize();
        FillEveryRequest();
        s_server = new hvx::test::FixtureProcess({}, "soap_stack_server.py");
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        hvxtkKXServiceLayer::Shutdown();
    }

    // Services over a session of their own, for the operation objects no service holds.
    Services Open(const std::string& basePath)
    {
        m_session = KXSession::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        m_all = KXServiceLayerServices::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        Services services = hvx::test::From(*m_all);
        services.session = m_session.Get();
        return services;
    }

    static hvx::test::FixtureProcess* s_server;
    SmartPtr<KXSession> m_session;
    SmartPtr<KXServiceLayerServices> m_all;
};

hvx::test::FixtureProcess* SessionSoapStack::s_server = nullptr;

TEST_F(SessionSoapStack, EveryOperationIsAcceptedAndItsAnswerRead)
{
    Services services = Open("/svc");
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 200) << outcome.errorMessage;
        EXPECT_EQ(outcome.errorMessage, "");
        EXPECT_GT(outcome.itemsRead, 0u);
    }
}

TEST_F(SessionSoapStack, EveryOperationReadsTheStacksFault)
{
    Services services = Open("/fault/svc");
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 500);
        EXPECT_NE(outcome.errorMessage.find("Sample fault"), std::string::npos) << outcome.errorMessage;
        EXPECT_EQ(outcome.itemsRead, 0u);
    }
}

// The peer really checks what it is sent: requests that differ from the
// toolkit's only in order, namespace, prefix binding or SOAPAction are refused.
TEST_F(SessionSoapStack, RefusesWhatTheSchemaOrTheActionDoesNotAllow)
{
    struct Case {
        const char* name;
        std::string action;
        std::string body;
        const char* says;
    };
    const std::string browse = "http://schemas.holvex.example/KXServiceLayer/16/01/Browse";
    const std::string open = "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:brow=\"" +
                             browse + "\"><soapenv:Body>";
    const std::string end = "</soapenv:Body></soapenv:Envelope>";
    const std::string tables = browse + "/GetTablesRequest";
    const std::vector<Case> cases = {
        {"accepted as the toolkit writes it", tables,
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey><brow:tableFilter>NoFilter</brow:tableFilter>"
                "</brow:GetTables>" + end,
         "GetTablesResponse"},
        {"order", tables,
         open + "<brow:GetTables><brow:tableFilter>NoFilter</brow:tableFilter><brow:dbKey>Sample_Alloys</brow:dbKey>"
                "</brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"namespace", tables,
         open + "<brow:GetTables><dbKey xmlns=\"urn:other\">Sample_Alloys</dbKey></brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"unbound prefix", tables, open + "<brow:GetTables><sear:dbKey>Sample_Alloys</sear:dbKey></brow:GetTables>" + end,
         "Fault"},
        {"action of another operation", browse + "/GetSubsetsRequest",
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey></brow:GetTables>" + end,
         "does not hold the element of GetSubsetsRequest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = hvx::test::ConnectLoopback(s_server->Port());
        ASSERT_GE(fd, 0);
        hvx::test::SendAll(fd, "POST /svc/Browse.svc HTTP/1.0\r\nContent-Type: text/xml\r\nSOAPAction: " + c.action +
                                   "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
        std::string answer;
        char chunk[4096];
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<size_t>(n));
        close(fd);
        const bool accepted = std::string(c.name) == "accepted as the toolkit writes it";
        EXPECT_EQ(answer.compare(0, 12, accepted ? "HTTP/1.0 200" : "HTTP/1.0 500"), 0) << answer;
        EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
    }
}

}  // namespace
