/*
 * Builds and configures HTTP clients and forwards almost every call to the platform's system
 * object (WinHTTP on Windows, the socket client elsewhere), which does the real work. Creation
 * takes host, base path, port and TLS policies, either directly or by splitting an http or https
 * URL; the policies can also be parsed from delimited name lists. The client and its system object
 * are made together and the system object is deleted with the client. SendRequest, credentials,
 * proxies, time-outs and failure texts all end in the system object, so the failure and resend
 * reasons describe the last call made there.
 */
#include "hvxHttpClient.h"

#include <exception>
#include <strings.h>

#include "hvxHttpClientFormat.h"
#include "hvxHttpClientRules.h"
#if defined(_WIN32)
#include "hvxWinHttpClientSystem.h"
using HttpClientSystem = WinHttpClientSystem;
#else
#include "hvxHttpClientSystem.h"
#endif
#include "hvxHttpUri.h"
#include "hvxString.h"

namespace {

// Identity of the library, taken once when it is loaded.
ClassID s_classID;

// Pairs a policy name with the bit it sets; the bits equal 1 shifted by the matching option enum
// of the policy class.
struct OptionName {
    const char* text;
    unsigned int bit;
};

// Bits 1, 2, 4 and 8 are the same ones the connection code tests to relax certificate checks.
const OptionName kSSLPolicyNames[] = {
    {"ignoreca", 1}, {"ignoredate", 2}, {"ignorecn", 4}, {"ignoreusage", 8}};
const OptionName kProtocolPolicyNames[] = {
    {"ssl2.0", 1}, {"ssl3.0", 2}, {"tls1.0", 4}, {"tls1.1", 8}, {"tls1.2", 16}};

// Splits text at any of the delimiters and ORs in the bit of each token that matches a name,
// ignoring case. Empty tokens (leading, doubled or trailing delimiters) and unknown names add
// nothing. Example: "IgnoreCA,,ignorecn,bogus" with "," yields tokens "IgnoreCA", "", "ignorecn"
// and "bogus", and bits 1|4 = 5. Empty text gives 0.
template <size_t N>
unsigned int ParsePolicyText(const std::string& text, const std::string& delimiters, const OptionName (&names)[N])
{
    unsigned int bits = 0;
    std::string rest = text;
    while (!rest.empty()) {
        std::string token;
        const size_t at = rest.find_first_of(delimiters);
        if (at == std::string::npos) {
            // Without a further delimiter the remainder is the last token, and emptying rest ends
            // the loop.
            token.swap(rest);
        } else {
            token = rest.substr(0, at);
            rest.erase(0, at + 1);
        }
        if (token.empty())
            continue;
        for (const OptionName& name : names)
            if (strcasecmp(token.c_str(), name.text) == 0)
                bits |= name.bit;
    }
    return bits;
}

// Indexed by SendRequestResult, so the order must follow the enum values 0 to 9.
const char* const kResultNames[] = {
    "eResponseReceived",          "eNoAttemptMade",         "eNotInitialized",
    "eFailedToOpenRequest",       "eFailedToConfigureRequest", "eFailedToSetProxyAuthScheme",
    "eFailedToSendRequest",       "eFailedToReceiveResponse", "eFailedToQueryResponseHeaders",
    "eErrorDuringReadback"};

// Joins with ';' and no trailing separator; an empty list gives an empty string.
std::string JoinTexts(const std::vector<std::string>& texts)
{
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            joined += ';';
        joined += texts[i];
    }
    return joined;
}

}  // namespace

// Emitted here, so that users who take their address (the Windows DLL
// exports them) link.
constexpr size_t HttpClient::kMaxStatusLineSize;
constexpr size_t HttpClient::kMaxHeaderBlockSize;

// The out-of-line virtual destructor anchors ILogging's vtable in this library.
ILogging::~ILogging() = default;

// The default does nothing, so hosts need not override LogDebug.
void ILogging::LogDebug(const char*, ...) {}

// ---------------------------------------------------------------------------

HttpClientSSLPolicy HttpClientSSLPolicy::Default()
{
    // No bits set: every certificate check stays on.
    return HttpClientSSLPolicy(0);
}

HttpClientSSLPolicy HttpClientSSLPolicy::FromString(const std::string& text, std::string delimiters)
{
    return HttpClientSSLPolicy(ParsePolicyText(text, delimiters, kSSLPolicyNames));
}

HttpClientSSLProtocolPolicy HttpClientSSLProtocolPolicy::Default()
{
    // 16 is the tls1.2 bit (1 << eTLS1_2).
    return HttpClientSSLProtocolPolicy(16);
}

