#pragma once

// What the example programs share: the check of a call's outcome and the
// session for a URL.

#include <cstdio>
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
    // The library's own failure texts already name the operation.
    if (why.rfind(std::string(what) + " FAILED: ", 0) == 0)
        std::fprintf(stderr, "%s (HTTP status %d)\n", why.c_str(), status);
    else
        std::fprintf(stderr, "%s failed (HTTP status %d): %s\n", what, status, why.c_str());
    return false;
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
