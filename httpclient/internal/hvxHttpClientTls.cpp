/*
 * Implements the client TLS layer with OpenSSL over a non-blocking socket. A use count under one
 * lock starts the library and, at the last release, frees the single shared context.
 * TlsEnsureContext builds that context on demand, together with a custom socket BIO method and an
 * ex-data slot for the SSL policy. TlsCreateSession makes one SSL per connection, wires the socket
 * in, stores the policy for VerifyCallback and sets name checks, SNI and version bounds.
 * TlsHandshakeStep is then repeated, polling for the events it returns, until it succeeds or
 * fails; TlsEndSession frees the session.
 */
#include "hvxHttpClientTls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "hvxHttpClientFormat.h"
#include "hvxSync.h"

namespace {

// Guards the use count, library start-up and the shared context.
AtomicLock s_tlsLock;
// Number of TlsLibraryAcquire calls not yet released: the library starts when it goes from 0 to 1,
// and the context is freed when it returns to 0.
int s_tlsUseCount = 0;
// The one context every session is made from; null until TlsEnsureContext succeeds, and null again
// after the last release.
SSL_CTX* s_tlsContext = nullptr;
// Socket BIO that never raises SIGPIPE; made once, kept for the process.
BIO_METHOD* s_socketMethod = nullptr;
// Ex-data slot on each SSL that holds its SSL policy bits as a pointer-sized integer; -1 until
// allocated, then kept for the process like the BIO method.
int s_policyIndex = -1;

int SocketOf(BIO* bio)
{
    // The BIO's data pointer holds the file descriptor itself as an integer, not an address (set
    // in TlsCreateSession).
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int SocketBioWrite(BIO* bio, const char* data, int n)
{
    BIO_clear_retry_flags(bio);
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
    const ssize_t r = send(SocketOf(bio), data, static_cast<size_t>(n), MSG_NOSIGNAL);
    // Temporary failures set the retry flag, so SSL_get_error reports WANT_WRITE and the caller
    // polls; other errors pass through unchanged.
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return static_cast<int>(r);
}

int SocketBioRead(BIO* bio, char* data, int n)
{
    BIO_clear_retry_flags(bio);
    // A return of 0 means the peer closed; without a retry flag OpenSSL treats it as the end of
    // the stream.
    const ssize_t r = recv(SocketOf(bio), data, static_cast<size_t>(n), 0);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return static_cast<int>(r);
}

long SocketBioCtrl(BIO*, int cmd, long, void*)
{
    // Only flush reports success, since nothing is buffered here; every other control command
    // answers 0.
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

int SocketBioCreate(BIO* bio)
{
    // Marked initialised at once, because the descriptor is attached afterwards with BIO_set_data.
    BIO_set_init(bio, 1);
    return 1;
}

// The bit of HttpClientSSLPolicy that relaxes the check behind a
// verification error, 0 for one no policy relaxes.
unsigned int RelaxingBit(long verifyError)
{
    // Each group maps to one policy bit. For example, an expired certificate gives kIgnoreDate, so
    // a policy with that bit lets VerifyCallback accept it.
    switch (verifyError) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return kIgnoreCA;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return kIgnoreDate;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return kIgnoreCN;
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
    case X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE:
        return kIgnoreUsage;
    default:
        return 0;
    }
}

// Certificate checks the client's SSL policy explicitly relaxes.
int VerifyCallback(int ok, X509_STORE_CTX* store)
{
    // ok is OpenSSL's own verdict on the current certificate; only failures consult the policy.
    if (ok)
        return 1;
    // The SSL is found through the store's standard ex-data slot; without it the failure stands.
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (!ssl)
        return 0;
    const unsigned int policy =
        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(SSL_get_ex_data(ssl, s_policyIndex)));
    const unsigned int relaxedBy = RelaxingBit(X509_STORE_CTX_get_error(store));
    // OpenSSL calls back for each error, so every error must be relaxed on its own; errors mapped
    // to 0 always fail.
    return (policy & relaxedBy) ? 1 : 0;
}

// Reasons OpenSSL gives when the peer's bytes are no TLS record at all:
// what a plain HTTP server answers to a handshake.
bool IsNoTlsRecord(unsigned long code)
{
    switch (ERR_GET_REASON(code)) {
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_UNKNOWN_PROTOCOL:
    case SSL_R_HTTP_REQUEST:
    case SSL_R_HTTPS_PROXY_REQUEST:
        return true;
    default:
        return false;
    }
}

// Called with the TLS lock held.
bool CreateTlsContext(std::string& error)
{
    if (!s_socketMethod) {
        // A fresh index combined with BIO_TYPE_SOURCE_SINK gives this end-of-chain BIO its own
        // type.
        BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "hvx socket");
        if (method) {
            BIO_meth_set_write(method, SocketBioWrite);
            BIO_meth_set_read(method, SocketBioRead);
            BIO_meth_set_ctrl(method, SocketBioCtrl);
            BIO_meth_set_create(method, SocketBioCreate);
        }
        // Stored even when null, so a failed creation is tried again on the next call and is
        // reported below.
        s_socketMethod = method;
    }
    if (s_policyIndex < 0)
        s_policyIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);

    unsigned long code = 0;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context || !s_socketMethod || s_policyIndex < 0) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error creating SSL context: %ld (%s)", static_cast<long>(code), text.c_str());
        // SSL_CTX_free does nothing on null, which covers a failure of only the method or the
        // index.
        SSL_CTX_free(context);
        return false;
    }
    // The context is published before the certificates load, so after a load failure the next
    // TlsEnsureContext returns true without loading them again.
    s_tlsContext = context;
    if (SSL_CTX_load_verify_locations(context, nullptr, "/etc/ssl/certs") != 1) {
        const std::string text = TakeOpenSslError(code);
        error = FormatString("Error loading certificates: %ld (%s)", static_cast<long>(code), text.c_str());
        return false;
    }
    // OpenSSL's own default store (and its SSL_CERT_FILE / SSL_CERT_DIR
    // overrides) is trusted as well.
    if (SSL_CTX_set_default_verify_paths(context) != 1)
        ERR_clear_error();
    return true;
}