HttpClientSSLProtocolPolicy HttpClientSSLProtocolPolicy::FromString(const std::string& text,
                                                                    std::string delimiters)
{
    return HttpClientSSLProtocolPolicy(ParsePolicyText(text, delimiters, kProtocolPolicyNames));
}

std::string HttpClientProxyServerSpec::ToString() const
{
    return FormatString("%s://%s:%d", scheme.c_str(), host.c_str(), port);
}

std::string HttpClientProxySpec::ProxyServerString() const
{
    std::vector<std::string> texts;
    texts.reserve(m_servers.size());
    for (const HttpClientProxyServerSpec& server : m_servers)
        texts.push_back(server.ToString());
    return JoinTexts(texts);
}

std::string HttpClientProxySpec::ProxyBypassString() const
{
    return JoinTexts(m_bypass);
}

// ---------------------------------------------------------------------------

HttpClient::HttpClient(const std::wstring& userAgent, ILogging* logger, const std::wstring& host,
                       const std::wstring& basePath, unsigned short port, bool secure,
                       HttpClientSSLPolicy sslPolicy, HttpClientSSLProtocolPolicy protocolPolicy,
                       bool internalEncryption)
    : m_system(new HttpClientSystem(logger, host, basePath, userAgent, port, secure, sslPolicy.GetValue(),
                                    protocolPolicy.GetValue(), internalEncryption)),
      m_logger(logger),
      m_host(host),
      m_basePath(basePath),
      m_userAgent(userAgent),
      m_port(port),
      m_sslPolicy(sslPolicy),
      m_protocolPolicy(protocolPolicy),
      m_secure(secure),
      m_internalEncryption(internalEncryption)
{
}

HttpClient::~HttpClient()
{
    delete m_system;
}

// Plain HTTP with an empty user agent, every certificate check on and TLS 1.2 as the protocol
// policy; the policies take effect only on secure clients.
SmartPtr<HttpClient> HttpClient::CreateOne(ILogging* logger, const std::wstring& host, std::wstring basePath,
                                           unsigned short port, bool internalEncryption)
{
    return new HttpClient(std::wstring(), logger, host, basePath, port, false, HttpClientSSLPolicy::Default(),
                          HttpClientSSLProtocolPolicy::Default(), internalEncryption);
}

SmartPtr<HttpClient> HttpClient::CreateOne(const std::wstring& userAgent, ILogging* logger, const std::wstring& host,
                                           std::wstring basePath, unsigned short port, bool internalEncryption)
{
    return new HttpClient(userAgent, logger, host, basePath, port, false, HttpClientSSLPolicy::Default(),
                          HttpClientSSLProtocolPolicy::Default(), internalEncryption);
}

SmartPtr<HttpClient> HttpClient::CreateOneSecure(ILogging* logger, const std::wstring& host, std::wstring basePath,
                                                 unsigned short port, bool internalEncryption)
{
    return new HttpClient(std::wstring(), logger, host, basePath, port, true, HttpClientSSLPolicy::Default(),
                          HttpClientSSLProtocolPolicy::Default(), internalEncryption);
}

SmartPtr<HttpClient> HttpClient::CreateOneSecure(const std::wstring& userAgent, ILogging* logger,
                                                 const std::wstring& host, std::wstring basePath,
                                                 unsigned short port, HttpClientSSLPolicy sslPolicy,
                                                 HttpClientSSLProtocolPolicy protocolPolicy, bool internalEncryption)
{
    return new HttpClient(userAgent, logger, host, basePath, port, true, sslPolicy, protocolPolicy,
                          internalEncryption);
}

// The URL is rejected before parsing when it holds a request-line breaker, and any std::exception
// from parsing or conversion also yields null. Only an https URL uses the two policy strings,
// which are read as comma-separated names after conversion to UTF-8; an http URL ignores them.
SmartPtr<HttpClient> HttpClient::CreateOneFromURL(ILogging* logger, const std::wstring& url,
                                                  const std::wstring& sslPolicy, const std::wstring& protocolPolicy,
                                                  bool internalEncryption)
{
    // What would split the request line has no place in a URL either.
    if (HasRequestLineBreaker(url))
        return SmartPtr<HttpClient>();
    try {
        hvxHttpCookedUriW cooked;
        if (!CookQualifiedURI(url, &cooked))
            return SmartPtr<HttpClient>();
        if (cooked.secure) {
            return CreateOneSecure(std::wstring(), logger, cooked.host, cooked.path, cooked.port,
                                   HttpClientSSLPolicy::FromString(ConvertString_Wide_to_UTF8(sslPolicy), ","),
                                   HttpClientSSLProtocolPolicy::FromString(ConvertString_Wide_to_UTF8(protocolPolicy),
                                                                           ","),
                                   internalEncryption);
        }
        return CreateOne(logger, cooked.host, cooked.path, cooked.port, internalEncryption);
    } catch (const std::exception&) {
        return SmartPtr<HttpClient>();
    }
}

