#pragma once

// Working state behind HttpClient on Windows: one WinHTTP session and
// connection in synchronous mode, the configuration, and the request road.

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HttpMessage.h"
#include "hvxHttpClient.h"

class WinHttpClientSystem {
public:
    WinHttpClientSystem(ILogging* logger, const std::wstring& host, const std::wstring& basePath,
                        const std::wstring& userAgent, unsigned short port, bool secure, uint32_t sslPolicy,
                        uint32_t protocolPolicy, bool internalEncryption);
    ~WinHttpClientSystem();
    WinHttpClientSystem(const WinHttpClientSystem&) = delete;
    WinHttpClientSystem& operator=(const WinHttpClientSystem&) = delete;

    HttpClient::SendRequestResult SendRequest(const std::wstring& relativeUrl, eHttpVerb verb,
                                              HttpMessage& message);

    // Configuration members of HttpClient.
    void SetAutologonPolicy(bool useAutoLogon, bool second);
    void SetCredentials(const std::wstring& user, const std::wstring& password);
    void ApplyCredentials(const std::wstring& user, const std::wstring& password) { SetCredentials(user, password); }
    void ApplyProxyCredentials(const std::wstring& user, const std::wstring& password);
    void SetProxyLists(const std::wstring& servers, const std::wstring& bypass);
    void ApplyProxySpecification(const HttpClientProxySpec& spec);
    void SetTimeouts(int resolve, int connect, int send, int receive);
    void SuppressInternalEncyption(bool suppress) { m_encryptionSuppressed = suppress; }
    void SetInternalEncryptionKey(const std::string& key) { m_cipherKey = key; }
    void SetLogger(ILogging* logger) { m_logger = logger; }
    // Why the last SendRequest brought no complete answer; empty when it did.
    const std::string& FailureReason() const { return m_failureReason; }
    // Ends a call refused before it reached this object: nothing of an
    // earlier call's outcome stays.
    void RefuseCall(const std::string& reason)
    {
        m_failureReason = reason;
        m_resendReason.clear();
        m_credentialsSent = false;
    }
    bool HasCredentials() const { return !m_user.empty(); }
    bool CredentialsSent() const { return m_credentialsSent; }
    // What made the last SendRequest send its request once more; empty when
    // it did not.
    const std::string& ResendReason() const { return m_resendReason; }

    static std::string AuthSchemeName(uint32_t scheme);
    static std::string AuthSchemeSetText(uint32_t schemes);
    // The WinHTTP flag words of the two policies' bits.
    static DWORD SecurityFlags(uint32_t sslPolicy);
    static DWORD SecureProtocolFlags(uint32_t protocolPolicy);

private:
    enum AuthState : uint32_t { eAuthNone = 0, eAuthFailed = 1, eAuthSucceeded = 2 };
    struct Challenge;
    class RequestHandle;
    enum class PassOutcome;
    enum class HeaderBlock { eRead, eUnreadable, eCutShort, eStatusLineTooLong, eBlockTooLong };

