// WebSocket frames over a real socket pair: what goes on the wire, what is
// read back, and how partial, truncated and oversized input is handled.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WebSockFrame.h"

namespace {

using Bytes = std::string;

// a: the side the frame code works on (non-blocking); b: the test's peer.
struct SocketPair {
    int a = -1;
    int b = -1;
    SocketPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            a = fds[0];
            b = fds[1];
            fcntl(a, F_SETFL, fcntl(a, F_GETFL, 0) | O_NONBLOCK);
        }
    }
    ~SocketPair()
    {
        CloseA();
        CloseB();
    }
    void CloseA()
    {
        if (a >= 0)
            close(a);
        a = -1;
    }
    // The frame code must see the peer gone at once: close() ends the socket
    // only with the last reference to it, which another process (one reading
    // /proc/<pid>/fdinfo, say) may hold a moment longer; shutdown() ends both
    // directions before it returns.
    void CloseB()
    {
        if (b >= 0) {
            shutdown(b, SHUT_RDWR);
            close(b);
        }
        b = -1;
    }
    unsigned long A() const { return static_cast<unsigned long>(a); }
};

Bytes Pattern(size_t n)
{
    Bytes s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) % 251);
    return s;
}

Bytes Hex(std::initializer_list<int> values)
{
    Bytes s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

void WriteAll(int fd, const Bytes& data)
{
    size_t off = 0;
    while (off < data.size()) {
        ssize_t r = send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (r <= 0)
            return;
        off += static_cast<size_t>(r);
    }
}

Bytes ReadExactly(int fd, size_t n)
{
    Bytes out(n, '\0');
    size_t off = 0;
    while (off < n) {
        ssize_t r = recv(fd, &out[off], n - off, 0);
        if (r <= 0)
            break;
        off += static_cast<size_t>(r);
    }
    out.resize(off);
    return out;
}

bool WaitReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 10000) > 0;
}

// Reads one whole frame as the client's thread would, waiting between tries.
SmartPtr<WebSockFrame> ReceiveFrame(int fd, int* error)
{
    SmartPtr<WebSockFrame> frame;
    for (int tries = 0; tries < 1000; ++tries) {
        if (!frame) {
            frame = WebSockFrame::CreateOnReceived(static_cast<unsigned long>(fd), error);
            if (!frame) {
                if (*error != 0 || !WaitReadable(fd))
                    return frame;
                continue;
            }
        }
        if (frame->Receive(static_cast<unsigned long>(fd), error))
            return frame;
        if (*error != 0 || !WaitReadable(fd))
            return SmartPtr<WebSockFrame>();
    }
    return SmartPtr<WebSockFrame>();
}

struct SendCase {
    const char* name;
    std::function<SmartPtr<WebSockFrame>()> make;
    WebSockFrame::eFrameType type;
    Bytes header;  // bytes before the payload
    Bytes payload;
};

