#pragma once

// The TCP (optionally TLS) connection under an HTTP client and the buffered
// stream through which requests are written and answers read. Every
// function that can fail returns false and says why in its error text.

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "hvxHttpClientTls.h"

// Milliseconds of a steady clock, for deadlines.
long long SteadyMs();
// A deadline that never comes.
const long long kNoDeadline = -1;

class ConnectionStream {
public:
    static const size_t kBufferSize = 4096;

    // What ended the last failed transfer.
    enum Failure {
        eNoFailure,
        eTimedOut,     // a wait ran out
        ePeerClosed,   // the peer closed or reset the connection
        eOtherFailure
    };

    ConnectionStream();

    bool Attach(int fd, ssl_st* ssl, std::string& error);
    void Detach();

    // Buffers the bytes, flushing whenever the buffer fills.
    bool Write(const void* data, size_t n, size_t& written, std::string& error);
    bool Flush(std::string& error);
    // Reads exactly n bytes (or fails); a null destination skips them.
    bool Read(void* destination, size_t n, size_t& got, std::string& error);
    // One byte, from the read buffer when it holds one.
    bool ReadByte(unsigned char& byte, std::string& error)
    {
        if (m_readPos < m_readEnd) {
            byte = m_readBuffer[m_readPos++];
            return true;
        }
        size_t got = 0;
        return Read(&byte, 1, got, error);
    }
    // Reads what is there, waiting once when nothing is; eof is set when the
    // peer closed the connection in order. A null destination skips the bytes.
    bool ReadSome(void* destination, size_t n, size_t& got, bool& eof, std::string& error);

    void SetTimeouts(int sendMs, int receiveMs);
    // No wait for incoming bytes lasts past the deadline (SteadyMs time, or
    // kNoDeadline): a bound on a whole stretch of reading on top of the
    // receive time-out, which bounds each wait.
    void SetReadDeadline(long long deadlineMs) { m_readDeadline = deadlineMs; }
    Failure LastFailure() const { return m_failure; }
    // Whether the last failure was a reset by the peer, not an orderly close.
    bool LastFailureWasReset() const { return m_failure == ePeerClosed && m_reset; }
    // Up to n of the bytes received and not yet handed out.
    std::string Peek(size_t n) const;

    // True when the connection cannot carry a new request: the peer closed
    // it, it failed, or bytes nobody asked for are waiting on it.
    bool IsStale();

private:
    // Outcome of one transfer attempt on the socket or TLS layer.
    enum IoResult { eIoData, eIoWaitRead, eIoWaitWrite, eIoEnd, eIoError };

    IoResult RawRead(void* destination, size_t n, size_t& got, std::string& error);
    IoResult RawWrite(const void* data, size_t n, size_t& sent, std::string& error);
    // What one recv/send (SocketResult) or SSL_read/SSL_write (TlsResult)
    // returned, as an IoResult; reading tells the direction.
    IoResult SocketResult(ssize_t r, bool reading, size_t& done, std::string& error);
    IoResult TlsResult(int r, bool reading, size_t& done, std::string& error);
    IoResult SystemError(int err, bool reading, std::string& error);
    // True when a blocked transfer may be tried again; a wait that runs out
    // (reads: the receive time-out or the read deadline, writes: the send
    // time-out) turns the result into eIoError.
    bool Retry(IoResult& result, bool reading, std::string& error);
    // One read, waiting out blocked attempts: eIoData, eIoEnd or eIoError.
    IoResult ReadOnce(void* destination, size_t n, size_t& got, std::string& error);
    // Sends all n bytes from data; done counts what went out, also on failure.
    bool WriteAll(const unsigned char* data, size_t n, size_t& done, std::string& error);
    size_t HandOut(void* destination, size_t n);
    void ClearFailure()
    {
        m_failure = eNoFailure;
        m_reset = false;
    }

    int m_fd;
    ssl_st* m_ssl;
    unsigned char m_writeBuffer[kBufferSize];
    size_t m_writeStart;
    size_t m_writeEnd;
    unsigned char m_readBuffer[kBufferSize];
    size_t m_readPos;
    size_t m_readEnd;
    int m_sendTimeoutMs;
    int m_receiveTimeoutMs;
    long long m_readDeadline;
    Failure m_failure;
    bool m_reset;
};

class ClientConnection {
public:
    enum State { eNeverOpened = 0, eOpen = 1, eClosed = 2 };

    ClientConnection();
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Certificate-check relaxations and allowed protocol versions, as the
    // bits of HttpClientSSLPolicy and HttpClientSSLProtocolPolicy.
    void SetTlsPolicies(unsigned int sslPolicy, unsigned int protocolPolicy);

    bool Open(const std::string& host, unsigned int port, bool secure, std::string& error);
    bool Connect(std::string& error);
    void Close();
    bool IsOpen() const { return m_state == eOpen; }
    // Requests written on the connection now open; Connect starts again at 0.
    unsigned long RequestsWritten() const { return m_requestsWritten; }
    void CountRequest() { ++m_requestsWritten; }

    void SetTimeouts(int resolve, int connect, int send, int receive);
    int ReceiveTimeout() const { return m_receiveTimeout; }

    ConnectionStream& Stream() { return m_stream; }
    // "host:port" of the last Open.
    std::string Peer() const;
    // Why the last Open or Connect failed, in words a user can act on.
    const std::string& FailureReason() const { return m_failureReason; }

private:
    bool ConnectSocket(long long deadlineMs, std::string& error);
    std::string TimedOutReason() const;
    bool Handshake(long long deadlineMs, std::string& error);
    void Drop();

    int m_state;
    unsigned long m_requestsWritten;
    std::string m_host;
    unsigned int m_port;
    bool m_secure;
    int m_fd;
    ssl_st* m_ssl;
    ConnectionStream m_stream;
    int m_resolveTimeout;
    int m_connectTimeout;
    int m_sendTimeout;
    int m_receiveTimeout;
    unsigned int m_sslPolicy;
    unsigned int m_protocolPolicy;
    std::string m_failureReason;
};