    void Reinitialize();
    HINTERNET OpenConnection();
    void ApplyTimeouts();
    void ApplyProxyOption();
    static void CALLBACK OnWinHttpStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                         DWORD length);

    HINTERNET OpenRequest(const std::wstring& relativeUrl, eHttpVerb verb, HttpMessage& message);
    bool ConfigureRequestSecurity(HINTERNET request);
    bool PrepareRequestBody(HINTERNET request, HttpMessage& message, std::string& body);
    std::string DescribeAuthorization() const;
    HeaderBlock ReadAnswerHeaders(HINTERNET request, HttpMessage& message, std::vector<std::string>& lengths);
    bool ReadAnswerBody(HINTERNET request, HttpMessage& message, bool expectBody,
                        const std::vector<std::string>& lengths);
    // What comes of the answer's body within a refused log-on page's short
    // wait (the page may announce a huge length or never end): a refused
    // log-on's page keeps its start in page, as far as failure texts quote
    // it; a challenge's, which nobody reads (null page), is skipped, not
    // left to the system, which would drain it at the body's pace. True when
    // the body ended, so that the request can carry another pass; otherwise
    // the rest stays unread, and closing the request ends its connection.
    bool ReadArrivedPage(HINTERNET request, HttpMessageBuffer* page);
    bool FailBody(HttpMessageBuffer& body, const std::string& reason, const std::string& logText);
    // refused: the credentials the pass carried to the challenger were refused.
    PassOutcome AnswerChallenge(HINTERNET request, Challenge& challenge, HttpMessage& message, unsigned int status,
                                bool refused);
    // Ends a log-on this call began without a refusal (a transport failure,
    // an answer that is none): later calls are sent.
    void EndLogOnUnrefused();

    void LogEventText(const char* text);

    // "HOST:PORT" as the client has them, for the failure reasons.
    std::string HostPort() const;
    std::string SendFailureReason(DWORD error) const;
    // Whether the pass that failed with error lost a connection kept from an
    // earlier exchange while sending, or before any byte of an answer came
    // and within kKeptLossWindowMs of the request's last byte (of passStart,
    // GetTickCount64 time, when the system did not say when that went).
    bool KeptConnectionLost(DWORD error, bool sending, ULONGLONG passStart) const;
    // The scheme of the credentials the request's last pass carried in its
    // Authorization header (Proxy-Authorization for the proxy); empty when
    // it carried none (an empty Basic pair is none).
    static std::string SentAuthScheme(HINTERNET request, bool proxy);
    std::string ReceiveFailureReason(DWORD error) const;

    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    ILogging* m_logger;
    std::wstring m_host;
    std::wstring m_basePath;
    std::wstring m_userAgent;
    unsigned short m_port;
    bool m_useAutoLogon = false;
    bool m_secondAutoLogon = true;
    std::wstring m_user;
    std::wstring m_password;
    std::wstring m_proxyUser;
    std::wstring m_proxyPassword;
    std::wstring m_proxyServers;
    std::wstring m_proxyBypass;
    uint32_t m_sslPolicy;
    uint32_t m_protocolPolicy;
    int32_t m_resolveTimeout = 1000;
    int32_t m_connectTimeout = 60000;
    int32_t m_sendTimeout = 30000;
    int32_t m_receiveTimeout = 30000;
    bool m_initialised = false;
    bool m_secure;
    bool m_internalEncryption;
    bool m_encryptionSuppressed = false;
    uint32_t m_serverAuthState = eAuthNone;
    uint32_t m_proxyAuthState = eAuthNone;
    uint32_t m_serverSchemes = 0;
    uint32_t m_proxySchemes = 0;
    uint32_t m_serverScheme = 0;
    uint32_t m_proxyScheme = 0;
    std::string m_cipherKey;
    std::string m_failureReason;
    // Whether the request that drew the last answer carried credentials.
    bool m_credentialsSent = false;
    // Whether the request of the last refused log-on carried credentials.
    bool m_refusalCarriedCredentials = false;
    // What the answer of the last refused log-on asked for that this client
    // cannot answer (UnansweredSchemesText); empty when it asked for none.
    std::string m_unansweredSchemes;
    std::string m_resendReason;
    // Why the last set-up failed.
    std::string m_setupReason;

    // What the status callback saw of the current send pass.
    struct PassProgress {
        bool resolved = false;
        bool connected = false;
        // A connection was opened for this pass; without one it used a kept one.
        bool connectedAnew = false;
        DWORD secureFailureFlags = 0;
        // Bytes of the answer's head the system reports received; -1 when it said nothing.
        long long answerBytes = -1;
        // When the request's last byte went (GetTickCount64 time); 0 until it did.
        ULONGLONG sentAt = 0;
    };
    PassProgress m_progress;
};
