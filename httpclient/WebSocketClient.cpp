#include "WebSocketClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <random>
// GCC 12 reports a false maybe-uninitialized inside <regex> under -O2 with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <vector>

#include "hvxHttpClient.h"
#include "hvxCryptoDigest.h"
#include "hvxPath.h"
#include "hvxString.h"
#include "hvxSync.h"
#include "hvxTime.h"

struct WebSocketClientState {
    ILogging* logger = nullptr;
    IWebSocketFrameProcessor* processor = nullptr;
    std::string host;
    int port = 0;
    std::string path;
    int handshakeBufferSize = 0;
    float keepAliveSeconds = 0.0f;
    long volatile queueLock = 0;
    std::deque<SmartPtr<WebSockFrame>> sendQueue;
    std::string handshakeKey;
    std::string expectedAccept;
    int socket = -1;
    // Written by one thread and read by the other.
    std::atomic<bool> keepRunning{false};
    std::atomic<bool> running{false};
};

namespace {

const char* const kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
const float kCycleMilliseconds = 33.333336f;
const float kHandshakeReplySeconds = 2.0f;

void LockQueue(WebSocketClientState* s) { Atomic_Lock(&s->queueLock); }

void ReleaseQueue(WebSocketClientState* s)
{
    long expected = 1;
    __atomic_compare_exchange_n(const_cast<long*>(&s->queueLock), &expected, 0L, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
}

void RandomBytes(unsigned char* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, n - got, 0);
        if (r > 0)
            got += static_cast<size_t>(r);
        else if (r < 0 && errno != EINTR)
            break;
    }
    if (got < n) {
        std::random_device device;
        for (; got < n; ++got)
            out[got] = static_cast<unsigned char>(device());
    }
}

// Writes all bytes of a short message on a non-blocking socket; 0 or an error.
int SendAll(int fd, const char* data, size_t size)
{
    size_t sent = 0;
    while (sent < size) {
        ssize_t r = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            int w = poll(&p, 1, static_cast<int>(kHandshakeReplySeconds * 1000));
            if (w > 0 || (w < 0 && errno == EINTR))
                continue;
            return w == 0 ? ETIMEDOUT : errno;
        }
        return r == 0 ? EPIPE : errno;
    }
    return 0;
}

bool PathIsSafe(const std::string& path)
{
    for (char c : path) {
        if (c == '\r' || c == '\n' || c == '\0' || c == ' ')
            return false;
    }
    return true;
}

std::string FirstGroup2(const std::string& text, const std::regex& re)
{
    std::smatch m;
    if (std::regex_search(text, m, re))
        return m[2].str();
    return std::string();
}

// Close frame, then close; the running flag is cleared last, after which the
// state may be freed by the destructor at any moment.
void CloseConnection(WebSocketClientState* s)
{
    if (s->socket >= 0) {
        {
            SmartPtr<WebSockFrame> close = WebSockFrame::CreateConnectionCloseForSend();
            int error = 0;
            close->Send(static_cast<unsigned long>(s->socket), &error);
        }
        ::close(s->socket);
        s->socket = -1;
    }
    s->running.store(false);
}

enum eEnding {
    eEnding_None,
    eEnding_CloseReceived,
    eEnding_CloseSent,
    eEnding_KeepAlive,
    eEnding_SendError,
    eEnding_ReceiveError,
};

void EndConnection(WebSocketClientState* s, eEnding ending, int error)
{
    int reason = 0;
    ILogging* log = s->logger;
    switch (ending) {
    case eEnding_CloseReceived:
        if (log)
            log->LogProgress("WebSocket Client: Terminated due to requested connection close");
        reason = 0;
        break;
    case eEnding_CloseSent:
        if (log)
            log->LogProgress("WebSocket Client: Requested termination");
        reason = 0;
        break;
    case eEnding_KeepAlive:
        if (log)
            log->LogWarning("WebSocket Client: Terminated due to keep-alive timeout");
        reason = 1;
        break;
    case eEnding_SendError:
        if (log)
            log->LogError("WebSocket Client: Terminated due to a send error %d", error);
        reason = 2;
        break;
    case eEnding_ReceiveError:
        if (log)
            log->LogError("WebSocket Client: Terminated due to a receive error %d", error);
        reason = 3;
        break;
    case eEnding_None:
        return;
    }
    s->processor->OnTerminated(reason);
    s->keepRunning.store(false);
}