bool IsAddressLiteral(const std::string& host)
{
    unsigned char address[sizeof(in6_addr)];
    // inet_pton returns 1 only for a complete literal; the buffer fits the larger IPv6 form. A
    // bracketed "[::1]" is no literal here.
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// The protocol policy names the allowed versions; with no bit set TLS 1.2
// is the floor. TLS 1.2 admits its successor, which the policy cannot name.
void ApplyProtocolPolicy(SSL* ssl, unsigned int policy)
{
    // Indexed by policy bit: bits 0 and 1 both give SSL 3.0, and bit 4 gives TLS 1.2.
    static const int kVersions[5] = {SSL3_VERSION, SSL3_VERSION, TLS1_VERSION, TLS1_1_VERSION, TLS1_2_VERSION};
    int lowest = -1;
    int highest = -1;
    // Finds the lowest and highest set bits; for example, policy 0b10100 (bits 2 and 4) gives
    // lowest 2 and highest 4.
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
    // Highest bit 4 leaves the maximum open (0), which admits TLS 1.3. In the example the minimum
    // is TLS 1.0, and clear bit 3 turns off TLS 1.1 below.
    SSL_set_max_proto_version(ssl, highest == 4 ? 0 : kVersions[highest]);
    // Versions between the lowest and highest that the policy leaves out.
    if (lowest < 2 && highest > 2 && !(policy & (1u << 2)))
        SSL_set_options(ssl, SSL_OP_NO_TLSv1);
    if (lowest < 3 && highest > 3 && !(policy & (1u << 3)))
        SSL_set_options(ssl, SSL_OP_NO_TLSv1_1);
}

bool SessionError(std::string& error)
{
    unsigned long code = 0;
    const std::string text = TakeOpenSslError(code);
    error = FormatString("Error creating secure connection object: %lu (%s)", code, text.c_str());
    return false;
}

}  // namespace

std::string TakeOpenSslError(unsigned long& code)
{
    // ERR_get_error removes the oldest entry; clearing afterwards drops the rest.
    code = ERR_get_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    std::string text = reason ? reason : "no message available";
    ERR_clear_error();
    return text;
}

void TlsLibraryAcquire()
{
    const hvx::internal::LockHold<AtomicLock> hold(s_tlsLock);
    // Only the first holder starts the library; later acquires just count.
    if (++s_tlsUseCount == 1)
        OPENSSL_init_ssl(0, nullptr);
}

void TlsLibraryRelease()
{
    const hvx::internal::LockHold<AtomicLock> hold(s_tlsLock);
    // The BIO method and policy index outlive the last release and are reused when a context is
    // made again.
    if (--s_tlsUseCount == 0 && s_tlsContext) {
        SSL_CTX_free(s_tlsContext);
        s_tlsContext = nullptr;
    }
}

