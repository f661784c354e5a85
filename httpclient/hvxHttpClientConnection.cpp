/*
 * Opens TCP and TLS client connections and moves bytes over them through a buffered stream with
 * time-outs. Process-wide TLS state (the OpenSSL context, a SIGPIPE-free socket BIO and the
 * ex-data slot for the certificate policy) is guarded by a spin lock and counted by
 * TlsLibraryAcquire and TlsLibraryRelease. ClientConnection resolves the host, connects
 * non-blockingly, runs the TLS handshake under the SSL and protocol policies within one deadline,
 * and then attaches its descriptor and SSL object to a ConnectionStream. The stream buffers writes
 * until Flush or a full buffer and serves reads from its own buffer or straight into the caller's
 * memory. Every wait polls the descriptor against the send or receive time-out.
 */
#include "hvxHttpClientConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "hvxHttpClientFormat.h"
#include "hvxSync.h"

namespace {

// Bits of HttpClientSSLPolicy and HttpClientSSLProtocolPolicy.
const unsigned int kIgnoreCA = 1;
const unsigned int kIgnoreDate = 2;
const unsigned int kIgnoreCN = 4;
const unsigned int kIgnoreUsage = 8;

// Lock word taken by TlsLockHolder; it guards the use count and the shared context and serialises
// their creation.
long volatile s_tlsLock = 0;
// The first TlsLibraryAcquire initialises OpenSSL, and the last TlsLibraryRelease frees the shared
// context.
int s_tlsUseCount = 0;
SSL_CTX* s_tlsContext = nullptr;
// Socket BIO that never raises SIGPIPE; made once, kept for the process.
BIO_METHOD* s_socketMethod = nullptr;
// Ex-data slot in which each SSL object carries its client's SSL policy bits for VerifyCallback.
int s_policyIndex = -1;

// Holds the TLS lock for one scope; the destructor releases it by changing the lock word from 1
// back to 0.
class TlsLockHolder {
public:
    TlsLockHolder() { Atomic_Lock(&s_tlsLock); }
    ~TlsLockHolder()
    {
        long expected = 1;
        __atomic_compare_exchange_n(&s_tlsLock, &expected, 0L, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    TlsLockHolder(const TlsLockHolder&) = delete;
    TlsLockHolder& operator=(const TlsLockHolder&) = delete;
};

// Steady clock, so deadlines are not moved by changes to the wall clock.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reason text of the oldest queued OpenSSL error; the queue is emptied so
// that later texts do not pick up stale entries.
std::string TakeOpenSslError(unsigned long& code)
{
    code = ERR_get_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    std::string text = reason ? reason : "no message available";
    ERR_clear_error();
    return text;
}

// Relies on the GNU strerror_r, which returns the text (in buffer or in static storage); it is
// copied before buffer goes out of scope.
std::string ErrnoText(int err)
{
    char buffer[256];
    return std::string(strerror_r(err, buffer, sizeof buffer));
}

// The descriptor travels as the BIO's data pointer, stored there by Handshake.
int SocketOf(BIO* bio)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

// MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE. The retry flag lets
// SSL_get_error report WANT_WRITE on the non-blocking socket instead of a failure.
int SocketBioWrite(BIO* bio, const char* data, int n)
{
    BIO_clear_retry_flags(bio);
    const ssize_t r = send(SocketOf(bio), data, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return static_cast<int>(r);
}

// Setting the retry flag on EAGAIN or EINTR is what makes SSL_read report WANT_READ rather than an
// error.
int SocketBioRead(BIO* bio, char* data, int n)
{
    BIO_clear_retry_flags(bio);
    const ssize_t r = recv(SocketOf(bio), data, static_cast<size_t>(n), 0);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return static_cast<int>(r);
}

// Only a flush succeeds, as the socket has nothing to flush; every other control request answers
// 0.
long SocketBioCtrl(BIO*, int cmd, long, void*)
{
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

int SocketBioCreate(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

// Certificate checks the client's SSL policy explicitly relaxes.
int VerifyCallback(int ok, X509_STORE_CTX* store)
{
    if (ok)
        return 1;
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (!ssl)
        return 0;
    // The policy bits were stored as the pointer value itself, not as a pointer to them.
    const unsigned int policy =
        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(SSL_get_ex_data(ssl, s_policyIndex)));
    unsigned int relaxedBy = 0;
    switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        relaxedBy = kIgnoreCA;
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        relaxedBy = kIgnoreDate;
        break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        relaxedBy = kIgnoreCN;
        break;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
    case X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE:
        relaxedBy = kIgnoreUsage;
        break;
    default:
        return 0;
    }
    return (policy & relaxedBy) ? 1 : 0;
}

// Called with the TLS lock held.
void CreateTlsContext(std::string& error)
{
    if (!s_socketMethod) {
        BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "hvx socket");
        if (method) {
            BIO_meth_set_write(method, SocketBioWrite);
            BIO_meth_set_read(method, SocketBioRead);
            BIO_meth_set_ctrl(method, SocketBioCtrl);
            BIO_meth_set_create(method, SocketBioCreate);
        }
        s_socketMethod = method;
    }
    if (s_policyIndex < 0)
        s_policyIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);

    unsigned long code = 0;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Any missing piece fails context creation with the oldest OpenSSL error, and the half-made
    // context is freed.
    if (!context || !s_socketMethod || s_policyIndex < 0) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error creating SSL context: %ld (%s)", static_cast<long>(code), text.c_str());
        SSL_CTX_free(context);
        return;
    }
    // The context is published before the certificates are loaded.
    s_tlsContext = context;
    // Directory lookup in OpenSSL's hashed CApath form.
    if (SSL_CTX_load_verify_locations(context, nullptr, "/etc/ssl/certs") != 1) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error loading certificates: %ld (%s)", static_cast<long>(code), text.c_str());
        return;
    }
    // OpenSSL's own default store (and its SSL_CERT_FILE / SSL_CERT_DIR
    // overrides) is trusted as well.
    if (SSL_CTX_set_default_verify_paths(context) != 1)
        ERR_clear_error();
}

