/*
 * Provides buffered, deadline-bounded byte transfer over a non-blocking socket, optionally through
 * an OpenSSL session, and the client connection that opens that socket. ClientConnection resolves
 * the host, tries each address with a non-blocking connect, and runs the TLS handshake when
 * secure. Resolve, connect and handshake share one deadline. Only after that does it attach the fd
 * and session to its ConnectionStream. Every stream transfer retries on would-block by polling in
 * the direction the socket or TLS layer asked for, until a send or receive deadline. Failures are
 * recorded as a kind in m_failure and, on the connection, as a readable m_failureReason.
 */
#include "hvxHttpClientConnection.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "hvxHttpClientFormat.h"

namespace {

// A negative time-out waits without limit.
long long DeadlineAfter(int timeoutMs)
{
    // The result is an absolute SteadyMs time, e.g. a 30000 ms time-out at SteadyMs 1000 gives
    // 31000.
    return timeoutMs < 0 ? kNoDeadline : SteadyMs() + timeoutMs;
}

// kNoDeadline counts as later than any real deadline, so the other value is returned whenever one
// side has none.
long long Earlier(long long a, long long b)
{
    if (a == kNoDeadline)
        return b;
    if (b == kNoDeadline)
        return a;
    return a < b ? a : b;
}

// Waits until fd is ready for events or the deadline (SteadyMs time, or
// kNoDeadline) has passed; false only for the deadline. A failed poll counts
// as ready: the transfer or check that follows reports the failure.
bool PollUntil(int fd, short events, long long deadlineMs)
{
    for (;;) {
        // Without a deadline, poll gets -1 and blocks until the fd is ready.
        int wait = -1;
        if (deadlineMs != kNoDeadline) {
            const long long left = deadlineMs - SteadyMs();
            // Remaining time is clamped to 0..INT_MAX because poll takes an int. Once the deadline
            // has passed, poll is asked once more with a zero wait.
            wait = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, wait);
        // EINTR falls through and loops, recomputing the time left rather than restarting the full
        // wait.
        if (r > 0 || (r < 0 && errno != EINTR))
            return true;
        // A zero result after a positive wait loops again, so the deadline is rechecked with a
        // zero wait before the time-out is reported.
        if (r == 0 && wait == 0)
            return false;
    }
}

// A failed transfer is named after the call that failed: the TLS layer's
// BIO calls, or on a plain connection the socket's own.
std::string TransferError(bool tls, bool reading, long code, const std::string& text)
{
    const char* call = tls ? (reading ? "BIO_read" : "BIO_write") : (reading ? "recv" : "send");
    return FormatString("%s failed with error %ld (%s)", call, code, text.c_str());
}

}  // namespace

