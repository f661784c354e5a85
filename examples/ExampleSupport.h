#pragma once

// What the example programs share: the transport's reason for a failed call,
// the check of a call's outcome, and why a URL cannot be used.

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "KXSession.h"
#include "ServiceLayerResponse.h"

namespace example {

// Keeps what the HTTP client said went wrong during one call (connection
// refused, host not found, TLS verification and why, time-outs), which the
// service layer's outcome does not carry.
class TransportReasons : public ILogging {
public:
    void LogEvent(const char*, ...) override {}
    void LogProgress(const char*, ...) override {}
    void LogWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        m_warning = Format(format, args);
        va_end(args);
    }
    void LogError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        m_error = Format(format, args);
        va_end(args);
    }

    void Clear()
    {
        m_error.clear();
        m_warning.clear();
    }
    bool HasError() const { return !m_error.empty(); }
    // The last error, else the last warning; empty when there was neither.
    const std::string& Reason() const { return m_error.empty() ? m_warning : m_error; }

private:
    // One line: the client's multi-line texts are joined with "; ".
    static std::string Format(const char* format, va_list args)
    {
        char text[2048];
        std::vsnprintf(text, sizeof text, format, args);
        std::string line;
        for (const char* c = text; *c; ++c) {
            if (*c == '\n')
                line += "; ";
            else
                line += *c;
        }
        return line;
    }

    std::string m_error;
    std::string m_warning;
};

// Says why a call failed; false when it did.
inline bool Succeeded(const SmartPtr<ServiceLayerResponse>& outcome, const char* what, const TransportReasons& transport)
{
    const int status = outcome ? outcome->GetResponseCode() : 0;
    const std::string fault = outcome ? outcome->GetErrorMessage() : std::string();
    if (status == 200 && fault.empty() && !transport.HasError())
        return true;
    if (transport.HasError() || (status == 0 && !transport.Reason().empty())) {
        std::fprintf(stderr, "%s failed: %s", what, transport.Reason().c_str());
        if (status != 0)
            std::fprintf(stderr, " (HTTP status %d)", status);
        std::fprintf(stderr, "\n");
        return false;
    }
    std::fprintf(stderr, "%s failed: HTTP status %d%s%s\n", what, status, fault.empty() ? "" : ": ", fault.c_str());
    return false;
}

// Why the toolkit cannot make an HTTP client for the URL.
inline std::string WhyNotUsable(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    std::string scheme = url.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return "it must start with http:// or https://";
    const size_t hostStart = schemeEnd + 3;
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos)
        return "a path must follow the host (for example \"http://host:port/\")";
    const size_t colon = url.find(':', hostStart);
    if (colon < pathStart) {
        const std::string port = url.substr(colon + 1, pathStart - colon - 1);
        if (!port.empty() && (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
                              std::stoi(port) < 1 || std::stoi(port) > 65535))
            return "the port must be a number from 1 to 65535";
    }
    return "it does not split into scheme, host, port and path";
}

// Six significant digits, no trailing zeros.
inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The session for a URL with the credentials of the command line (none,
// "user password" or "user password domain"), its HTTP client reporting to
// transport; null, with the reason printed, when the URL cannot be used.
inline SmartPtr<KXSession> OpenSession(const char* url, int credentialCount, char** credentials,
                                       TransportReasons& transport, const char* applicationName)
{
    SmartPtr<IKXSLAuthModule> auth = KXSLAuth_Annonymous::CreateOne();
    if (credentialCount == 2)
        auth = KXSLAuth_Authenticated::CreateOne(credentials[0], credentials[1]);
    else if (credentialCount == 3)
        auth = KXSLAuth_Authenticated::CreateOne(credentials[2], credentials[0], credentials[1]);
    SmartPtr<KXSession> session = KXSession::CreateOne(url, auth);
    if (!session->HttpClientPtr()) {
        std::fprintf(stderr, "not a usable server URL: %s: %s\n", url, WhyNotUsable(url).c_str());
        return SmartPtr<KXSession>();
    }
    session->HttpClientPtr()->SetLogger(&transport);
    session->SetApplicationName(applicationName);
    return session;
}

}  // namespace example