// Sends a pong or a reply at once. A full socket buffer is not an error: the
// frame then goes first in the queue.
bool SendNow(WebSocketClientState* s, const SmartPtr<WebSockFrame>& frame, int* error)
{
    if (frame->Send(static_cast<unsigned long>(s->socket), error) >= 0)
        return true;
    if (*error != EAGAIN && *error != EWOULDBLOCK)
        return false;
    LockQueue(s);
    s->sendQueue.push_front(frame);
    ReleaseQueue(s);
    *error = 0;
    return true;
}

void RunConnection(WebSocketClientState* s)
{
    unsigned long long t0 = Time::GetPerformanceTime();
    float idle = 0.0f;
    bool sent = false;
    if (!s->keepRunning.load())
        return;
    if (s->keepAliveSeconds <= 0.0f) {
        EndConnection(s, eEnding_KeepAlive, 0);
        return;
    }
    const unsigned long fd = static_cast<unsigned long>(s->socket);
    SmartPtr<WebSockFrame> pending;

    for (;;) {
        const unsigned long long t = Time::GetPerformanceTime();
        const float e = Time::PerformanceTimeToMilliSeconds(t - t0);
        if (!sent)
            idle += e / 1000.0f;
        if (e < kCycleMilliseconds) {
            const int wait = static_cast<int>(kCycleMilliseconds - e);
            if (wait >= 1)
                hvxSleep(wait);
        }

        eEnding ending = eEnding_None;
        int error = 0;
        for (;;) {
            if (!pending) {
                pending = WebSockFrame::CreateOnReceived(fd, &error);
                if (!pending) {
                    if (error != 0)
                        ending = eEnding_ReceiveError;
                    break;
                }
            }
            if (!pending->Receive(fd, &error)) {
                if (error != 0)
                    ending = eEnding_ReceiveError;
                else
                    idle = 0.0f;
                break;
            }
            SmartPtr<WebSockFrame> frame = pending;
            pending = SmartPtr<WebSockFrame>();
            idle = 0.0f;
            switch (frame->Type()) {
            case WebSockFrame::eFrameType_Ping:
                if (!SendNow(s, WebSockFrame::CreatePongForSend(), &error))
                    ending = eEnding_SendError;
                break;
            case WebSockFrame::eFrameType_Pong:
                // Unsolicited pongs are allowed (a one-way heartbeat).
                break;
            case WebSockFrame::eFrameType_ConnectionClose:
                ending = eEnding_CloseReceived;
                break;
            default: {
                SmartPtr<WebSockFrame> reply = s->processor->OnFrameReceived(frame);
                if (reply && !SendNow(s, reply, &error))
                    ending = eEnding_SendError;
                break;
            }
            }
            if (ending != eEnding_None)
                break;
        }
        if (ending != eEnding_None) {
            EndConnection(s, ending, error);
            return;
        }

        LockQueue(s);
        sent = false;
        while (!s->sendQueue.empty()) {
            SmartPtr<WebSockFrame> frame = s->sendQueue.front();
            if (frame->Send(fd, &error) >= 0) {
                s->sendQueue.pop_front();
                idle = 0.0f;
                sent = true;
                if (frame->Type() == WebSockFrame::eFrameType_ConnectionClose) {
                    s->sendQueue.clear();
                    ending = eEnding_CloseSent;
                    break;
                }
            } else if (error == EAGAIN || error == EWOULDBLOCK) {
                idle = 0.0f;
                sent = true;
                break;
            } else {
                ending = eEnding_SendError;
                break;
            }
        }
        // Released before any callback, so the processor may call Send.
        ReleaseQueue(s);
        if (ending != eEnding_None) {
            EndConnection(s, ending, error);
            return;
        }

        if (!s->keepRunning.load())
            return;
        t0 = t;
        if (idle >= s->keepAliveSeconds) {
            EndConnection(s, eEnding_KeepAlive, 0);
            return;
        }
    }
}

void* ConnectionThread(void* arg)
{
    WebSocketClientState* s = static_cast<WebSocketClientState*>(arg);
    RunConnection(s);
    CloseConnection(s);
    return nullptr;
}

}  // namespace

