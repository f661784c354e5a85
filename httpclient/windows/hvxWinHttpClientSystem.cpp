#include "hvxWinHttpClientSystem.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "hvxHttpClientFormat.h"
#include "hvxHttpClientRules.h"
#include "hvxCryptoAES.h"
#include "hvxCryptoDigest.h"
#include "hvxString.h"
#include "hvxWinHttpFailureText.h"

using hvx::internal::CertificateErrorText;
using hvx::internal::CertificateFailureText;
using hvx::internal::SystemErrorText;

namespace {

const wchar_t kDefaultUserAgent[] = L"FIPS Http System Client 1.0";

// Strict UTF-8 <-> UTF-16: text that does not convert is refused, never
// altered on its way to the wire or into the message.
std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0)
        throw std::range_error("bad conversion");
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        throw std::range_error("bad conversion");
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &narrow[0], length,
                        nullptr, nullptr);
    return narrow;
}

struct FlagRow {
    uint32_t bit;
    DWORD flag;
};

const FlagRow kSecurityFlags[] = {
    {1, SECURITY_FLAG_IGNORE_UNKNOWN_CA},
    {2, SECURITY_FLAG_IGNORE_CERT_DATE_INVALID},
    {4, SECURITY_FLAG_IGNORE_CERT_CN_INVALID},
    {8, SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE},
};

const FlagRow kProtocolFlags[] = {
    {1, WINHTTP_FLAG_SECURE_PROTOCOL_SSL2},   {2, WINHTTP_FLAG_SECURE_PROTOCOL_SSL3},
    {4, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1},   {8, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1},
    {16, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2},
};

template <size_t N>
DWORD MapBits(uint32_t bits, const FlagRow (&rows)[N])
{
    DWORD flags = 0;
    for (const FlagRow& row : rows)
        if (bits & row.bit)
            flags |= row.flag;
    return flags;
}

struct NameRow {
    uint32_t value;
    const char* text;
};

const NameRow kSchemeNames[] = {
    {WINHTTP_AUTH_SCHEME_BASIC, "BASIC"},       {WINHTTP_AUTH_SCHEME_NTLM, "NTLM"},
    {WINHTTP_AUTH_SCHEME_PASSPORT, "PASSPORT"}, {WINHTTP_AUTH_SCHEME_DIGEST, "DIGEST"},
    {WINHTTP_AUTH_SCHEME_NEGOTIATE, "NEGOTIATE"},
};

// Order of preference among the schemes a server offers.
const uint32_t kSchemePreference[] = {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,
                                      WINHTTP_AUTH_SCHEME_PASSPORT, WINHTTP_AUTH_SCHEME_DIGEST,
                                      WINHTTP_AUTH_SCHEME_BASIC};

const NameRow kSecureFailureTexts[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, " revocation check failed;"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, " SSL certificate is invalid;"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, " SSL certificate was revoked;"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, " invalid Certificate Authority;"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, " SSL certificate host name is incorrect;"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, " SSL certificate has expired"},
    {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, " error loading SSL libraries"},
};

}  // namespace

// The server's or the proxy's side of the authentication state.
struct WinHttpClientSystem::Challenge {
    bool proxy;
    uint32_t& state;
    uint32_t& schemes;
    uint32_t& scheme;
    const std::wstring& user;
    const std::wstring& password;
    // Target the scheme query reported in this request.
    DWORD target = WINHTTP_AUTH_TARGET_SERVER;
};

enum class WinHttpClientSystem::PassOutcome { eResend, eEnd };

