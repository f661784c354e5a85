#pragma once

// The road of every service call of the flat C interface. A call row
// (HVXCAPI_CALL) names the null-request rule and one of the routes below;
// the runner finds the live session, sends a copy of the caller's request
// (never the request itself, and keeps nothing) and answers with a new
// response. No exception leaves: a call that threw still answers with its
// response, whose outcome carries the exception's text.

#include <exception>
#include <string>

#include "IRequest.h"
#include "KXSession.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxCAPIRegistry.h"

namespace hvx::internal {

// What a call does with a null request.
enum class NullRequest {
    SendsDefault,  // sends a request in its default state
    ReturnsNull,   // returns null and sends nothing
};

// Logs the failure through the session's logger and, when a response was
// made, makes sure its outcome says why: an outcome the call already stored
// (it holds the answer's status) keeps its texts and gets the text as its
// error when it has none; otherwise a new outcome with status 0 carries the
// text as response and error text. Never throws.
void StoreCallFailure(const LiveSession& live, const char* callName, const char* text,
                      const SmartPtr<ServiceLayerResponse>& stored,
                      void (*store)(void* response, const SmartPtr<ServiceLayerResponse>& outcome), void* response);

// Runs `call(session, response)` on a new Response for a live session; null
// for a null or unknown session, or when `call` returns false (the service
// had no operation object for the call).
template <class Response, class Call>
Response* RunOnLiveSession(KXSession* handle, const char* callName, Call&& call) noexcept
{
    LiveSession live;
    Response* response = nullptr;
    const auto store = [](void* target, const SmartPtr<ServiceLayerResponse>& outcome) {
        static_cast<Response*>(target)->SetServiceLayerResponse(outcome);
    };
    try {
        live = FindLiveSession(handle);
        if (!live)
            return nullptr;
        response = new Response();
        if (!call(live.session.Get(), response)) {
            delete response;
            return nullptr;
        }
        return response;
    } catch (const std::exception& e) {
        StoreCallFailure(live, callName, e.what(),
                         response ? response->GetServiceLayerResponse() : SmartPtr<ServiceLayerResponse>(), store,
                         response);
    } catch (...) {
    }
    return response;
}

template <class Response, class Request, class Route>
Response* RunServiceCall(KXSession* handle, const Request* request, NullRequest rule, const char* callName,
                         Route route) noexcept
{
    if (!request && rule == NullRequest::ReturnsNull)
        return nullptr;
    return RunOnLiveSession<Response>(handle, callName, [&](KXSession* session, Response* response) {
        const SmartPtr<Request> copy(new Request());
        if (request)
            *copy = *request;
        return route(session, copy, response);
    });
}

}  // namespace hvx::internal

// The routes, each a lambda (session, request copy, response) -> whether the
// call ran. Every route makes its objects afresh from the session, so a call
// sends the session's current authentication, flag and application name.

// A new operation object from the session; its entry method sends the copy.
#define HVXCAPI_ROUTE_Operation(Impl, Entry) \
    [](KXSession* session, const auto& copy, auto* response) { \
        const SmartPtr<Impl> operation(new Impl(session)); \
        operation->Entry(copy, response); \
        return true; \
    }

// A new service object; the operation object its getter hands out sends the
// copy through its entry method.
#define HVXCAPI_ROUTE_ServiceEntry(Service, Getter, Entry) \
    [](KXSession* session, const auto& copy, auto* response) { \
        const SmartPtr<Service> service(new Service(session)); \
        const auto operation = service->Getter(); \
        if (!operation) \
            return false; \
        operation->Entry(copy, response); \
        return true; \
    }

// A new service object; the operation object its getter hands out runs the
// call directly, with the session's own logger (read in the call's hold).
#define HVXCAPI_ROUTE_ServiceExecute(Service, Getter) \
    [](KXSession* session, const auto& copy, auto* response) { \
        const SmartPtr<Service> service(new Service(session)); \
        const auto operation = service->Getter(); \
        if (!operation) \
            return false; \
        operation->ExecuteRequest(copy, response); \
        return true; \
    }

// The operation object of a call that sends no request.
#define HVXCAPI_ROUTE_WITHOUT_REQUEST(Impl, Entry) \
    [](KXSession* session, auto* response) { \
        const SmartPtr<Impl> operation(new Impl(session)); \
        operation->Entry(response); \
        return true; \
    }
