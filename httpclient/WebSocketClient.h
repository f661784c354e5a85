#pragma once

// WebSocket client over plain TCP: the opening handshake, then one thread per
// connection that polls the socket about 30 times a second, answers pings,
// hands data frames to the processor and sends the queued frames.

#include <cstddef>
#include <string>

#include "SmartPtr.h"
#include "WebSockFrame.h"
#include "hvxHttpClientExport.h"

class ILogging;
struct WebSocketClientState;

class HVXHTTPCLIENT_API WebSocketClient : public SmartPtrTarget_ts {
public:
    // Bounds of the server's handshake reply: one line (without its CR LF)
    // and the whole header up to and including its blank line. A longer
    // reply fails the handshake.
    static const size_t s_maxHandshakeLineBytes = 100 * 1024;
    static const size_t s_maxHandshakeReplyBytes = 300 * 1024;

    // host is a dotted IPv4 address; nothing is resolved. The processor must
    // not be null and must outlive every connection. handshakeBufferSize
    // bounds the handshake request; the reply has the bounds above.
    static SmartPtr<WebSocketClient> CreateOne(IWebSocketFrameProcessor* processor, ILogging* logger,
                                               const std::string& host, int port, const std::string& path,
                                               int handshakeBufferSize, float keepAliveSeconds);

    // Waits until the connection thread has ended; call Disconnect first.
    // Run from one of the client's own callbacks on its connection thread,
    // it returns at once instead: the thread makes no further callback,
    // sends a close frame, closes the connection and frees what is left.
    ~WebSocketClient() override;

    // Connects, performs the handshake and starts the connection thread.
    // False (and OnConnectFailed) on failure; false at once while running.
    bool Connect();
    // Asks the connection thread to close at the end of its current cycle;
    // OnTerminated is not called then.
    void Disconnect();
    bool IsRunning();
    // Queues the frame for the connection thread; accepted in any state.
    void Send(SmartPtr<WebSockFrame> frame);

    WebSocketClientState* m_private;
    ILogging* m_logger;
    std::string m_host;
    int m_port;
    std::string m_path;
    int m_handshakeBufferSize;
    float m_keepAliveSeconds;
    IWebSocketFrameProcessor* m_processor;

private:
    WebSocketClient(IWebSocketFrameProcessor* processor, ILogging* logger, const std::string& host, int port,
                    const std::string& path, int handshakeBufferSize, float keepAliveSeconds);
};