bool TlsEnsureContext(std::string& error)
{
    const hvx::internal::LockHold<AtomicLock> hold(s_tlsLock);
    // An existing context, even one whose certificate load failed, counts as success and leaves
    // error untouched.
    return s_tlsContext || CreateTlsContext(error);
}

bool TlsCreateSession(int fd, const std::string& host, unsigned int sslPolicy, unsigned int protocolPolicy,
                      ssl_st*& ssl, std::string& error)
{
    SSL_CTX* context;
    {
        const hvx::internal::LockHold<AtomicLock> hold(s_tlsLock);
        // Only the pointer is read under the lock and SSL_new runs outside it, so a caller must
        // hold a use to keep the context from being freed meanwhile.
        context = s_tlsContext;
    }
    ssl = context ? SSL_new(context) : nullptr;
    BIO* bio = ssl ? BIO_new(s_socketMethod) : nullptr;
    // When only BIO_new fails, ssl is left non-null and the caller frees it with TlsEndSession.
    if (!bio)
        return SessionError(error);
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    // One BIO serves both directions; SSL_set_bio gives it to the SSL, so SSL_free releases it.
    SSL_set_bio(ssl, bio, bio);
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    // The policy bits travel in the pointer slot for VerifyCallback to read back.
    SSL_set_ex_data(ssl, s_policyIndex, reinterpret_cast<void*>(static_cast<uintptr_t>(sslPolicy)));
    SSL_set_verify(ssl, SSL_VERIFY_PEER, VerifyCallback);
    const bool literal = IsAddressLiteral(host);
    bool configured = true;
    // With kIgnoreCN no name or address is set, so mismatch errors never arise; otherwise an
    // address literal is matched against IP entries and a name through SSL_set1_host.
    if (!(sslPolicy & kIgnoreCN))
        configured = literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                             : SSL_set1_host(ssl, host.c_str()) == 1;
    // SNI is sent only for names, never for address literals, even when the name check is off.
    if (configured && !literal)
        configured = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
    if (!configured)
        return SessionError(error);
    ApplyProtocolPolicy(ssl, protocolPolicy);
    return true;
}

bool TlsHandshakeStep(ssl_st* ssl, const std::string& peer, short& waitFor, std::string& error, std::string& reason)
{
    // Clears stale entries, so the error read after a failure belongs to this SSL_connect.
    ERR_clear_error();
    const int r = SSL_connect(ssl);
    // Reset first, so waitFor stays 0 on both success and failure.
    waitFor = 0;
    if (r == 1)
        return true;
    switch (SSL_get_error(ssl, r)) {
    case SSL_ERROR_WANT_READ:
        waitFor = POLLIN;
        return true;
    case SSL_ERROR_WANT_WRITE:
        waitFor = POLLOUT;
        return true;
    default:
        break;
    }
    // errno is taken before further calls; it counts only when OpenSSL queued nothing.
    const int err = errno;
    unsigned long code = 0;
    std::string text = TakeOpenSslError(code);
    if (code == 0 && err != 0) {
        text = ErrnoText(err);
        reason = TlsHandshakeReason(peer, text, false);
    } else if (ERR_GET_REASON(code) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        // The verify result names the failed check; its policy bit tells TlsVerifyReason which
        // relaxation would accept it, or 0 when none would.
        const long verifyError = SSL_get_verify_result(ssl);
        const std::string verifyText = X509_verify_cert_error_string(verifyError);
        text += ": " + verifyText;
        reason = TlsVerifyReason(peer, verifyText, RelaxingBit(verifyError));
    } else {
        // Without a queued error or a system error the peer just hung up.
        reason = TlsHandshakeReason(peer, code ? text : "the server closed the connection", IsNoTlsRecord(code));
    }
    error = FormatString("Error opening connection: %lu (%s)", code, text.c_str());
    return false;
}

void TlsEndSession(ssl_st*& ssl)
{
    // Null is accepted, so this can follow a failed TlsCreateSession.
    if (!ssl)
        return;
    // Best effort close alert; the socket is non-blocking and never raises
    // SIGPIPE, so this cannot hang or kill the process.
    if (SSL_is_init_finished(ssl))
        SSL_shutdown(ssl);
    // Drops anything SSL_shutdown queued, so a later TakeOpenSslError finds no stale entry.
    ERR_clear_error();
    SSL_free(ssl);
    // Nulls the caller's pointer, so a second call does nothing.
    ssl = nullptr;
}
