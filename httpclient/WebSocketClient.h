#pragma once

// WebSocket client over plain TCP: the opening handshake, then one thread per
// connection that polls the socket about 30 times a second, answers pings,
// hands data frames to the processor and sends the queued frames.

#include <string>

#include "SmartPtr.h"
#include "WebSockFrame.h"
#include "hvxHttpClientExport.h"

class ILogging;
struct WebSocketClientState;

class HVXHTTPCLIENT_API WebSocketClient : public SmartPtrTarget_ts {
public:
    // host is a dotted IPv4 address; nothing is resolved. The processor must
    // not be null and must outlive every connection.
    static SmartPtr<WebSocketClient> CreateOne(IWebSocketFrameProcessor* processor, ILogging* logger,
                                               const std::string& host, int port, const std::string& path,
                                               int handshakeBufferSize, float keepAliveSeconds);

    // Waits until the connection thread has ended; call Disconnect first.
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