SmartPtr<HttpClient> HttpClient::CreateOneFromURL(ILogging* logger, const std::wstring& url)
{
    // Empty SSL policy (all checks on), TLS 1.2 only, internal encryption on.
    return CreateOneFromURL(logger, url, std::wstring(), L"tls1.2", true);
}

void HttpClient::SetAutologonPolicy(bool useAutoLogin, bool second)
{
    m_system->SetAutologonPolicy(useAutoLogin, second);
}

void HttpClient::ApplyCredentials(const std::wstring& user, const std::wstring& password)
{
    m_system->ApplyCredentials(user, password);
}

void HttpClient::ApplyCredentials(const std::wstring& domain, const std::wstring& user, const std::wstring& password)
{
    if (domain.empty())
        ApplyCredentials(user, password);
    else
        ApplyCredentials(FormatWideString(L"%s\\%s", domain.c_str(), user.c_str()), password);
}

void HttpClient::ApplyProxyCredentials(const std::wstring& user, const std::wstring& password)
{
    m_system->ApplyProxyCredentials(user, password);
}

void HttpClient::ApplyProxyCredentials(const std::wstring& domain, const std::wstring& user,
                                       const std::wstring& password)
{
    ApplyProxyCredentials(FormatWideString(L"%s\\%s", domain.c_str(), user.c_str()), password);
}

void HttpClient::ApplyProxySpecification(const HttpClientProxySpec& spec)
{
    m_system->ApplyProxySpecification(spec);
}

void HttpClient::SetTimeouts(int resolve, int connect, int send, int receive)
{
    m_system->SetTimeouts(resolve, connect, send, receive);
}

void HttpClient::SuppressInternalEncyption(bool suppress)
{
    m_system->SuppressInternalEncyption(suppress);
}

// Both the client's own copy, used by SendRequest's warning, and the system object's logger
// change.
void HttpClient::SetLogger(ILogging* logger)
{
    m_logger = logger;
    m_system->SetLogger(logger);
}

void HttpClient::SetInternalEncryptionKey(const std::string& key)
{
    m_system->SetInternalEncryptionKey(key);
}

std::wstring HttpClient::GetURI() const
{
    return std::wstring(m_secure ? L"https://" : L"http://") + m_host +
           FormatWideString(L":%u", static_cast<unsigned int>(m_port)) + m_basePath;
}

const char* HttpClient::SendRequestResultString(SendRequestResult result)
{
    const unsigned int index = static_cast<unsigned int>(result);
    // A value outside 0 to 9, including a negative one turned into a large unsigned index, gives
    // "Unknown".
    return index < sizeof kResultNames / sizeof kResultNames[0] ? kResultNames[index] : "Unknown";
}

std::string HttpClient::GetFailureReason() const
{
    return m_system->FailureReason();
}

bool HttpClient::HasCredentials() const { return m_system->HasCredentials(); }
bool HttpClient::CredentialsSent() const { return m_system->CredentialsSent(); }
std::string HttpClient::GetResendReason() const { return m_system->ResendReason(); }

// The lists differ by platform because each system object answers different challenges.
std::vector<std::string> HttpClient::AnsweredAuthSchemes()
{
#if defined(_WIN32)
    return {"Basic", "Digest", "NTLM", "Negotiate", "Passport1.4"};
#else
    return {"Basic"};
#endif
}

std::string HttpClient::UnansweredSchemes(HttpMessage& answer)
{
    return UnansweredSchemesText(*answer.AccessResponseHeaders());
}

HttpClient::SendRequestResult HttpClient::SendRequest(const std::wstring& relativeUrl, eHttpVerb verb,
                                                      SmartPtr<HttpMessage> message)
{
    // A null message is refused without contacting the server. RefuseCall stores the reason for
    // GetFailureReason, and the result is eFailedToSendRequest.
    if (!message) {
        if (m_logger)
            m_logger->LogWarning("Attempt to send HTTP request failed with error: %s", "no message given");
        m_system->RefuseCall("not sent: no message given");
        return eFailedToSendRequest;
    }
    return m_system->SendRequest(relativeUrl, verb, *message);
}
