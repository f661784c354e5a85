// WebSocket client against peers on 127.0.0.1: a raw-socket Python peer that
// can answer exactly as a case needs (also wrongly), and a python3-websockets
// server for what a conforming server accepts of this client.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WebSocketClient.h"
#include "WebSockFrame.h"
#include "hvxHttpClient.h"
#include "hvxHttpClientTestSupport.h"

namespace {

// Every peer script runs with this interpreter.
const char* const kPython = "/usr/bin/python3";
// The longest any WaitFor call waits for a change.
const auto kPatience = std::chrono::seconds(20);

// One Python peer process; its stdout is read line by line.
class Peer {
public:
    // Runs script with the scenario as its one argument and reads its stdout; the first line must
    // be "PORT n", and otherwise m_port stays 0, which tests check with ASSERT_GT.
    Peer(const std::string& script, const std::string& scenario)
    {
        std::string command = std::string(kPython) + " " + HVX_TEST_DATA_DIR + "/" + script + " " + scenario;
        // If popen fails, m_pipe stays null, and ReadLine and Finish then return nothing.
        m_pipe = popen(command.c_str(), "r");
        std::string first = ReadLine();
        if (first.rfind("PORT ", 0) == 0)
            m_port = std::stoi(first.substr(5));
    }
    // Finish in the destructor closes the pipe and waits for the peer even when a test returns
    // early on a failed ASSERT.
    ~Peer() { Finish(); }

    int Port() const { return m_port; }

    // Blocks until the peer writes a line or exits; an empty result means end of output, so a
    // blank line from the peer ends reading too.
    std::string ReadLine()
    {
        if (!m_pipe)
            return std::string();
        // A line longer than 8191 characters comes back in pieces over several calls.
        char buf[8192];
        if (!fgets(buf, sizeof(buf), m_pipe))
            return std::string();
        std::string line(buf);
        // Strips the trailing LF and any CR before it.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }

    // All remaining lines, once the peer has exited.
    std::vector<std::string> Finish()
    {
        std::vector<std::string> lines;
        if (!m_pipe)
            return lines;
        // Reads up to the end of output, then pclose waits for the peer to exit.
        for (std::string line = ReadLine(); !line.empty(); line = ReadLine())
            lines.push_back(line);
        pclose(m_pipe);
        // Cleared so that a second Finish, as from the destructor, returns an empty list.
        m_pipe = nullptr;
        return lines;
    }

private:
    FILE* m_pipe = nullptr;
    int m_port = 0;
};

// Exact match of a whole line.
bool Has(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& l : lines) {
        if (l == wanted)
            return true;
    }
    return false;
}

// The payload of each "FRAME " line the peer printed, in order.
std::vector<std::string> Frames(const std::vector<std::string>& lines)
{
    std::vector<std::string> frames;
    for (const std::string& l : lines) {
        if (l.rfind("FRAME ", 0) == 0)
            frames.push_back(l.substr(6));
    }
    return frames;
}

// Lower-case hex of at most the first 64 bytes, so long payloads are compared by length and prefix
// only; "hi" gives "6869".
std::string Hex(const std::string& s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s.substr(0, 64)) {
        // High nibble first, then the low one.
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// "opcode length hex" as the peer prints a frame.
std::string FrameLine(int opcode, const std::string& payload)
{
    // For example FrameLine(1, "hello") gives "1 5 68656c6c6f"; the tests use opcodes 1 text, 2
    // binary, 8 close and 10 pong.
    return std::to_string(opcode) + " " + std::to_string(payload.size()) + " " + Hex(payload);
}

using Logger = hvx::test::RecordingLogger;

// One frame as the processor saw it: its type and its data.
struct Received {
    int type;
    std::string data;
};

// Records the client's callbacks, which arrive on the client's own thread, under mutex, and wakes
// any waiting test after each one.
class Processor : public IWebSocketFrameProcessor {
public:
    // Optional: the frame it returns is given back to the client as the answer to the received
    // one.
    std::function<SmartPtr<WebSockFrame>(const SmartPtr<WebSockFrame>&)> reply;
    // Optional hook run before the termination reason is recorded.
    std::function<void(int)> onTerminated;

    void OnConnected() override { Note([&] { ++connected; }); }
    void OnConnectFailed(int stage) override { Note([&] { failedStages.push_back(stage); }); }
    // The hook runs before Note, so once WaitTerminated returns, the hook has finished.
    void OnTerminated(int reason) override
    {
        if (onTerminated)
            onTerminated(reason);
        Note([&] { reasons.push_back(reason); });
    }
    // A null reply hook gives an empty SmartPtr as the answer.
    SmartPtr<WebSockFrame> OnFrameReceived(SmartPtr<WebSockFrame> frame) override
    {
        // The reply hook runs first, so a waiting test sees what it did.
        SmartPtr<WebSockFrame> answer = reply ? reply(frame) : SmartPtr<WebSockFrame>();
        // Recorded after the hook, so a test that waits on frames also sees what the hook did.
        Note([&] { frames.push_back({frame->Type(), frame->GetData()}); });
        return answer;
    }

    // Waits until condition holds or kPatience passes, and returns whether it holds; the condition
    // runs with mutex held.
    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, condition);
    }
    bool WaitFrames(size_t n)
    {
        return WaitFor([&] { return frames.size() >= n; });
    }
    bool WaitTerminated()
    {
        return WaitFor([&] { return !reasons.empty(); });
    }