SmartPtr<WebSocketClient> WebSocketClient::CreateOne(IWebSocketFrameProcessor* processor, ILogging* logger,
                                                     const std::string& host, int port, const std::string& path,
                                                     int handshakeBufferSize, float keepAliveSeconds)
{
    return SmartPtr<WebSocketClient>(
        new WebSocketClient(processor, logger, host, port, path, handshakeBufferSize, keepAliveSeconds));
}

WebSocketClient::WebSocketClient(IWebSocketFrameProcessor* processor, ILogging* logger, const std::string& host,
                                 int port, const std::string& path, int handshakeBufferSize, float keepAliveSeconds)
    : m_private(new WebSocketClientState),
      m_logger(logger),
      m_host(host),
      m_port(port),
      m_path(path),
      m_handshakeBufferSize(handshakeBufferSize),
      m_keepAliveSeconds(keepAliveSeconds),
      m_processor(processor)
{
    WebSocketClientState* s = m_private;
    s->logger = logger;
    s->processor = processor;
    s->host = host;
    s->port = port;
    s->path = path;
    s->handshakeBufferSize = handshakeBufferSize;
    s->keepAliveSeconds = keepAliveSeconds;

    // RFC 6455 nonce: 16 random bytes.
    unsigned char nonce[16];
    RandomBytes(nonce, sizeof(nonce));
    Insecure::Crypto_Base64::Encode(std::string(reinterpret_cast<const char*>(nonce), sizeof(nonce)),
                                    &s->handshakeKey);

    std::string digest;
    Insecure::Crypto_SHA1::HashRaw(s->handshakeKey + kAcceptGuid, &digest);
    for (size_t i = 0; i + 4 <= digest.size(); i += 4) {
        std::swap(digest[i], digest[i + 3]);
        std::swap(digest[i + 1], digest[i + 2]);
    }
    Insecure::Crypto_Base64::Encode(digest, &s->expectedAccept);
}

WebSocketClient::~WebSocketClient()
{
    while (m_private->running.load())
        hvxSleep(5);
    delete m_private;
}