// Literal IPv4 or IPv6 hosts are checked by IP address and get no SNI name.
bool IsAddressLiteral(const std::string& host)
{
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The protocol policy names the allowed versions; with no bit set TLS 1.2
// is the floor. TLS 1.2 admits its successor, which the policy cannot name.
void ApplyProtocolPolicy(SSL* ssl, unsigned int policy)
{
    // Indexed by policy bit; bits 0 and 1 both map to SSL3_VERSION.
    static const int kVersions[5] = {SSL3_VERSION, SSL3_VERSION, TLS1_VERSION, TLS1_1_VERSION, TLS1_2_VERSION};
    int lowest = -1;
    int highest = -1;
    for (int bit = 0; bit < 5; ++bit) {
        if (policy & (1u << bit)) {
            if (lowest < 0)
                lowest = bit;
            highest = bit;
        }
    }
    if (lowest < 0) {
        SSL_set_min_proto_version(ssl, TLS1_2_VERSION);
        SSL_set_max_proto_version(ssl, 0);
        return;
    }
    SSL_set_min_proto_version(ssl, kVersions[lowest]);
    // A maximum of 0 leaves the upper bound open, which admits TLS 1.3.
    SSL_set_max_proto_version(ssl, highest == 4 ? 0 : kVersions[highest]);
    // Versions between the lowest and highest that the policy leaves out.
    if (lowest < 2 && highest > 2 && !(policy & (1u << 2)))
        SSL_set_options(ssl, SSL_OP_NO_TLSv1);
    if (lowest < 3 && highest > 3 && !(policy & (1u << 3)))
        SSL_set_options(ssl, SSL_OP_NO_TLSv1_1);
}

// A failed transfer is named after the BIO call, on the plain road too.
std::string TransferError(bool reading, long code, const std::string& text)
{
    return FormatString("%s failed with error %ld (%s)", reading ? "BIO_read" : "BIO_write", code, text.c_str());
}

}  // namespace

// The context itself is created later, by the first secure Open; each call must be paired with
// TlsLibraryRelease.
void TlsLibraryAcquire()
{
    TlsLockHolder hold;
    if (++s_tlsUseCount == 1)
        OPENSSL_init_ssl(0, nullptr);
}