    // Tests that read the fields below while the client may still run take this lock first.
    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0;
    std::vector<int> failedStages;
    std::vector<int> reasons;
    std::vector<Received> frames;

private:
    // Changes a field under the lock, then wakes waiters after unlocking.
    void Note(const std::function<void()>& change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

// Polls every 10 ms up to 2000 times, about 20 seconds, and returns whether the client stopped.
bool WaitStopped(const SmartPtr<WebSocketClient>& client)
{
    for (int i = 0; i < 2000 && client->IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !client->IsRunning();
}

SmartPtr<WebSocketClient> MakeClient(Processor* processor, Logger* logger, int port, float keepAlive = 30.0f,
                                     const std::string& path = "/chat", int bufferSize = 4096)
{
    return WebSocketClient::CreateOne(processor, logger, "127.0.0.1", port, path, bufferSize, keepAlive);
}

// Byte i is i % 251, so the data holds NUL and bytes above 127 and is not valid text; byte 251 is
// 0 again.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i % 251);
    return s;
}

// Valid UTF-8, as a conforming server wants text frames.
std::string TextPattern(size_t n)
{
    // Letters a to z over and over, so any length is valid UTF-8.
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// The lines that start with the prefix, without it.
std::vector<std::string> Tagged(const std::vector<std::string>& lines, const std::string& prefix)
{
    // Lines starting with prefix, with the prefix removed; the key lines use it.
    std::vector<std::string> found;
    for (const std::string& l : lines) {
        if (l.rfind(prefix, 0) == 0)
            found.push_back(l.substr(prefix.size()));
    }
    return found;
}

}  // namespace

// Connects, echoes one text and one large binary frame through the peer, disconnects, then checks
// the upgrade request and every frame the peer printed.
TEST(WebSocketClientTest, HandshakeRequestEchoAndDisconnect)
{
    Peer peer("ws_peer.py", "echo");
    ASSERT_GT(peer.Port(), 0);
    Processor processor;
    Logger logger;
    // The query must reach the request line unchanged.
    SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port(), 30.0f, "/chat?room=1");
    ASSERT_TRUE(client->Connect());
    EXPECT_TRUE(client->IsRunning());
    EXPECT_EQ(processor.connected, 1);

    // 70000 is above 65535, so this frame needs the 64-bit length form.
    const std::string big = Pattern(70000);
    client->Send(WebSockFrame::CreateTextForSend("hello"));
    client->Send(WebSockFrame::CreateBinaryForSend(big));
    // The peer echoes both frames back.
    ASSERT_TRUE(processor.WaitFrames(2));
    {
        std::lock_guard<std::mutex> lock(processor.mutex);
        EXPECT_EQ(processor.frames[0].type, WebSockFrame::eFrameType_Text);
        EXPECT_EQ(processor.frames[0].data, "hello");
        EXPECT_EQ(processor.frames[1].type, WebSockFrame::eFrameType_Binary);
        // EXPECT_TRUE keeps a failure from printing both 70000-byte strings.
        EXPECT_TRUE(processor.frames[1].data == big);
    }

    client->Disconnect();
    ASSERT_TRUE(WaitStopped(client));
    // The peer's lines are read only after the client stopped, so its whole output is there.
    std::vector<std::string> lines = peer.Finish();
    EXPECT_TRUE(Has(lines, "REQUEST GET /chat?room=1 HTTP/1.1"));
    EXPECT_TRUE(Has(lines, "HEADER Host: 127.0.0.1:" + std::to_string(peer.Port())));
    EXPECT_TRUE(Has(lines, "HEADER Upgrade: websocket"));
    EXPECT_TRUE(Has(lines, "HEADER Connection: Upgrade"));
    EXPECT_TRUE(Has(lines, "HEADER Sec-WebSocket-Version: 13"));
    // The peer's count of decoded bytes in the client's Sec-WebSocket-Key.
    EXPECT_TRUE(Has(lines, "KEYBYTES 16"));
    const std::vector<std::string> frames = Frames(lines);
    // The two data frames plus the close frame Disconnect sends, with an empty payload.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], FrameLine(1, "hello"));
    EXPECT_EQ(frames[1], FrameLine(2, big));
    EXPECT_EQ(frames[2], FrameLine(8, ""));
    EXPECT_TRUE(Has(lines, "EOF"));
    // Every frame masked (the peer hangs up on one that is not), each with a key of its own.
    EXPECT_FALSE(Has(lines, "UNMASKED"));
    std::vector<std::string> keys = Tagged(lines, "KEY ");
    ASSERT_EQ(keys.size(), 3u);
    // After sorting, std::unique returns end only when no two keys are equal.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    // Disconnect reports nothing to the processor.
    EXPECT_TRUE(processor.reasons.empty());
}

// Two clients each connect once; their handshake keys must differ.
TEST(WebSocketClientTest, HandshakeKeysDifferBetweenClients)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 2; ++i) {
        Peer peer("ws_peer.py", "echo");
        Processor processor;
        // A null logger is accepted.
        SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port());
        ASSERT_TRUE(client->Connect());
        client->Disconnect();
        ASSERT_TRUE(WaitStopped(client));
        for (const std::string& l : peer.Finish()) {
            // 26 is the length of the "HEADER Sec-WebSocket-Key: " prefix.
            if (l.rfind("HEADER Sec-WebSocket-Key: ", 0) == 0)
                keys.push_back(l.substr(26));
        }
    }
    ASSERT_EQ(keys.size(), 2u);
    // 24 characters is the base64 form of 16 bytes: six groups of four.
    EXPECT_EQ(keys[0].size(), 24u);
    EXPECT_NE(keys[0], keys[1]);
}

