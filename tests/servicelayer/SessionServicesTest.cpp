// The service facades against the loopback fixture server: every getter
// hands out one working operation object, the services object forwards
// time-outs, and operation objects keep the session settings of the moment
// their service was made.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KXServiceLayerServices.h"
#include "SessionCallSupport.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::Request;
using hvx::test::SoapActionOf;

namespace {

// The five services a getter is taken from, whoever made them.
struct Services {
    SmartPtr<BrowseService> browse;
    SmartPtr<SearchService> search;
    SmartPtr<DataExportService> dataExport;
    SmartPtr<DataImportService> dataImport;
    SmartPtr<EngineeringDataService> engineering;
};

Services From(const KXServiceLayerServices& all)
{
    return {all.GetBrowseService(), all.GetSearchService(), all.GetDataExportService(), all.GetDataImportService(),
            all.GetEngineeringDataService()};
}

Services MadeFor(KXSession* session)
{
    return {SmartPtr<BrowseService>(new BrowseService(session)), SmartPtr<SearchService>(new SearchService(session)),
            SmartPtr<DataExportService>(new DataExportService(session)),
            SmartPtr<DataImportService>(new DataImportService(session)),
            SmartPtr<EngineeringDataService>(new EngineeringDataService(session))};
}

// What one call through a getter gave.
struct Outcome {
    bool sameObjectTwice = false;
    int responseCode = 0;
    std::string errorMessage;
};

template <class Response>
int CodeOf(const Response& response)
{
    return response.GetServiceLayerResponse() ? response.GetServiceLayerResponse()->GetResponseCode() : -1;
}

template <class Response>
void Read(const Response& response, Outcome& outcome)
{
    outcome.responseCode = CodeOf(response);
    if (response.GetServiceLayerResponse())
        outcome.errorMessage = response.GetServiceLayerResponse()->GetErrorMessage();
}

// One call of an entry method with a default request.
template <class Impl, class Req, class Response>
void Invoke(Impl& operation, void (Impl::*entry)(SmartPtr<Req>, Response*), Outcome& outcome)
{
    Response response;
    (operation.*entry)(SmartPtr<Req>(new Req()), &response);
    Read(response, outcome);
}

template <class Impl, class Response>
void Invoke(Impl& operation, void (Impl::*entry)(Response*), Outcome& outcome)
{
    Response response;
    (operation.*entry)(&response);
    Read(response, outcome);
}

struct Getter {
    const char* name;
    const char* service;  // also names the endpoint "/<service>.svc"
    const char* action;   // SOAPAction past the service
    std::function<Outcome(Services&)> call;
};

template <class Service, class Get, class Entry>
Getter Make(const char* name, SmartPtr<Service> Services::*service, Get get, Entry entry, const char* serviceName,
            const char* action)
{
    return {name, serviceName, action, [service, get, entry](Services& services) {
                Service& s = *(services.*service);
                auto operation = (s.*get)();
                Outcome outcome;
                outcome.sameObjectTwice = operation && operation.Get() == (s.*get)().Get();
                if (operation)
                    Invoke(*operation, entry, outcome);
                return outcome;
            }};
}

using RecordList = void (GetRecordAttributesImpl::*)(SmartPtr<GetRecordAttributesRequest>,
                                                     GetRecordAttributesResponse*);

const std::vector<Getter>& Getters()
{
    static const std::vector<Getter> getters = {
        Make("GetGetDatabaseImpl", &Services::browse, &BrowseService::GetGetDatabaseImpl,
             &GetDatabaseImpl::GetDatabases, "Browse", "GetDatabasesRequest"),
        Make("GetGetTablesImpl", &Services::browse, &BrowseService::GetGetTablesImpl, &GetTablesImpl::RequestTables,
             "Browse", "GetTablesRequest"),
        Make("GetGetAttributeDetailsImpl", &Services::browse, &BrowseService::GetGetAttributeDetailsImpl,
             &GetAttributeDetailsImpl::RequestAttributeDetails, "Browse", "GetAttributeDetailsRequest"),
        Make("GetGetAttributeMinMaxImpl", &Services::browse, &BrowseService::GetGetAttributeMinMaxImpl,
             &GetAttributeMinMaxImpl::RequestAttributeMinMax, "Browse", "GetAttributeMinMaxRequest"),
        Make("GetGetRecordAttributesImpl", &Services::browse, &BrowseService::GetGetRecordAttributesImpl,
             static_cast<RecordList>(&GetRecordAttributesImpl::RequestRecordAttributes), "Browse",
             "GetRecordAttributesRequest"),
        Make("GetGetSubsetsImpl", &Services::browse, &BrowseService::GetGetSubsetsImpl, &GetSubsetsImpl::GetSubsets,
             "Browse", "GetSubsetsRequest"),
        Make("GetGetUnitSystemsImpl", &Services::browse, &BrowseService::GetGetUnitSystemsImpl,
             &GetUnitSystemsImpl::GetUnitSystems, "Browse", "GetUnitSystemsRequest"),
        Make("GetGetCurrenciesImpl", &Services::browse, &BrowseService::GetGetCurrenciesImpl,
             &GetCurrenciesImpl::GetCurrencies, "Browse", "GetCurrenciesRequest"),
        Make("GetGetUnitConversionsImpl", &Services::browse, &BrowseService::GetGetUnitConversionsImpl,
             &GetUnitConversionsImpl::GetUnitConversions, "Browse", "GetUnitConversionsRequest"),
        Make("GetGetUnitsImpl", &Services::browse, &BrowseService::GetGetUnitsImpl, &GetUnitsImpl::GetUnits,
             "Browse", "GetUnitsRequest"),
        Make("GetGetRootNodeImpl", &Services::browse, &BrowseService::GetGetRootNodeImpl,
             &GetRootNodeImpl::RequestRootNode, "Browse", "GetRootNodeRequest"),
        Make("GetGetChildNodesImpl", &Services::browse, &BrowseService::GetGetChildNodesImpl,
             &GetChildNodesImpl::RequestChildNodes, "Browse", "GetChildNodesRequest"),
        Make("GetGetRecordLinkGroupsImpl", &Services::browse, &BrowseService::GetGetRecordLinkGroupsImpl,
             &GetRecordLinkGroupsImpl::GetRecordLinkGroups, "Browse", "GetRecordLinkGroupsRequest"),
        Make("GetGetRecordVersionsImpl", &Services::browse, &BrowseService::GetGetRecordVersionsImpl,
             &GetRecordVersionsImpl::GetRecordVersions, "Browse", "GetRecordVersionsRequest"),
        Make("GetGetLinkedRecordsImpl", &Services::browse, &BrowseService::GetGetLinkedRecordsImpl,
             &GetLinkedRecordsImpl::GetLinkedRecords, "Browse", "GetLinkedRecordsRequest"),
        Make("GetGetAttributeParametersImpl", &Services::browse, &BrowseService::GetGetAttributeParametersImpl,
             &GetAttributeParametersImpl::GetAttributeParameters, "Browse", "GetAttributeParametersRequest"),
        Make("GetGetParameterDetailsImpl", &Services::browse, &BrowseService::GetGetParameterDetailsImpl,
             &GetParameterDetailsImpl::GetParameterDetails, "Browse", "GetParameterDetailsRequest"),
        Make("GetGetMetaAttributesImpl", &Services::browse, &BrowseService::GetGetMetaAttributesImpl,
             &GetMetaAttributesImpl::GetMetaAttributes, "Browse", "GetMetaAttributesRequest"),
        Make("GetGetDatabaseParametersImpl", &Services::browse, &BrowseService::GetGetDatabaseParametersImpl,
             &GetDatabaseParametersImpl::RequestDatabaseParameters, "Browse", "GetDatabaseParametersRequest"),
        Make("GetGetIntegrationProfilesImplPtr", &Services::browse, &BrowseService::GetGetIntegrationProfilesImplPtr,
             &GetIntegrationProfilesImpl::RequestIntegrationProfiles, "Browse", "GetIntegrationProfilesRequest"),
        Make("GetSimpleTextSearchImpl", &Services::search, &SearchService::GetSimpleTextSearchImpl,
             &SimpleTextSearchImpl::Search, "Search", "SimpleTextSearchRequest"),
        Make("GetCriteriaSearchImpl", &Services::search, &SearchService::GetCriteriaSearchImpl,
             &CriteriaSearchImpl::Search, "Search", "CriteriaSearchRequest"),
        Make("GetRecordNameSearchImpl", &Services::search, &SearchService::GetRecordNameSearchImpl,
             &RecordNameSearchImpl::RecordNameSearch, "Search", "RecordNameSearchRequest"),
        Make("GetRecordAttributesByRefImplPtr", &Services::dataExport,
             &DataExportService::GetRecordAttributesByRefImplPtr,
             &GetRecordAttributesByRefImpl::RequestRecordAttributesByRef, "DataExport",
             "GetRecordAttributesByRefRequest"),
        Make("SetRecordAttributesImplPtr", &Services::dataImport, &DataImportService::SetRecordAttributesImplPtr,
             &SetRecordAttributesImpl::SetRecordAttributes_Request, "DataImport", "SetRecordAttributesRequest"),
        Make("GetUploadAddressesImplPtr", &Services::dataImport, &DataImportService::GetUploadAddressesImplPtr,
             &GetUploadAddressesImpl::GetUploadAddresses, "DataImport", "GetUploadAddressesRequest"),
        Make("EnsureRecordFolderPathImplPtr", &Services::dataImport, &DataImportService::EnsureRecordFolderPathImplPtr,
             &EnsureRecordFolderPathsImpl::EnsureRecordFolderPath, "DataImport", "EnsureRecordFolderPathsRequest"),
        Make("GetGetAvailableExportersImplPtr", &Services::engineering,
             &EngineeringDataService::GetGetAvailableExportersImplPtr,
             &GetAvailableExportersImpl::GetAvailableExporters, "EngineeringData", "GetAvailableExportersRequest"),
        Make("GetExportRecordDataImpl", &Services::engineering, &EngineeringDataService::GetExportRecordDataImpl,
             &ExportRecordDataImpl::ExportRecordData, "EngineeringData", "ExportRecordDataRequest"),
        Make("GetGetExporterParametersImpl", &Services::engineering,
             &EngineeringDataService::GetGetExporterParametersImpl, &GetExporterParametersImpl::GetExporterParameters,
             "EngineeringData", "GetExporterParametersRequest"),
        Make("GetGetExportersForRecordsImpl", &Services::engineering,
             &EngineeringDataService::GetGetExportersForRecordsImpl,
             &ExportersForRecordsImpl::GetExportersForRecords, "EngineeringData", "ExportersForRecordsRequest"),
    };
    return getters;
}

const std::string kFault = hvx::test::SoapAnswer(
    "<s:Fault><faultcode>s:Server</faultcode><faultstring>Sample fault for the facade</faultstring></s:Fault>");

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SessionServices : public ::testing::Test {
protected:
    FixtureServer server;

    // The one request the server received since the last reset.
    Request OnlyRequest()
    {
        const std::vector<Request> requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Request() : requests.front();
    }
};

TEST_F(SessionServices, EveryGetterHandsOutOneWorkingOperation)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetBrowseService().Get(), all->GetBrowseService().Get());
    EXPECT_EQ(all->GetEngineeringDataService().Get(), all->GetEngineeringDataService().Get());
    Services services = From(*all);
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        server.Reset();
        server.Script({hvx::test::XmlAnswer(500, kFault)});
        const Outcome outcome = getter.call(services);
        EXPECT_TRUE(outcome.sameObjectTwice);
        EXPECT_EQ(outcome.responseCode, 500);
        EXPECT_NE(outcome.errorMessage.find("Sample fault for the facade"), std::string::npos) << outcome.errorMessage;
        const Request sent = OnlyRequest();
        EXPECT_EQ(sent.path, "/svc/" + std::string(getter.service) + ".svc");
        const std::vector<std::string> action = sent.Header("SOAPAction");
        ASSERT_EQ(action.size(), 1u);
        EXPECT_EQ(action[0], SoapActionOf(getter.service, getter.action));
        // The services' session has no application name and no act-as-read-user flag.
        EXPECT_TRUE(sent.Header("X-Holvex-ApplicationName").empty());
        EXPECT_FALSE(Has(sent.body, "header:applicationName"));
        EXPECT_FALSE(Has(sent.body, "header:actAsReadUser"));
    }
}