std::vector<SendCase> SendCases()
{
    auto text = [](size_t n) { return [n] { return WebSockFrame::CreateTextForSend(Pattern(n)); }; };
    return {
        {"empty text", text(0), WebSockFrame::eFrameType_Text, Hex({0x81, 0x00}), Bytes()},
        {"text 125", text(125), WebSockFrame::eFrameType_Text, Hex({0x81, 125}), Pattern(125)},
        {"text 126", text(126), WebSockFrame::eFrameType_Text, Hex({0x81, 126, 0x00, 0x7E}), Pattern(126)},
        {"text 65535", text(65535), WebSockFrame::eFrameType_Text, Hex({0x81, 126, 0xFF, 0xFF}), Pattern(65535)},
        {"text 65536", text(65536), WebSockFrame::eFrameType_Text,
         Hex({0x81, 127, 0, 0, 0, 0, 0, 1, 0, 0}), Pattern(65536)},
        // Larger than the socket buffer: only complete when partial writes are continued.
        {"text 3 MiB", text(3u << 20), WebSockFrame::eFrameType_Text,
         Hex({0x81, 127, 0, 0, 0, 0, 0, 0x30, 0, 0}), Pattern(3u << 20)},
        {"binary", [] { return WebSockFrame::CreateBinaryForSend(Bytes("\0\1\2", 3)); },
         WebSockFrame::eFrameType_Binary, Hex({0x82, 3}), Bytes("\0\1\2", 3)},
        {"ping", [] { return WebSockFrame::CreatePingForSend(); }, WebSockFrame::eFrameType_Ping, Hex({0x89, 0x00}),
         Bytes()},
        {"pong", [] { return WebSockFrame::CreatePongForSend(); }, WebSockFrame::eFrameType_Pong, Hex({0x8A, 0x00}),
         Bytes()},
        {"pong with data", [] { return WebSockFrame::CreatePongForSend("beat"); }, WebSockFrame::eFrameType_Pong,
         Hex({0x8A, 0x04}), "beat"},
        {"close", [] { return WebSockFrame::CreateConnectionCloseForSend(); },
         WebSockFrame::eFrameType_ConnectionClose, Hex({0x88, 0x00}), Bytes()},
    };
}

// Sends the frame, masked or not, and returns what arrived at the peer.
Bytes SendAndCapture(const SmartPtr<WebSockFrame>& frame, bool masked, size_t wireSize, int* written, int* error)
{
    SocketPair sp;
    Bytes wire;
    std::thread reader([&] { wire = ReadExactly(sp.b, wireSize); });
    *written = masked ? frame->SendMasked(sp.A(), error) : frame->Send(sp.A(), error);
    reader.join();
    return wire;
}

// The masking key of a masked frame whose header (before the key) has the given length.
Bytes KeyOf(const Bytes& wire, size_t header) { return wire.substr(header, 4); }

Bytes Unmask(const Bytes& data, const Bytes& key)
{
    Bytes out = data;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % 4]);
    return out;
}

}  // namespace

TEST(WebSockFrameTest, SendWritesTheWholeFrameInWireLayout)
{
    for (const SendCase& c : SendCases()) {
        SCOPED_TRACE(c.name);
        SocketPair sp;
        ASSERT_GE(sp.a, 0);
        SmartPtr<WebSockFrame> frame = c.make();
        EXPECT_EQ(frame->Type(), c.type);
        EXPECT_EQ(frame->NumBytes(), c.payload.size());
        EXPECT_EQ(frame->GetData(), c.payload);

        const size_t total = c.header.size() + c.payload.size();
        Bytes wire;
        std::thread reader([&] { wire = ReadExactly(sp.b, total); });
        int error = -1;
        int written = frame->Send(sp.A(), &error);
        reader.join();
        EXPECT_EQ(written, static_cast<int>(total));
        EXPECT_EQ(error, 0);
        ASSERT_EQ(wire.size(), total);
        EXPECT_EQ(wire.substr(0, c.header.size()), c.header);
        EXPECT_TRUE(wire.substr(c.header.size()) == c.payload);
    }
}

TEST(WebSockFrameTest, SendMaskedSetsMaskAndKeyAndMasksThePayload)
{
    for (const SendCase& c : SendCases()) {
        SCOPED_TRACE(c.name);
        SmartPtr<WebSockFrame> frame = c.make();
        Bytes header = c.header;
        header[1] = static_cast<char>(header[1] | 0x80);
        const size_t total = header.size() + 4 + c.payload.size();
        int written = 0;
        int error = -1;
        const Bytes wire = SendAndCapture(frame, true, total, &written, &error);
        EXPECT_EQ(written, static_cast<int>(total));
        EXPECT_EQ(error, 0);
        ASSERT_EQ(wire.size(), total);
        EXPECT_EQ(wire.substr(0, header.size()), header);
        const Bytes key = KeyOf(wire, header.size());
        EXPECT_TRUE(Unmask(wire.substr(header.size() + 4), key) == c.payload);
        // The frame itself keeps its payload unmasked.
        EXPECT_TRUE(frame->GetData() == c.payload);
    }
}