// Freeing the context at a count of zero makes a later secure Open create a fresh one; the BIO
// method and ex-data slot stay.
void TlsLibraryRelease()
{
    TlsLockHolder hold;
    if (--s_tlsUseCount == 0 && s_tlsContext) {
        SSL_CTX_free(s_tlsContext);
        s_tlsContext = nullptr;
    }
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
      m_receiveTimeoutMs(30000)
{
}

// Fields are set and buffers emptied even when fd is negative; the error tells Connect to drop the
// connection.
void ConnectionStream::Attach(int fd, ssl_st* ssl, std::string& error)
{
    error.clear();
    m_fd = fd;
    m_ssl = ssl;
    m_writeStart = m_writeEnd = 0;
    m_readPos = m_readEnd = 0;
    if (fd < 0)
        error = "Failed to determine socket file descriptor (needed for setting timeouts)";
}

// Buffered bytes are discarded unsent, and nothing is closed here; ClientConnection::Drop closes.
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

// True when the descriptor is ready or poll fails other than by EINTR; false with "timed out".
// After EINTR the remaining time is recomputed from the deadline. A negative time-out keeps
// remaining negative, so poll waits without limit.
bool ConnectionStream::Wait(short events, int timeoutMs, std::string& error)
{
    // A negative time-out waits without limit.
    const long long deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    int remaining = timeoutMs;
    for (;;) {
        pollfd p{m_fd, events, 0};
        const int r = poll(&p, 1, remaining);
        if (r > 0)
            return true;
        if (r == 0) {
            error = "timed out";
            return false;
        }
        if (errno != EINTR)
            return true;  // the transfer that follows reports the failure
        if (timeoutMs >= 0) {
            const long long left = deadline - NowMs();
            remaining = left > 0 ? static_cast<int>(left) : 0;
        }
    }
}

// A return of 0 means the peer closed the socket; EAGAIN or EINTR ask the caller to wait in the
// matching direction.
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
    error = TransferError(reading, err, ErrnoText(err));
    return eIoError;
}

// errno is saved before SSL_get_error so a syscall failure reports the errno of the transfer
// itself. Errors not handled in the switch take their text from the OpenSSL error queue.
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
        if (ERR_peek_error() == 0) {
            // A peer that just went away shows as the end of data to a read.
            if (reading && err == 0)
                return eIoEnd;
            error = TransferError(reading, err, ErrnoText(err));
            return eIoError;
        }
        break;
    default:
        break;
    }
    unsigned long code = 0;
    const std::string text = TakeOpenSslError(code);
    error = TransferError(reading, static_cast<long>(code), text);
    return eIoError;
}