// The operation objects read the session's HTTP client at each call, so
// time-outs set afterwards apply to objects handed out before.
TEST_F(SessionServices, TimeoutsReachOperationsAlreadyHandedOut)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    SmartPtr<GetDatabaseImpl> databases = all->GetBrowseService()->GetGetDatabaseImpl();
    Answer slow = hvx::test::XmlAnswer(200, hvx::test::SoapAnswer("<GetDatabasesResponse/>"));
    slow.delay = 1.0;
    server.Script({slow});
    GetDatabasesResponse patient;
    databases->GetDatabases(&patient);
    EXPECT_EQ(CodeOf(patient), 200);

    all->SetTimeouts(2000, 2000, 2000, 300);
    server.Script({slow});
    GetDatabasesResponse hurried;
    databases->GetDatabases(&hurried);
    EXPECT_NE(CodeOf(hurried), 200);
}

TEST_F(SessionServices, NullRequestThroughTheServicesSendsNothing)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    GetTablesResponse response;
    all->GetBrowseService()->GetGetTablesImpl()->RequestTables(SmartPtr<GetTables>(), &response);
    EXPECT_TRUE(server.Requests().empty());
}

// Operation objects copy the application name when their service is made:
// a later change of the session reaches the header element only of services
// made afterwards (the HTTP header follows the session at each call).
TEST_F(SessionServices, ApplicationNameIsTakenWhenTheServiceIsMade)
{
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    Services before = MadeFor(session.Get());
    session->SetApplicationName("Alloy Selector");
    Services after = MadeFor(session.Get());
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        server.Reset();
        getter.call(before);
        const Request old = OnlyRequest();
        EXPECT_FALSE(Has(old.body, "header:applicationName"));

        server.Reset();
        getter.call(after);
        const Request named = OnlyRequest();
        EXPECT_EQ(named.Header("X-Holvex-ApplicationName"), std::vector<std::string>{"Alloy Selector"});
        EXPECT_TRUE(Has(named.body, "<header:applicationName>Alloy Selector</header:applicationName>")) << named.body;
    }
}

}  // namespace
