/*
 * Turns each service getter into a table entry. The entry's call takes the operation object from a
 * Services bundle and checks that a second get returns the same pointer. It then runs the entry
 * method once and records the result in an Outcome: code, error text, list size and whether an
 * answer hook ran. A bundle comes either from a services object (From) or is built over a session
 * (MadeFor). Hook<T> is a function slot per type: Invoke runs the request type's hook on a fresh
 * request before the call, and Read runs the response type's hook on the answer before counting
 * it. A hook stays set until something assigns it empty, so a suite that sets hooks must clear
 * them for later suites.
 */
#pragma once

// The 32 getters of the service facades as a table of calls, shared by the
// facade tests and the end-to-end suite: each call takes its operation object
// from a service, calls its entry method and keeps what the answer gave.

#include <functional>
#include <string>
#include <vector>

#include "KXServiceLayerServices.h"

namespace hvx::test {


// The five services a getter is taken from, whoever made them.
struct Services {
    // Raw pointer, not owned. From leaves it null, so code that builds an operation from it needs
    // a caller that sets it and keeps that session alive for as long as the bundle is used.
    KXSession* session = nullptr;  // for operation objects no service holds
    SmartPtr<BrowseService> browse;
    SmartPtr<SearchService> search;
    SmartPtr<DataExportService> dataExport;
    SmartPtr<DataImportService> dataImport;
    SmartPtr<EngineeringDataService> engineering;
};

// Takes each service from the services object's own getters and leaves session null, so operations
// that no service holds cannot be built from this bundle alone.
inline Services From(const KXServiceLayerServices& all)
{
    return {nullptr, all.GetBrowseService(), all.GetSearchService(), all.GetDataExportService(), all.GetDataImportService(),
            all.GetEngineeringDataService()};
}

// Each call makes five new service objects over the same session, so bundles made before and after
// a change to the session are distinct objects; the session is shared and not owned here.
inline Services MadeFor(KXSession* session)
{
    return {session, SmartPtr<BrowseService>(new BrowseService(session)), SmartPtr<SearchService>(new SearchService(session)),
            SmartPtr<DataExportService>(new DataExportService(session)),
            SmartPtr<DataImportService>(new DataImportService(session)),
            SmartPtr<EngineeringDataService>(new EngineeringDataService(session))};
}

// What one call through a getter gave.
struct Outcome {
    // True only when the getter returned an object and a second call of the same getter returned
    // the same pointer.
    bool sameObjectTwice = false;
    // -1 when the answer carried no service layer response (see CodeOf); otherwise the code that
    // response reports.
    int responseCode = 0;
    // Left empty when the answer carried no service layer response.
    std::string errorMessage;
    size_t itemsRead = 0;  // entries of the answer's main list, as read
    bool checked = false;  // the answer went through its type's hook
};

// The entries of an answer's main list.
inline size_t Items(GetDatabasesResponse& r) { return r.AccessDatabases().size(); }
// One overload per response type, chosen by overload resolution in Read, so adding a table entry
// whose response type has no overload here fails to compile.
inline size_t Items(GetTablesResponse& r) { return r.AccessTableDetails().size(); }
inline size_t Items(GetAttributeDetailsResponse& r) { return r.AccessAttributeDetails().size(); }
inline size_t Items(GetAttributeMinMaxResponse& r) { return r.AccessAttributeMinMaxes().size(); }
inline size_t Items(GetRecordAttributesResponse& r) { return r.AccessRecordAttributes().size(); }
inline size_t Items(GetSubsetsResponse& r) { return r.AccessSubsetDetails().size(); }
inline size_t Items(GetUnitSystemsResponse& r) { return r.AccessUnitSystems().size(); }
inline size_t Items(GetCurrenciesResponse& r) { return r.AccessCurrencies().size(); }
inline size_t Items(GetUnitConversionsResponse& r) { return r.AccessConversions().size(); }
inline size_t Items(GetUnitsResponse& r) { return r.AccessUnits().size(); }
// Single-object answers count as 1 when the object is present and 0 otherwise; the same holds
// below for the link changes and, by non-empty text, for the export answer.
inline size_t Items(GetRootNodeResponse& r) { return r.GetRootNode() ? 1 : 0; }
inline size_t Items(GetChildNodesResponse& r) { return r.AccessTreeRecords().size(); }
inline size_t Items(GetRecordLinkGroupsResponse& r) { return r.AccessRecordLinkGroups().size(); }
inline size_t Items(GetRecordVersionsResponse& r) { return r.AccessRecordStates().size(); }
inline size_t Items(GetLinkedRecordsResponse& r) { return r.GetSourceRecords().size(); }
inline size_t Items(GetAttributeParametersResponse& r) { return r.AccessAttributeParameters().size(); }
inline size_t Items(GetParameterDetailsResponse& r) { return r.AccessAttributeParameters().size(); }
inline size_t Items(GetMetaAttributesResponse& r) { return r.GetAttributes().size(); }
inline size_t Items(GetDatabaseParametersResponse& r) { return r.AccessParameterDetails().size(); }
inline size_t Items(GetIntegrationProfilesResponse& r) { return r.AccessProfileDetails().size(); }
inline size_t Items(GetLayoutsResponse& r) { return r.AccessLayoutDetails().size(); }
inline size_t Items(GetTreeRecordsResponse& r) { return r.AccessTreeRecords().size(); }
inline size_t Items(SimpleTextSearchResponse& r) { return r.AccessSearchResults().size(); }
inline size_t Items(GetRecordAttributesByRefResponse& r) { return r.AccessRecordData().size(); }
inline size_t Items(SetRecordAttributesResponse& r) { return r.AccessRecordsImported().size(); }
inline size_t Items(GetUploadAddressesResponse& r) { return r.AccessRecordsWithAttributeAddresses().size(); }
inline size_t Items(EnsureRecordFolderPathsResponse& r) { return r.AccessPathLeaves().size(); }
inline size_t Items(ModifyRecordLinksResponse& r) { return r.GetRecordLinkChanges() ? 1 : 0; }
inline size_t Items(GetAvailableExportersResponse& r) { return r.GetExporters().size(); }
inline size_t Items(ExportRecordDataResponse& r) { return r.GetText().empty() ? 0 : 1; }
inline size_t Items(GetExporterParametersResponse& r) { return r.GetRecords().size(); }
inline size_t Items(ExportersForRecordsResponse& r) { return r.GetRecords().size(); }

template <class Response>
int CodeOf(const Response& response)
{
    // -1 stands for an absent service layer response, a value no HTTP status takes, so a missing
    // response is never read as a code.
    return response.GetServiceLayerResponse() ? response.GetServiceLayerResponse()->GetResponseCode() : -1;
}

// A suite's per-type hook: fills a request before its call, or checks an
// answer after it. Empty unless a suite sets it.
template <class T>
std::function<void(T&)>& Hook()
{
    // One static per type T, seen by every file that includes this header, so a hook set by one
    // suite also acts on calls made by another until it is reset to empty. Request and response
    // types get separate slots because they are different types.
    static std::function<void(T&)> hook;
    return hook;
}

template <class Response>
void Read(Response& response, Outcome& outcome)
{
    // The hook runs before counting, and checked is set as soon as it returns, even when an ASSERT
    // inside it ended the hook early.
    if (Hook<Response>()) {
        Hook<Response>()(response);
        outcome.checked = true;
    }
    // Counted after the hook, so a hook that changes the answer's list changes the count.
    outcome.itemsRead = Items(response);
    outcome.responseCode = CodeOf(response);
    if (response.GetServiceLayerResponse())
        outcome.errorMessage = response.GetServiceLayerResponse()->GetErrorMessage();
}

// One call of an entry method with a default request, or the one its type's hook fills.
template <class Impl, class Req, class Response>
void Invoke(Impl& operation, void (Impl::*entry)(SmartPtr<Req>, Response*), Outcome& outcome)
{
    // A fresh answer and a fresh default request on each call, so no state from an earlier call
    // reaches this one.
    Response response;
    SmartPtr<Req> request(new Req());
    // Fires only for a hook set on this exact request type; with none set, the default request is
    // sent.
    if (Hook<Req>())
        Hook<Req>()(*request);
    (operation.*entry)(request, &response);
    Read(response, outcome);
}

template <class Impl, class Response>
void Invoke(Impl& operation, void (Impl::*entry)(Response*), Outcome& outcome)
{
    // For entry methods that take only a response pointer: no request is made, so no request hook
    // runs.
    Response response;
    (operation.*entry)(&response);
    Read(response, outcome);
}

struct Getter {
    const char* name;
    // Tests compare this with the sent path as "/svc/<service>.svc".
    const char* service;  // also names the endpoint "/<service>.svc"
    // Tests join it with the service through SoapActionOf to get the expected header value.
    const char* action;   // SOAPAction past the service
    // Builds nothing ahead of time: each run asks the given bundle for its service anew.
    std::function<Outcome(Services&)> call;
};

// service selects a SmartPtr member of Services, get is the service's getter, and entry is the
// operation's entry method; entry's signature decides which Invoke overload runs.
template <class Service, class Get, class Entry>
Getter Make(const char* name, SmartPtr<Service> Services::*service, Get get, Entry entry, const char* serviceName,
            const char* action)
{
    return {name, serviceName, action, [service, get, entry](Services& services) {
                // Dereferenced without a check: the bundle must hold this service.
                Service& s = *(services.*service);
                auto operation = (s.*get)();
                Outcome outcome;
                // The second get happens before the call and compares raw pointers, so a getter
                // that makes a new object on each call yields false.
                outcome.sameObjectTwice = operation && operation.Get() == (s.*get)().Get();
                // When the getter returns null, nothing is sent and the outcome keeps its
                // defaults: code 0, nothing read, not checked.
                if (operation)
                    Invoke(*operation, entry, outcome);
                return outcome;
            }};
}

using RecordList = void (GetRecordAttributesImpl::*)(SmartPtr<GetRecordAttributesRequest>,
                                                     GetRecordAttributesResponse*);

inline const std::vector<Getter>& Getters()
{
    // Built once on first use and kept for the program. The RecordList cast picks the
    // RequestRecordAttributes overload that takes a request and a response pointer, which Make's
    // deduced parameter cannot pick among overloads by itself.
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
    // Returned by reference to the one static table; callers that need more entries copy it first.
    return getters;
}

}  // namespace hvx::test