TEST(WebSocketClientTest, ReplyFromProcessorIsSent)
{
    Peer peer("ws_peer.py", "frames-with-reply");
    Processor processor;
    // Only text frames get a reply; for other types the empty SmartPtr sends nothing.
    processor.reply = [](const SmartPtr<WebSockFrame>& f) {
        return f->Type() == WebSockFrame::eFrameType_Text ? WebSockFrame::CreateTextForSend("re: " + f->GetData())
                                                          : SmartPtr<WebSockFrame>();
    };
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port());
    ASSERT_TRUE(client->Connect());
    // Both frames came in the same packet as the 101 reply.
    ASSERT_TRUE(processor.WaitFrames(3));  // first, second, and the echo of the reply
    {
        std::lock_guard<std::mutex> lock(processor.mutex);
        EXPECT_EQ(processor.frames[0].data, "first");
        // Built with an explicit length so that the leading NUL is kept.
        EXPECT_EQ(processor.frames[1].data, std::string("\0second", 7));
        // The peer echoes the reply the processor gave to the first frame.
        EXPECT_EQ(processor.frames[2].data, "re: first");
    }
    client->Disconnect();
    ASSERT_TRUE(WaitStopped(client));
    // The peer shows the reply as the first frame the client sent.
    std::vector<std::string> frames = Frames(peer.Finish());
    ASSERT_GE(frames.size(), 1u);
    EXPECT_EQ(frames[0], FrameLine(1, "re: first"));
}

