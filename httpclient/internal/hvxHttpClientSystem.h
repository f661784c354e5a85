#pragma once

// Working state behind HttpClient: the connection, the exchange in progress
// and the configuration.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "HttpMessage.h"
#include "hvxHttpClient.h"
#include "hvxHttpClientConnection.h"
#include "hvxHttpClientRules.h"
#include "hvxString.h"

// Challenge parameters by name (case-sensitive), and challenges by scheme
// name (case-insensitive).
using AuthParameters = std::unordered_map<std::string, std::string>;
using ChallengeTable = std::unordered_map<std::string, AuthParameters, StringAHashI, StringACompareI>;


// Parses one WWW-Authenticate field value; on failure the error says why.
bool ParseAuthenticateValue(const std::string& value, std::string& scheme, AuthParameters& parameters,
                            std::string& error);

// State of the exchange in progress.
class HttpRequest {
public:
    enum State { eIdle = 0, eReady = 1, eSent = 2, eHeadersRead = 3, eError = 4 };

    explicit HttpRequest(ClientConnection& connection) : m_connection(connection) {}

    bool WriteRequest(const void* body, size_t bodyLength, std::string& error);
    // Whether the server closed or reset a connection kept from an earlier
    // exchange while the request was written (writing), or before the first
    // byte of its answer and within kKeptLossWindowMs of the request's last
    // byte: the request may go once more on a new connection.
    bool KeptConnectionLost(bool writing) const;
    // Why reading an answer's status line and headers failed.
    enum HeaderFailure {
        eRuleBroken,   // a byte the grammar does not allow
        eReadFailed,   // the connection ended, failed or timed out first
        eTooLong       // over kMaxStatusLineSize or kMaxHeaderBlockSize
    };

    bool ReadResponseHeaders(bool& begun, unsigned int& statusCode, bool& statusRead, HeaderFailure& failure,
                             std::string& error);
    // The announced body length; present tells whether the answer carried
    // one. A value that is not a plain number, two values that differ, one
    // over kMaxResponseBody and a transfer coding other than identity fail
    // with the error text.
    bool QueryDataAvailable(size_t& length, bool& present, std::string& error);
    bool QueryAuthSchemes(ChallengeTable& table, std::string& error);
    // Reads count bytes of a body (skipped when destination is null); the
    // body must keep its pace (BodyPace).
    bool ReadData(void* destination, size_t count, std::string& error);
    // Reads a body that ends with the connection into body, failing one
    // over kMaxResponseBody before it takes much more memory than that.
    bool ReadToEnd(HttpMessageBuffer& body, std::string& error);
    // Reads the start of the answer's body into body: at most `most` bytes,
    // for at most waitMs; what came by then is kept, a chunked body's data
    // without its framing. The rest stays unread, so the connection cannot
    // carry another exchange (state eError).
    void ReadBodyStart(HttpMessageBuffer& body, size_t most, int waitMs);
    void Finish();

    // Whether the answer now read can carry a body at all.
    bool AnswerHasBody() const;
    // Whether the answer's body comes in chunks (its last transfer coding).
    bool BodyIsChunked() const;
    // Whether the answer's body ends only where the connection ends.
    bool BodyEndsWithConnection() const;
    // Whether the server keeps the connection open after this answer.
    bool KeepsConnection() const;

    int state = eIdle;
    std::string verbText;
    std::string path;
    // Value of the Host header: the host, with the port unless it is the
    // scheme's default; an IPv6 address in brackets.
    std::string hostHeader;
    bool secure = false;
    bool headRequest = false;
    unsigned int statusCode = 0;
    std::string protocol;
    bool answerBegun = false;
    // The last WriteRequest went out on a connection that had carried a
    // request before, not on one opened for it.
    bool keptConnection = false;
    // SteadyMs time at which the request was written.
    long long writtenAt = 0;
    // SteadyMs time from which the wait for the answer's status line and
    // headers counts: writtenAt, or for a request sent once more, earlier by
    // the time the lost copy waited for its answer.
    long long answerFrom = 0;
    // Why the last step failed, in the words of GetFailureReason.
    std::string reason;
    HttpHeaderMap* requestHeaders = nullptr;
    HttpHeaderMap* responseHeaders = nullptr;
    std::string scheme;
    std::string user;
    std::string password;
    // Whether the last request written carried a user's credentials.
    bool credentialsSent = false;

private:
    void DrainAnswer();
    // Reads up to want bytes into `into` (skips them when it is null) for at
    // most waitMs (or the receive time-out, when shorter), stopping early
    // once whole says the bytes so far are complete; returns how many came.
    size_t ReadWithin(unsigned char* into, size_t want, int waitMs,
                      bool (*whole)(const unsigned char*, size_t) = nullptr);
    // The reason for a body that stopped after got bytes, of count when
    // count is not zero; ended: the peer closed the connection in order.
    std::string BodyFailure(size_t got, size_t count, bool ended, const std::string& error) const;

