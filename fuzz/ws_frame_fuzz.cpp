// Feeds the input as the byte stream of a WebSocket peer that then closes,
// and reads frames from it until none is left or one fails. Every complete
// frame is sent on, unmasked and masked, through a second socket pair and
// must read back the same.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "WebSockFrame.h"

namespace {

// Well inside a socket pair's buffer, so the whole input (and any frame
// sent on) is written at once without waiting.
const size_t kMaxInput = 32 * 1024;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ws frame fuzz: %s\n", what);
        std::abort();
    }
}

struct SocketPair {
    SocketPair()
    {
        Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) == 0, "socketpair");
        const int size = 1 << 20;
        setsockopt(fd[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(fd[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        for (int end : fd)
            fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    ~SocketPair()
    {
        for (int end : fd)
            if (end >= 0)
                close(end);
    }
    // The reader must see the end at once. close() ends the socket only
    // with the last reference to it, which another process (one reading
    // /proc/<pid>/fdinfo, say) may hold a moment longer; shutdown() ends
    // the stream before it returns.
    void CloseWriter()
    {
        shutdown(fd[0], SHUT_WR);
        close(fd[0]);
        fd[0] = -1;
    }
    int fd[2] = {-1, -1};
};

// Reads one whole frame from a reader whose peer has closed; null when no
// frame is left or the frame ends early.
SmartPtr<WebSockFrame> ReadFrame(int fd)
{
    int error = -1;
    bool closed = false;
    SmartPtr<WebSockFrame> frame = WebSockFrame::CreateOnReceived(static_cast<unsigned long>(fd), &error, &closed);
    if (!frame) {
        // The peer has closed: a frame cut short is a reset, never a wait,
        // and no frame without an error is the end of the stream.
        Check(error == 0 || error == ECONNRESET || error == EMSGSIZE, "unexpected header error");
        Check(closed == (error == 0), "end of stream not reported");
        return frame;
    }
    Check(!closed, "closed reported with a frame");
    error = -1;
    if (!frame->Receive(static_cast<unsigned long>(fd), &error, &closed)) {
        Check(error == 0, "unexpected payload error");
        Check(closed, "short payload not reported as closed");
        return SmartPtr<WebSockFrame>();
    }
    return frame;
}

void CheckEcho(const SmartPtr<WebSockFrame>& frame, bool masked)
{
    SocketPair echo;
    int error = 0;
    const unsigned long out = static_cast<unsigned long>(echo.fd[0]);
    const int sent = masked ? frame->SendMasked(out, &error) : frame->Send(out, &error);
    Check(sent > 0 && static_cast<size_t>(sent) >= frame->NumBytes() + (masked ? 6 : 2), "frame not sent on whole");
    unsigned char header[2] = {0, 0};
    Check(recv(echo.fd[1], header, 2, MSG_PEEK) == 2 && ((header[1] & 0x80) != 0) == masked, "wrong MASK bit");
    echo.CloseWriter();
    SmartPtr<WebSockFrame> back = ReadFrame(echo.fd[1]);
    Check(static_cast<bool>(back), "frame sent on does not read back");
    Check(back->Type() == frame->Type(), "type changed on the way");
    Check(back->GetData() == frame->GetData(), "payload changed on the way");
    Check(!ReadFrame(echo.fd[1]), "more sent on than one frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return -1;
    SocketPair peer;
    size_t written = 0;
    while (written < size) {
        const ssize_t r = write(peer.fd[0], data + written, size - written);
        Check(r > 0, "input does not fit the socket buffer");
        written += static_cast<size_t>(r);
    }
    peer.CloseWriter();

    size_t payloadBytes = 0;
    while (SmartPtr<WebSockFrame> frame = ReadFrame(peer.fd[1])) {
        payloadBytes += frame->NumBytes();
        Check(payloadBytes <= size, "more payload than input");
        CheckEcho(frame, false);
        CheckEcho(frame, true);
    }
    return 0;
}
