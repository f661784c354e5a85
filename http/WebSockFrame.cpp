/*
 * Reads and writes single WebSocket frames on a non-blocking socket. CreateOnReceived takes the
 * header, extended length and masking key and sizes the payload buffer; Receive then fills that
 * buffer over as many calls as the socket needs and unmasks it once whole. The CreateForSend
 * family builds frames from a payload, and Send or SendMasked encode the header afresh from the
 * payload held, optionally mask it with a random key, and write the frame whole or fail. Waits
 * inside a frame are bounded by s_completionTimeoutMs.
 */
#include "WebSockFrame.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;

bool IsWouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

// Waits for the socket to become ready before the deadline; 0 or an error.
int WaitReady(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        // Remaining time is recomputed each round, so an interrupted poll never extends the
        // deadline; under a millisecond left truncates to 0 and counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ETIMEDOUT;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0)
            return 0;
        if (r == 0)
            return ETIMEDOUT;
        if (errno != EINTR)
            return errno;
    }
}

// Reads exactly n bytes of a header that has already started; the rest of a
// header normally follows at once, so a short bounded wait is enough.
int RecvExact(int fd, uint8_t* buf, size_t n)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(WebSockFrame::s_completionTimeoutMs);
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buf + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0)
            return ECONNRESET;  // the peer closed inside a frame header
        if (errno == EINTR)
            continue;
        // Nothing ready yet: wait for more bytes, with one deadline shared by every wait of this
        // call.
        if (!IsWouldBlock(errno))
            return errno;
        int w = WaitReady(fd, POLLIN, deadline);
        if (w != 0)
            return w;
    }
    return 0;
}

