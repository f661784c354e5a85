/*
 * Opens a TCP connection to a numeric IPv4 host, performs the WebSocket opening handshake, then
 * hands the socket to a detached thread. That thread receives frames, answers pings, passes other
 * frames to the processor and drains a send queue about 30 times a second. The object and the
 * thread share WebSocketClientState: the queue under a spin lock, keepRunning as the request to
 * stop, and running as the sign that the thread is alive. Disconnect only asks the thread to stop.
 * The destructor waits for running to clear, unless it is called on the connection thread itself,
 * where freeing the state is left to that thread.
 */
#include "WebSocketClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <random>
#include <utility>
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
    // Byte bound for the handshake request text; zero or less means no request is sent and Connect
    // fails.
    int handshakeBufferSize = 0;
    // Seconds without receiving or sending before the thread ends the connection; zero or less
    // ends it as soon as the thread starts.
    float keepAliveSeconds = 0.0f;
    // Spin-lock word guarding sendQueue; taken by LockQueue and cleared by ReleaseQueue.
    long volatile queueLock = 0;
    // Send appends, SendNow pushes to the front, and the connection thread drains from the front.
    std::deque<SmartPtr<WebSockFrame>> sendQueue;
    // Base64 of 16 random bytes, sent as Sec-WebSocket-Key.
    std::string handshakeKey;
    // The value the reply's Sec-WebSocket-Accept must equal, computed once in the constructor.
    std::string expectedAccept;
    // -1 while no connection is open; CloseConnection resets it.
    int socket = -1;
    // Written by one thread and read by the other.
    std::atomic<bool> keepRunning{false};
    std::atomic<bool> running{false};
    // Set when the client was destroyed from one of its own callbacks; the
    // connection thread then frees this state. Only that thread uses it.
    bool released = false;
};