// Per scenario, the peer sends control frames; the table gives the data frames the processor
// should get and the first frame the client should send.
TEST(WebSocketClientTest, ControlFramesFromServer)
{
    struct Case {
        const char* scenario;
        std::vector<std::string> dataFrames;  // what reaches the processor
        std::string firstClientFrame;         // what the client sends first
    };
    const std::vector<Case> cases = {
        // A ping is answered with a pong that carries its data back.
        {"ping", {}, FrameLine(10, "")},
        {"ping-with-data", {}, FrameLine(10, "beat")},
        // Unsolicited pongs are a heartbeat, not a reason to hang up.
        {"pong", {"still-here"}, FrameLine(8, "")},
        // A masked frame arrives unmasked.
        {"masked", {"Hello"}, FrameLine(8, "")},
    };
    // Each case has its own peer, processor and client.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Peer peer("ws_peer.py", c.scenario);
        Processor processor;
        SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port());
        ASSERT_TRUE(client->Connect());
        // With no data frames to wait on, the peer's output is read up to its first FRAME line,
        // which must be the client's pong.
        if (c.dataFrames.empty()) {
            std::string line;
            do {
                line = peer.ReadLine();
            } while (!line.empty() && line.rfind("FRAME ", 0) != 0);
            EXPECT_EQ(line, "FRAME " + c.firstClientFrame);
        } else {
            ASSERT_TRUE(processor.WaitFrames(c.dataFrames.size()));
        }
        EXPECT_TRUE(client->IsRunning());
        client->Disconnect();
        ASSERT_TRUE(WaitStopped(client));
        std::vector<std::string> frames = Frames(peer.Finish());
        // In data cases the client sends no pong, so its first frame is the close from Disconnect.
        if (!c.dataFrames.empty()) {
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames[0], c.firstClientFrame);
        }
        std::lock_guard<std::mutex> lock(processor.mutex);
        EXPECT_TRUE(processor.reasons.empty());
        ASSERT_EQ(processor.frames.size(), c.dataFrames.size());
        for (size_t i = 0; i < c.dataFrames.size(); ++i)
            EXPECT_EQ(processor.frames[i].data, c.dataFrames[i]);
    }
}

// The peer sends "bye" and then closes; a close from the server ends with reason 0.
TEST(WebSocketClientTest, ServerCloseEndsWithReasonZero)
{
    Peer peer("ws_peer.py", "server-close");
    Processor processor;
    Logger logger;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port());
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(processor.WaitTerminated());
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(processor.reasons, std::vector<int>{0});
    ASSERT_EQ(processor.frames.size(), 1u);
    EXPECT_EQ(processor.frames[0].data, "bye");
    EXPECT_TRUE(logger.Logged("progress: WebSocket Client: Terminated due to requested connection close"));
    std::vector<std::string> lines = peer.Finish();
    // The client answers with a close frame of its own.
    EXPECT_EQ(Frames(lines), std::vector<std::string>{FrameLine(8, "")});
    EXPECT_TRUE(Has(lines, "EOF"));
}

// Frames queued before Connect go out in order up to the queued close; the frame queued after it,
// and the one from the termination hook, are not expected at the peer.
TEST(WebSocketClientTest, QueuedCloseSendsQueueThenCloses)
{
    Peer peer("ws_peer.py", "listen");
    Processor processor;
    Logger logger;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port());
    // Queuing from the termination callback must not spin on the queue lock.
    processor.onTerminated = [&](int) { client->Send(WebSockFrame::CreateTextForSend("late")); };
    client->Send(WebSockFrame::CreateTextForSend("last words"));
    client->Send(WebSockFrame::CreateConnectionCloseForSend());
    client->Send(WebSockFrame::CreateTextForSend("dropped"));
    // Connect after queuing: the queue is sent once the connection stands.
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(processor.WaitTerminated());
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(processor.reasons, std::vector<int>{0});
    EXPECT_TRUE(logger.Logged("progress: WebSocket Client: Requested termination"));
    std::vector<std::string> frames = Frames(peer.Finish());
    // The queued close, then the one sent while closing.
    EXPECT_EQ(frames, (std::vector<std::string>{FrameLine(1, "last words"), FrameLine(8, ""), FrameLine(8, "")}));
}