// A masking key must not be predictable by anyone who sees earlier frames;
// 0 or the error of the random source.
int RandomMaskingKey(uint8_t key[4])
{
    size_t got = 0;
    while (got < 4) {
        // Retries on EINTR; a short read continues with the bytes still missing.
        ssize_t r = getrandom(key + got, 4 - got, 0);
        if (r > 0)
            got += static_cast<size_t>(r);
        else if (r < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace

// Indexed by the 4-bit opcode, 0 to 15, so every opcode value has a text.
const char* WebSockFrame::s_opCodeTxt[16] = {
    "0x0: Continuation Frame",
    "0x1: Text Frame",
    "0x2: Binary Frame",
    "0x3: reserved for further non-control frames",
    "0x4: reserved for further non-control frames",
    "0x5: reserved for further non-control frames",
    "0x6: reserved for further non-control frames",
    "0x7: reserved for further non-control frames",
    "0x8: Connection Close",
    "0x9: PING FRAME",
    "0xA: PONG FRAME",
    "0xB: reserved for further control frames",
    "0xC: reserved for further control frames",
    "0xD: reserved for further control frames",
    "0xE: reserved for further control frames",
    "0xF: reserved for further control frames",
};

// Out-of-class definitions of constants declared in the class, so uses that bind them by
// reference, as the milliseconds constructor does, have an object to refer to.
const uint64_t WebSockFrame::s_maxReceivedPayload;
const int WebSockFrame::s_completionTimeoutMs;

WebSockFrame::WebSockFrame() = default;
WebSockFrame::~WebSockFrame() = default;

SmartPtr<WebSockFrame> WebSockFrame::CreateOnReceived(unsigned long socket, int* error)
{
    return CreateOnReceived(socket, error, nullptr);
}

SmartPtr<WebSockFrame> WebSockFrame::CreateOnReceived(unsigned long socket, int* error, bool* peerClosed)
{
    if (peerClosed)
        *peerClosed = false;
    const int fd = static_cast<int>(socket);
    uint8_t header[2];
    ssize_t r;
    do {
        r = recv(fd, header, 2, 0);
    } while (r < 0 && errno == EINTR);
    // Would-block means no frame has started: null with error 0 and peerClosed false tells the
    // caller to try again later.
    if (r < 0) {
        *error = IsWouldBlock(errno) ? 0 : errno;
        return SmartPtr<WebSockFrame>();
    }
    if (r == 0) {
        *error = 0;
        if (peerClosed)
            *peerClosed = true;
        return SmartPtr<WebSockFrame>();
    }
    int e = 0;
    // A header split after its first byte is completed with a bounded wait rather than dropped,
    // since that byte is already consumed.
    if (r == 1 && (e = RecvExact(fd, header + 1, 1)) != 0) {
        *error = e;
        return SmartPtr<WebSockFrame>();
    }

    uint64_t length = header[1] & 0x7F;
    // Codes 126 and 127 mean a 2- or 8-byte big-endian length follows: 126 with bytes 0x01 0x2C
    // gives (0x01 << 8) | 0x2C = 300.
    if (length >= 126) {
        uint8_t ext[8];
        const size_t extLen = length == 126 ? 2 : 8;
        if ((e = RecvExact(fd, ext, extLen)) != 0) {
            *error = e;
            return SmartPtr<WebSockFrame>();
        }
        length = 0;
        for (size_t i = 0; i < extLen; ++i)
            length = (length << 8) | ext[i];
    }
    // Checked before anything is allocated, so no header can make the frame reserve more than
    // s_maxReceivedPayload bytes.
    if (length > s_maxReceivedPayload) {
        *error = EMSGSIZE;
        return SmartPtr<WebSockFrame>();
    }

    SmartPtr<WebSockFrame> frame(new WebSockFrame());
    frame->m_header0 = header[0];
    frame->m_header1 = header[1];
    // The 4-byte key follows the length only when the MASK bit is set.
    if ((header[1] & 0x80) && (e = RecvExact(fd, frame->m_maskingKey, 4)) != 0) {
        *error = e;
        return SmartPtr<WebSockFrame>();
    }
    try {
        frame->m_payload.assign(static_cast<size_t>(length), '\0');
    } catch (const std::bad_alloc&) {
        *error = ENOMEM;
        return SmartPtr<WebSockFrame>();
    }
    frame->m_size = length;
    frame->m_expectedBytes = static_cast<int32_t>(length);
    frame->m_bytesToRead = frame->m_expectedBytes;
    // An empty payload has no read position; Receive returns at once for it because
    // m_expectedBytes is 0.
    frame->m_readPosition = length ? &frame->m_payload[0] : nullptr;
    return frame;
}

bool WebSockFrame::Receive(unsigned long socket, int* error) { return Receive(socket, error, nullptr); }

bool WebSockFrame::Receive(unsigned long socket, int* error, bool* peerClosed)
{
    *error = 0;
    if (peerClosed)
        *peerClosed = false;
    if (m_expectedBytes == 0 || m_complete)
        return true;
    const int fd = static_cast<int>(socket);
    while (m_bytesToRead > 0) {
        // The write position is derived from the bytes still missing, so a later call resumes
        // where a would-block stopped: 10 expected with 4 left writes at offset 6.
        char* at = m_readPosition + (m_expectedBytes - m_bytesToRead);
        ssize_t r = recv(fd, at, static_cast<size_t>(m_bytesToRead), 0);
        if (r > 0) {
            m_bytesToRead -= static_cast<int32_t>(r);
            continue;
        }
        if (r == 0) {
            if (peerClosed)
                *peerClosed = true;
            return false;
        }
        if (errno == EINTR)
            continue;
        // Would-block returns false with error 0 and not closed, meaning call again when data
        // arrives.
        if (!IsWouldBlock(errno))
            *error = errno;
        return false;
    }
    if (m_header1 & 0x80) {
        // Unmasking waits until the payload is whole, and m_complete stops a later call from
        // applying the key twice; byte i uses key byte i % 4, so byte 5 uses key byte 1.
        for (int32_t i = 0; i < m_expectedBytes; ++i)
            m_readPosition[i] = static_cast<char>(m_readPosition[i] ^ m_maskingKey[i % 4]);
    }
    m_complete = true;
    return true;
}

int WebSockFrame::Send(unsigned long socket, int* error) { return SendWire(socket, error, nullptr); }

int WebSockFrame::SendMasked(unsigned long socket, int* error)
{
    uint8_t key[4];
    const int e = RandomMaskingKey(key);
    if (e != 0) {
        *error = e;
        return -1;
    }
    return SendWire(socket, error, key);
}

int WebSockFrame::SendWire(unsigned long socket, int* error, const uint8_t* maskingKey)
{
    *error = 0;
    const int fd = static_cast<int>(socket);
    const size_t n = m_payload.size();
    // The length code follows the payload held now (the received one, for a
    // received frame sent on), never the MASK bit it came with.
    const uint8_t code = n < 126 ? static_cast<uint8_t>(n) : n <= 65535 ? 126 : 127;
    const size_t extLen = code == 126 ? 2 : code == 127 ? 8 : 0;
    const size_t head = 2 + extLen + (maskingKey ? 4 : 0);
    std::string wire(head + n, '\0');
    char* out = &wire[0];
    // The first header byte (FIN, reserved bits, opcode) is sent as held, so a received frame
    // keeps its type.
    out[0] = static_cast<char>(m_header0);
    out[1] = static_cast<char>(maskingKey ? (0x80 | code) : code);
    for (size_t i = 0; i < extLen; ++i)
        out[2 + i] = static_cast<char>((static_cast<uint64_t>(n) >> (8 * (extLen - 1 - i))) & 0xFF);
    if (maskingKey) {
        std::copy(maskingKey, maskingKey + 4, out + 2 + extLen);
        const char* in = m_payload.data();
        char* body = out + head;
        for (size_t i = 0; i < n; ++i)
            body[i] = static_cast<char>(in[i] ^ maskingKey[i & 3]);
    } else if (n) {
        std::copy(m_payload.begin(), m_payload.end(), out + head);
    }

    // Once part of the frame is on the wire the rest must follow, or the
    // stream is broken; only an untouched frame may be retried later.
    Clock::time_point deadline{};
    size_t sent = 0;
    while (sent < wire.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal.
        ssize_t r = send(fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
        if (r >= 0) {
            sent += static_cast<size_t>(r);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!IsWouldBlock(errno)) {
            *error = errno;
            return -1;
        }
        // Nothing written yet: EAGAIN lets the caller retry the whole frame later, with no wait
        // here.
        if (sent == 0) {
            *error = EAGAIN;
            return -1;
        }
        // The deadline starts at the first block and stays fixed for the rest of the frame.
        if (deadline == Clock::time_point{})
            deadline = Clock::now() + std::chrono::milliseconds(s_completionTimeoutMs);
        int w = WaitReady(fd, POLLOUT, deadline);
        if (w != 0) {
            *error = w;
            return -1;
        }
    }
    // The count is clamped so a frame longer than INT_MAX bytes still reports a positive size.
    return sent > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(sent);
}

SmartPtr<WebSockFrame> WebSockFrame::CreateForSend(eFrameType type, const std::string& payload)
{
    SmartPtr<WebSockFrame> frame(new WebSockFrame());
    const uint64_t n = payload.size();
    // FIN set and the opcode limited to its low 4 bits; the second byte below carries no MASK bit.
    frame->m_header0 = static_cast<uint8_t>(0x80 | (type & 0x0F));
    if (n < 126) {
        frame->m_header1 = static_cast<uint8_t>(n);
        // m_size counts the header too: 2, 4 or 10 bytes before the payload, so 200 bytes gives
        // code 126 and 204.
        frame->m_size = n + 2;
    } else if (n <= 65535) {
        frame->m_header1 = 126;
        frame->m_size = n + 4;
    } else {
        frame->m_header1 = 127;
        frame->m_size = n + 10;
    }
    frame->m_payload = payload;
    return frame;
}

SmartPtr<WebSockFrame> WebSockFrame::CreateTextForSend(const std::string& payload)
{
    return CreateForSend(eFrameType_Text, payload);
}

SmartPtr<WebSockFrame> WebSockFrame::CreateBinaryForSend(const std::string& payload)
{
    return CreateForSend(eFrameType_Binary, payload);
}

SmartPtr<WebSockFrame> WebSockFrame::CreatePingForSend() { return CreateForSend(eFrameType_Ping, std::string()); }

SmartPtr<WebSockFrame> WebSockFrame::CreatePongForSend() { return CreateForSend(eFrameType_Pong, std::string()); }

SmartPtr<WebSockFrame> WebSockFrame::CreatePongForSend(const std::string& payload)
{
    return CreateForSend(eFrameType_Pong, payload);
}

SmartPtr<WebSockFrame> WebSockFrame::CreateConnectionCloseForSend()
{
    return CreateForSend(eFrameType_ConnectionClose, std::string());
}