// One WinHTTP request handle, closed on every way out of SendRequest,
// exceptions included.
class WinHttpClientSystem::RequestHandle {
public:
    explicit RequestHandle(HINTERNET handle) : m_handle(handle) {}
    ~RequestHandle()
    {
        if (m_handle)
            WinHttpCloseHandle(m_handle);
    }
    RequestHandle(const RequestHandle&) = delete;
    RequestHandle& operator=(const RequestHandle&) = delete;
    HINTERNET get() const { return m_handle; }
    // Closes the handle held and takes another.
    void reset(HINTERNET handle)
    {
        if (m_handle)
            WinHttpCloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HINTERNET m_handle;
};

WinHttpClientSystem::WinHttpClientSystem(ILogging* logger, const std::wstring& host, const std::wstring& basePath,
                                         const std::wstring& userAgent, unsigned short port, bool secure,
                                         uint32_t sslPolicy, uint32_t protocolPolicy, bool internalEncryption)
    : m_logger(logger),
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

WinHttpClientSystem::~WinHttpClientSystem()
{
    if (m_connection)
        WinHttpCloseHandle(m_connection);
    if (m_session)
        WinHttpCloseHandle(m_session);
}

void WinHttpClientSystem::LogEventText(const char* text)
{
    if (m_logger)
        m_logger->LogEvent("%s", text);
}

// ---------------------------------------------------------------------------
// Configuration

void WinHttpClientSystem::SetAutologonPolicy(bool useAutoLogon, bool second)
{
    if (useAutoLogon != m_useAutoLogon || second != m_secondAutoLogon) {
        LogEventText("New 'use auto-login' policy requires connection reset operation");
        m_initialised = false;
    }
    m_useAutoLogon = useAutoLogon;
    m_secondAutoLogon = second;
    if (useAutoLogon) {
        m_user.clear();
        m_password.clear();
    }
    m_serverAuthState = eAuthNone;
    m_unansweredSchemes.clear();
    LogEventText("New 'use auto-login' policy applied to HTTP Client");
}

void WinHttpClientSystem::SetCredentials(const std::wstring& user, const std::wstring& password)
{
    m_user = user;
    m_password = password;
    LogEventText("New authentication credentials requires connection reset operation");
    m_initialised = false;
    m_useAutoLogon = false;
    m_secondAutoLogon = true;
    m_serverAuthState = eAuthNone;
    m_unansweredSchemes.clear();
    LogEventText("New authentication credentials applied to HTTP Client");
}

void WinHttpClientSystem::ApplyProxyCredentials(const std::wstring& user, const std::wstring& password)
{
    m_proxyUser = user;
    m_proxyPassword = password;
    m_proxyAuthState = eAuthNone;
    LogEventText("New proxy authentication credentials applied to HTTP Client");
}

void WinHttpClientSystem::SetProxyLists(const std::wstring& servers, const std::wstring& bypass)
{
    m_proxyServers = servers;
    m_proxyBypass = bypass;
    if (m_logger)
        m_logger->LogEvent("New proxy settings applied to HTTP Client - server '%S' bypass '%S'", m_proxyServers.c_str(),
                           m_proxyBypass.c_str());
    ApplyProxyOption();
}

void WinHttpClientSystem::ApplyProxySpecification(const HttpClientProxySpec& spec)
{
    SetProxyLists(Widen(spec.ProxyServerString()), Widen(spec.ProxyBypassString()));
}

void WinHttpClientSystem::SetTimeouts(int resolve, int connect, int send, int receive)
{
    m_resolveTimeout = resolve;
    m_connectTimeout = connect;
    m_sendTimeout = send;
    m_receiveTimeout = receive;
    ApplyTimeouts();
}

DWORD WinHttpClientSystem::SecurityFlags(uint32_t sslPolicy)
{
    return MapBits(sslPolicy, kSecurityFlags);
}

DWORD WinHttpClientSystem::SecureProtocolFlags(uint32_t protocolPolicy)
{
    return MapBits(protocolPolicy, kProtocolFlags);
}

// ---------------------------------------------------------------------------
// Session and connection

void WinHttpClientSystem::Reinitialize()
{
    if (m_logger)
        m_logger->LogEvent("Re-Initialization of HTTP Client system [%p] started", static_cast<void*>(this));
    if (m_connection) {
        WinHttpCloseHandle(m_connection);
        m_connection = nullptr;
    }
    if (m_session) {
        WinHttpCloseHandle(m_session);
        m_session = nullptr;
    }
    m_initialised = false;
    if (m_userAgent.empty())
        m_userAgent = kDefaultUserAgent;

    m_session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!m_session) {
        const DWORD error = GetLastError();
        m_setupReason = "cannot open a session of the system's HTTP service: " + SystemErrorText(error);
        if (m_logger)
            m_logger->LogError("Failed to open client session\nWininet error: %d", static_cast<int>(error));
        return;
    }
    void* context = this;
    WinHttpSetOption(m_session, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    if (!WinHttpSetTimeouts(m_session, m_resolveTimeout, m_connectTimeout, m_sendTimeout, m_receiveTimeout) &&
        m_logger)
        m_logger->LogError("Failed to set timeouts on client:\nError %d", static_cast<int>(GetLastError()));
    WinHttpSetStatusCallback(m_session, &WinHttpClientSystem::OnWinHttpStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS,
                             0);

    // A policy that names no version takes TLS 1.2 and anything newer the
    // system speaks, as the Linux build does, instead of a flag word of 0
    // that leaves the system's defaults. A system that does not know the
    // TLS 1.3 flag refuses the whole word: 1.2 alone then.
    DWORD protocols = SecureProtocolFlags(m_protocolPolicy);
    if (protocols == 0) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!WinHttpSetOption(m_session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
            if (m_logger)
                m_logger->LogWarning("The system refuses TLS 1.3 (error %u): secure connections use TLS 1.2 only",
                                     static_cast<unsigned int>(GetLastError()));
            protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            WinHttpSetOption(m_session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
        }
    } else {
        WinHttpSetOption(m_session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }

    // The header block may be as long as on Linux; the read checks it again,
    // whether or not this system honours the option.
    DWORD headerLimit = static_cast<DWORD>(HttpClient::kMaxHeaderBlockSize);
    WinHttpSetOption(m_session, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerLimit, sizeof headerLimit);

    if (m_useAutoLogon) {
        // The logged-on user's credentials go only to servers the system
        // trusts for them (the intranet zone), never to any server that asks.
        DWORD level = WINHTTP_AUTOLOGON_SECURITY_LEVEL_MEDIUM;
        if (!WinHttpSetOption(m_session, WINHTTP_OPTION_AUTOLOGON_POLICY, &level, sizeof level) && m_logger)
            m_logger->LogError("Failed to set automatic logon policy - Wininet error %u",
                               static_cast<unsigned int>(GetLastError()));
    }

    m_connection = OpenConnection();
    m_initialised = m_connection != nullptr;
    if (!m_initialised)
        return;
    ApplyTimeouts();
    ApplyProxyOption();
}

HINTERNET WinHttpClientSystem::OpenConnection()
{
    const INTERNET_PORT port = m_port ? m_port : (m_secure ? 443 : 80);
    // An IPv6 address goes in brackets, which the system keeps in the Host header.
    const std::wstring host = ConvertString_UTF8_to_Wide(UrlHost(ConvertString_Wide_to_UTF8(m_host)));
    HINTERNET connection = WinHttpConnect(m_session, host.c_str(), port, 0);
    const DWORD error = connection ? 0 : GetLastError();
    if (!connection)
        m_setupReason = "cannot connect to " + HostPort() + ": " + SystemErrorText(error);
    if (m_logger) {
        if (connection)
            m_logger->LogEvent("Opened client connection to Server URL: '%S'", m_host.c_str());
        else
            m_logger->LogError("Failed to open client connection\nServer URL: %S\nWininet error: %d", m_host.c_str(),
                               static_cast<int>(error));
    }
    return connection;
}

void WinHttpClientSystem::ApplyTimeouts()
{
    if (!m_initialised)
        return;
    if (!WinHttpSetTimeouts(m_session, m_resolveTimeout, m_connectTimeout, m_sendTimeout, m_receiveTimeout) &&
        m_logger)
        m_logger->LogError("Failed to set timeouts on client:\nError %d", static_cast<int>(GetLastError()));
}

void WinHttpClientSystem::ApplyProxyOption()
{
    if (!m_initialised || m_proxyServers.empty())
        return;
    WINHTTP_PROXY_INFO info{};
    info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    info.lpszProxy = &m_proxyServers[0];
    info.lpszProxyBypass = m_proxyBypass.empty() ? nullptr : &m_proxyBypass[0];
    if (!WinHttpSetOption(m_session, WINHTTP_OPTION_PROXY, &info, sizeof info) && m_logger)
        m_logger->LogError("Failed to set proxy configuration:\nError %d", static_cast<int>(GetLastError()));
}

void CALLBACK WinHttpClientSystem::OnWinHttpStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                                                   DWORD length)
{
    WinHttpClientSystem* system = reinterpret_cast<WinHttpClientSystem*>(context);
    if (!system)
        return;
    PassProgress& progress = system->m_progress;
    const DWORD* value = information && length >= sizeof(DWORD) ? static_cast<const DWORD*>(information) : nullptr;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_NAME_RESOLVED:
        progress.resolved = true;
        return;
    case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
        progress.connectedAnew = true;
        progress.resolved = progress.connected = true;
        return;
    case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
        // A kept connection reports only that the request goes out.
        progress.resolved = progress.connected = true;
        return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_SENT:
        // Wine says so inside WinHttpSendRequest, which then goes on to wait
        // for the answer's head: the wait for the answer starts here.
        progress.sentAt = GetTickCount64();
        return;
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
        // Wine reports a failed read as -1 bytes.
        if (value && *value != static_cast<DWORD>(-1))
            progress.answerBytes = std::max(progress.answerBytes, 0LL) + *value;
        return;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        break;
    default:
        return;
    }
    if (!value)
        return;
    const DWORD flags = *value;
    progress.secureFailureFlags |= flags;
    std::string text;
    for (const NameRow& row : kSecureFailureTexts)
        if (flags & row.value)
            text += row.text;
    if (system->m_logger)
        system->m_logger->LogError("HttpClient encountered SSL failure: '%s'", text.c_str());
}

