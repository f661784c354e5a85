#pragma once

// What the example programs share: the check of a call's outcome and the
// session for a URL.

#include <cstdio>
#include <exception>
#include <string>

#include "KXSession.h"
#include "ServiceLayerResponse.h"

namespace example {

// Says why a call failed; false when it did. The outcome carries the reason
// (connection refused, host not found, TLS verification and why, time-outs,
// an error page, a redirect, a SOAP fault).
inline bool Succeeded(const SmartPtr<ServiceLayerResponse>& outcome, const char* what)
{
    const int status = outcome ? outcome->GetResponseCode() : 0;
    std::string why = outcome ? outcome->GetErrorMessage() : std::string("no outcome");
    if (status == 200 && why.empty())
        return true;
    if (why.empty())
        why = outcome->GetResponseMessage();
    // Status 0 is no status: the server was never reached, never answered,
    // or its answer did not arrive whole (a stall, a cut or chunked body).
    const std::string answer =
        status == 0 ? std::string("no complete HTTP answer") : "HTTP status " + std::to_string(status);
    // The library's own failure texts already name the operation.
    if (why.rfind(std::string(what) + " FAILED: ", 0) == 0)
        std::fprintf(stderr, "%s (%s)\n", why.c_str(), answer.c_str());
    else
        std::fprintf(stderr, "%s failed (%s): %s\n", what, answer.c_str(), why.c_str());
    return false;
}

// Runs one call, then Succeeded on its outcome. An answer the library cannot
// read (a proxy's text page with status 200, a number that is no number)
// raises after the outcome got its reason: the reason is what the user sees.
template <class Response, class Call>
bool Called(Response& response, const char* what, Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        if (outcome && !outcome->GetErrorMessage().empty())
            return Succeeded(outcome, what);
        std::fprintf(stderr, "%s failed: %s\n", what, e.what());
        return false;
    }
    return Succeeded(response.GetServiceLayerResponse(), what);
}

// Six significant digits, no trailing zeros.
inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The session for a URL with the credentials of the command line (none,
// "user password" or "user password domain"); null, with the reason printed,
// when the URL cannot be used.
inline SmartPtr<KXSession> OpenSession(const char* url, int credentialCount, char** credentials,
                                       const char* applicationName)
{
    SmartPtr<IKXSLAuthModule> auth = KXSLAuth_Annonymous::CreateOne();
    if (credentialCount == 2)
        auth = KXSLAuth_Authenticated::CreateOne(credentials[0], credentials[1]);
    else if (credentialCount == 3)
        auth = KXSLAuth_Authenticated::CreateOne(credentials[2], credentials[0], credentials[1]);
    SmartPtr<KXSession> session = KXSession::CreateOne(url, auth);
    if (!session->HttpClientPtr()) {
        std::fprintf(stderr, "not a usable server URL: %s\n", session->GetConnectionFailureReason().c_str());
        return SmartPtr<KXSession>();
    }
    session->SetApplicationName(applicationName);
    return session;
}

}  // namespace example