// The peer exits right after the handshake; the client must notice, whether it is sending or idle.
TEST(WebSocketClientTest, ServerVanishingEndsTheConnection)
{
    struct Case {
        const char* name;
        bool keepSending;
        float keepAlive;
        std::vector<int> reasons;  // any one of them
        const char* message;
    };
    // ECONNRESET is the errno value the log must name.
    const std::string closed = "error: WebSocket Client: Terminated due to a receive error " + std::to_string(ECONNRESET);
    const std::vector<Case> cases = {
        // The peer's reset shows on the next send (2) or receive (3); no SIGPIPE.
        {"while sending", true, 60.0f, {2, 3}, nullptr},
        // The end of the stream ends the connection, long before the keep-alive time.
        {"while idle", false, 60.0f, {3}, closed.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer("ws_peer.py", "vanish");
        Processor processor;
        Logger logger;
        SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port(), c.keepAlive);
        ASSERT_TRUE(client->Connect());
        // Finish waits for the peer to exit, so the connection is gone before the client sends.
        peer.Finish();
        // Sends up to 1000 times, 10 ms apart, until the client stops.
        for (int i = 0; c.keepSending && i < 1000 && client->IsRunning(); ++i) {
            client->Send(WebSockFrame::CreateTextForSend("anyone there?"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(processor.WaitTerminated());
        ASSERT_TRUE(WaitStopped(client));
        ASSERT_EQ(processor.reasons.size(), 1u);
        // Passes when the single reason is any of the case's reasons.
        EXPECT_NE(std::find(c.reasons.begin(), c.reasons.end(), processor.reasons[0]), c.reasons.end())
            << processor.reasons[0];
        if (c.message) {
            EXPECT_TRUE(logger.Logged(c.message));
        }
    }
}

// With keep-alive 0 the client ends with reason 1 at once and still sends a close frame.
TEST(WebSocketClientTest, ZeroKeepAliveEndsAtOnce)
{
    Peer peer("ws_peer.py", "echo");
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port(), 0.0f);
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(processor.WaitTerminated());
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(processor.reasons, std::vector<int>{1});
    EXPECT_EQ(Frames(peer.Finish()), std::vector<std::string>{FrameLine(8, "")});
}

// A frame over the client's limit ends the connection with reason 3 and EMSGSIZE in the log, and
// the client still sends a close frame.
TEST(WebSocketClientTest, OversizedFrameClosesCleanly)
{
    Peer peer("ws_peer.py", "oversize");
    Processor processor;
    Logger logger;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port());
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(processor.WaitTerminated());
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(processor.reasons, std::vector<int>{3});
    EXPECT_TRUE(logger.Logged("error: WebSocket Client: Terminated due to a receive error " + std::to_string(EMSGSIZE)));
    EXPECT_EQ(Frames(peer.Finish()), std::vector<std::string>{FrameLine(8, "")});
}

// Each scenario makes the peer answer the upgrade request in one way; the table gives whether
// Connect succeeds, whether the peer sees a close frame and the extra log line of a refusal.
TEST(WebSocketClientTest, HandshakeRepliesAcceptedOrRefused)
{
    struct Case {
        std::string scenario;
        bool accepted;
        bool closeFrameSeen;  // a refused handshake still ends with a close frame
        const char* failure;  // what a refused one logs first, if anything
    };
    // The client's own bounds go into the scenario names, so the peer can build answers that sit
    // right at a bound or one byte past it.
    const std::string maxLine = std::to_string(WebSocketClient::s_maxHandshakeLineBytes);
    const std::string maxReply = std::to_string(WebSocketClient::s_maxHandshakeReplyBytes);
    const char* tooLong = "error: Web Socket client failed to receive: handshake reply too long";
    const std::vector<Case> cases = {
        {"split-reply", true, true, nullptr},
        {"accept-other-case", true, true, nullptr},
        // Header names are matched whatever their letter case; blanks around a value do not count.
        {"names-lower-case", true, true, nullptr},
        {"names-upper-case", true, true, nullptr},
        {"accept-blanks", true, true, nullptr},
        {"accept-in-other-name", false, true, nullptr},
        {"bad-status", false, true, nullptr},
        {"bad-accept", false, true, nullptr},
        {"silent", false, true, nullptr},
        {"reset", false, false, "error: Web Socket client failed to receive: connection reset by peer"},
        // Closed before the blank line: the header is not complete.
        {"cut-reply", false, false, "error: Web Socket client failed to receive: connection reset by peer"},
        // Lines and the whole header up to their bounds pass, one byte more does not.
        {"reply-size:" + maxLine + ":0", true, true, nullptr},
        {"reply-size:" + std::to_string(WebSocketClient::s_maxHandshakeLineBytes + 1) + ":0", false, true, tooLong},
        {"reply-size:" + maxLine + ":" + maxReply, true, true, nullptr},
        {"reply-size:" + maxLine + ":" + std::to_string(WebSocketClient::s_maxHandshakeReplyBytes + 1), false,
         true, tooLong},
        {"endless-line", false, false, tooLong},
        {"endless-headers", false, false, tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Peer peer("ws_peer.py", c.scenario);
        Processor processor;
        Logger logger;
        SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, peer.Port());
        // Connect returns whether the handshake was accepted.
        EXPECT_EQ(client->Connect(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(processor.connected, 1);
            client->Disconnect();
            ASSERT_TRUE(WaitStopped(client));
        } else {
            EXPECT_FALSE(client->IsRunning());
            EXPECT_EQ(processor.connected, 0);
            // Stage 3 is the one the log calls accepting the protocol handshake.
            EXPECT_EQ(processor.failedStages, std::vector<int>{3});
            EXPECT_TRUE(
                logger.Logged("error: Web Socket client failed to initialize when accepting the protocol handshake"));
            if (c.failure) {
                EXPECT_TRUE(logger.Logged(c.failure));
            }
        }
        std::vector<std::string> frames = Frames(peer.Finish());
        // Cases whose peer hangs up or never finishes its answer do not check frames.
        if (c.closeFrameSeen) {
            EXPECT_EQ(frames, std::vector<std::string>{FrameLine(8, "")});
        }
    }
}

// Failures before any reply: stage 1 is the socket connection and stage 2 is starting the
// handshake, each with its own log line.
TEST(WebSocketClientTest, ConnectFailuresBeforeTheHandshake)
{
    struct Case {
        const char* name;
        std::string host;
        std::string path;
        int bufferSize;
        int stage;
    };
    const std::string refused = "error: Web Socket client failed to initialize when performing socket connection: ";
    const std::string handshake = "error: Web Socket client failed to initialize when starting the protocol handshake";
    // The test expects a host name to fail at the socket stage with EINVAL, and a path with CR LF,
    // a blank or a NUL to be refused at stage 2.
    const std::vector<Case> cases = {
        {"host name", "localhost", "/", 4096, 1},
        {"nothing listening", "127.0.0.1", "/", 4096, 1},
        {"CR LF in path", "127.0.0.1", "/a\r\nX-Injected: 1", 4096, 2},
        {"space in path", "127.0.0.1", "/a HTTP/1.0", 4096, 2},
        {"NUL in path", "127.0.0.1", std::string("/a\0b", 4), 4096, 2},
    };
    // One free port for all cases; nothing listens on it, so the numeric case gets ECONNREFUSED.
    const int port = hvx::test::FreePort();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Processor processor;
        Logger logger;
        SmartPtr<WebSocketClient> client =
            WebSocketClient::CreateOne(&processor, &logger, c.host, port, c.path, c.bufferSize, 30.0f);
        EXPECT_FALSE(client->Connect());
        EXPECT_FALSE(client->IsRunning());
        EXPECT_EQ(processor.connected, 0);
        EXPECT_EQ(processor.failedStages, std::vector<int>{c.stage});
        if (c.stage == 1) {
            const int error = c.host == "localhost" ? EINVAL : ECONNREFUSED;
            EXPECT_TRUE(logger.Logged(refused + std::to_string(error)));
        } else {
            EXPECT_TRUE(logger.Logged(handshake));
        }
    }
}

// A 64-byte buffer cannot hold the upgrade request, so Connect fails at stage 2.
TEST(WebSocketClientTest, RequestLongerThanBufferIsNotSent)
{
    Peer peer("ws_peer.py", "echo");
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port(), 30.0f, "/", 64);
    EXPECT_FALSE(client->Connect());
    EXPECT_EQ(processor.failedStages, std::vector<int>{2});
    std::vector<std::string> lines = peer.Finish();
    for (const std::string& l : lines)
        EXPECT_NE(l.rfind("REQUEST ", 0), 0u) << l;
}