// ---------------------------------------------------------------------------
// Texts

std::string WinHttpClientSystem::AuthSchemeName(uint32_t scheme)
{
    for (const NameRow& row : kSchemeNames)
        if (row.value == scheme)
            return row.text;
    return FormatString("%u", scheme);
}

std::string WinHttpClientSystem::AuthSchemeSetText(uint32_t schemes)
{
    if (schemes == 0)
        return "none";
    std::string text;
    for (int bit = 31; bit >= 0; --bit) {
        if (!(schemes & (1u << bit)))
            continue;
        if (!text.empty())
            text += ' ';
        text += AuthSchemeName(1u << bit);
    }
    return text;
}

std::string WinHttpClientSystem::DescribeAuthorization() const
{
    std::string text;
    if (m_serverScheme)
        text = FormatString("with authorization scheme %s", AuthSchemeName(m_serverScheme).c_str());
    else if (m_useAutoLogon)
        text = "using automated login";
    else
        text = "without authorization scheme";
    if (m_proxyScheme) {
        text += m_serverScheme ? " (and " : " (but ";
        text += FormatString("proxy authorization scheme %s", AuthSchemeName(m_proxyScheme).c_str());
        text += ")";
    }
    return text;
}

namespace {

bool IsTimeout(DWORD error)
{
    // Wine hands on the socket's own error where Windows says ERROR_WINHTTP_TIMEOUT.
    return error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT;
}

bool IsConnectionEnd(DWORD error)
{
    return error == ERROR_WINHTTP_CONNECTION_ERROR || error == WSAECONNRESET || error == WSAECONNABORTED;
}

}  // namespace

bool WinHttpClientSystem::KeptConnectionLost(DWORD error, bool sending, ULONGLONG passStart) const
{
    // A time-out is no loss: the server may be working on the request. Nor
    // is an end that comes long after the request arrived: the server may
    // have acted on it first. A request not sent whole was not acted on.
    // The time counts from the request's last byte, not from the start of a
    // long body's writing.
    const bool kept = m_progress.connected && !m_progress.connectedAnew;
    const bool ended = IsConnectionEnd(error) || error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    const ULONGLONG from = m_progress.sentAt ? m_progress.sentAt : passStart;
    const bool soon = sending || GetTickCount64() - from <= static_cast<ULONGLONG>(kKeptLossWindowMs);
    return kept && ended && soon && m_progress.answerBytes <= 0;
}

std::string WinHttpClientSystem::SentAuthScheme(HINTERNET request, bool proxy)
{
    // What the system put in the request, not what it was handed: it offers
    // credentials only to the schemes and servers its policy allows.
    const DWORD query =
        (proxy ? WINHTTP_QUERY_PROXY_AUTHORIZATION : WINHTTP_QUERY_AUTHORIZATION) | WINHTTP_QUERY_FLAG_REQUEST_HEADERS;
    DWORD size = 0;
    if (WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                            WINHTTP_NO_HEADER_INDEX) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return std::string();
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return std::string();
    const std::string value = Narrow(std::wstring(buffer.data(), size / sizeof(wchar_t)));
    const size_t start = value.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    const size_t end = std::min(value.find_first_of(" \t", start), value.size());
    const std::string scheme = value.substr(start, end - start);
    // An empty Basic pair is no one's credentials, as on Linux.
    if (_stricmp(scheme.c_str(), "Basic") == 0) {
        std::string pair;
        Insecure::Crypto_Base64::Decode(value.substr(std::min(end + 1, value.size())), &pair);
        if (pair == ":")
            return std::string();
    }
    return scheme;
}

std::string WinHttpClientSystem::HostPort() const
{
    return ::HostPort(ConvertString_Wide_to_UTF8(m_host), m_port ? m_port : (m_secure ? 443 : 80));
}

// Why WinHttpSendRequest failed: it resolves, connects, shakes hands and
// writes the request.
std::string WinHttpClientSystem::SendFailureReason(DWORD error) const
{
    unsigned int kinds = 0;
    std::string certificate = CertificateFailureText(m_progress.secureFailureFlags, kinds);
    if (certificate.empty())
        certificate = CertificateErrorText(error, kinds);
    if (!certificate.empty())
        return TlsVerifyReason(HostPort(), certificate, kinds);
    if (error == ERROR_WINHTTP_NAME_NOT_RESOLVED)
        return FormatString("host \"%s\" not found (%s)", ConvertString_Wide_to_UTF8(m_host).c_str(),
                            SystemErrorText(error).c_str());
    if (error == ERROR_WINHTTP_CANNOT_CONNECT)
        return "connection refused by " + HostPort();
    // No certificate check is named: the channel itself failed, as it does
    // with a server that speaks no TLS (and, under Wine, with a refused
    // certificate too, hence only "may").
    if (error == ERROR_WINHTTP_SECURE_FAILURE || error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR)
        return TlsHandshakeReason(HostPort(), SystemErrorText(error), true);
    if (IsTimeout(error) && !m_progress.connected)
        return FormatString("no connection to %s within %d ms", HostPort().c_str(),
                            m_progress.resolved ? m_connectTimeout : m_resolveTimeout);
    if (IsTimeout(error))
        return FormatString("sending the request to %s failed: no progress within %d ms", HostPort().c_str(),
                            m_sendTimeout);
    if (!m_progress.connected)
        return "cannot connect to " + HostPort() + ": " + SystemErrorText(error);
    return "sending the request to " + HostPort() + " failed: " + SystemErrorText(error);
}