bool WebSocketClient::Connect()
{
    WebSocketClientState* s = m_private;
    ILogging* log = s->logger;
    char text[256];

    if (s->running.load()) {
        if (log)
            log->LogError("%s", "Web Socket client is already connected");
        return false;
    }

    // The path goes into the request line verbatim.
    if (!PathIsSafe(s->path)) {
        if (log)
            log->LogError("Web Socket client failed to initialize when starting the protocol handshake");
        s->processor->OnConnectFailed(2);
        return false;
    }

    protoent entry;
    protoent* proto = nullptr;
    char protoBuffer[1024];
    if (getprotobyname_r("TCP", &entry, protoBuffer, sizeof(protoBuffer), &proto) != 0 || !proto) {
        if (log) {
            sprintf_s(text, sizeof(text), "Failed to obtain protocol number for \"%s\"", "TCP");
            log->LogError("%s", text);
        }
        return false;
    }

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, proto->p_proto);
    if (fd < 0) {
        if (log)
            log->LogError("Web Socket client failed to initialize when performing socket binding: %d", errno);
        s->processor->OnConnectFailed(0);
        return false;
    }
    s->socket = fd;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(s->port));
    int connectError = 0;
    if (inet_pton(AF_INET, s->host.c_str(), &address.sin_addr) != 1)
        connectError = EINVAL;
    else if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        connectError = errno;
    if (connectError != 0) {
        if (log)
            log->LogError("Web Socket client failed to initialize when performing socket connection: %d",
                          connectError);
        ::close(fd);
        s->socket = -1;
        s->processor->OnConnectFailed(1);
        return false;
    }

    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        if (log) {
            sprintf_s(text, sizeof(text), "Web Socket client failed to set non-blocking I/O flag on socket: %d", errno);
            log->LogError("%s", text);
        }
        ::close(fd);
        s->socket = -1;
        s->processor->OnConnectFailed(4);
        return false;
    }

    // Handshake request; a request cut short by the buffer size is not sent.
    bool requestSent = false;
    if (s->handshakeBufferSize > 0) {
        std::vector<char> request(static_cast<size_t>(s->handshakeBufferSize) + 1, '\0');
        int length = sprintf_s(request.data(), static_cast<unsigned long>(s->handshakeBufferSize),
                               "GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n",
                               s->path.c_str(), s->host.c_str(), s->port, s->handshakeKey.c_str());
        if (length > 0 && length < s->handshakeBufferSize) {
            int error = SendAll(fd, request.data(), static_cast<size_t>(length));
            if (error == 0)
                requestSent = true;
            else if (log)
                log->LogError("Web Socket client failed to send with error %d", error);
        }
    }
    if (!requestSent) {
        if (log)
            log->LogError("Web Socket client failed to initialize when starting the protocol handshake");
        CloseConnection(s);
        s->processor->OnConnectFailed(2);
        return false;
    }

    // Handshake reply. It is peeked first and only its header is consumed, so
    // frames that arrive in the same packet stay on the socket for the thread.
    bool accepted = false;
    {
        const size_t capacity = static_cast<size_t>(s->handshakeBufferSize);
        std::vector<char> reply(capacity + 1, '\0');
        std::string header;
        const unsigned long long start = Time::GetPerformanceTime();
        for (;;) {
            if (Time::PerformanceTimeToSeconds(Time::GetPerformanceTime() - start) >= kHandshakeReplySeconds)
                break;
            hvxSleep(5);
            ssize_t r = recv(fd, reply.data(), capacity, MSG_PEEK);
            if (r < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                if (log) {
                    sprintf_s(text, sizeof(text), "error %d", errno);
                    log->LogError("Web Socket client failed to receive: %s", text);
                }
                break;
            }
            if (r == 0) {
                if (log)
                    log->LogError("Web Socket client failed to receive: %s", "connection reset by peer");
                break;
            }
            const char* begin = reply.data();
            const char* end = begin + r;
            static const char kBlankLine[] = "\r\n\r\n";
            const char* blank = std::search(begin, end, kBlankLine, kBlankLine + 4);
            if (blank == end) {
                if (static_cast<size_t>(r) >= capacity)
                    break;  // no room for the rest of the header
                continue;
            }
            const size_t headerLength = static_cast<size_t>(blank - begin) + 4;
            size_t consumed = 0;
            while (consumed < headerLength) {
                ssize_t c = recv(fd, reply.data() + consumed, headerLength - consumed, 0);
                if (c > 0)
                    consumed += static_cast<size_t>(c);
                else if (!(c < 0 && errno == EINTR))
                    break;
            }
            if (consumed == headerLength)
                header.assign(reply.data(), headerLength);
            break;
        }
        if (!header.empty()) {
            static const std::regex statusRe("(HTTP/1.1)[[:s:]](.+)\r\n", std::regex::ECMAScript);
            static const std::regex acceptRe("(Sec-WebSocket-Accept:)[[:s:]](.+)\r\n", std::regex::ECMAScript);
            const std::string status = FirstGroup2(header, statusRe);
            const std::string accept = FirstGroup2(header, acceptRe);
            accepted = strcasecmp(status.c_str(), "101 Switching Protocols") == 0 &&
                       strcasecmp(accept.c_str(), s->expectedAccept.c_str()) == 0;
        }
    }
    if (!accepted) {
        if (log)
            log->LogError("Web Socket client failed to initialize when accepting the protocol handshake");
        CloseConnection(s);
        s->processor->OnConnectFailed(3);
        return false;
    }

    s->keepRunning.store(true);
    s->running.store(true);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int threadError = pthread_create(&thread, &attributes, ConnectionThread, s);
    pthread_attr_destroy(&attributes);
    if (threadError != 0) {
        s->keepRunning.store(false);
        if (log) {
            sprintf_s(text, sizeof(text), "Web Socket client failed to create thread: %d", threadError);
            log->LogError("%s", text);
        }
        CloseConnection(s);
        s->processor->OnConnectFailed(4);
        return false;
    }

    s->processor->OnConnected();
    return true;
}

void WebSocketClient::Disconnect()
{
    if (m_private->running.load())
        m_private->keepRunning.store(false);
}

bool WebSocketClient::IsRunning() { return m_private->running.load(); }

void WebSocketClient::Send(SmartPtr<WebSockFrame> frame)
{
    LockQueue(m_private);
    m_private->sendQueue.push_back(frame);
    ReleaseQueue(m_private);
}