// A second Connect on a running client returns false and leaves the first connection running.
TEST(WebSocketClientTest, ConnectWhileRunningIsRefused)
{
    Peer peer("ws_peer.py", "echo");
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port());
    ASSERT_TRUE(client->Connect());
    EXPECT_FALSE(client->Connect());
    EXPECT_TRUE(client->IsRunning());
    EXPECT_EQ(processor.connected, 1);
    client->Disconnect();
    ASSERT_TRUE(WaitStopped(client));
}

// Keep-alive of 0.3 seconds makes the connection end by itself, with reason 1.
TEST(WebSocketClientTest, ReleasingTheClientWaitsForTheConnectionToEnd)
{
    Peer peer("ws_peer.py", "echo");
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, peer.Port(), 0.3f);
    ASSERT_TRUE(client->Connect());
    // The last reference is dropped here, and the test continues only after the connection has
    // ended.
    client = SmartPtr<WebSocketClient>();  // blocks until the keep-alive ends it
    std::lock_guard<std::mutex> lock(processor.mutex);
    EXPECT_EQ(processor.reasons, std::vector<int>{1});
}

// The conforming server sends a text frame and a 70000-byte binary frame, then closes.
TEST(WebSocketClientTest, ConformingServerHandshakeAndServerFrames)
{
    Peer server("ws_real_server.py", "");
    ASSERT_GT(server.Port(), 0);
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, server.Port(), 30.0f, "/");
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(processor.WaitTerminated());
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(processor.reasons, std::vector<int>{0});
    ASSERT_EQ(processor.frames.size(), 2u);
    EXPECT_EQ(processor.frames[0].type, WebSockFrame::eFrameType_Text);
    EXPECT_EQ(processor.frames[0].data, "greeting");
    EXPECT_EQ(processor.frames[1].type, WebSockFrame::eFrameType_Binary);
    EXPECT_TRUE(processor.frames[1].data == Pattern(70000));
    server.Finish();
}