    ClientConnection& m_connection;
};

class HttpClientSystem {
public:
    HttpClientSystem(ILogging* logger, const std::wstring& host, const std::wstring& basePath,
                     const std::wstring& userAgent, unsigned short port, bool secure, unsigned int sslPolicy,
                     unsigned int protocolPolicy, bool internalEncryption);
    ~HttpClientSystem();
    HttpClientSystem(const HttpClientSystem&) = delete;
    HttpClientSystem& operator=(const HttpClientSystem&) = delete;

    HttpClient::SendRequestResult SendRequest(const std::wstring& relativeUrl, eHttpVerb verb,
                                              HttpMessage& message);

    void Reinitialize();
    void OpenConnection();
    void ApplyTimeouts();
    void SelectAuthScheme();
    std::string SupportedSchemesText() const;
    std::string DescribeAuthorization() const;

    // Configuration members of HttpClient.
    void SetAutologonPolicy(bool useAutoLogin, bool second);
    void ApplyCredentials(const std::wstring& user, const std::wstring& password);
    void ApplyProxyCredentials(const std::wstring& user, const std::wstring& password);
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
        m_request.credentialsSent = false;
    }
    bool HasCredentials() const { return !m_user.empty(); }
    bool CredentialsSent() const { return m_request.credentialsSent; }
    // What made the last SendRequest send its request once more; empty when
    // it did not.
    const std::string& ResendReason() const { return m_resendReason; }

private:
    void PrepareRequest(const std::wstring& relativeUrl, eHttpVerb verb, HttpMessage& message);
    HttpClient::SendRequestResult ReadBody(HttpMessage& message, bool encrypted);
    // Ends a call on a refused log-on: its status, the start of its page.
    HttpClient::SendRequestResult EndRefusedLogOn(HttpMessage& message, eHttpStatusCode status, bool headersRead);
    // Ends a log-on this call began without a refusal (a transport failure,
    // an answer that is none): later calls are sent.
    void EndLogOnUnrefused();
    HttpClient::SendRequestResult FailRead(HttpMessageBuffer& body, const char* format, const std::string& error);
    // True when the request is to go once more on a new connection (see
    // HttpRequest::KeptConnectionLost); resent: whether this call did so
    // already; writing: whether the write failed, not the read after it.
    bool ResendOnNewConnection(bool& resent, bool writing);
    // Ends a call that brought no complete answer: the reason is kept.
    HttpClient::SendRequestResult Fail(HttpClient::SendRequestResult result, const std::string& reason);
    void Event(const char* text);
    void Progress(const std::string& text);
    void Warning(const std::string& text);
    void Error(const std::string& text);

    ClientConnection m_connection;
    HttpRequest m_request;
    ILogging* m_logger;
    std::string m_host;
    std::string m_basePath;
    std::wstring m_userAgent;
    unsigned short m_port;
    bool m_useAutoLogin = false;
    bool m_secondAutoLogin = true;
    std::string m_user;
    std::string m_password;
    std::wstring m_proxyUser;
    std::wstring m_proxyPassword;
    std::wstring m_proxyServers;
    std::wstring m_proxyBypass;
    unsigned int m_sslPolicy;
    unsigned int m_protocolPolicy;
    int m_resolveTimeout = 1000;
    int m_connectTimeout = 60000;
    int m_sendTimeout = 30000;
    int m_receiveTimeout = 30000;
    bool m_initialised = false;
    bool m_secure;
    bool m_internalEncryption;
    bool m_encryptionSuppressed = false;
    int m_serverAuthState = 0;
    int m_proxyAuthState = 0;
    ChallengeTable m_challenges;
    std::string m_chosenScheme;
    // Whether the request of the last refused log-on carried credentials, and
    // what its answer asked for that this client cannot answer
    // (UnansweredSchemesText; empty when it asked for none).
    bool m_refusalCarriedCredentials = false;
    std::string m_unansweredSchemes;
    // Whether a proxy's 407, not the server, ended the last log-on.
    bool m_proxyAsked = false;
    std::string m_cipherKey;
    std::string m_failureReason;
    std::string m_resendReason;
    // What happened to the connection of a request being sent again, until
    // the pass that sends it is over (KeptLossText).
    std::string m_resendLoss;
    bool m_proxyNoticeGiven = false;
};