// Why WinHttpReceiveResponse failed: it waits for the status line and the
// header lines.
std::string WinHttpClientSystem::ReceiveFailureReason(DWORD error) const
{
    const long long bytes = m_progress.answerBytes;
    if (IsTimeout(error))
        return bytes > 0 ? FormatString("the answer's status line and headers did not arrive within %d ms",
                                        m_receiveTimeout)
                         : FormatString("no answer within %d ms", m_receiveTimeout);
    if (error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE) {
        // The system keeps no bytes of an answer it refused; it may say how many there were.
        if (bytes == 0)
            return "the server closed the connection without answering";
        if (bytes > 0)
            return "the answer is not HTTP: it does not begin with an HTTP status line";
        return "the server closed the connection without answering, or its answer is not HTTP";
    }
    if (IsConnectionEnd(error)) {
        if (bytes > 0)
            return "the answer ended before its header lines were complete";
        return error == WSAECONNRESET ? "the server reset the connection without answering"
                                      : "the server closed the connection without answering";
    }
    if (error == ERROR_WINHTTP_HEADER_COUNT_EXCEEDED)
        return "the answer's header lines break the HTTP rules (" + SystemErrorText(error) + ")";
    return "receiving the answer from " + HostPort() + " failed: " + SystemErrorText(error);
}

// ---------------------------------------------------------------------------
// Request road

HINTERNET WinHttpClientSystem::OpenRequest(const std::wstring& relativeUrl, eHttpVerb verb, HttpMessage& message)
{
    std::wstring path = m_basePath + relativeUrl;
    wchar_t separator = L'?';
    for (const auto& argument : *message.AccessRequestArguments()) {
        path += separator;
        path += Widen(argument.first);
        path += L'=';
        path += Widen(argument.second);
        separator = L'&';
    }
    const wchar_t* verbText = eHttpVerb_ToWString(verb);
    if (m_logger)
        m_logger->LogEvent("Sending HTTP Request '%S' to '%S'", verbText, path.c_str());
    HINTERNET request = WinHttpOpenRequest(m_connection, verbText, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, m_secure ? WINHTTP_FLAG_SECURE : 0);
    if (!request) {
        const DWORD error = GetLastError();
        m_failureReason = "cannot open a request to " + HostPort() + ": " + SystemErrorText(error);
        if (m_logger)
            m_logger->LogError("Failed to open client request - Wininet error %u", static_cast<unsigned int>(error));
        return nullptr;
    }
    // The receive time-out bounds the wait for the answer's headers too, as
    // on Linux; without it a server that never answers holds the caller.
    DWORD receiveTimeout = static_cast<DWORD>(m_receiveTimeout);
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);
    // A redirect comes back as the answer, as on Linux: a request is never
    // sent again somewhere else without the caller knowing.
    DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
    return request;
}

bool WinHttpClientSystem::ConfigureRequestSecurity(HINTERNET request)
{
    if (!m_secure)
        return true;
    DWORD flags = SecurityFlags(m_sslPolicy);
    if (!WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
        const DWORD error = GetLastError();
        m_failureReason = "cannot set the certificate checks of the request: " + SystemErrorText(error);
        if (m_logger)
            m_logger->LogError("Failed to set server SSL validation options Error - %u",
                               static_cast<unsigned int>(error));
        return false;
    }
    // A relaxed host-name check is the caller's explicit choice; it is
    // still said on every request, never passed over in silence.
    if ((flags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID) && m_logger)
        m_logger->LogWarning("SSL certificate host name check is off for requests to '%S' (SSL policy ignorecn)",
                             m_host.c_str());
    // No client certificate is offered.
    if (!WinHttpSetOption(request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, WINHTTP_NO_CLIENT_CERT_CONTEXT, 0)) {
        const DWORD error = GetLastError();
        m_failureReason = "cannot set the client certificate of the request: " + SystemErrorText(error);
        if (m_logger)
            m_logger->LogError("Failed to set server SSL client certificate options - Error %u",
                               static_cast<unsigned int>(error));
        return false;
    }
    return true;
}

bool WinHttpClientSystem::PrepareRequestBody(HINTERNET request, HttpMessage& message, std::string& body)
{
    const bool encrypt = m_internalEncryption && !m_encryptionSuppressed;
    SmartPtr<HttpMessageBuffer> requestBody = message.AccessRequestBody();
    // The whole body, wherever its read cursor stands: a resend sends it again.
    body.assign(reinterpret_cast<const char*>(requestBody->BufferPtr()), requestBody->BufferSize());
    if (encrypt) {
        if (!body.empty())
            Crypt_AES_256(m_cipherKey).EncryptInPlace(body, 0);
        message.AddRequestHeaderUnique("KXCRT", "AES256");
    }
    message.AddRequestHeaderUnique("Content-Length", FormatString("%d", static_cast<int>(body.size())));
    for (const auto& header : *message.AccessRequestHeaders()) {
        const std::wstring line = Widen(FormatString("%s: %s", header.first.c_str(), header.second.c_str()));
        WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
    }
    return true;
}

WinHttpClientSystem::HeaderBlock WinHttpClientSystem::ReadAnswerHeaders(HINTERNET request, HttpMessage& message,
                                                                         std::vector<std::string>& lengths)
{
    lengths.clear();
    DWORD size = 0;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                            &size, WINHTTP_NO_HEADER_INDEX) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return HeaderBlock::eUnreadable;
    if (size / sizeof(wchar_t) > HttpClient::kMaxHeaderBlockSize)
        return HeaderBlock::eBlockTooLong;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
        return HeaderBlock::eUnreadable;
    const std::wstring text(buffer.data(), size / sizeof(wchar_t));
    // The system ends a whole block with an empty line; Wine hands on a
    // block that a time-out or the connection's end cut short without it.
    const bool whole = text.size() >= 4 && text.compare(text.size() - 4, 4, L"\r\n\r\n") == 0;

    // Walked line by line without cutting the text: a block may hold
    // thousands of short lines.
    bool first = true;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(L"\r\n", at), text.size());
        const std::wstring line = text.substr(at, end - at);
        at = end + 2;
        if (first && line.size() > HttpClient::kMaxStatusLineSize) {
            message.ClearResponseHeaders();
            return HeaderBlock::eStatusLineTooLong;
        }
        first = false;
        const size_t colon = line.find(L':');
        if (colon == std::wstring::npos || !whole)
            continue;
        const size_t value = line.find_first_not_of(L" \t", colon + 1);
        const std::string name = Narrow(line.substr(0, colon));
        std::string valueText = value == std::wstring::npos ? std::string() : Narrow(line.substr(value));
        if (_stricmp(name.c_str(), "Content-Length") == 0)
            lengths.push_back(valueText.substr(0, valueText.find_last_not_of(" \t") + 1));
        message.AddResponseHeader(name, std::move(valueText));
    }
    return whole ? HeaderBlock::eRead : HeaderBlock::eCutShort;
}

namespace {

// A plain decimal number; overflow is set for one past any 64-bit size.
bool ParseLength(const std::string& text, uint64_t& value, bool& overflow)
{
    value = 0;
    overflow = false;
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    return true;
}

}  // namespace

