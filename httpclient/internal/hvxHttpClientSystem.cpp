#include "hvxHttpClientSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "hvxCryptoAES.h"
#include "hvxCryptoDigest.h"
#include "hvxHttpClientFormat.h"

namespace {

const size_t kReadChunk = 64 * 1024;
// Largest unread body skipped to keep a connection for the next request.
const size_t kDrainedBodyBytes = 64 * 1024;

// The pace a body must keep: at least kBodyPaceBytes, or all that is left
// when that is less, within each receive time-out. Each single wait is
// bounded by the time-out anyway; the pace also stops a server that trickles
// a byte now and then from holding the call for as long as it likes.
class BodyPace {
public:
    // left: bytes the body still has, SIZE_MAX when that is not known.
    BodyPace(ConnectionStream& stream, int windowMs, size_t left)
        : m_stream(stream), m_windowMs(windowMs), m_left(left)
    {
        Start();
    }
    ~BodyPace() { m_stream.SetReadDeadline(kNoDeadline); }
    BodyPace(const BodyPace&) = delete;
    BodyPace& operator=(const BodyPace&) = delete;

    void Count(size_t n)
    {
        m_got += n;
        if (m_left != SIZE_MAX)
            m_left -= n < m_left ? n : m_left;
        if (m_got >= m_need)
            Start();
    }

private:
    void Start()
    {
        m_got = 0;
        m_need = m_left < kBodyPaceBytes ? m_left : kBodyPaceBytes;
        m_stream.SetReadDeadline(m_windowMs < 0 ? kNoDeadline : SteadyMs() + m_windowMs);
    }