TEST(WebSockFrameTest, EveryMaskedSendDrawsAFreshKey)
{
    // The same frame sent again, and frames of other kinds.
    const SmartPtr<WebSockFrame> text = WebSockFrame::CreateTextForSend("Hello");
    const std::vector<SmartPtr<WebSockFrame>> frames = {text, text, text, WebSockFrame::CreatePingForSend(),
                                                        WebSockFrame::CreateConnectionCloseForSend()};
    std::vector<Bytes> keys;
    for (const SmartPtr<WebSockFrame>& f : frames) {
        int written = 0;
        int error = -1;
        const Bytes wire = SendAndCapture(f, true, 2 + 4 + f->NumBytes(), &written, &error);
        ASSERT_EQ(error, 0);
        ASSERT_EQ(wire.size(), 6 + f->NumBytes());
        keys.push_back(KeyOf(wire, 2));
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

TEST(WebSockFrameTest, ReceiveReadsFramesAsSentByPeers)
{
    struct Case {
        const char* name;
        Bytes wire;
        WebSockFrame::eFrameType type;
        Bytes payload;
    };
    const Bytes mid = Pattern(300);
    const Bytes big = Pattern(70000);
    Bytes masked = Hex({0x81, 0x85, 0x37, 0xFA, 0x21, 0x3D}) + Hex({0x7F, 0x9F, 0x4D, 0x51, 0x58});  // RFC 6455 5.7
    const std::vector<Case> cases = {
        {"unmasked text", Hex({0x81, 0x05}) + "Hello", WebSockFrame::eFrameType_Text, "Hello"},
        {"masked text", masked, WebSockFrame::eFrameType_Text, "Hello"},
        {"empty binary", Hex({0x82, 0x00}), WebSockFrame::eFrameType_Binary, Bytes()},
        {"masked empty", Hex({0x81, 0x80, 1, 2, 3, 4}), WebSockFrame::eFrameType_Text, Bytes()},
        {"16-bit length", Hex({0x82, 126, 0x01, 0x2C}) + mid, WebSockFrame::eFrameType_Binary, mid},
        {"64-bit length", Hex({0x81, 127, 0, 0, 0, 0, 0, 0x01, 0x11, 0x70}) + big, WebSockFrame::eFrameType_Text, big},
        {"ping with data", Hex({0x89, 0x04}) + "abcd", WebSockFrame::eFrameType_Ping, "abcd"},
        {"close with status", Hex({0x88, 0x02, 0x03, 0xE8}), WebSockFrame::eFrameType_ConnectionClose,
         Hex({0x03, 0xE8})},
        {"continuation", Hex({0x00, 0x01}) + "x", WebSockFrame::eFrameType_Continuation, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair sp;
        std::thread writer([&] { WriteAll(sp.b, c.wire); });
        int error = -1;
        SmartPtr<WebSockFrame> frame = ReceiveFrame(sp.a, &error);
        writer.join();
        ASSERT_TRUE(frame);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(frame->Type(), c.type);
        EXPECT_EQ(frame->NumBytes(), c.payload.size());
        EXPECT_TRUE(frame->GetData() == c.payload);
        // A completed frame stays complete and is not unmasked twice.
        EXPECT_TRUE(frame->Receive(sp.A(), &error));
        EXPECT_TRUE(frame->GetData() == c.payload);
    }
}

TEST(WebSockFrameTest, SentFramesReadBackUnchanged)
{
    struct Case {
        size_t size;
        bool masked;  // as a client sends; read back as a server reads
    };
    std::vector<Case> cases;
    for (size_t n : {size_t(0), size_t(1), size_t(125), size_t(126), size_t(65535), size_t(65536), size_t(1) << 20}) {
        cases.push_back({n, false});
        cases.push_back({n, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.masked ? "masked" : "unmasked");
        const size_t n = c.size;
        const bool masked = c.masked;
        SocketPair sp;
        int receiveFd = sp.b;
        fcntl(receiveFd, F_SETFL, fcntl(receiveFd, F_GETFL, 0) | O_NONBLOCK);
        const Bytes payload = Pattern(n);
        int sendResult = 0, sendError = -1;
        std::thread sender([&] {
            SmartPtr<WebSockFrame> f = WebSockFrame::CreateBinaryForSend(payload);
            sendResult = masked ? f->SendMasked(sp.A(), &sendError) : f->Send(sp.A(), &sendError);
        });
        int error = -1;
        SmartPtr<WebSockFrame> frame = ReceiveFrame(receiveFd, &error);
        sender.join();
        EXPECT_EQ(sendError, 0);
        EXPECT_GT(sendResult, 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Type(), WebSockFrame::eFrameType_Binary);
        EXPECT_TRUE(frame->GetData() == payload);
    }
}

TEST(WebSockFrameTest, ReceivedMaskedFrameIsSentOnUnmasked)
{
    SocketPair in, out;
    WriteAll(in.b, Hex({0x81, 0x85, 0x37, 0xFA, 0x21, 0x3D, 0x7F, 0x9F, 0x4D, 0x51, 0x58}));
    int error = -1;
    SmartPtr<WebSockFrame> frame = ReceiveFrame(in.a, &error);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Send(out.A(), &error), 7);
    EXPECT_EQ(ReadExactly(out.b, 7), Hex({0x81, 0x05}) + "Hello");
}

TEST(WebSockFrameTest, NothingToReadAndPeerClosedGiveNoFrameWithoutError)
{
    SocketPair sp;
    int error = -1;
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error));
    EXPECT_EQ(error, 0);
    bool closed = true;
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error, &closed));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(closed);

    sp.CloseB();
    error = -1;
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error));
    EXPECT_EQ(error, 0);
    // Only the form that asks tells the closed peer from an empty socket.
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error, &closed));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(closed);
}