bool WinHttpClientSystem::FailBody(HttpMessageBuffer& body, const std::string& reason, const std::string& logText)
{
    if (m_logger)
        m_logger->LogError("%s", logText.c_str());
    m_failureReason = reason;
    body.Reset();
    body.Complete();
    return false;
}

// Reads the body to its length, or to the connection's end when it has none
// (or a transfer coding the system undoes). A body cut short, stalled or over
// the cap is no answer.
bool WinHttpClientSystem::ReadAnswerBody(HINTERNET request, HttpMessage& message, bool expectBody,
                                         const std::vector<std::string>& lengths)
{
    SmartPtr<HttpMessageBuffer> body = message.AccessResponseBody();
    bool coded = false;
    const HttpHeaderMap& headers = *message.AccessResponseHeaders();
    for (auto range = headers.equal_range("Transfer-Encoding"); range.first != range.second; ++range.first)
        coded = coded || _stricmp(range.first->second.c_str(), "identity") != 0;

    bool known = false;
    uint64_t length = 0;
    if (expectBody && !coded) {
        bool overflow = false;
        for (const std::string& value : lengths) {
            uint64_t number = 0;
            bool tooLarge = false;
            if (!ParseLength(value, number, tooLarge)) {
                const std::string reason =
                    FormatString("the answer's Content-Length \"%s\" is not a number", ShownValue(value).c_str());
                return FailBody(*body, reason, "Attempt to read HTTP response body failed: " + reason);
            }
            if (known && (number != length || tooLarge != overflow)) {
                const std::string reason =
                    FormatString("the answer gives two different Content-Length values (%s and %s)",
                                 ShownValue(lengths.front()).c_str(), ShownValue(value).c_str());
                return FailBody(*body, reason, "Attempt to read HTTP response body failed: " + reason);
            }
            known = true;
            length = number;
            overflow = tooLarge;
        }
        if (known && (overflow || length > kMaxResponseBody)) {
            const std::string reason = BodyOverLimitReason(overflow ? -1.0 : static_cast<double>(length));
            return FailBody(*body, reason,
                            FormatString("Error in WinHttpReadData: answer body exceeds the limit of %u bytes",
                                         static_cast<unsigned int>(kMaxResponseBody)));
        }
    }

    size_t total = 0;
    const auto ended = [&] { return BodyEndedReason(total, known, length); };
    const auto stalled = [&] { return BodyStalledReason(total, known, length, m_receiveTimeout); };
    const auto noMemory = [&](uint64_t size) {
        return FailBody(*body, "no memory for the answer's " + FormatByteSize(static_cast<double>(size)) + " body",
                        "Error in WinHttpReadData: out of memory");
    };

    // The whole known length at once: one block, no copies as it grows.
    if (known) {
        try {
            body->Allocate(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            return noMemory(length);
        }
    }
    // A body must bring kBodyPaceBytes (or its rest) within each receive time-out;
    // the system bounds only each single wait, which a trickle never ends.
    const ULONGLONG window = m_receiveTimeout > 0 ? static_cast<ULONGLONG>(m_receiveTimeout) : 0;
    ULONGLONG windowStart = GetTickCount64();
    size_t windowFrom = 0;
    while (!known || total < length) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) {
            const DWORD error = GetLastError();
            return FailBody(*body, IsTimeout(error) ? stalled() : ended(),
                            FormatString("Error %u in WinHttpQueryDataAvailable.", static_cast<unsigned int>(error)));
        }
        if (available == 0) {
            // The end of the body, early when it falls short of its length.
            if (known)
                return FailBody(*body, ended(), "Error in WinHttpQueryDataAvailable: " + ended());
            break;
        }
        if (known)
            available = static_cast<DWORD>(std::min<uint64_t>(available, length - total));
        else if (total + available > kMaxResponseBody)
            return FailBody(*body, BodyOverLimitReason(-1),
                            FormatString("Error in WinHttpReadData: answer body exceeds the limit of %u bytes",
                                         static_cast<unsigned int>(kMaxResponseBody)));
        // Growing stops at the cap, so the block never outgrows what may come.
        try {
            body->Allocate(available, kMaxResponseBody);
        } catch (const std::bad_alloc&) {
            return noMemory(total + available);
        }
        DWORD read = 0;
        if (!WinHttpReadData(request, body->WriteSegmentPtr(), available, &read)) {
            const DWORD error = GetLastError();
            return FailBody(*body, IsTimeout(error) ? stalled() : ended(),
                            FormatString("Error %u in WinHttpReadData.\n", static_cast<unsigned int>(error)));
        }
        if (read == 0) {
            if (known)
                return FailBody(*body, ended(), "Error in WinHttpReadData: " + ended());
            break;
        }
        body->Commit(read);
        total += read;
        const ULONGLONG now = GetTickCount64();
        const size_t wanted = known ? std::min<uint64_t>(kBodyPaceBytes, length - windowFrom) : kBodyPaceBytes;
        if (total - windowFrom >= wanted) {
            windowFrom = total;
            windowStart = now;
        } else if (window && now - windowStart >= window) {
            return FailBody(*body, stalled(), "Error in WinHttpReadData: " + stalled());
        }
    }
    body->Complete();
    return true;
}

bool WinHttpClientSystem::ReadArrivedPage(HINTERNET request, HttpMessageBuffer* page)
{
    unsigned char* into = nullptr;
    std::vector<unsigned char> scratch;
    if (page) {
        try {
            page->Allocate(kRefusedPageBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        into = static_cast<unsigned char*>(page->WriteSegmentPtr());
    } else {
        scratch.resize(kRefusedPageBytes);
    }
    int wait = static_cast<int>(kRefusedPageWaitMs);
    if (m_receiveTimeout >= 0 && m_receiveTimeout < wait)
        wait = m_receiveTimeout;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait);
    // Each wait for more of the page gets only what is left of the whole one,
    // or a page that trickles holds the call up to twice as long; what has
    // come is read without waiting.
    const auto waitLeft = [&] {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        WinHttpSetTimeouts(request, m_resolveTimeout, m_connectTimeout, m_sendTimeout,
                           static_cast<int>(deadline - now));
        return true;
    };
    // Bytes kept; a skipped page keeps none and is read until it ends or the wait does.
    size_t got = 0;
    bool ended = false;
    while (!ended && got < kRefusedPageBytes && waitLeft()) {
        // Only what has come: a read of more waits for all of it.
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            break;
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(available, kRefusedPageBytes - got));
        ended = available == 0 || !WinHttpReadData(request, page ? into + got : scratch.data(), want, &read) ||
                read == 0;
        if (page)
            got += read;
    }
    WinHttpSetTimeouts(request, m_resolveTimeout, m_connectTimeout, m_sendTimeout, m_receiveTimeout);
    if (page)
        page->Commit(got);
    return ended;
}

