// Service calls: each makes its operation objects afresh from the session,
// sends a copy of the caller's request and hands back a new response.

#include <exception>
#include <string>
#include <utility>

#include "KXBrowseOperations.h"
#include "ServiceLayerResponse.h"
#include "hvxCAPIFamilies.h"
#include "hvxCAPIRegistry.h"
#include "hvxtkKXServiceLayerCAPI.h"

struct ServiceLayerResponseErrorSetter {
    static void Set(ServiceLayerResponse& outcome, const std::string& text) { outcome.SetErrorMessage(text); }
};

namespace {

// A call that threw still answers with a response whose outcome says why:
// status 0 and the exception's text as the error.
template <class Response>
void StoreFailedOutcome(Response* response, const std::string& text)
{
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse(std::string(), 0));
    ServiceLayerResponseErrorSetter::Set(*outcome, text);
    response->SetServiceLayerResponse(outcome);
}

// Runs `call(session, response)` on a new response for a live session;
// null for a null or unknown session. No exception leaves.
template <class Response, class Call>
Response* RunServiceCall(KXSession* handle, const char* callName, Call&& call) noexcept
{
    hvx::internal::LiveSession live;
    Response* response = nullptr;
    try {
        live = hvx::internal::FindLiveSession(handle);
        if (!live)
            return nullptr;
        response = new Response();
        call(live.session.Get(), response);
        return response;
    } catch (const std::exception& e) {
        const std::string text = std::string(callName) + ": " + e.what();
        live.LogError(text);
        if (!response)
            return nullptr;
        try {
            StoreFailedOutcome(response, e.what());
        } catch (...) {
        }
        return response;
    } catch (...) {
        return response;
    }
}

}  // namespace

extern "C" GetDatabasesResponse* Browse_GetDatabases(KXSession* session)
{
    return RunServiceCall<GetDatabasesResponse>(session, "Browse_GetDatabases",
                                                [](KXSession* s, GetDatabasesResponse* response) {
                                                    SmartPtr<GetDatabaseImpl> operation(new GetDatabaseImpl(s));
                                                    operation->GetDatabases(response);
                                                });
}

extern "C" GetTablesResponse* Browse_GetTables(KXSession* session, const GetTables* request)
{
    return RunServiceCall<GetTablesResponse>(session, "Browse_GetTables",
                                             [request](KXSession* s, GetTablesResponse* response) {
                                                 SmartPtr<GetTablesImpl> operation(new GetTablesImpl(s));
                                                 SmartPtr<GetTables> copy(new GetTables());
                                                 if (request)
                                                     *copy = *request;
                                                 operation->RequestTables(copy, response);
                                             });
}