TEST(WebSockFrameTest, BadDescriptorIsReportedAsError)
{
    int error = 0;
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(static_cast<unsigned long>(-1), &error));
    EXPECT_EQ(error, EBADF);
}

TEST(WebSockFrameTest, PayloadInPiecesNeedsOneReceivePerPiece)
{
    SocketPair sp;
    WriteAll(sp.b, Hex({0x82, 9}) + "abc");
    int error = -1;
    bool closed = true;
    SmartPtr<WebSockFrame> frame = WebSockFrame::CreateOnReceived(sp.A(), &error, &closed);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(frame->Receive(sp.A(), &error));
    EXPECT_EQ(error, 0);
    WriteAll(sp.b, "def");
    error = -1;
    closed = true;
    EXPECT_FALSE(frame->Receive(sp.A(), &error, &closed));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(closed);
    WriteAll(sp.b, "ghi");
    EXPECT_TRUE(frame->Receive(sp.A(), &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(frame->GetData(), "abcdefghi");
}

TEST(WebSockFrameTest, HeaderSplitAcrossWritesIsCompleted)
{
    // The first byte alone, then the rest of the header a moment later.
    const Bytes wire = Hex({0x81, 0xFE, 0x00, 0x03, 0x01, 0x02, 0x03, 0x04}) + Hex({'a' ^ 1, 'b' ^ 2, 'c' ^ 3});
    SocketPair sp;
    WriteAll(sp.b, wire.substr(0, 1));
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteAll(sp.b, wire.substr(1, 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteAll(sp.b, wire.substr(4));
    });
    int error = -1;
    SmartPtr<WebSockFrame> frame = ReceiveFrame(sp.a, &error);
    later.join();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetData(), "abc");
}

TEST(WebSockFrameTest, TruncatedInputIsAnErrorOrStaysIncomplete)
{
    struct Case {
        const char* name;
        Bytes wire;  // written, then the peer closes
        int headerError;  // 0: the header completes and the payload stays short
    };
    const std::vector<Case> cases = {
        {"one header byte", Hex({0x81}), ECONNRESET},
        {"part of 16-bit length", Hex({0x81, 126, 0x01}), ECONNRESET},
        {"part of 64-bit length", Hex({0x81, 127, 0, 0, 0}), ECONNRESET},
        {"part of masking key", Hex({0x81, 0x83, 1, 2}), ECONNRESET},
        {"short payload", Hex({0x81, 10}) + "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketPair sp;
        WriteAll(sp.b, c.wire);
        sp.CloseB();
        int error = -1;
        SmartPtr<WebSockFrame> frame = WebSockFrame::CreateOnReceived(sp.A(), &error);
        if (c.headerError != 0) {
            EXPECT_FALSE(frame);
            EXPECT_EQ(error, c.headerError);
            continue;
        }
        ASSERT_TRUE(frame);
        bool closed = false;
        EXPECT_FALSE(frame->Receive(sp.A(), &error, &closed));
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(closed);
    }
}

TEST(WebSockFrameTest, StalledHeaderTimesOut)
{
    SocketPair sp;
    WriteAll(sp.b, Hex({0x81, 127, 0, 0}));
    int error = -1;
    EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error));
    EXPECT_EQ(error, ETIMEDOUT);
}