WinHttpClientSystem::PassOutcome WinHttpClientSystem::AnswerChallenge(HINTERNET request, Challenge& challenge,
                                                                      HttpMessage& message, unsigned int status,
                                                                      bool refused)
{
    // The caller reads the refusing answer's body, or completes it empty.
    auto end = [&] {
        message.Respond(eHttpStatusCode_FromValue(static_cast<int>(status)));
        return PassOutcome::eEnd;
    };
    if (m_logger)
        m_logger->LogWarning("HTTP request received response code %u", status);
    if (!challenge.proxy && m_useAutoLogon) {
        // Whether the system offered the logged-on user's identity (only to
        // servers its policy trusts with it) shows in the request it sent.
        challenge.state = eAuthFailed;
        return end();
    }
    if (challenge.state == eAuthSucceeded) {
        // Credentials that worked before are refused now: start over. The
        // pass goes again at once only when it carried none: refused ones
        // are not sent again (below).
        challenge.state = eAuthNone;
        challenge.schemes = 0;
        challenge.scheme = 0;
        if (!refused)
            return PassOutcome::eResend;
    }
    if (challenge.state == eAuthNone) {
        challenge.state = eAuthFailed;
        DWORD supported = 0, first = 0, target = 0;
        if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target)) {
            if (m_logger)
                m_logger->LogError(challenge.proxy ? "Attempt to query proxy authorization schemes supported by the "
                                                     "server failed with error %u"
                                                   : "Attempt to query authorization schemes supported by the server "
                                                     "failed with error %u",
                                   static_cast<unsigned int>(GetLastError()));
            return end();
        }
        challenge.schemes = supported;
        challenge.target = target;
        if (m_logger)
            m_logger->LogProgress(challenge.proxy ? "Proxy authorization schemes supported by the server: %s"
                                                  : "Authorization schemes supported by the server: %s",
                                  AuthSchemeSetText(supported).c_str());
    } else {
        challenge.schemes &= ~challenge.scheme;
    }
    // Credentials the server (proxy) refused go out no more in this call,
    // with no scheme, whatever pass carried them (one preset from an
    // earlier call, say): a lock-out policy counts every refused try.
    if (refused)
        challenge.schemes = 0;
    if (challenge.schemes == 0) {
        if (m_logger)
            m_logger->LogError(challenge.proxy ? "All supported proxy authentication schemes tried, request failed"
                                               : "All supported authentication schemes tried, request failed");
        return end();
    }
    challenge.scheme = 0;
    for (uint32_t scheme : kSchemePreference) {
        // Basic sends the password itself: only when the caller gave credentials.
        if (scheme == WINHTTP_AUTH_SCHEME_BASIC && challenge.user.empty())
            continue;
        if (challenge.schemes & scheme) {
            challenge.scheme = scheme;
            break;
        }
    }
    if (challenge.scheme == 0) {
        if (m_logger)
            m_logger->LogError(challenge.proxy
                                   ? "Failed to select a proxy authentication scheme from those supported"
                                   : "Failed to select an authentication scheme from remaining untried supported "
                                     "schemes");
        return end();
    }
    if (!challenge.proxy &&
        !WinHttpSetCredentials(request, challenge.target, challenge.scheme, challenge.user.c_str(),
                               challenge.password.c_str(), nullptr)) {
        if (m_logger)
            m_logger->LogError("Attempt to set authorization scheme %s and credentials failed with error %u",
                               AuthSchemeName(challenge.scheme).c_str(), static_cast<unsigned int>(GetLastError()));
        return end();
    }
    return PassOutcome::eResend;
}

void WinHttpClientSystem::EndLogOnUnrefused()
{
    // Only a refusal holds later calls back: the server refused nothing yet.
    if (m_serverAuthState == eAuthFailed)
        m_serverAuthState = eAuthNone;
    if (m_proxyAuthState == eAuthFailed)
        m_proxyAuthState = eAuthNone;
}