// SSL_read takes an int length, hence the clamp to INT_MAX; the queue is cleared so SSL_get_error
// sees only this call's errors.
ConnectionStream::IoResult ConnectionStream::RawRead(void* destination, size_t n, size_t& got,
                                                     std::string& error)
{
    got = 0;
    if (n > INT_MAX)
        n = INT_MAX;
    if (!m_ssl)
        return SocketResult(recv(m_fd, destination, n, 0), true, got, error);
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

// True means the socket became ready and the transfer should be tried again. A time-out turns the
// result into eIoError with "timed out". Each wait gets the full time-out afresh, so the limit
// bounds single waits, not the whole transfer.
bool ConnectionStream::Retry(IoResult& result, int timeoutMs, std::string& error)
{
    if (result != eIoWaitRead && result != eIoWaitWrite)
        return false;
    if (Wait(result == eIoWaitRead ? POLLIN : POLLOUT, timeoutMs, error))
        return true;
    result = eIoError;
    return false;
}

ConnectionStream::IoResult ConnectionStream::ReadOnce(void* destination, size_t n, size_t& got, std::string& error)
{
    IoResult result;
    do
        result = RawRead(destination, n, got, error);
    while (Retry(result, m_receiveTimeoutMs, error));
    return result;
}

// Loops over partial writes; done reports what went out before a failure. A write that ends counts
// as a reset.
void ConnectionStream::WriteAll(const unsigned char* data, size_t n, size_t& done, std::string& error)
{
    done = 0;
    while (done < n) {
        size_t sent = 0;
        IoResult result;
        do
            result = RawWrite(data + done, n - done, sent, error);
        while (Retry(result, m_sendTimeoutMs, error));
        if (result == eIoEnd)
            error = "connection reset by peer";
        if (result != eIoData)
            return;
        done += sent;
    }
}

// On failure m_writeStart advances past what did go out, so only the unsent rest stays buffered.
void ConnectionStream::Flush(std::string& error)
{
    error.clear();
    size_t sent = 0;
    WriteAll(m_writeBuffer + m_writeStart, m_writeEnd - m_writeStart, sent, error);
    m_writeStart += sent;
    if (error.empty())
        m_writeStart = m_writeEnd = 0;
}

// Copies small pieces into the write buffer and flushes it whenever it fills; data left in the
// buffer goes out only with a later Flush. written counts bytes accepted, not bytes sent.
void ConnectionStream::Write(const void* data, size_t n, size_t& written, std::string& error)
{
    error.clear();
    written = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (written < n) {
        const size_t rest = n - written;
        // Only with an empty buffer, so bypassing it cannot reorder bytes.
        if (m_writeStart == m_writeEnd && rest >= kBufferSize) {
            // A large block goes out straight from the caller's memory.
            size_t sent = 0;
            WriteAll(bytes + written, rest, sent, error);
            written += sent;
            return;
        }
        const size_t room = kBufferSize - m_writeEnd;
        const size_t take = rest < room ? rest : room;
        memcpy(m_writeBuffer + m_writeEnd, bytes + written, take);
        m_writeEnd += take;
        written += take;
        if (written == n)
            return;
        Flush(error);
        if (!error.empty())
            return;
    }
}

// A null destination discards the bytes, which lets Read skip input.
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

// Succeeds only with all n bytes. An end before that becomes "connection reset by peer", and got
// tells how many arrived. A null destination skips n bytes through the buffer.
void ConnectionStream::Read(void* destination, size_t n, size_t& got, std::string& error)
{
    error.clear();
    got = 0;
    unsigned char* bytes = static_cast<unsigned char*>(destination);
    for (;;) {
        got += HandOut(bytes ? bytes + got : nullptr, n - got);
        if (got == n)
            return;
        m_readPos = m_readEnd = 0;
        // Large reads land straight in the caller's memory, saving a copy
        // and letting one system call bring more than a buffer's worth.
        const size_t want = n - got;
        const bool direct = bytes && want >= kBufferSize;
        size_t r = 0;
        const IoResult result = ReadOnce(direct ? bytes + got : m_readBuffer, direct ? want : kBufferSize, r, error);
        if (result == eIoEnd)
            error = "connection reset by peer";
        if (result != eIoData)
            return;
        if (direct)
            got += r;
        else
            m_readEnd = r;
    }
}

// Serves buffered bytes first without touching the socket; otherwise makes one read of at most n
// bytes. eof is true only when the peer ended with nothing to hand out, and n of 0 returns at
// once.
void ConnectionStream::ReadSome(void* destination, size_t n, size_t& got, bool& eof, std::string& error)
{
    error.clear();
    got = 0;
    eof = false;
    if (n == 0)
        return;
    got = HandOut(destination, n);
    if (got)
        return;
    m_readPos = m_readEnd = 0;
    eof = ReadOnce(destination, n, got, error) == eIoEnd;
}

// True when a kept connection should not be reused: it is closed, bytes remain in either buffer,
// TLS data is pending, the socket reports an error or hang-up, or a byte or end of stream is
// waiting unasked. The poll does not wait.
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
    // A poll interrupted by a signal counts as not stale.
    if (r < 0)
        return errno != EINTR;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    unsigned char probe;
    if (!m_ssl) {
        const ssize_t peeked = recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        // Readable but nothing to peek (EAGAIN) means still usable; a byte or an end (0) means
        // stale.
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
    // WANT_READ after the peek means only records without data arrived, so the connection is still
    // usable.
    return !(kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE);
}

// ---------------------------------------------------------------------------

ClientConnection::ClientConnection()
    : m_state(eNeverOpened),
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

ClientConnection::~ClientConnection()
{
    Drop();
}

// Used by the next handshake; an open connection keeps the policies it was made with.
void ClientConnection::SetTlsPolicies(unsigned int sslPolicy, unsigned int protocolPolicy)
{
    m_sslPolicy = sslPolicy;
    m_protocolPolicy = protocolPolicy;
}

// Send and receive apply to the stream at once; resolve and connect take effect at the next
// Connect.
void ClientConnection::SetTimeouts(int resolve, int connect, int send, int receive)
{
    m_resolveTimeout = resolve;
    m_connectTimeout = connect;
    m_sendTimeout = send;
    m_receiveTimeout = receive;
    m_stream.SetTimeouts(send, receive);
}

// For a secure target the shared context is created under the lock if absent, and a creation
// failure returns before any socket is opened.
void ClientConnection::Open(const std::string& host, unsigned int port, bool secure, std::string& error)
{
    error.clear();
    m_host = host;
    m_port = port;
    m_secure = secure;
    if (secure) {
        TlsLockHolder hold;
        if (!s_tlsContext) {
            CreateTlsContext(error);
            if (!error.empty())
                return;
        }
    }
    Connect(error);
}

// The stream is detached first so it holds no SSL object after it is freed. The state is left
// unchanged; Close sets eClosed.
void ClientConnection::Drop()
{
    m_stream.Detach();
    if (m_ssl) {
        // Best effort close alert; the socket is non-blocking and never
        // raises SIGPIPE, so this cannot hang or kill the process.
        if (SSL_is_init_finished(m_ssl))
            SSL_shutdown(m_ssl);
        ERR_clear_error();
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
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

// Resolves the host and tries each address in turn until one connects, with all attempts sharing
// the deadline that the TLS handshake also uses.
bool ClientConnection::ConnectSocket(long long deadlineMs, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string portText = FormatString("%u", m_port);
    const int rc = getaddrinfo(m_host.c_str(), portText.c_str(), &hints, &list);
    if (rc != 0) {
        // Only EAI_SYSTEM carries its cause in errno; other codes are described by gai_strerror
        // and printed as their absolute value (−2 prints as 2).
        const int err = rc == EAI_SYSTEM ? errno : rc;
        const std::string text = rc == EAI_SYSTEM ? ErrnoText(err) : std::string(gai_strerror(rc));
        error = FormatString("Error opening connection: %lu (%s)", static_cast<unsigned long>(err < 0 ? -err : err),
                             text.c_str());
        return false;
    }
    // Reported when every address failed without recording a different error.
    int lastError = ECONNREFUSED;
    bool timedOut = NowMs() >= deadlineMs;
    for (addrinfo* ai = list; ai && !timedOut && m_fd < 0; ai = ai->ai_next) {
        // Non-blocking, so the connect can be bounded by poll; close-on-exec keeps the socket out
        // of child processes.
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
        // Writability ends a pending connect, and SO_ERROR then gives its outcome; a failed
        // address moves the loop on to the next one.
        while (!connected) {
            const long long left = deadlineMs - NowMs();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            const int r = poll(&p, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0)
                continue;  // the deadline test above ends the wait
            int soError = 0;
            socklen_t len = sizeof soError;
            if (r < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
                soError = errno;
            if (soError != 0) {
                lastError = soError;
                break;
            }
            connected = true;
        }
        if (!connected) {
            close(fd);
            continue;
        }
        const int one = 1;
        // Disables Nagle so small requests go out at once; a failure here is ignored.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_fd = fd;
    }
    freeaddrinfo(list);
    if (m_fd >= 0)
        return true;
    // Reaching the deadline is reported in preference to the last socket error.
    if (timedOut)
        error = "Error opening connection: timed out";
    else
        error = FormatString("Error opening connection: %lu (%s)", static_cast<unsigned long>(lastError),
                             ErrnoText(lastError).c_str());
    return false;
}

// Builds the SSL object on the shared context with the non-signalling BIO, attaches the policy
// bits for VerifyCallback, sets the name or IP check and SNI, and drives the non-blocking
// SSL_connect until it completes or the deadline passes. On failure m_ssl may remain set;
// Connect's Drop frees it.
bool ClientConnection::Handshake(long long deadlineMs, std::string& error)
{
    // The context pointer is read under the lock and then used without it.
    SSL_CTX* context;
    {
        TlsLockHolder hold;
        context = s_tlsContext;
    }
    unsigned long code = 0;
    m_ssl = context ? SSL_new(context) : nullptr;
    BIO* bio = m_ssl ? BIO_new(s_socketMethod) : nullptr;
    // A null BIO also covers a failed SSL_new, since then no BIO is made.
    if (!bio) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error creating secure connection object: %lu (%s)", code, text.c_str());
        return false;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(m_fd)));
    SSL_set_bio(m_ssl, bio, bio);
    // Partial writes let SSL_write return a count as send does, and a retry may pass the unsent
    // rest from a different address.
    SSL_set_mode(m_ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    SSL_set_ex_data(m_ssl, s_policyIndex, reinterpret_cast<void*>(static_cast<uintptr_t>(m_sslPolicy)));
    SSL_set_verify(m_ssl, SSL_VERIFY_PEER, VerifyCallback);
    const bool literal = IsAddressLiteral(m_host);
    bool configured = true;
    // With ignorecn no identity check is set at all, for names or literal addresses.
    if (!(m_sslPolicy & kIgnoreCN))
        configured = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), m_host.c_str()) == 1
                             : SSL_set1_host(m_ssl, m_host.c_str()) == 1;
    if (configured && !literal)
        configured = SSL_set_tlsext_host_name(m_ssl, m_host.c_str()) == 1;
    if (!configured) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error creating secure connection object: %lu (%s)", code, text.c_str());
        return false;
    }
    ApplyProtocolPolicy(m_ssl, m_protocolPolicy);

    for (;;) {
        ERR_clear_error();
        const int r = SSL_connect(m_ssl);
        if (r == 1)
            return true;
        short events;
        switch (SSL_get_error(m_ssl, r)) {
        case SSL_ERROR_WANT_READ:
            events = POLLIN;
            break;
        case SSL_ERROR_WANT_WRITE:
            events = POLLOUT;
            break;
        default: {
            const int err = errno;
            std::string text = TakeOpenSslError(code);
            // An empty OpenSSL queue falls back to the errno text; a certificate failure appends
            // the X509 verification reason.
            if (code == 0 && err != 0)
                text = ErrnoText(err);
            else if (ERR_GET_REASON(code) == SSL_R_CERTIFICATE_VERIFY_FAILED)
                text += ": " + std::string(X509_verify_cert_error_string(SSL_get_verify_result(m_ssl)));
            error = FormatString("Error opening connection: %lu (%s)", code, text.c_str());
            return false;
        }
        }
        // Breaks on readiness or a poll failure other than EINTR; the next SSL_connect reports any
        // such failure.
        for (;;) {
            const long long left = deadlineMs - NowMs();
            if (left <= 0) {
                error = "Error opening connection: timed out";
                return false;
            }
            pollfd p{m_fd, events, 0};
            const int pr = poll(&p, 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
            if (pr > 0 || (pr < 0 && errno != EINTR))
                break;
        }
    }
}

// Closes any earlier connection first and gives resolution, connecting and the handshake one
// shared deadline. Example: defaults of 1000 and 60000 ms allow 61000 ms in all. A failure drops
// the sockets without setting eOpen.
void ClientConnection::Connect(std::string& error)
{
    error.clear();
    if (m_fd >= 0 || m_ssl)
        Close();
    const long long deadline = NowMs() + static_cast<long long>(m_resolveTimeout) + m_connectTimeout;
    if (!ConnectSocket(deadline, error) || (m_secure && !Handshake(deadline, error))) {
        Drop();
        return;
    }
    m_stream.Attach(m_fd, m_ssl, error);
    if (!error.empty()) {
        Drop();
        return;
    }
    // Applies the connection's current send and receive time-outs to the newly attached stream.
    m_stream.SetTimeouts(m_sendTimeout, m_receiveTimeout);
    m_state = eOpen;
}