TEST(WebSockFrameTest, OversizedFrameIsRefusedBeforeAllocation)
{
    const uint64_t cap = WebSockFrame::s_maxReceivedPayload;
    auto length64 = [](uint64_t n) {
        Bytes s = Hex({0x82, 127});
        for (int i = 7; i >= 0; --i)
            s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        return s;
    };
    for (uint64_t n : {cap + 1, uint64_t(1) << 31, uint64_t(1) << 40, ~uint64_t(0)}) {
        SCOPED_TRACE(n);
        SocketPair sp;
        WriteAll(sp.b, length64(n) + "payload");
        int error = -1;
        EXPECT_FALSE(WebSockFrame::CreateOnReceived(sp.A(), &error));
        EXPECT_EQ(error, EMSGSIZE);
    }
}

TEST(WebSockFrameTest, SendOnFullSocketWritesNothingAndReportsEagain)
{
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "unmasked");
        SocketPair sp;
        int sndbuf = 4096;
        setsockopt(sp.a, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof(sndbuf));
        size_t filler = 0;
        char block[1024] = {};
        for (;;) {
            ssize_t r = send(sp.a, block, sizeof(block), MSG_DONTWAIT);
            if (r <= 0)
                break;
            filler += static_cast<size_t>(r);
        }
        int error = 0;
        SmartPtr<WebSockFrame> frame = WebSockFrame::CreateTextForSend(Pattern(100));
        EXPECT_EQ(masked ? frame->SendMasked(sp.A(), &error) : frame->Send(sp.A(), &error), -1);
        EXPECT_EQ(error, EAGAIN);

        // Nothing of the frame went out: only the filler can be read.
        fcntl(sp.b, F_SETFL, fcntl(sp.b, F_GETFL, 0) | O_NONBLOCK);
        size_t drained = 0;
        for (;;) {
            ssize_t r = recv(sp.b, block, sizeof(block), 0);
            if (r <= 0)
                break;
            drained += static_cast<size_t>(r);
        }
        EXPECT_EQ(drained, filler);
    }
}

TEST(WebSockFrameTest, SendToClosedPeerFailsWithoutSignal)
{
    SocketPair sp;
    sp.CloseB();
    int error = 0;
    EXPECT_EQ(WebSockFrame::CreateTextForSend("x")->Send(sp.A(), &error), -1);
    EXPECT_EQ(error, EPIPE);
}
