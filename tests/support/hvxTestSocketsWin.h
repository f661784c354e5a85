#pragma once

// Loopback sockets for tests that run under Windows (Wine): the Winsock
// counterparts of the socket helpers in hvxTestProcess.h. Winsock is started
// once per test program.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace hvx::test {

using TestSocket = SOCKET;
const TestSocket kNoSocket = INVALID_SOCKET;

struct WinsockStartup {
    WinsockStartup()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockStartup() { WSACleanup(); }
};
inline WinsockStartup s_winsockStartup;

inline void CloseSocket(TestSocket s)
{
    closesocket(s);
}

// A listening socket on a free port of 127.0.0.1; port receives the number.
inline TestSocket ListenLoopback(int& port, int = 0)
{
    const TestSocket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    listen(s, 16);
    return s;
}

// A connected socket to 127.0.0.1:port, or kNoSocket.
inline TestSocket ConnectLoopback(int port)
{
    const TestSocket s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    return s;
}

// A free port nobody listens on (bound, then released).
inline int FreePort()
{
    int port = 0;
    CloseSocket(ListenLoopback(port));
    return port;
}

// Waits up to ms milliseconds for the socket to become readable.
inline bool SocketReadable(TestSocket s, int ms)
{
    WSAPOLLFD p{};
    p.fd = s;
    p.events = POLLRDNORM;
    return WSAPoll(&p, 1, ms) > 0;
}

// Bytes that have arrived and wait to be read.
inline size_t SocketPendingBytes(TestSocket s)
{
    u_long n = 0;
    return ioctlsocket(s, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

// Sends every byte unless the connection fails; true when all went out.
inline bool SendAll(TestSocket s, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace hvx::test