// Each size goes once as text and once as binary; the conforming server echoes each back.
TEST(WebSocketClientTest, ConformingServerEchoesFramesOfEverySize)
{
    Peer server("ws_real_server.py", "echo");
    ASSERT_GT(server.Port(), 0);
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, server.Port(), 30.0f, "/");
    ASSERT_TRUE(client->Connect());
    std::vector<Received> sent;
    // Around each boundary of the length code: 7 bits, 16 bits, 64 bits.
    for (size_t n : {size_t(0), size_t(125), size_t(126), size_t(65535), size_t(65536)}) {
        // TextPattern keeps text frames valid UTF-8, which a conforming server requires.
        sent.push_back({WebSockFrame::eFrameType_Text, TextPattern(n)});
        sent.push_back({WebSockFrame::eFrameType_Binary, Pattern(n)});
    }
    for (const Received& r : sent) {
        client->Send(r.type == WebSockFrame::eFrameType_Text ? WebSockFrame::CreateTextForSend(r.data)
                                                             : WebSockFrame::CreateBinaryForSend(r.data));
    }
    ASSERT_TRUE(processor.WaitFrames(sent.size()));
    {
        std::lock_guard<std::mutex> lock(processor.mutex);
        ASSERT_EQ(processor.frames.size(), sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(processor.frames[i].type, sent[i].type);
            // EXPECT_TRUE keeps up to 65536 bytes out of the failure message.
            EXPECT_TRUE(processor.frames[i].data == sent[i].data);
        }
        EXPECT_TRUE(processor.reasons.empty());
    }
    client->Disconnect();
    ASSERT_TRUE(WaitStopped(client));
    // 1005: the client's close frame (without a code) arrived and was valid.
    EXPECT_EQ(server.Finish(), std::vector<std::string>{"CLOSED 1005"});
}

// The server pings, the client pings; neither pong may end the connection.
TEST(WebSocketClientTest, ConformingServerPingAndPong)
{
    Peer server("ws_real_server.py", "ping-pong");
    Processor processor;
    SmartPtr<WebSocketClient> client = MakeClient(&processor, nullptr, server.Port(), 30.0f, "/");
    ASSERT_TRUE(client->Connect());
    // The server answers the client's ping with a pong, which ends nothing.
    client->Send(WebSockFrame::CreatePingForSend());
    client->Send(WebSockFrame::CreateTextForSend("after ping"));
    ASSERT_TRUE(processor.WaitFrames(2));
    {
        std::lock_guard<std::mutex> lock(processor.mutex);
        // The server's own ping counted as answered only with its data in the pong.
        EXPECT_EQ(processor.frames[0].data, "pong seen");
        EXPECT_EQ(processor.frames[1].data, "after ping");
        EXPECT_TRUE(processor.reasons.empty());
    }
    EXPECT_TRUE(client->IsRunning());
    client->Disconnect();
    ASSERT_TRUE(WaitStopped(client));
    EXPECT_EQ(server.Finish(), std::vector<std::string>{"CLOSED 1005"});
}