namespace {

// Appended to the key before hashing to form the expected accept value, as RFC 6455 defines.
const char* const kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// About 30 receive-and-send cycles per second (1000 / 33.33).
const float kCycleMilliseconds = 33.333336f;
// Bounds the whole wait for the reply header, and each poll for write room in SendAll (2000 ms).
const float kHandshakeReplySeconds = 2.0f;
// Largest single peek while reading the reply; it is further capped by what is left under the
// reply bound.
const size_t kHandshakeReadChunk = 64 * 1024;

// The state whose connection this thread runs, so that a destructor called
// from a callback knows it must not wait for its own thread.
thread_local WebSocketClientState* t_servedState = nullptr;

void LockQueue(WebSocketClientState* s) { Atomic_Lock(&s->queueLock); }

// Clears the lock word with a compare-and-swap from 1 to 0, so a word that does not hold 1 is left
// as it is.
void ReleaseQueue(WebSocketClientState* s)
{
    long expected = 1;
    __atomic_compare_exchange_n(const_cast<long*>(&s->queueLock), &expected, 0L, false, __ATOMIC_SEQ_CST,
                                __ATOMIC_SEQ_CST);
}

// Fills from getrandom, retrying on EINTR and short reads; on any other error the bytes still
// missing come from std::random_device.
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
        // A full buffer waits up to 2 s for room and then retries; a poll that times out gives
        // ETIMEDOUT, and send returning 0 is reported as EPIPE.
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

// Rejects CR, LF, NUL and space, each of which would end the request line or a header early; e.g.
// "/a b" would make "GET /a b HTTP/1.1".
bool PathIsSafe(const std::string& path)
{
    for (char c : path) {
        if (c == '\r' || c == '\n' || c == '\0' || c == ' ')
            return false;
    }
    return true;
}

// ASCII case-insensitive, byte by byte; texts of different lengths are never equal.
bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    return a.size() == n && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips leading and trailing spaces and tabs; an all-blank text gives an empty string.
std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads the reply header up to and including its blank line, leaving any
// frame that follows it on the socket for the connection thread. False (and
// logged) when the peer closes first, a receive fails, a line or the whole
// header exceeds its bound, or no end comes within the reply time.
bool ReadHandshakeReply(int fd, ILogging* log, std::string* header)
{
    static const char kBlankLine[] = "\r\n\r\n";
    const size_t maxReply = WebSocketClient::s_maxHandshakeReplyBytes;
    const size_t maxLine = WebSocketClient::s_maxHandshakeLineBytes;
    std::vector<char> chunk(kHandshakeReadChunk);
    std::string& reply = *header;
    reply.clear();
    size_t lineStart = 0;
    const char* failure = nullptr;
    char text[64];
    const unsigned long long start = Time::GetPerformanceTime();
    for (;;) {
        // The deadline is checked before each peek; on expiry the function returns at once.
        if (Time::PerformanceTimeToSeconds(Time::GetPerformanceTime() - start) >= kHandshakeReplySeconds)
            return false;
        hvxSleep(5);
        // Peeked first, so that only header bytes are taken off the socket.
        const size_t room = std::min(chunk.size(), maxReply - reply.size());
        ssize_t r = recv(fd, chunk.data(), room, MSG_PEEK);
        if (r < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            sprintf_s(text, sizeof(text), "error %d", errno);
            failure = text;
            break;
        }
        if (r == 0) {
            failure = "connection reset by peer";
            break;
        }
        // The blank line may begin in bytes taken before.
        const size_t carried = std::min<size_t>(reply.size(), 3);
        std::string window = reply.substr(reply.size() - carried);
        window.append(chunk.data(), static_cast<size_t>(r));
        const size_t blank = window.find(kBlankLine);
        const bool complete = blank != std::string::npos;
        // take counts only new bytes through the blank line; e.g. reply ends "\r\n\r" and the peek
        // starts with "\n": window is "\r\n\r\n", blank is 0, take = 0 + 4 - 3 = 1 byte.
        const size_t take = complete ? blank + 4 - carried : static_cast<size_t>(r);
        size_t taken = 0;
        // Takes exactly the peeked header bytes off the socket; a 0 or an error other than EINTR
        // stops short and fails below.
        while (taken < take) {
            ssize_t c = recv(fd, chunk.data() + taken, take - taken, 0);
            if (c > 0)
                taken += static_cast<size_t>(c);
            else if (!(c < 0 && errno == EINTR))
                break;
        }
        if (taken < take) {
            sprintf_s(text, sizeof(text), "error %d", errno);
            failure = text;
            break;
        }
        reply.append(chunk.data(), take);

        // lineStart persists across passes, so each completed line is measured once.
        bool tooLong = false;
        for (size_t end = reply.find("\r\n", lineStart); end != std::string::npos && !tooLong;
             end = reply.find("\r\n", lineStart)) {
            // Length excludes the CR LF: a line of maxLine bytes passes, one of maxLine + 1 fails.
            tooLong = end - lineStart > maxLine;
            lineStart = end + 2;
        }
        // A line still open may yet end in the CR of its CR LF.
        const size_t open = reply.size() - lineStart;
        // Three bounds: a completed line over maxLine, the unfinished tail over maxLine, or a
        // header that reached maxReply with no blank line.
        if (tooLong || open > maxLine + (reply.back() == '\r' ? 1 : 0) || (!complete && reply.size() >= maxReply)) {
            failure = "handshake reply too long";
            break;
        }
        if (complete)
            return true;
    }
    if (log)
        log->LogError("Web Socket client failed to receive: %s", failure);
    return false;
}

// The status line and the accept header of a complete reply header.
bool HandshakeAccepted(const std::string& header, const std::string& expectedAccept)
{
    std::string status;
    std::string accept;
    bool haveAccept = false;
    size_t lineStart = 0;
    // Stops at the empty line that ends the header (end == lineStart); a header that begins with
    // CR LF yields no status and is refused.
    for (size_t end = header.find("\r\n"); end != std::string::npos && end > lineStart;
         end = header.find("\r\n", lineStart)) {
        const std::string line = header.substr(lineStart, end - lineStart);
        // Only the first line is the status line; without the exact "HTTP/1.1 " prefix status
        // stays empty and the reply is refused.
        if (lineStart == 0) {
            if (line.compare(0, 9, "HTTP/1.1 ") == 0)
                status = line.substr(9);
        } else if (!haveAccept) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos && EqualNoCase(line.substr(0, colon), "Sec-WebSocket-Accept")) {
                accept = TrimBlanks(line.substr(colon + 1));
                haveAccept = true;
            }
        }
        lineStart = end + 2;
    }
    // Both compares ignore case: "101 switching protocols" passes, "101 OK" or a differently cased
    // accept value from another key fails.
    return EqualNoCase(status, "101 Switching Protocols") && EqualNoCase(accept, expectedAccept.c_str());
}

