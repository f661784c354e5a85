#pragma once

// One WebSocket frame (RFC 6455 section 5.2) and its socket operations.
// Outgoing frames are always final; Send writes them unmasked, SendMasked
// (the client's side of the protocol) masks them. Received frames are read
// from a connected non-blocking stream socket.

#include <cstddef>
#include <cstdint>
#include <string>

#include "SmartPtr.h"
#include "hvxHttpExport.h"

class HVXHTTP_API WebSockFrame : public SmartPtrTarget_ts {
public:
    enum eFrameType {
        eFrameType_Continuation = 0x0,
        eFrameType_Text = 0x1,
        eFrameType_Binary = 0x2,
        eFrameType_ConnectionClose = 0x8,
        eFrameType_Ping = 0x9,
        eFrameType_Pong = 0xA,
    };

    // Largest payload accepted from the peer. A longer frame is refused with
    // EMSGSIZE before anything is allocated for it.
    static const uint64_t s_maxReceivedPayload = 64ull * 1024 * 1024;
    // How long the rest of a started header, or of a started send, may take.
    static const int s_completionTimeoutMs = 2000;

    ~WebSockFrame() override;

    // Reads the header of the next frame. Null when no frame has started:
    // *error is 0 when there is nothing to read or the peer has closed,
    // otherwise the system error (ECONNRESET when the peer closed inside a
    // header, ETIMEDOUT when the header stalled, EMSGSIZE for a frame above
    // s_maxReceivedPayload).
    static SmartPtr<WebSockFrame> CreateOnReceived(unsigned long socket, int* error);
    // The same; *peerClosed (when not null) tells the two cases of a null
    // result with *error 0 apart: true when the peer has closed.
    static SmartPtr<WebSockFrame> CreateOnReceived(unsigned long socket, int* error, bool* peerClosed);

    // Reads what has arrived of the payload; true once it is complete (and
    // unmasked). False with *error 0 means "not yet" (or the peer closed).
    bool Receive(unsigned long socket, int* error);
    // The same; *peerClosed (when not null) is true when the peer has closed
    // before the payload was complete.
    bool Receive(unsigned long socket, int* error, bool* peerClosed);

    // Writes the whole frame unmasked. Returns the count of bytes written, or
    // -1 with *error set. EAGAIN is only reported when nothing was written,
    // so the frame can be sent again later without corrupting the stream.
    int Send(unsigned long socket, int* error);
    // As Send, but masked with a fresh key from the system's random source,
    // as a client must send every frame. A key that cannot be had fails the
    // send with that error before anything is written.
    int SendMasked(unsigned long socket, int* error);

    static SmartPtr<WebSockFrame> CreateTextForSend(const std::string& payload);
    static SmartPtr<WebSockFrame> CreateBinaryForSend(const std::string& payload);
    static SmartPtr<WebSockFrame> CreatePingForSend();
    static SmartPtr<WebSockFrame> CreatePongForSend();
    // The answer to a ping, which carries the ping's data back.
    static SmartPtr<WebSockFrame> CreatePongForSend(const std::string& payload);
    // Empty payload: no status code.
    static SmartPtr<WebSockFrame> CreateConnectionCloseForSend();

    const std::string& GetData() const { return m_payload; }
    size_t NumBytes() const { return m_payload.size(); }
    eFrameType Type() const { return static_cast<eFrameType>(m_header0 & 0x0F); }

private:
    WebSockFrame();
    static SmartPtr<WebSockFrame> CreateForSend(eFrameType type, const std::string& payload);
    // maskingKey: 4 bytes, or null for an unmasked frame.
    int SendWire(unsigned long socket, int* error, const uint8_t* maskingKey);

    uint8_t m_header0 = 0;  // FIN, RSV1-3, opcode
    uint8_t m_header1 = 0;  // MASK, length code
    std::string m_payload;
    uint64_t m_size = 0;  // received: payload length; outgoing: bytes on the wire
    uint8_t m_maskingKey[4] = {0, 0, 0, 0};
    int32_t m_expectedBytes = 0;
    int32_t m_bytesToRead = 0;
    char* m_readPosition = nullptr;
    bool m_complete = false;  // payload read and unmasked

    static const char* s_opCodeTxt[16];
};

// Callbacks of the WebSocket client, called from its connection thread
// (OnConnected and OnConnectFailed from the thread that called Connect).
class IWebSocketFrameProcessor {
public:
    virtual void OnConnected() = 0;
    virtual void OnConnectFailed(int stage) = 0;
    virtual void OnTerminated(int reason) = 0;
    // A non-null result is sent at once as the reply.
    virtual SmartPtr<WebSockFrame> OnFrameReceived(SmartPtr<WebSockFrame> frame) = 0;

protected:
    ~IWebSocketFrameProcessor() = default;
};