// One conforming server closes with a close frame, the other just drops the stream; the table
// gives reason, log line and what the server saw.
TEST(WebSocketClientTest, ConformingServerEndsTheConnection)
{
    struct Case {
        const char* scenario;
        std::string lastData;
        int reason;
        std::string message;
        const char* serverSaw;
    };
    const std::vector<Case> cases = {
        {"close-code", "bye", 0, "progress: WebSocket Client: Terminated due to requested connection close",
         "CLOSED 1005"},
        // No close frame, just the end of the stream: noticed at once, not at the keep-alive time.
        {"drop", "going", 3, "error: WebSocket Client: Terminated due to a receive error " + std::to_string(ECONNRESET),
         "CLOSED 1006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Peer server("ws_real_server.py", c.scenario);
        Processor processor;
        Logger logger;
        SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, server.Port(), 60.0f, "/");
        ASSERT_TRUE(client->Connect());
        ASSERT_TRUE(processor.WaitTerminated());
        ASSERT_TRUE(WaitStopped(client));
        EXPECT_EQ(processor.reasons, std::vector<int>{c.reason});
        EXPECT_TRUE(logger.Logged(c.message));
        ASSERT_EQ(processor.frames.size(), 1u);
        EXPECT_EQ(processor.frames[0].data, c.lastData);
        EXPECT_EQ(server.Finish(), std::vector<std::string>{c.serverSaw});
    }
}

// The last reference to the client is released from inside a callback on its own thread; that must
// neither block nor keep the thread from finishing.
TEST(WebSocketClientTest, LastReferenceReleasedInsideACallback)
{
    struct Case {
        const char* name;
        const char* scenario;
        bool inOnTerminated;  // else inside OnFrameReceived
        std::vector<int> reasons;
    };
    const std::vector<Case> cases = {
        {"OnTerminated", "close-code", true, {0}},
        // No further callback after the release, and no OnTerminated.
        {"OnFrameReceived", "echo", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Peer server("ws_real_server.py", c.scenario);
        Processor processor;
        Logger logger;
        SmartPtr<WebSocketClient> client = MakeClient(&processor, &logger, server.Port(), 60.0f, "/");
        // From here on only the connection thread touches the client; the
        // hooks run before the processor tells the test.
        auto release = [&client] { client = SmartPtr<WebSocketClient>(); };
        if (c.inOnTerminated) {
            processor.onTerminated = [&](int) { release(); };
        } else {
            // The frame returned after the release is never sent, as the name says.
            processor.reply = [&](const SmartPtr<WebSockFrame>&) {
                release();
                return WebSockFrame::CreateTextForSend("never sent");
            };
        }
        ASSERT_TRUE(client->Connect());
        if (!c.inOnTerminated) {
            // Only the first frame reaches the processor, since the release in its callback stops
            // further callbacks.
            client->Send(WebSockFrame::CreateTextForSend("one"));
            client->Send(WebSockFrame::CreateTextForSend("two"));
        }
        // A destructor waiting for its own thread would never return here.
        ASSERT_TRUE(processor.WaitFrames(1));
        if (c.inOnTerminated) {
            ASSERT_TRUE(processor.WaitTerminated());
        }
        // The thread still sends its close frame, once the release is done.
        EXPECT_EQ(server.Finish(), std::vector<std::string>{"CLOSED 1005"});
        std::lock_guard<std::mutex> lock(processor.mutex);
        // The release inside the callback reset the test's SmartPtr.
        EXPECT_FALSE(client);
        EXPECT_EQ(processor.reasons, c.reasons);
        // One frame in either case: "bye" from the server, or the first echo.
        EXPECT_EQ(processor.frames.size(), 1u);
    }
}
