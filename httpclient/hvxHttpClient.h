#pragma once

// Synchronous HTTP/1.0 and HTTPS client: one object talks to one server
// over one keep-alive connection.

#include <cstddef>
#include <string>
#include <vector>

#include "HttpMessage.h"
#include "SmartPtr.h"
#include "hvxHttpClientExport.h"
#include "hvxHttpEnums.h"

#if defined(_WIN32)
class WinHttpClientSystem;
#else
class HttpClientSystem;
#endif

// Logger the host supplies to the HTTP client (or null). The formats are
// printf-style; "%S" is a wide-text argument.
class HVXHTTPCLIENT_API ILogging {
public:
    virtual ~ILogging();
    virtual void LogEvent(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void LogProgress(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void LogWarning(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void LogError(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Not called by the client; hosts may use it for their own detail.
    virtual void LogDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Certificate checks a secure client may relax. With no bit set (the
// default) every check is on.
class HVXHTTPCLIENT_API HttpClientSSLPolicy {
public:
    enum fSSLPolicy { eIgnoreCA = 0, eIgnoreDate = 1, eIgnoreCN = 2, eIgnoreUsage = 3 };

    HttpClientSSLPolicy() : m_bits(0) {}
    HttpClientSSLPolicy(const HttpClientSSLPolicy&) = default;
    HttpClientSSLPolicy& operator=(const HttpClientSSLPolicy&) = default;

    void SetOption(fSSLPolicy option) { m_bits |= 1u << option; }
    void ClearOption(fSSLPolicy option) { m_bits &= ~(1u << option); }
    void EnableOption(fSSLPolicy option, bool enable)
    {
        if (enable)
            SetOption(option);
        else
            ClearOption(option);
    }
    unsigned int GetValue() const { return m_bits; }
#if defined(_WIN32)
    // Writes the WinHTTP security flags that relax the checks of the bits
    // into the DWORD at out.
    void MakePolicy(void* out) const;
#endif

    static HttpClientSSLPolicy Default();
    // Names ("ignoreca", "ignoredate", "ignorecn", "ignoreusage") separated by
    // any of the delimiters, compared without regard to case; unknown names
    // are ignored.
    static HttpClientSSLPolicy FromString(const std::string& text, std::string delimiters);

private:
    explicit HttpClientSSLPolicy(unsigned int bits) : m_bits(bits) {}
    unsigned int m_bits;
};

// Protocol versions a secure client may use. With no bit set TLS 1.2 is the
// lowest version accepted, and the newer ones the system speaks (TLS 1.3)
// are accepted too.
class HVXHTTPCLIENT_API HttpClientSSLProtocolPolicy {
public:
    enum fSSLProtocolPolicy { eSSL2 = 0, eSSL3 = 1, eTLS1_0 = 2, eTLS1_1 = 3, eTLS1_2 = 4 };

    HttpClientSSLProtocolPolicy() : m_bits(0) {}
    HttpClientSSLProtocolPolicy(const HttpClientSSLProtocolPolicy&) = default;
    HttpClientSSLProtocolPolicy& operator=(const HttpClientSSLProtocolPolicy&) = default;

    void SetOption(fSSLProtocolPolicy option) { m_bits |= 1u << option; }
    void ClearOption(fSSLProtocolPolicy option) { m_bits &= ~(1u << option); }
    void EnableOption(fSSLProtocolPolicy option, bool enable)
    {
        if (enable)
            SetOption(option);
        else
            ClearOption(option);
    }
    unsigned int GetValue() const { return m_bits; }
#if defined(_WIN32)
    // Writes the WinHTTP secure-protocol flags of the bits into the DWORD at out.
    void MakePolicy(void* out) const;
#endif

    // TLS 1.2.
    static HttpClientSSLProtocolPolicy Default();
    // Names "ssl2.0", "ssl3.0", "tls1.0", "tls1.1", "tls1.2" as for HttpClientSSLPolicy.
    static HttpClientSSLProtocolPolicy FromString(const std::string& text, std::string delimiters);

private:
    explicit HttpClientSSLProtocolPolicy(unsigned int bits) : m_bits(bits) {}
    unsigned int m_bits;
};

struct HVXHTTPCLIENT_API HttpClientProxyServerSpec {
    HttpClientProxyServerSpec() = default;
    HttpClientProxyServerSpec(const HttpClientProxyServerSpec&) = default;
    HttpClientProxyServerSpec(HttpClientProxyServerSpec&&) = default;
    HttpClientProxyServerSpec& operator=(const HttpClientProxyServerSpec&) = default;
    HttpClientProxyServerSpec& operator=(HttpClientProxyServerSpec&&) = default;

    // scheme://host:port
    std::string ToString() const;

    std::string scheme;
    std::string host;
    int port = 0;
};

class HVXHTTPCLIENT_API HttpClientProxySpec {
public:
    HttpClientProxySpec() = default;
    HttpClientProxySpec(const HttpClientProxySpec&) = default;
    HttpClientProxySpec(HttpClientProxySpec&&) = default;
    HttpClientProxySpec& operator=(const HttpClientProxySpec&) = default;
    HttpClientProxySpec& operator=(HttpClientProxySpec&&) = default;

    void AddProxyServer(const HttpClientProxyServerSpec& server) { m_servers.push_back(server); }
    void AddProxyBypass(const std::string& host) { m_bypass.push_back(host); }
    // The entries in the order added, joined by semicolons.
    std::string ProxyServerString() const;
    std::string ProxyBypassString() const;

private:
    std::vector<HttpClientProxyServerSpec> m_servers;
    std::vector<std::string> m_bypass;
};

class HVXHTTPCLIENT_API HttpClient : public SmartPtrTarget_ts {
public:
    enum SendRequestResult {
        eResponseReceived = 0,
        eNoAttemptMade = 1,
        eNotInitialized = 2,
        eFailedToOpenRequest = 3,
        eFailedToConfigureRequest = 4,
        eFailedToSetProxyAuthScheme = 5,
        eFailedToSendRequest = 6,
        eFailedToReceiveResponse = 7,
        eFailedToQueryResponseHeaders = 8,
        eErrorDuringReadback = 9
    };

    // Longest status line, and longest header block (status line, header
    // lines and the blank line after them), read from an answer; a longer
    // one fails the call with eErrorDuringReadback and closes the connection.
    static constexpr size_t kMaxStatusLineSize = 100 * 1024;
    static constexpr size_t kMaxHeaderBlockSize = 300 * 1024;

    static SmartPtr<HttpClient> CreateOne(ILogging* logger, const std::wstring& host, std::wstring basePath,
                                          unsigned short port, bool internalEncryption);
    static SmartPtr<HttpClient> CreateOne(const std::wstring& userAgent, ILogging* logger, const std::wstring& host,
                                          std::wstring basePath, unsigned short port, bool internalEncryption);
    static SmartPtr<HttpClient> CreateOneSecure(ILogging* logger, const std::wstring& host, std::wstring basePath,
                                                unsigned short port, bool internalEncryption);
    static SmartPtr<HttpClient> CreateOneSecure(const std::wstring& userAgent, ILogging* logger,
                                                const std::wstring& host, std::wstring basePath, unsigned short port,
                                                HttpClientSSLPolicy sslPolicy,
                                                HttpClientSSLProtocolPolicy protocolPolicy, bool internalEncryption);
    // Null when the URL is not an http or https URL with a path, its port
    // cannot be read, or it holds a space, a control character or DEL.
    static SmartPtr<HttpClient> CreateOneFromURL(ILogging* logger, const std::wstring& url,
                                                 const std::wstring& sslPolicy, const std::wstring& protocolPolicy,
                                                 bool internalEncryption);
    static SmartPtr<HttpClient> CreateOneFromURL(ILogging* logger, const std::wstring& url);

    ~HttpClient() override;

    void SetAutologonPolicy(bool useAutoLogin, bool second);
    void ApplyCredentials(const std::wstring& user, const std::wstring& password);
    void ApplyCredentials(const std::wstring& domain, const std::wstring& user, const std::wstring& password);
    void ApplyProxyCredentials(const std::wstring& user, const std::wstring& password);
    void ApplyProxyCredentials(const std::wstring& domain, const std::wstring& user, const std::wstring& password);
    void ApplyProxySpecification(const HttpClientProxySpec& spec);
    // Milliseconds; resolve and connect together bound opening a connection,
    // send and receive bound each single wait for the socket. The receive
    // time-out also bounds the status line and headers of an answer as a
    // whole (from the writing of the request), and a body must bring at
    // least 1 KiB (or the rest, when less) within each receive time-out.
    void SetTimeouts(int resolve, int connect, int send, int receive);
    void SuppressInternalEncyption(bool suppress);
    // Replaces the logger given at creation (null: none); not owned.
    void SetLogger(ILogging* logger);
    // Key of the internal body cipher; it must match the server's. Unset by
    // default, and a client with internal encryption on sends nothing
    // until it is set.
    void SetInternalEncryptionKey(const std::string& key);

    std::wstring GetURI() const;

    static const char* SendRequestResultString(SendRequestResult result);

    // Why the last SendRequest brought no complete answer, in words a user
    // can act on ("connection refused by 127.0.0.1:9", "no answer within
    // 2000 ms", "the answer ended after 3 of 120 bytes"); empty when the
    // status line, the headers and the whole body arrived.
    std::string GetFailureReason() const;
    // Whether a user name is set for the server.
    bool HasCredentials() const;
    // Whether the request that drew the last answer carried credentials for
    // the server (a user's; on Windows also the logged-on user's identity
    // under automatic logon), so that a refused log-on can tell refused
    // credentials from missing ones.
    bool CredentialsSent() const;
    // The authentication schemes this client can answer, as challenges
    // name them ("Basic" on Linux).
    static std::vector<std::string> AnsweredAuthSchemes();
    // What the "WWW-Authenticate" challenges of an answer ask for when this
    // client answers none of the schemes they name: "NTLM or Negotiate,
    // which this client cannot answer; it answers Basic" (at most a few
    // schemes named, each cut short); empty when they name one it answers,
    // or none.
    static std::string UnansweredSchemes(HttpMessage& answer);
    // What made the last SendRequest send its request a second time ("the
    // kept-alive connection was closed by the server before any answer; the
    // request was sent again on a new connection"); empty when it sent it once.
    std::string GetResendReason() const;

    // One exchange over the kept connection. When the server closes or resets
    // a connection kept from an earlier exchange while the request is written,
    // or before one byte of the answer came and within half a second of the
    // request's last byte (its idle time-out, a proxy that closes after each
    // answer), the request goes once more, unchanged, on a new connection, and
    // the logger gets a warning; after a time-out, a later end or once an
    // answer began it does not. The receive time-out counts from the first
    // copy's writing. Credentials that the server (or a proxy) refused go out
    // no more within the call, whichever pass carried them: an account
    // lock-out policy counts every refused try.
    SendRequestResult SendRequest(const std::wstring& relativeUrl, eHttpVerb verb, SmartPtr<HttpMessage> message);

#if defined(_WIN32)
    // SendRequest with the verb of the name.
    SendRequestResult Request_GET(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_HEAD(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_POST(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_PUT(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_DELETE(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_TRACE(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_CONNECT(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_TRACK(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_MOVE(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_COPY(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_PROPFIND(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_PROPPATCH(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_MKCOL(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_LOCK(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_UNLOCK(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_SEARCH(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_HVXPARAMS(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_HVXMAP(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
    SendRequestResult Request_HVXREVERT(const std::wstring& relativeUrl, SmartPtr<HttpMessage> message);
#endif

protected:
    HttpClient(const std::wstring& userAgent, ILogging* logger, const std::wstring& host,
               const std::wstring& basePath, unsigned short port, bool secure, HttpClientSSLPolicy sslPolicy,
               HttpClientSSLProtocolPolicy protocolPolicy, bool internalEncryption);

private:
#if defined(_WIN32)
    WinHttpClientSystem* m_system;
#else
    HttpClientSystem* m_system;
#endif
    ILogging* m_logger;
    std::wstring m_host;
    std::wstring m_basePath;
    std::wstring m_userAgent;
    unsigned short m_port;
    HttpClientSSLPolicy m_sslPolicy;
    HttpClientSSLProtocolPolicy m_protocolPolicy;
    bool m_secure;
    // A public copy like the others; the implementation record acts on its own.
    [[maybe_unused]] bool m_internalEncryption;
};