// Close frame, then close; the running flag is cleared last, after which the
// state may be freed by the destructor at any moment.
void CloseConnection(WebSocketClientState* s)
{
    // The close frame is sent best effort; its error is ignored and the socket is closed either
    // way.
    if (s->socket >= 0) {
        {
            SmartPtr<WebSockFrame> close = WebSockFrame::CreateConnectionCloseForSend();
            int error = 0;
            close->SendMasked(static_cast<unsigned long>(s->socket), &error);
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

// Logs the ending, reports it to the processor as a reason code (0 close received or sent, 1
// keep-alive, 2 send error, 3 receive error) and clears keepRunning; eEnding_None does nothing.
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
    if (frame->SendMasked(static_cast<unsigned long>(s->socket), error) >= 0)
        return true;
    if (*error != EAGAIN && *error != EWOULDBLOCK)
        return false;
    // The queued frame is retried when the queue is drained later in the same cycle.
    LockQueue(s);
    s->sendQueue.push_front(frame);
    ReleaseQueue(s);
    *error = 0;
    return true;
}

// Body of the connection loop: each cycle sleeps out the rest of about 33 ms, receives every
// complete frame available, then drains the send queue, ending on a close, an error, a stop
// request or idle time reaching keepAliveSeconds.
void RunConnection(WebSocketClientState* s)
{
    unsigned long long t0 = Time::GetPerformanceTime();
    float idle = 0.0f;
    bool sent = false;
    // A stop requested before the thread got here returns without OnTerminated.
    if (!s->keepRunning.load())
        return;
    if (s->keepAliveSeconds <= 0.0f) {
        EndConnection(s, eEnding_KeepAlive, 0);
        return;
    }
    const unsigned long fd = static_cast<unsigned long>(s->socket);
    // A frame whose bytes have only partly arrived; kept across cycles and resumed by Receive.
    SmartPtr<WebSockFrame> pending;

    for (;;) {
        const unsigned long long t = Time::GetPerformanceTime();
        const float e = Time::PerformanceTimeToMilliSeconds(t - t0);
        // idle grows only in cycles after a drain that sent nothing; e runs from the previous
        // cycle's start, so it includes that cycle's sleep and work.
        if (!sent)
            idle += e / 1000.0f;
        if (e < kCycleMilliseconds) {
            // e.g. 10 ms since the previous cycle started gives int(23.33) = 23 ms of sleep.
            const int wait = static_cast<int>(kCycleMilliseconds - e);
            if (wait >= 1)
                hvxSleep(wait);
        }

        eEnding ending = eEnding_None;
        int error = 0;
        for (;;) {
            // A peer that closes without a close frame ends the connection
            // as a reset would, not only when the keep-alive time runs out.
            bool peerClosed = false;
            // Null with no error and no peer close just means nothing new to read this cycle.
            if (!pending) {
                pending = WebSockFrame::CreateOnReceived(fd, &error, &peerClosed);
                if (!pending) {
                    if (peerClosed)
                        error = ECONNRESET;
                    if (error != 0)
                        ending = eEnding_ReceiveError;
                    break;
                }
            }
            // Failing without an error or a peer close leaves the frame pending for the next
            // cycle, and the bytes that did arrive reset idle.
            if (!pending->Receive(fd, &error, &peerClosed)) {
                if (peerClosed)
                    error = ECONNRESET;
                if (error != 0)
                    ending = eEnding_ReceiveError;
                else
                    idle = 0.0f;
                break;
            }
            SmartPtr<WebSockFrame> frame = pending;
            // Cleared so that the next pass starts a new frame.
            pending = SmartPtr<WebSockFrame>();
            idle = 0.0f;
            switch (frame->Type()) {
            case WebSockFrame::eFrameType_Ping:
                // A pong without the ping's data does not answer that ping.
                if (!SendNow(s, WebSockFrame::CreatePongForSend(frame->GetData()), &error))
                    ending = eEnding_SendError;
                break;
            case WebSockFrame::eFrameType_Pong:
                // Unsolicited pongs are allowed (a one-way heartbeat).
                break;
            case WebSockFrame::eFrameType_ConnectionClose:
                ending = eEnding_CloseReceived;
                break;
            default: {
                // Data frames go to the processor; a non-null result is sent back as the reply.
                SmartPtr<WebSockFrame> reply = s->processor->OnFrameReceived(frame);
                // The destructor ran inside the callback and set released; ConnectionThread then
                // closes the socket and frees the state.
                if (s->released)
                    return;  // no callback and no frame but the close after that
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

        // Frames go out in order; the first that would block stays at the front for the next
        // cycle.
        LockQueue(s);
        sent = false;
        while (!s->sendQueue.empty()) {
            SmartPtr<WebSockFrame> frame = s->sendQueue.front();
            if (frame->SendMasked(fd, &error) >= 0) {
                s->sendQueue.pop_front();
                idle = 0.0f;
                sent = true;
                // A sent close frame discards everything queued behind it and ends the connection.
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

        // Disconnect or the destructor cleared keepRunning: return without OnTerminated;
        // ConnectionThread still sends the close frame.
        if (!s->keepRunning.load())
            return;
        t0 = t;
        // e.g. with keepAliveSeconds 5, about 150 quiet cycles with nothing received or sent end
        // the connection.
        if (idle >= s->keepAliveSeconds) {
            EndConnection(s, eEnding_KeepAlive, 0);
            return;
        }
    }
}

// Detached thread body: marks this thread as serving s, runs the loop, then closes the socket and
// clears running; frees s only when the client was destroyed from a callback.
void* ConnectionThread(void* arg)
{
    WebSocketClientState* s = static_cast<WebSocketClientState*>(arg);
    t_servedState = s;
    RunConnection(s);
    t_servedState = nullptr;
    // Read before the running flag is cleared: after that a destructor on
    // another thread may free the state at any moment.
    const bool released = s->released;
    CloseConnection(s);
    if (released)
        delete s;
    return nullptr;
}

}  // namespace

const size_t WebSocketClient::s_maxHandshakeLineBytes;
const size_t WebSocketClient::s_maxHandshakeReplyBytes;

SmartPtr<WebSocketClient> WebSocketClient::CreateOne(IWebSocketFrameProcessor* processor, ILogging* logger,
                                                     const std::string& host, int port, const std::string& path,
                                                     int handshakeBufferSize, float keepAliveSeconds)
{
    return SmartPtr<WebSocketClient>(
        new WebSocketClient(processor, logger, host, port, path, handshakeBufferSize, keepAliveSeconds));
}

// Copies the settings into the shared state that the thread reads, and derives the handshake key
// and its expected accept value up front.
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
    // SHA-1 of the key followed by the GUID; the raw digest is then Base64-encoded below.
    Insecure::Crypto_SHA1::HashRaw(s->handshakeKey + kAcceptGuid, &digest);
    // Reverses the byte order within each whole 4-byte group, e.g. bytes 01 02 03 04 become 04 03
    // 02 01; a trailing partial group is left alone.
    for (size_t i = 0; i + 4 <= digest.size(); i += 4) {
        std::swap(digest[i], digest[i + 3]);
        std::swap(digest[i + 1], digest[i + 2]);
    }
    Insecure::Crypto_Base64::Encode(digest, &s->expectedAccept);
}

WebSocketClient::~WebSocketClient()
{
    if (t_servedState == m_private) {
        // Called from a callback on the connection thread, which cannot wait
        // for itself: it closes the connection and frees the state once the
        // callback returns.
        m_private->released = true;
        m_private->keepRunning.store(false);
        return;
    }
    // Polls every 5 ms until running is clear, which the connection thread does last, in
    // CloseConnection.
    while (m_private->running.load())
        hvxSleep(5);
    delete m_private;
}

// Synchronous: creates and connects the socket, sends the handshake, reads and checks the reply,
// then starts the thread. Every failure but an already running client or a failed protocol lookup
// reports OnConnectFailed with a stage code: 0 socket, 1 connect, 2 path or request, 3 reply, 4
// non-blocking flag or thread.
bool WebSocketClient::Connect()
{
    WebSocketClientState* s = m_private;
    ILogging* log = s->logger;
    char text[256];

    // A running connection thread exists; a second Connect is refused without a callback.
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
    // The host must be a dotted IPv4 literal; names are not resolved and fail as EINVAL, reported
    // as a connect failure.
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

    // Non-blocking from here on: SendAll, the reply reader and the frame receive and send calls
    // all meet EAGAIN instead of blocking.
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
        // length must be below handshakeBufferSize, so e.g. a 120-byte request needs a size of at
        // least 121.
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
        // Also sends a close frame on the socket and clears running, which is still false here.
        CloseConnection(s);
        s->processor->OnConnectFailed(2);
        return false;
    }

    std::string replyHeader;
    const bool accepted =
        ReadHandshakeReply(fd, log, &replyHeader) && HandshakeAccepted(replyHeader, s->expectedAccept);
    if (!accepted) {
        if (log)
            log->LogError("Web Socket client failed to initialize when accepting the protocol handshake");
        CloseConnection(s);
        s->processor->OnConnectFailed(3);
        return false;
    }

    // Both flags are set before the thread starts, so its first check sees keepRunning and a
    // destructor waits for it.
    s->keepRunning.store(true);
    s->running.store(true);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached: nothing joins the thread; running is the only sign that it has finished.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int threadError = pthread_create(&thread, &attributes, ConnectionThread, s);
    pthread_attr_destroy(&attributes);
    // With no thread created, Connect itself clears keepRunning and closes the socket.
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

    // OnConnected comes after the thread starts, so a frame may reach the processor first.
    s->processor->OnConnected();
    return true;
}

// Only asks the thread to stop; it returns at its next check, and ConnectionThread sends a close
// frame and closes the socket, with no OnTerminated.
void WebSocketClient::Disconnect()
{
    if (m_private->running.load())
        m_private->keepRunning.store(false);
}

bool WebSocketClient::IsRunning() { return m_private->running.load(); }

// Frames queued while no thread runs stay queued until a later connection drains them; callable
// from processor callbacks, since the thread releases the lock before it calls them.
void WebSocketClient::Send(SmartPtr<WebSockFrame> frame)
{
    LockQueue(m_private);
    m_private->sendQueue.push_back(frame);
    ReleaseQueue(m_private);
}