HttpClient::SendRequestResult WinHttpClientSystem::SendRequest(const std::wstring& relativeUrl, eHttpVerb verb,
                                                               HttpMessage& message)
{
    m_failureReason.clear();
    m_resendReason.clear();
    m_credentialsSent = false;
    if (m_serverAuthState == eAuthFailed || m_proxyAuthState == eAuthFailed) {
        // Only credentials the refused request carried were refused; the
        // system may have offered the logged-on user's identity on its own.
        m_failureReason = LockedOutReason(m_serverAuthState != eAuthFailed || m_refusalCarriedCredentials,
                                          !m_user.empty() || !m_password.empty(),
                                          m_serverAuthState == eAuthFailed ? m_unansweredSchemes : std::string());
        if (m_logger)
            m_logger->LogWarning(
                "No attempt was made to send the request, as the previous attempt failed with an authorization "
                "error.");
        return HttpClient::eNoAttemptMade;
    }

    // Refused before anything is opened or sent, as on Linux.
    const bool encrypt = m_internalEncryption && !m_encryptionSuppressed;
    const std::string refusal = RequestRefusal(m_basePath + relativeUrl, message, encrypt, m_cipherKey);
    if (!refusal.empty()) {
        m_failureReason = "not sent: " + refusal;
        if (m_logger)
            m_logger->LogWarning("Attempt to send HTTP request failed with error: %s", refusal.c_str());
        return HttpClient::eFailedToSendRequest;
    }

    if (!m_initialised) {
        Reinitialize();
        if (!m_initialised) {
            m_failureReason = m_setupReason;
            return HttpClient::eNotInitialized;
        }
    }

    RequestHandle request(nullptr);
    std::string body;
    HttpClient::SendRequestResult setupFailure = HttpClient::eFailedToOpenRequest;
    // Opens the request with its security, headers and body; with the chosen
    // server scheme's credentials when withCredentials (preset: from an
    // earlier call) and target is where they go. False, with the result in
    // setupFailure, when a step fails.
    const auto openRequest = [&](bool withCredentials, bool preset, DWORD target) {
        request.reset(OpenRequest(relativeUrl, verb, message));
        setupFailure = HttpClient::eFailedToOpenRequest;
        if (!request.get())
            return false;
        setupFailure = HttpClient::eFailedToConfigureRequest;
        if (!ConfigureRequestSecurity(request.get()))
            return false;
        PrepareRequestBody(request.get(), message, body);
        if (withCredentials && !WinHttpSetCredentials(request.get(), target, m_serverScheme, m_user.c_str(),
                                                      m_password.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            m_failureReason = "cannot set the credentials of the request: " + SystemErrorText(error);
            if (m_logger)
                m_logger->LogError(preset ? "Attempt to preset previously successful authorization scheme %s and "
                                            "credentials failed with error %u"
                                          : "Attempt to set authorization scheme %s and credentials failed with "
                                            "error %u",
                                   AuthSchemeName(m_serverScheme).c_str(), static_cast<unsigned int>(error));
            return false;
        }
        return true;
    };
    if (!openRequest(m_serverScheme && m_serverAuthState == eAuthSucceeded, true, WINHTTP_AUTH_TARGET_SERVER))
        return setupFailure;

    Challenge server{false, m_serverAuthState, m_serverSchemes, m_serverScheme, m_user, m_password};
    Challenge proxy{true, m_proxyAuthState, m_proxySchemes, m_proxyScheme, m_proxyUser, m_proxyPassword};
    SmartPtr<HttpMessageBuffer> answerBody = message.AccessResponseBody();
    DWORD status = 0;
    HeaderBlock headers = HeaderBlock::eUnreadable;
    std::vector<std::string> lengths;
    // Reads the answer's body into the message, decrypting a marked one.
    const auto readBody = [&](bool expectBody) {
        if (!ReadAnswerBody(request.get(), message, expectBody, lengths))
            return HttpClient::eErrorDuringReadback;
        if (encrypt)
            DecryptMarkedAnswer(message, m_cipherKey);
        return HttpClient::eResponseReceived;
    };
    // A server's idle time-out, or a proxy that closes after each answer
    // without saying so, ends a kept connection just as a request arrives:
    // once per call the request goes again, and the system opens a new
    // connection for it, the failed one being gone.
    bool resent = false;
    ULONGLONG passStart = 0;
    // What happened to the lost connection, until the pass that sends the
    // request once more is over (KeptLossText).
    std::string resendLoss;
    // How long the lost copy waited for its answer, from its last byte (0 when
    // it was lost while it went out): the resent copy waits only for what that
    // left of the receive time-out, counted from its own last byte, so that a
    // resend neither stretches the wait nor lets its writing eat it up.
    ULONGLONG lostCopyWaited = 0;
    const auto resend = [&](DWORD error, bool sending) {
        if (resent || !KeptConnectionLost(error, sending, passStart))
            return false;
        resent = true;
        lostCopyWaited = m_progress.sentAt ? std::min<ULONGLONG>(GetTickCount64() - m_progress.sentAt,
                                                                 static_cast<ULONGLONG>(kKeptLossWindowMs))
                                           : 0;
        resendLoss = KeptLossText(error == WSAECONNRESET, sending);
        if (m_logger)
            m_logger->LogWarning("Kept-alive connection was %s (error %u); sending HTTP request again on a new "
                                 "connection",
                                 resendLoss.c_str(), static_cast<unsigned int>(error));
        return true;
    };
    const auto endResendPass = [&](bool wentOut) {
        if (resendLoss.empty())
            return;
        m_resendReason = ResendReasonText(resendLoss, wentOut);
        resendLoss.clear();
    };
    // The wait for the answer's head, of the whole receive time-out or of
    // what a resend left of it.
    const auto setAnswerWait = [&](DWORD wait) {
        if (m_receiveTimeout <= 0)
            return;
        WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof wait);
        WinHttpSetTimeouts(request.get(), m_resolveTimeout, m_connectTimeout, m_sendTimeout, static_cast<int>(wait));
    };
    for (;;) {
        if (m_proxyScheme &&
            !WinHttpSetCredentials(request.get(), WINHTTP_AUTH_TARGET_PROXY, m_proxyScheme, m_proxyUser.c_str(),
                                   m_proxyPassword.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            endResendPass(false);
            m_failureReason = "cannot set the proxy credentials of the request: " + SystemErrorText(error);
            if (m_logger)
                m_logger->LogError("Attempt to set proxy authorization scheme %s and credentials failed with error %u",
                                   AuthSchemeName(m_proxyScheme).c_str(), static_cast<unsigned int>(error));
            return HttpClient::eFailedToSetProxyAuthScheme;
        }
        if (m_serverAuthState != eAuthSucceeded && m_logger)
            m_logger->LogProgress("Attempting to send HTTP request %s", DescribeAuthorization().c_str());

        // The wait for this pass's answer, which the system counts from the
        // request's last byte.
        DWORD passWait = static_cast<DWORD>(m_receiveTimeout);
        const bool shortened = !resendLoss.empty() && m_receiveTimeout > 0;
        if (shortened) {
            const ULONGLONG whole = static_cast<ULONGLONG>(m_receiveTimeout);
            passWait = static_cast<DWORD>(lostCopyWaited < whole ? whole - lostCopyWaited : 1);
            setAnswerWait(passWait);
        }
        // The context reaches the status callback of this request's events.
        m_progress = PassProgress();
        passStart = GetTickCount64();
        const bool sent = WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                             body.empty() ? WINHTTP_NO_REQUEST_DATA : &body[0],
                                             static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()),
                                             reinterpret_cast<DWORD_PTR>(this));
        const DWORD sendError = sent ? 0 : GetLastError();
        endResendPass(sent || m_progress.sentAt != 0);
        if (!sent) {
            // A send that fails after its last byte went (the system may wait
            // for the answer inside it) lost a request the server has whole.
            if (resend(sendError, m_progress.sentAt == 0))
                continue;
            m_failureReason = SendFailureReason(sendError);
            if (m_logger)
                m_logger->LogWarning("Attempt to send HTTP request failed with error %u",
                                     static_cast<unsigned int>(sendError));
            m_initialised = false;
            m_serverAuthState = m_proxyAuthState = eAuthNone;
            return HttpClient::eFailedToSendRequest;
        }
        const bool received = WinHttpReceiveResponse(request.get(), nullptr);
        const DWORD receiveError = received ? 0 : GetLastError();
        if (shortened) {
            // The resent copy has its answer, or is given up: the next pass waits in full.
            setAnswerWait(static_cast<DWORD>(m_receiveTimeout));
        }
        if (!received) {
            if (resend(receiveError, false))
                continue;
            if (receiveError == ERROR_WINHTTP_HEADER_SIZE_OVERFLOW) {
                // Over the header limit, as the Linux client reports it.
                EndLogOnUnrefused();
                m_failureReason = HeaderBlockTooLongReason();
                if (m_logger)
                    m_logger->LogError("Attempt to read HTTP response headers failed: header block longer than %u bytes",
                                       static_cast<unsigned int>(HttpClient::kMaxHeaderBlockSize));
                answerBody->Reset();
                answerBody->Complete();
                return HttpClient::eErrorDuringReadback;
            }
            m_failureReason = ReceiveFailureReason(receiveError);
            if (m_logger)
                m_logger->LogError("Attempt to receive HTTP response failed with error %u",
                                   static_cast<unsigned int>(receiveError));
            m_initialised = false;
            m_serverAuthState = m_proxyAuthState = eAuthNone;
            return HttpClient::eFailedToReceiveResponse;
        }
        // The reason of a refused log-on says whether credentials went out.
        const std::string sentScheme = SentAuthScheme(request.get(), false);
        m_credentialsSent = !sentScheme.empty();
        status = 0;
        DWORD statusSize = sizeof status;
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
            const DWORD error = GetLastError();
            EndLogOnUnrefused();
            m_failureReason =
                "the answer is not HTTP: its status code cannot be read (" + SystemErrorText(error) + ")";
            if (m_logger)
                m_logger->LogError("Attempt to read HTTP response status code failed with error %u",
                                   static_cast<unsigned int>(error));
            return HttpClient::eFailedToQueryResponseHeaders;
        }

        message.ClearResponseHeaders();
        headers = ReadAnswerHeaders(request.get(), message, lengths);
        if (headers == HeaderBlock::eStatusLineTooLong || headers == HeaderBlock::eBlockTooLong) {
            // A status line or header block over its limit is no answer.
            EndLogOnUnrefused();
            m_failureReason = headers == HeaderBlock::eStatusLineTooLong ? StatusLineTooLongReason()
                                                                         : HeaderBlockTooLongReason();
            if (m_logger)
                m_logger->LogError("Attempt to read HTTP response headers failed: status line longer than %u bytes or "
                                   "header block longer than %u bytes",
                                   static_cast<unsigned int>(HttpClient::kMaxStatusLineSize),
                                   static_cast<unsigned int>(HttpClient::kMaxHeaderBlockSize));
            answerBody->Reset();
            answerBody->Complete();
            return HttpClient::eErrorDuringReadback;
        }
        if (headers == HeaderBlock::eCutShort) {
            // Wine ends the wait for the header lines at this pass's wait, or
            // at the connection's end, and hands on what came.
            EndLogOnUnrefused();
            const ULONGLONG waitFrom = m_progress.sentAt ? m_progress.sentAt : passStart;
            const bool late =
                m_receiveTimeout > 0 && GetTickCount64() - waitFrom + 50 >= static_cast<ULONGLONG>(passWait);
            m_failureReason = late ? FormatString("the answer's status line and headers did not arrive within %d ms",
                                                  m_receiveTimeout)
                                   : "the answer ended before its header lines were complete";
            if (m_logger)
                m_logger->LogError("Attempt to read HTTP response headers failed: %s", m_failureReason.c_str());
            answerBody->Reset();
            answerBody->Complete();
            return HttpClient::eErrorDuringReadback;
        }
        const DWORD headerError = headers == HeaderBlock::eUnreadable ? GetLastError() : 0;
        if (headers == HeaderBlock::eUnreadable && m_logger)
            m_logger->LogError("Attempt to read HTTP response headers failed with error %u",
                               static_cast<unsigned int>(headerError));

        // A challenge refuses the credentials its request carried unless it
        // is the next step of their scheme's own exchange.
        const auto refuses = [&](const std::string& sent, const char* field) {
            return !sent.empty() && !ContinuesHandshake(sent, *message.AccessResponseHeaders(), field);
        };
        PassOutcome outcome;
        if (status == HTTP_STATUS_DENIED && message.HasResponseHeader("WWW-Authenticate"))
            outcome = AnswerChallenge(request.get(), server, message, status, refuses(sentScheme, "WWW-Authenticate"));
        else if (status == HTTP_STATUS_PROXY_AUTH_REQ)
            outcome = AnswerChallenge(request.get(), proxy, message, status,
                                      refuses(SentAuthScheme(request.get(), true), "Proxy-Authenticate"));
        else {
            if (headers == HeaderBlock::eUnreadable)
                m_failureReason = "the answer's header lines break the HTTP rules (the system cannot give them: " +
                                  SystemErrorText(headerError) + ")";
            break;
        }
        if (outcome == PassOutcome::eEnd) {
            m_refusalCarriedCredentials = m_credentialsSent;
            // Later calls say what this one ended on.
            m_unansweredSchemes = status == HTTP_STATUS_DENIED && !m_credentialsSent
                                      ? UnansweredSchemesText(*message.AccessResponseHeaders())
                                      : std::string();
            // A refused log-on ends with the server's page, which says what it wants.
            if (status == HTTP_STATUS_DENIED && headers == HeaderBlock::eRead)
                ReadArrivedPage(request.get(), answerBody.Get());
            answerBody->Complete();
            return HttpClient::eResponseReceived;
        }
        // A page that did not end in the short wait is left unread: the next
        // pass goes on a new request, and so on a new connection, with the
        // credentials the challenge chose.
        if (headers == HeaderBlock::eRead && !ReadArrivedPage(request.get(), nullptr) &&
            !openRequest(m_serverScheme != 0, false, server.target))
            return setupFailure;
    }

    // A final answer.
    message.Respond(eHttpStatusCode_FromValue(static_cast<int>(status)));
    if (m_serverAuthState != eAuthSucceeded && m_logger)
        m_logger->LogProgress("HTTP request received response code %u, continuing %s", static_cast<unsigned int>(status),
                              DescribeAuthorization().c_str());
    m_serverAuthState = m_proxyAuthState = eAuthSucceeded;
    if (headers != HeaderBlock::eRead) {
        // Headers that could not be read: no body is read, and the empty one is whole.
        answerBody->Complete();
        return HttpClient::eResponseReceived;
    }
    const bool expectBody = verb != eHttpVerb_HEAD && !(status >= 100 && status < 200) &&
                            status != HTTP_STATUS_NO_CONTENT && status != HTTP_STATUS_NOT_MODIFIED;
    return readBody(expectBody);
}

// ---------------------------------------------------------------------------
// Policy flag words

void HttpClientSSLPolicy::MakePolicy(void* out) const
{
    *static_cast<DWORD*>(out) = WinHttpClientSystem::SecurityFlags(m_bits);
}

void HttpClientSSLProtocolPolicy::MakePolicy(void* out) const
{
    *static_cast<DWORD*>(out) = WinHttpClientSystem::SecureProtocolFlags(m_bits);
}