long long SteadyMs()
{
    // The steady clock is monotonic, so deadlines do not move when the wall clock is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------------------

ConnectionStream::ConnectionStream()
    : m_fd(-1),
      m_ssl(nullptr),
      m_writeStart(0),
      m_writeEnd(0),
      m_readPos(0),
      m_readEnd(0),
      m_sendTimeoutMs(30000),
      m_receiveTimeoutMs(30000),
      m_readDeadline(kNoDeadline),
      m_failure(eNoFailure),
      m_reset(false)
{
}

// Both buffers are emptied so that no bytes from an earlier connection are handed out or sent on
// this one. A negative fd still gets stored.
bool ConnectionStream::Attach(int fd, ssl_st* ssl, std::string& error)
{
    error.clear();
    m_fd = fd;
    m_ssl = ssl;
    m_writeStart = m_writeEnd = 0;
    m_readPos = m_readEnd = 0;
    if (fd >= 0)
        return true;
    error = "Failed to determine socket file descriptor (needed for setting timeouts)";
    return false;
}

// Only forgets the fd and session; closing and freeing them is left to ClientConnection::Drop.
void ConnectionStream::Detach()
{
    m_fd = -1;
    m_ssl = nullptr;
    m_writeStart = m_writeEnd = 0;
    m_readPos = m_readEnd = 0;
}

void ConnectionStream::SetTimeouts(int sendMs, int receiveMs)
{
    m_sendTimeoutMs = sendMs;
    m_receiveTimeoutMs = receiveMs;
}

// A positive count is data and zero is the peer's orderly end. EAGAIN, EWOULDBLOCK and EINTR
// become a wait in the transfer's own direction. Any other errno is a failure.
ConnectionStream::IoResult ConnectionStream::SocketResult(ssize_t r, bool reading, size_t& done, std::string& error)
{
    if (r > 0) {
        done = static_cast<size_t>(r);
        return eIoData;
    }
    if (r == 0)
        return eIoEnd;
    const int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
        return reading ? eIoWaitRead : eIoWaitWrite;
    return SystemError(err, reading, error);
}

ConnectionStream::IoResult ConnectionStream::SystemError(int err, bool reading, std::string& error)
{
    // ECONNRESET and EPIPE are both classed as the peer closing, but only ECONNRESET marks the
    // connection as reset.
    m_failure = err == ECONNRESET || err == EPIPE ? ePeerClosed : eOtherFailure;
    m_reset = err == ECONNRESET;
    error = TransferError(m_ssl != nullptr, reading, err, ErrnoText(err));
    return eIoError;
}

// errno is saved first so that the SSL_get_error and ERR_peek_error calls below cannot change the
// value reported.
ConnectionStream::IoResult ConnectionStream::TlsResult(int r, bool reading, size_t& done, std::string& error)
{
    if (r > 0) {
        done = static_cast<size_t>(r);
        return eIoData;
    }
    const int err = errno;
    switch (SSL_get_error(m_ssl, r)) {
    case SSL_ERROR_WANT_READ:
        return eIoWaitRead;
    case SSL_ERROR_WANT_WRITE:
        return eIoWaitWrite;
    case SSL_ERROR_ZERO_RETURN:
        return eIoEnd;
    case SSL_ERROR_SYSCALL:
        // An empty OpenSSL error queue means the socket layer failed, so errno describes it.
        // Otherwise this falls through to the report taken from the OpenSSL queue.
        if (ERR_peek_error() == 0) {
            // A peer that just went away shows as the end of data to a read.
            if (reading && err == 0)
                return eIoEnd;
            return SystemError(err, reading, error);
        }
        break;
    default:
        break;
    }
    // SSL_ERROR_SSL and every other unlisted kind is reported with the code and text taken from
    // the OpenSSL error queue.
    m_failure = eOtherFailure;
    unsigned long code = 0;
    const std::string text = TakeOpenSslError(code);
    error = TransferError(true, reading, static_cast<long>(code), text);
    return eIoError;
}

ConnectionStream::IoResult ConnectionStream::RawRead(void* destination, size_t n, size_t& got,
                                                     std::string& error)
{
    got = 0;
    // SSL_read and SSL_write take an int length. A larger request becomes a short transfer that
    // WriteAll and Read loop over.
    if (n > INT_MAX)
        n = INT_MAX;
    if (!m_ssl)
        return SocketResult(recv(m_fd, destination, n, 0), true, got, error);
    // The error queue is cleared so that SSL_get_error judges only this call.
    ERR_clear_error();
    return TlsResult(SSL_read(m_ssl, destination, static_cast<int>(n)), true, got, error);
}

ConnectionStream::IoResult ConnectionStream::RawWrite(const void* data, size_t n, size_t& sent,
                                                      std::string& error)
{
    sent = 0;
    if (n > INT_MAX)
        n = INT_MAX;
    if (!m_ssl)
        return SocketResult(send(m_fd, data, n, MSG_NOSIGNAL), false, sent, error);
    ERR_clear_error();
    return TlsResult(SSL_write(m_ssl, data, static_cast<int>(n)), false, sent, error);
}

// Returns true only when a wait result has become ready, telling the caller to repeat the
// transfer. The poll direction follows the result, not the transfer, because TLS may need to read
// during a write. Each wait gets a fresh time-out. For reads it is cut short by m_readDeadline:
// with a 30000 ms receive time-out and a read deadline 5000 ms away, the wait is 5000 ms.
bool ConnectionStream::Retry(IoResult& result, bool reading, std::string& error)
{
    if (result != eIoWaitRead && result != eIoWaitWrite)
        return false;
    const long long deadline =
        reading ? Earlier(DeadlineAfter(m_receiveTimeoutMs), m_readDeadline) : DeadlineAfter(m_sendTimeoutMs);
    if (PollUntil(m_fd, result == eIoWaitRead ? POLLIN : POLLOUT, deadline))
        return true;
    // The result becomes eIoError so the caller's retry loop ends and the time-out is seen as a
    // failure.
    error = "timed out";
    m_failure = eTimedOut;
    result = eIoError;
    return false;
}

ConnectionStream::IoResult ConnectionStream::ReadOnce(void* destination, size_t n, size_t& got, std::string& error)
{
    IoResult result;
    do
        result = RawRead(destination, n, got, error);
    while (Retry(result, true, error));
    return result;
}

// Loops over partial sends until all n bytes are out. On failure, done still counts the bytes that
// were sent, so callers can advance past them.
bool ConnectionStream::WriteAll(const unsigned char* data, size_t n, size_t& done, std::string& error)
{
    done = 0;
    while (done < n) {
        size_t sent = 0;
        IoResult result;
        do
            result = RawWrite(data + done, n - done, sent, error);
        while (Retry(result, false, error));
        // A zero-length result while writing is treated as the peer having closed.
        if (result == eIoEnd) {
            error = "connection reset by peer";
            m_failure = ePeerClosed;
        }
        if (result != eIoData)
            return false;
        done += sent;
    }
    return true;
}

// After a partial failure, m_writeStart moves past the sent bytes so that a later Flush resumes
// with only the unsent rest. Both indices reset only when everything went out.
bool ConnectionStream::Flush(std::string& error)
{
    error.clear();
    ClearFailure();
    size_t sent = 0;
    const bool flushed = WriteAll(m_writeBuffer + m_writeStart, m_writeEnd - m_writeStart, sent, error);
    m_writeStart += sent;
    if (flushed)
        m_writeStart = m_writeEnd = 0;
    return flushed;
}

// Returns true once all n bytes are buffered or sent, which can leave data in the buffer; Flush
// must follow to put it on the wire. written counts bytes accepted, including those buffered.
bool ConnectionStream::Write(const void* data, size_t n, size_t& written, std::string& error)
{
    error.clear();
    ClearFailure();
    written = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (written < n) {
        const size_t rest = n - written;
        // Bypassing the buffer is allowed only while it is empty, so bytes never overtake earlier
        // buffered ones.
        if (m_writeStart == m_writeEnd && rest >= kBufferSize) {
            // A large block goes out straight from the caller's memory.
            size_t sent = 0;
            const bool sentAll = WriteAll(bytes + written, rest, sent, error);
            written += sent;
            return sentAll;
        }
        const size_t room = kBufferSize - m_writeEnd;
        const size_t take = rest < room ? rest : room;
        memcpy(m_writeBuffer + m_writeEnd, bytes + written, take);
        m_writeEnd += take;
        written += take;
        // Data that fits is left buffered without a flush. A flush happens only when the buffer
        // fills with input still remaining.
        if (written == n)
            return true;
        if (!Flush(error))
            return false;
    }
    return true;
}

// Moves up to n buffered bytes to destination. A null destination discards them, which is how
// callers skip input.
size_t ConnectionStream::HandOut(void* destination, size_t n)
{
    size_t take = m_readEnd - m_readPos;
    if (take > n)
        take = n;
    if (take && destination)
        memcpy(destination, m_readBuffer + m_readPos, take);
    m_readPos += take;
    return take;
}

bool ConnectionStream::Read(void* destination, size_t n, size_t& got, std::string& error)
{
    error.clear();
    ClearFailure();
    got = 0;
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    for (;;) {
        got += HandOut(bytes ? bytes + got : nullptr, n - got);
        if (got == n)
            return true;
        // The read buffer is empty at this point, so it restarts at offset zero before the refill.
        m_readPos = m_readEnd = 0;
        // Large reads land straight in the caller's memory, saving a copy
        // and letting one system call bring more than a buffer's worth.
        const size_t want = n - got;
        const bool direct = bytes && want >= kBufferSize;
        size_t r = 0;
        // Read succeeds only with exactly n bytes. The peer ending first turns into a peer-closed
        // failure, and a time-out returns false through ReadOnce.
        const IoResult result = ReadOnce(direct ? bytes + got : m_readBuffer, direct ? want : kBufferSize, r, error);
        if (result == eIoEnd) {
            error = "connection reset by peer";
            m_failure = ePeerClosed;
        }
        if (result != eIoData)
            return false;
        // Bytes read directly are already in place. Buffered ones are copied out by HandOut on the
        // next pass.
        if (direct)
            got += r;
        else
            m_readEnd = r;
    }
}

// Buffered bytes are returned without a system call. Otherwise one ReadOnce runs, which ends in
// data, end of stream or error, because Retry turns a time-out into an error. Only an error gives
// false; end of stream gives true with eof set and got zero.
bool ConnectionStream::ReadSome(void* destination, size_t n, size_t& got, bool& eof, std::string& error)
{
    error.clear();
    ClearFailure();
    got = 0;
    eof = false;
    if (n == 0)
        return true;
    got = HandOut(destination, n);
    if (got)
        return true;
    m_readPos = m_readEnd = 0;
    // Skipped bytes pass through the read buffer and are dropped there.
    const IoResult result =
        ReadOnce(destination ? destination : m_readBuffer, destination || n < kBufferSize ? n : kBufferSize, got,
                 error);
    eof = result == eIoEnd;
    return result != eIoError;
}

// Reads nothing from the socket and consumes nothing; the result is at most the bytes already
// buffered.
std::string ConnectionStream::Peek(size_t n) const
{
    const size_t buffered = m_readEnd - m_readPos;
    return std::string(reinterpret_cast<const char*>(m_readBuffer + m_readPos), n < buffered ? n : buffered);
}

// True means the connection should not be reused. That is the case when there is no socket, bytes
// are buffered in either direction, TLS holds pending data, the socket reports an error or
// hang-up, or anything (data or end of stream) is waiting to be read. False only when nothing is
// readable.
bool ConnectionStream::IsStale()
{
    if (m_fd < 0)
        return true;
    if (m_readPos != m_readEnd || m_writeStart != m_writeEnd)
        return true;
    if (m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    pollfd p{m_fd, POLLIN, 0};
    const int r = poll(&p, 1, 0);
    if (r == 0)
        return false;
    // A failed poll counts as stale unless it was interrupted, which is judged not stale.
    if (r < 0)
        return errno != EINTR;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    unsigned char probe;
    if (!m_ssl) {
        const ssize_t peeked = recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        // Data, end of stream (0) or any error other than would-block all mark the socket stale.
        return !(peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
    // TLS records that carry no data (session tickets, key updates) are
    // consumed here; a close alert or data nobody asked for is not.
    ERR_clear_error();
    const int peeked = SSL_peek(m_ssl, &probe, 1);
    if (peeked > 0)
        return true;
    const int kind = SSL_get_error(m_ssl, peeked);
    ERR_clear_error();
    return !(kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE);
}

// ---------------------------------------------------------------------------

ClientConnection::ClientConnection()
    : m_state(eNeverOpened),
      m_requestsWritten(0),
      m_port(0),
      m_secure(false),
      m_fd(-1),
      m_ssl(nullptr),
      m_resolveTimeout(1000),
      m_connectTimeout(60000),
      m_sendTimeout(30000),
      m_receiveTimeout(30000),
      m_sslPolicy(0),
      m_protocolPolicy(0)
{
}

// Closes the socket and ends any TLS session.
ClientConnection::~ClientConnection()
{
    Drop();
}

void ClientConnection::SetTlsPolicies(unsigned int sslPolicy, unsigned int protocolPolicy)
{
    m_sslPolicy = sslPolicy;
    m_protocolPolicy = protocolPolicy;
}

// The stream gets the send and receive time-outs at once. Resolve and connect are summed into one
// deadline on the next Connect.
void ClientConnection::SetTimeouts(int resolve, int connect, int send, int receive)
{
    m_resolveTimeout = resolve;
    m_connectTimeout = connect;
    m_sendTimeout = send;
    m_receiveTimeout = receive;
    m_stream.SetTimeouts(send, receive);
}

std::string ClientConnection::Peer() const
{
    return HostPort(m_host, m_port);
}

// The target is stored before any check so that Peer() and a later Connect use it. A TLS context
// failure is reported as a handshake reason without touching the network.
bool ClientConnection::Open(const std::string& host, unsigned int port, bool secure, std::string& error)
{
    error.clear();
    m_host = host;
    m_port = port;
    m_secure = secure;
    if (secure && !TlsEnsureContext(error)) {
        m_failureReason = TlsHandshakeReason(Peer(), error, false);
        return false;
    }
    return Connect(error);
}

// The stream is detached first so it no longer refers to the fd or session. The TLS session is
// ended before its socket is closed. m_state is left unchanged; Close sets it.
void ClientConnection::Drop()
{
    m_stream.Detach();
    TlsEndSession(m_ssl);
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

void ClientConnection::Close()
{
    Drop();
    m_state = eClosed;
}

// Tries resolver addresses in order until one connects, each with a non-blocking connect bounded
// by the shared deadline. A time-out stops further addresses from being tried. Setting m_fd ends
// the loop.
bool ClientConnection::ConnectSocket(long long deadlineMs, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string portText = FormatString("%u", m_port);
    const int rc = getaddrinfo(m_host.c_str(), portText.c_str(), &hints, &list);
    if (rc != 0) {
        // With EAI_SYSTEM the cause is in errno. Other codes are resolver codes, and a negative
        // one is reported as its magnitude.
        const int err = rc == EAI_SYSTEM ? errno : rc;
        const std::string text = rc == EAI_SYSTEM ? ErrnoText(err) : std::string(gai_strerror(rc));
        error = FormatString("Error opening connection: %lu (%s)", static_cast<unsigned long>(err < 0 ? -err : err),
                             text.c_str());
        m_failureReason = FormatString("host \"%s\" not found (%s)", m_host.c_str(), text.c_str());
        return false;
    }
    // If no address yields a more specific error, the failure is reported as refused.
    int lastError = ECONNREFUSED;
    // If the deadline has already passed, no address is tried and the failure is reported as a
    // time-out.
    bool timedOut = SteadyMs() >= deadlineMs;
    for (addrinfo* ai = list; ai && !timedOut && m_fd < 0; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        bool connected = connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!connected && errno != EINPROGRESS) {
            lastError = errno;
            close(fd);
            continue;
        }
        if (!connected) {
            // An in-progress connect is finished by waiting for writability, then reading SO_ERROR
            // to learn whether it succeeded.
            if (!PollUntil(fd, POLLOUT, deadlineMs)) {
                timedOut = true;
            } else {
                int soError = 0;
                socklen_t len = sizeof soError;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                    soError = errno;
                if (soError != 0)
                    lastError = soError;
                else
                    connected = true;
            }
        }
        if (!connected) {
            close(fd);
            continue;
        }
        const int one = 1;
        // Disables Nagle's algorithm so small requests are sent at once. A failure here is
        // ignored.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_fd = fd;
    }
    freeaddrinfo(list);
    if (m_fd >= 0)
        return true;
    if (timedOut) {
        error = "Error opening connection: timed out";
        m_failureReason = TimedOutReason();
    } else {
        error = FormatString("Error opening connection: %lu (%s)", static_cast<unsigned long>(lastError),
                             ErrnoText(lastError).c_str());
        m_failureReason = lastError == ECONNREFUSED
                              ? FormatString("connection refused by %s", Peer().c_str())
                              : FormatString("cannot connect to %s: %s", Peer().c_str(), ErrnoText(lastError).c_str());
    }
    return false;
}

// Reports the whole budget, e.g. the defaults give 1000 + 60000 = 61000 ms.
std::string ClientConnection::TimedOutReason() const
{
    return FormatString("no connection to %s within %lld ms", Peer().c_str(),
                        static_cast<long long>(m_resolveTimeout) + m_connectTimeout);
}

// Creates the session on the connected fd, then repeats handshake steps. Each step names the poll
// direction it still needs, or none when done, and the wait uses the deadline the socket connect
// used.
bool ClientConnection::Handshake(long long deadlineMs, std::string& error)
{
    if (!TlsCreateSession(m_fd, m_host, m_sslPolicy, m_protocolPolicy, m_ssl, error)) {
        m_failureReason = TlsHandshakeReason(Peer(), error, false);
        return false;
    }
    for (;;) {
        short waitFor = 0;
        if (!TlsHandshakeStep(m_ssl, Peer(), waitFor, error, m_failureReason))
            return false;
        if (!waitFor)
            return true;
        if (!PollUntil(m_fd, waitFor, deadlineMs)) {
            error = "Error opening connection: timed out";
            m_failureReason = TimedOutReason();
            return false;
        }
    }
}

// Any open socket or session is closed first. One deadline covers resolve, connect and handshake.
// Every failure path drops the fd and session, and m_state becomes eOpen only on success.
bool ClientConnection::Connect(std::string& error)
{
    error.clear();
    m_failureReason.clear();
    if (m_fd >= 0 || m_ssl)
        Close();
    const long long deadline = SteadyMs() + static_cast<long long>(m_resolveTimeout) + m_connectTimeout;
    if (!ConnectSocket(deadline, error) || (m_secure && !Handshake(deadline, error))) {
        Drop();
        return false;
    }
    if (!m_stream.Attach(m_fd, m_ssl, error)) {
        m_failureReason = FormatString("cannot connect to %s: %s", Peer().c_str(), error.c_str());
        Drop();
        return false;
    }
    m_stream.SetTimeouts(m_sendTimeout, m_receiveTimeout);
    // The count restarts at zero for each new connection.
    m_requestsWritten = 0;
    m_state = eOpen;
    return true;
}