    ConnectionStream& m_stream;
    const int m_windowMs;
    size_t m_left;
    size_t m_got = 0;
    size_t m_need = 0;
};

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<unsigned char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The data of the chunks at the start of a chunked body (size bytes at raw,
// which may end anywhere): copied to out (raw itself will do; null copies
// nothing), its length returned. ended tells whether the last chunk (of
// size 0) came. Chunk extensions are skipped; what does not parse ends it.
size_t Unchunk(const unsigned char* raw, size_t size, unsigned char* out, bool& ended)
{
    ended = false;
    size_t in = 0;
    size_t made = 0;
    while (in < size) {
        size_t length = 0;
        size_t digits = 0;
        for (int digit; in < size && (digit = HexDigit(raw[in])) >= 0; ++in, ++digits) {
            if (length > (SIZE_MAX >> 4))
                return made;
            length = length * 16 + static_cast<size_t>(digit);
        }
        if (digits == 0)
            return made;
        while (in < size && raw[in] != '\n')
            ++in;
        if (in++ == size)
            return made;
        if (length == 0) {
            ended = true;
            return made;
        }
        const size_t take = length < size - in ? length : size - in;
        if (out)
            memmove(out + made, raw + in, take);
        made += take;
        in += take;
        if (take < length)
            return made;
        in += in < size && raw[in] == '\r';
        in += in < size && raw[in] == '\n';
    }
    return made;
}

bool ChunkedBodyEnded(const unsigned char* raw, size_t size)
{
    bool ended = false;
    Unchunk(raw, size, nullptr, ended);
    return ended;
}

}  // namespace

// ---------------------------------------------------------------------------
// HttpRequest

void HttpRequest::DrainAnswer()
{
    // The unread body of the last answer goes before the connection is used again.
    if (!AnswerHasBody()) {
        state = eReady;
        return;
    }
    size_t length = 0;
    bool present = false;
    std::string ignored;
    if (!QueryDataAvailable(length, present, ignored) || (!present && BodyEndsWithConnection())) {
        state = eError;
        return;
    }
    // Past a small page a new connection is cheaper than the rest of the
    // body, which may be huge or stall (a refused log-on's page, say). A
    // small one that trickles or stalls is not waited for either: it would
    // hold the next pass of a log-on.
    if (length > kDrainedBodyBytes)
        state = eError;
    else
        state = ReadWithin(nullptr, length, kRefusedPageWaitMs) == length ? eReady : eError;
}

size_t HttpRequest::ReadWithin(unsigned char* into, size_t want, int waitMs,
                               bool (*whole)(const unsigned char*, size_t))
{
    ConnectionStream& stream = m_connection.Stream();
    const int receive = m_connection.ReceiveTimeout();
    stream.SetReadDeadline(SteadyMs() + (receive >= 0 && receive < waitMs ? receive : waitMs));
    std::string error;
    size_t got = 0;
    while (got < want && !(whole && whole(into, got))) {
        size_t n = 0;
        bool ended = false;
        if (!stream.ReadSome(into ? into + got : nullptr, want - got, n, ended, error) || ended)
            break;
        got += n;
    }
    stream.SetReadDeadline(kNoDeadline);
    return got;
}

std::string HttpRequest::BodyFailure(size_t got, size_t count, bool ended, const std::string& error) const
{
    const ConnectionStream::Failure failure = m_connection.Stream().LastFailure();
    if (failure == ConnectionStream::eTimedOut)
        return BodyStalledReason(got, count != 0, count, m_connection.ReceiveTimeout());
    if ((ended || failure == ConnectionStream::ePeerClosed) && count)
        return BodyEndedReason(got, true, count);
    return FormatString("receiving the answer from %s failed: %s", m_connection.Peer().c_str(), error.c_str());
}

bool HttpRequest::ReadData(void* destination, size_t count, std::string& error)
{
    ConnectionStream& stream = m_connection.Stream();
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    BodyPace pace(stream, m_connection.ReceiveTimeout(), count);
    size_t got = 0;
    while (got < count) {
        size_t n = 0;
        bool ended = false;
        if (!stream.ReadSome(bytes ? bytes + got : nullptr, count - got, n, ended, error) || ended) {
            if (ended)
                error = "connection reset by peer";
            reason = BodyFailure(got, count, ended, error);
            state = eError;
            return false;
        }
        got += n;
        pace.Count(n);
    }
    state = eReady;
    return true;
}

bool HttpRequest::ReadToEnd(HttpMessageBuffer& body, std::string& error)
{
    ConnectionStream& stream = m_connection.Stream();
    BodyPace pace(stream, m_connection.ReceiveTimeout(), SIZE_MAX);
    // One byte past the limit shows that the body is over it; the block
    // grows to that and no further.
    const size_t most = kMaxResponseBody + 1;
    const size_t start = body.BufferSize();
    size_t total = 0;
    for (;;) {
        if (body.WriteSegmentSize() == 0) {
            const size_t room = most - total;
            try {
                body.Allocate(room < kReadChunk ? room : kReadChunk, start + most);
            } catch (const std::bad_alloc&) {
                error = "out of memory";
                reason = FormatString("no memory for the answer's %s body",
                                      FormatByteSize(static_cast<double>(total + kReadChunk)).c_str());
                state = eError;
                return false;
            }
        }
        const size_t room = most - total;
        const size_t want = body.WriteSegmentSize() < room ? body.WriteSegmentSize() : room;
        size_t got = 0;
        bool ended = false;
        if (!stream.ReadSome(body.WriteSegmentPtr(), want, got, ended, error)) {
            reason = BodyFailure(total, 0, false, error);
            state = eError;
            return false;
        }
        if (ended)
            break;
        total += got;
        body.Commit(got);
        pace.Count(got);
        if (total > kMaxResponseBody) {
            error = FormatString("answer body exceeds the limit of %zu bytes", kMaxResponseBody);
            reason = BodyOverLimitReason(-1);
            state = eError;
            return false;
        }
    }
    state = eReady;
    return true;
}

void HttpRequest::ReadBodyStart(HttpMessageBuffer& body, size_t most, int waitMs)
{
    state = eError;
    if (!AnswerHasBody())
        return;
    size_t length = 0;
    bool present = false;
    std::string error;
    const bool readable = QueryDataAvailable(length, present, error);
    // Only the start of a chunked page is read, so its framing is undone
    // here; a client that reads no chunked body can still quote it.
    const bool chunked = !readable && BodyIsChunked();
    if (!readable && !present && !chunked)
        return;
    // A length past the body cap is no obstacle: only the start is read.
    size_t want = most;
    if (!present && !chunked)
        want = BodyEndsWithConnection() ? most : 0;
    else if (readable)
        want = length < most ? length : most;
    if (want == 0)
        return;
    try {
        body.Allocate(want);
    } catch (const std::bad_alloc&) {
        return;
    }
    unsigned char* into = static_cast<unsigned char*>(body.WriteSegmentPtr());
    size_t got = ReadWithin(into, want, waitMs, chunked ? ChunkedBodyEnded : nullptr);
    if (chunked) {
        bool ended = false;
        got = Unchunk(into, got, into, ended);
    }
    body.Commit(got);
}

void HttpRequest::Finish()
{
    if (state == eHeadersRead)
        DrainAnswer();
    // A server that does not keep the connection closes it after its
    // answer; the next request starts on a fresh one instead of racing it.
    if ((state == eError || (answerBegun && !KeepsConnection())) && m_connection.IsOpen())
        m_connection.Close();
    answerBegun = false;
    state = eIdle;
}

bool HttpRequest::WriteRequest(const void* body, size_t bodyLength, std::string& error)
{
    error.clear();
    keptConnection = false;
    if (state == eHeadersRead)
        DrainAnswer();
    if ((state == eError || (answerBegun && !KeepsConnection())) && m_connection.IsOpen())
        m_connection.Close();
    answerBegun = false;
    // A kept-alive connection the server has closed meanwhile is replaced
    // before anything is written on it; one that it closes while the
    // request is on its way shows as a failure KeptConnectionLost names.
    if (m_connection.IsOpen() && m_connection.Stream().IsStale())
        m_connection.Close();
    if (!m_connection.IsOpen()) {
        std::string connectError;
        if (!m_connection.Connect(connectError)) {
            error = FormatString("Following previous error, failed to re-open client connection with error: %s",
                                 connectError.c_str());
            reason = m_connection.FailureReason();
            return false;
        }
        state = eReady;
    }
    keptConnection = m_connection.RequestsWritten() != 0;
    m_connection.CountRequest();

    std::string head;
    head.reserve(256);
    head += verbText;
    head += ' ';
    head += path.empty() ? std::string("/") : path;
    head += " HTTP/1.0\r\n";
    // Servers and proxies that host several sites pick one by this line; a
    // Host header of the caller's own stands instead of it.
    bool hasHost = false;
    for (const auto& header : *requestHeaders)
        hasHost = hasHost || strcasecmp(header.first.c_str(), "Host") == 0;
    if (!hasHost) {
        head += "Host: ";
        head += hostHeader;
        head += "\r\n";
    }
    bool hasConnection = false;
    for (const auto& header : *requestHeaders) {
        head += header.first;
        head += ": ";
        head += header.second;
        head += "\r\n";
        if (strcasecmp(header.first.c_str(), "Connection") == 0)
            hasConnection = true;
    }
    credentialsSent = false;
    if (scheme == "Basic") {
        // An empty user and password is no one's credentials.
        credentialsSent = !(user.empty() && password.empty());
        std::string encoded;
        Insecure::Crypto_Base64::Encode(user + ":" + password, &encoded);
        head += "Authorization: Basic ";
        head += encoded;
        head += "\r\n";
    }
    if (!hasConnection)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";

    ConnectionStream& stream = m_connection.Stream();
    size_t written = 0;
    if (!stream.Write(head.data(), head.size(), written, error) ||
        (bodyLength && !stream.Write(body, bodyLength, written, error)) || !stream.Flush(error)) {
        reason = FormatString("sending the request to %s failed: %s", m_connection.Peer().c_str(), error.c_str());
        return false;
    }
    writtenAt = SteadyMs();
    state = eSent;
    return true;
}

bool HttpRequest::KeptConnectionLost(bool writing) const
{
    // A time-out is no loss: the server may be working on the request. Nor
    // is an end that comes long after the request arrived: the server may
    // have acted on it first. A request not written whole was not acted on.
    if (!keptConnection || m_connection.Stream().LastFailure() != ConnectionStream::ePeerClosed)
        return false;
    return writing || SteadyMs() - writtenAt <= kKeptLossWindowMs;
}

// ---------------------------------------------------------------------------
// HttpClientSystem

HttpClientSystem::HttpClientSystem(ILogging* logger, const std::wstring& host, const std::wstring& basePath,
                                   const std::wstring& userAgent, unsigned short port, bool secure,
                                   unsigned int sslPolicy, unsigned int protocolPolicy, bool internalEncryption)
    : m_request(m_connection),
      m_logger(logger),
      m_host(ConvertString_Wide_to_UTF8(host)),
      m_basePath(ConvertString_Wide_to_UTF8(basePath)),
      m_userAgent(userAgent),
      m_port(port),
      m_sslPolicy(sslPolicy),
      m_protocolPolicy(protocolPolicy),
      m_secure(secure),
      m_internalEncryption(internalEncryption)
{
    m_challenges.max_load_factor(1.0f);
    m_challenges.reserve(10);
    m_connection.SetTlsPolicies(sslPolicy, protocolPolicy);
    TlsLibraryAcquire();
}

HttpClientSystem::~HttpClientSystem()
{
    if (m_connection.IsOpen())
        m_connection.Close();
    TlsLibraryRelease();
}

void HttpClientSystem::Event(const char* text)
{
    if (m_logger)
        m_logger->LogEvent("%s", text);
}

void HttpClientSystem::Progress(const std::string& text)
{
    if (m_logger)
        m_logger->LogProgress("%s", text.c_str());
}

void HttpClientSystem::Warning(const std::string& text)
{
    if (m_logger)
        m_logger->LogWarning("%s", text.c_str());
}

void HttpClientSystem::Error(const std::string& text)
{
    if (m_logger)
        m_logger->LogError("%s", text.c_str());
}

void HttpClientSystem::SetAutologonPolicy(bool useAutoLogin, bool second)
{
    if (useAutoLogin != m_useAutoLogin || second != m_secondAutoLogin) {
        Event("New 'use auto-login' policy requires connection reset operation");
        m_initialised = false;
    }
    m_useAutoLogin = useAutoLogin;
    m_secondAutoLogin = second;
    if (useAutoLogin) {
        m_user.clear();
        m_password.clear();
        // Requests under auto-login go without the credentials just dropped.
        m_request.scheme.clear();
        m_request.user.clear();
        m_request.password.clear();
    }
    m_serverAuthState = 0;
    m_unansweredSchemes.clear();
    Event("New 'use auto-login' policy applied to HTTP Client");
}

void HttpClientSystem::ApplyCredentials(const std::wstring& user, const std::wstring& password)
{
    m_user = ConvertString_Wide_to_UTF8(user);
    m_password = ConvertString_Wide_to_UTF8(password);
    // The next request carries the new credentials, never the replaced ones.
    m_request.user = m_user;
    m_request.password = m_password;
    Event("New authentication credentials requires connection reset operation");
    m_initialised = false;
    m_useAutoLogin = false;
    m_secondAutoLogin = true;
    m_serverAuthState = 0;
    m_unansweredSchemes.clear();
    Event("New authentication credentials applied to HTTP Client");
}

void HttpClientSystem::ApplyProxyCredentials(const std::wstring& user, const std::wstring& password)
{
    m_proxyUser = user;
    m_proxyPassword = password;
    m_proxyAuthState = 0;
    Event("New proxy authentication credentials applied to HTTP Client");
}

void HttpClientSystem::ApplyProxySpecification(const HttpClientProxySpec& spec)
{
    m_proxyServers = ConvertString_UTF8_to_Wide(spec.ProxyServerString());
    m_proxyBypass = ConvertString_UTF8_to_Wide(spec.ProxyBypassString());
    if (m_logger) {
        m_logger->LogEvent("New proxy settings applied to HTTP Client - server '%S' bypass '%S'",
                           m_proxyServers.c_str(), m_proxyBypass.c_str());
        // A user who set a proxy must not believe it is in use.
        if (!m_proxyNoticeGiven && !(m_proxyServers.empty() && m_proxyBypass.empty())) {
            m_logger->LogWarning(
                "Proxy settings are stored but not used by this build: connections go straight to the server");
            m_proxyNoticeGiven = true;
        }
    }
}

void HttpClientSystem::SetTimeouts(int resolve, int connect, int send, int receive)
{
    m_resolveTimeout = resolve;
    m_connectTimeout = connect;
    m_sendTimeout = send;
    m_receiveTimeout = receive;
    if (m_initialised)
        ApplyTimeouts();
}

void HttpClientSystem::ApplyTimeouts()
{
    m_connection.SetTimeouts(m_resolveTimeout, m_connectTimeout, m_sendTimeout, m_receiveTimeout);
}

void HttpClientSystem::Reinitialize()
{
    if (m_logger)
        m_logger->LogEvent("Re-Initialization of HTTP Client system [%p] started", static_cast<void*>(this));
    if (m_connection.IsOpen())
        m_connection.Close();
    m_initialised = false;
    // The configured time-outs govern the first connection too.
    ApplyTimeouts();
    OpenConnection();
    if (m_connection.IsOpen())
        m_initialised = true;
}

void HttpClientSystem::OpenConnection()
{
    const unsigned int port = m_port ? m_port : (m_secure ? 443 : 80);
    std::string error;
    if (m_connection.Open(BareHost(m_host), port, m_secure, error)) {
        if (m_logger)
            m_logger->LogEvent("Opened client connection to Server URL: '%s'", m_host.c_str());
    } else {
        Error(FormatString("Failed to open client connection\nServer URL: %s\nError: %s", m_host.c_str(),
                           error.c_str()));
    }
}

std::string HttpClientSystem::DescribeAuthorization() const
{
    if (!m_chosenScheme.empty())
        return FormatString("with authorization scheme %s", m_chosenScheme.c_str());
    if (m_useAutoLogin)
        return "using automated login";
    return "without authorization scheme";
}

void HttpClientSystem::PrepareRequest(const std::wstring& relativeUrl, eHttpVerb verb, HttpMessage& message)
{
    std::string path = m_basePath + ConvertString_Wide_to_UTF8(relativeUrl);
    const HttpArgumentMap* arguments = message.AccessRequestArguments();
    if (!arguments->empty()) {
        char separator = '?';
        for (const auto& argument : *arguments) {
            path += separator;
            path += argument.first;
            path += '=';
            path += argument.second;
            separator = '&';
        }
    }
    m_request.verbText = eHttpVerb_ToString(verb);
    m_request.path = std::move(path);
    if (m_logger)
        m_logger->LogEvent("Sending HTTP Request '%s' to '%s'", m_request.verbText.c_str(), m_request.path.c_str());
    m_request.secure = m_secure;
    // The port is named unless it is the scheme's own.
    m_request.hostHeader =
        m_port == 0 || m_port == (m_secure ? 443 : 80) ? UrlHost(m_host) : HostPort(m_host, m_port);
    m_request.headRequest = verb == eHttpVerb_HEAD;
    m_request.state = HttpRequest::eReady;
}

HttpClient::SendRequestResult HttpClientSystem::Fail(HttpClient::SendRequestResult result,
                                                     const std::string& reason)
{
    m_failureReason = reason;
    return result;
}

HttpClient::SendRequestResult HttpClientSystem::FailRead(HttpMessageBuffer& body, const char* format,
                                                         const std::string& error)
{
    Error(FormatString(format, error.c_str()));
    m_failureReason = m_request.reason;
    body.Reset();
    body.Complete();
    m_request.state = HttpRequest::eError;
    m_request.Finish();
    return HttpClient::eErrorDuringReadback;
}

bool HttpClientSystem::ResendOnNewConnection(bool& resent, bool writing)
{
    // A server's idle time-out, or a proxy that closes after each answer
    // without saying so, ends a kept connection just as a request arrives.
    // Once per call; the new connection has no earlier exchange to lose.
    if (resent || !m_request.KeptConnectionLost(writing))
        return false;
    resent = true;
    m_resendLoss = KeptLossText(m_connection.Stream().LastFailureWasReset(), writing);
    Warning("Kept-alive connection was " + m_resendLoss + "; sending HTTP request again on a new connection");
    m_connection.Close();
    return true;
}

HttpClient::SendRequestResult HttpClientSystem::ReadBody(HttpMessage& message, bool encrypted)
{
    SmartPtr<HttpMessageBuffer> body = message.AccessResponseBody();
    std::string error;
    size_t length = 0;
    bool present = false;
    if (!m_request.AnswerHasBody()) {
        m_request.state = HttpRequest::eReady;
        body->Complete();
    } else if (!m_request.QueryDataAvailable(length, present, error)) {
        return FailRead(*body, "Error in HttpRequest::QueryDataAvailable(): %s", error);
    } else if (!present && m_request.BodyEndsWithConnection()) {
        // Read up to the end of the connection, which then cannot carry
        // another exchange.
        if (!m_request.ReadToEnd(*body, error))
            return FailRead(*body, "Error in HttpRequest::ReadData(): %s", error);
        m_connection.Close();
        body->Complete();
    } else {
        try {
            body->Allocate(length);
        } catch (const std::bad_alloc&) {
            m_request.reason = FormatString("no memory for the answer's %s body",
                                            FormatByteSize(static_cast<double>(length)).c_str());
            return FailRead(*body, "Error in HttpRequest::ReadData(): %s", "out of memory");
        }
        if (!m_request.ReadData(body->WriteSegmentPtr(), length, error))
            return FailRead(*body, "Error in HttpRequest::ReadData(): %s", error);
        body->Commit(length);
        body->Complete();
    }

    // The body cipher answers only a client that asked for it.
    if (encrypted)
        DecryptMarkedAnswer(message, m_cipherKey);
    m_request.Finish();
    return HttpClient::eResponseReceived;
}

void HttpClientSystem::EndLogOnUnrefused()
{
    // Only a refusal holds later calls back: the server refused nothing yet.
    if (m_serverAuthState == 1)
        m_serverAuthState = 0;
    if (m_proxyAuthState == 1)
        m_proxyAuthState = 0;
}

HttpClient::SendRequestResult HttpClientSystem::EndRefusedLogOn(HttpMessage& message, eHttpStatusCode status,
                                                                bool headersRead)
{
    // The page says what the server wants; its start is all a failure text
    // quotes, and the server may send a page without end.
    message.Respond(status);
    if (headersRead) {
        SmartPtr<HttpMessageBuffer> body = message.AccessResponseBody();
        m_request.ReadBodyStart(*body, kRefusedPageBytes, kRefusedPageWaitMs);
        body->Complete();
    }
    m_request.state = HttpRequest::eError;
    m_request.Finish();
    return HttpClient::eResponseReceived;
}

HttpClient::SendRequestResult HttpClientSystem::SendRequest(const std::wstring& relativeUrl, eHttpVerb verb,
                                                            HttpMessage& message)
{
    m_failureReason.clear();
    m_resendReason.clear();
    m_request.credentialsSent = false;
    if (m_serverAuthState == 1 || m_proxyAuthState == 1) {
        if (m_logger)
            m_logger->LogWarning(
                "No attempt was made to send the request, as the previous attempt failed with an authorization "
                "error.");
        // Only credentials the refused request carried were refused
        // (automatic log-on offers none here).
        return Fail(HttpClient::eNoAttemptMade,
                    LockedOutReason(m_serverAuthState != 1 || m_refusalCarriedCredentials,
                                    !m_user.empty() || !m_password.empty(), m_unansweredSchemes, m_proxyAsked));
    }

    // Refused before anything is opened or written: text that would end a
    // line early or split the request line, and a body cipher without a key.
    const bool encrypt = m_internalEncryption && !m_encryptionSuppressed;
    const std::string refusal =
        RequestRefusal(ConvertString_UTF8_to_Wide(m_basePath) + relativeUrl, message, encrypt, m_cipherKey);
    if (!refusal.empty()) {
        Warning(FormatString("Attempt to send HTTP request failed with error: %s", refusal.c_str()));
        return Fail(HttpClient::eFailedToSendRequest, "not sent: " + refusal);
    }

    if (!m_initialised) {
        Reinitialize();
        if (!m_initialised)
            return Fail(HttpClient::eNotInitialized, m_connection.FailureReason());
    }

    PrepareRequest(relativeUrl, verb, message);

    // The request body goes out as it stands unless it is to be encrypted.
    SmartPtr<HttpMessageBuffer> requestBody = message.AccessRequestBody();
    const void* bodyData = requestBody->BufferPtr();
    size_t bodyLength = requestBody->BufferSize();
    std::string encryptedBody;
    if (encrypt) {
        encryptedBody.assign(reinterpret_cast<const char*>(bodyData), bodyLength);
        if (!encryptedBody.empty())
            Crypt_AES_256(m_cipherKey).EncryptInPlace(encryptedBody, 0);
        message.AddRequestHeaderUnique("KXCRT", "AES256");
        bodyData = encryptedBody.data();
        bodyLength = encryptedBody.size();
    }
    message.AddRequestHeaderUnique("Content-Length", FormatString("%lu", static_cast<unsigned long>(bodyLength)));
    m_request.requestHeaders = message.AccessRequestHeaders();
    m_request.responseHeaders = message.AccessResponseHeaders();

    if (!m_chosenScheme.empty() && m_serverAuthState == 2) {
        m_request.scheme = m_chosenScheme;
        m_request.user = m_user;
        m_request.password = m_password;
    }

    std::string error;
    bool resent = false;
    // How long the lost copy of a request waited for its answer: the resent
    // copy waits only for what that left of the receive time-out, counted
    // from its own last byte, so a resend neither stretches the wait nor
    // lets its own writing eat it up.
    long long lostCopyWaited = 0;
    for (;;) {
        if (m_serverAuthState != 2)
            Progress(FormatString("Attempting to send HTTP request %s", DescribeAuthorization().c_str()));

        const bool written = m_request.WriteRequest(bodyData, bodyLength, error);
        // The pass that sent a lost request once more.
        if (!m_resendLoss.empty()) {
            m_resendReason = ResendReasonText(m_resendLoss, written);
            m_resendLoss.clear();
        }
        if (!written) {
            if (ResendOnNewConnection(resent, true)) {
                lostCopyWaited = 0;
                continue;
            }
            Warning(FormatString("Attempt to send HTTP request failed with error: %s", error.c_str()));
            m_failureReason = m_request.reason;
            m_request.Finish();
            m_initialised = false;
            m_serverAuthState = m_proxyAuthState = 0;
            return HttpClient::eFailedToSendRequest;
        }

        m_request.answerFrom = m_request.writtenAt - lostCopyWaited;
        lostCopyWaited = 0;
        message.ClearResponseHeaders();
        bool begun = false;
        bool statusRead = false;
        unsigned int status = 0;
        HttpRequest::HeaderFailure failure = HttpRequest::eRuleBroken;
        const bool headersRead = m_request.ReadResponseHeaders(begun, status, statusRead, failure, error);
        if (!headersRead) {
            if (!begun && ResendOnNewConnection(resent, false)) {
                lostCopyWaited = std::min<long long>(SteadyMs() - m_request.writtenAt, kKeptLossWindowMs);
                continue;
            }
            m_failureReason = m_request.reason;
            if (!begun) {
                Error(FormatString("Attempt to receive HTTP response failed with error: %s", error.c_str()));
                m_request.Finish();
                m_initialised = false;
                m_serverAuthState = m_proxyAuthState = 0;
                return HttpClient::eFailedToReceiveResponse;
            }
            const char* format = statusRead ? "Attempt to read HTTP response headers failed with error: %s"
                                            : "Attempt to read HTTP response status code failed with error: %s";
            // A header block cut short, or one over its limit, is no answer.
            if (failure == HttpRequest::eTooLong || (statusRead && failure == HttpRequest::eReadFailed)) {
                EndLogOnUnrefused();
                return FailRead(*message.AccessResponseBody(), format, error);
            }
            Error(FormatString(format, error.c_str()));
            if (!statusRead) {
                EndLogOnUnrefused();
                m_request.Finish();
                return HttpClient::eFailedToQueryResponseHeaders;
            }
        } else {
            // An earlier pass of this call may have left a reason.
            m_failureReason.clear();
        }

        const eHttpStatusCode row = eHttpStatusCode_FromValue(static_cast<int>(status));
        if (status == 401 && message.HasResponseHeader("WWW-Authenticate")) {
            const auto refused = [&] {
                // Later calls say what this one ended on.
                m_proxyAsked = false;
                m_refusalCarriedCredentials = m_request.credentialsSent;
                m_unansweredSchemes = m_request.credentialsSent
                                          ? std::string()
                                          : UnansweredSchemesText(*message.AccessResponseHeaders());
                return EndRefusedLogOn(message, row, headersRead);
            };
            if (m_logger)
                m_logger->LogWarning("HTTP request received response code 401");
            if (m_useAutoLogin) {
                m_serverAuthState = 1;
                return refused();
            }
            if (m_serverAuthState == 2) {
                // Credentials that worked before are refused now: start
                // over. The pass goes again at once only when it carried
                // none: refused ones are not sent again (below).
                m_serverAuthState = 0;
                m_challenges.clear();
                m_chosenScheme.clear();
                if (!m_request.credentialsSent)
                    continue;
            }
            if (m_serverAuthState == 0) {
                m_serverAuthState = 1;
                if (!m_request.QueryAuthSchemes(m_challenges, error)) {
                    Error(FormatString("Attempt to query authorization schemes supported by the server failed with "
                                       "error: %s",
                                       error.c_str()));
                    return refused();
                }
                Progress(FormatString("Authorization schemes supported by the server: %s",
                                      SupportedSchemesText().c_str()));
            } else if (!m_chosenScheme.empty()) {
                m_challenges.erase(m_chosenScheme);
            }
            // Credentials the server refused go out no more in this call,
            // whatever pass carried them (one kept from an earlier call, say):
            // a lock-out policy counts every refused try.
            if (m_request.credentialsSent)
                m_challenges.erase(m_request.scheme);
            if (m_challenges.empty()) {
                if (m_logger)
                    m_logger->LogError("All supported authentication schemes tried, request failed");
                return refused();
            }
            SelectAuthScheme();
            if (m_chosenScheme.empty()) {
                if (m_logger)
                    m_logger->LogError("Failed to select an authentication scheme from remaining untried supported "
                                       "schemes");
                return refused();
            }
            m_request.scheme = m_chosenScheme;
            m_request.user = m_user;
            m_request.password = m_password;
            continue;
        }

        if (status == 407) {
            if (m_logger)
                m_logger->LogWarning("HTTP request received response code 407");
            if (m_serverAuthState == 1) {
                // The log-on this call began stays unfinished, which holds
                // later calls back: they say that a proxy stopped it.
                m_proxyAsked = true;
                m_refusalCarriedCredentials = m_request.credentialsSent;
                m_unansweredSchemes.clear();
            }
            message.Respond(row);
            m_request.Finish();
            return HttpClient::eResponseReceived;
        }

        message.Respond(row);
        if (m_serverAuthState != 2) {
            Progress(FormatString("HTTP request received response code %u, continuing %s", status,
                                  DescribeAuthorization().c_str()));
            m_serverAuthState = m_proxyAuthState = 2;
        }
        if (!headersRead) {
            m_request.Finish();
            return HttpClient::eResponseReceived;
        }
        return ReadBody(message, encrypt);
    }
}
