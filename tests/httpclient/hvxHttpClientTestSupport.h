#pragma once

// Peers for the HTTP client tests: a scripted raw-socket server running on a
// thread of the test, and child processes (python, nginx, openssl) started
// and stopped by the tests, all on 127.0.0.1. Under Windows only the
// scripted server and the logger serve: the child processes are Linux ones.

#if defined(_WIN32)
#include "hvxTestSocketsWin.h"
#else
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hvxHttpClient.h"
#if !defined(_WIN32)
#include "hvxTestProcess.h"
#endif

namespace hvx::test {

#if !defined(_WIN32)
using TestSocket = int;
const TestSocket kNoSocket = -1;

inline void CloseSocket(TestSocket s)
{
    close(s);
}

inline bool SocketReadable(TestSocket s, int ms)
{
    pollfd p{s, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

// Bytes that have arrived and wait to be read.
inline size_t SocketPendingBytes(TestSocket s)
{
    int n = 0;
    return ioctl(s, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
}
#endif

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

#if !defined(_WIN32)
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/hvxhc-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "/tmp";
        chmod(m_path.c_str(), 0755);
    }
    ~TempDir()
    {
        const std::string command = "rm -rf '" + m_path + "'";
        if (system(command.c_str()) != 0) {
        }
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a shell command to its end; true when it exits with 0.
inline bool Shell(const std::string& command)
{
    const std::string quiet = "(" + command + ") >/dev/null 2>&1";
    return system(quiet.c_str()) == 0;
}
#endif

// Logger that keeps every formatted line with its level.
class RecordingLogger : public ILogging {
public:
    void LogEvent(const char* format, ...) override
    {
        va_list a;
        va_start(a, format);
        Keep("event", format, a);
        va_end(a);
    }
    void LogProgress(const char* format, ...) override
    {
        va_list a;
        va_start(a, format);
        Keep("progress", format, a);
        va_end(a);
    }
    void LogWarning(const char* format, ...) override
    {
        va_list a;
        va_start(a, format);
        Keep("warning", format, a);
        va_end(a);
    }
    void LogError(const char* format, ...) override
    {
        va_list a;
        va_start(a, format);
        Keep("error", format, a);
        va_end(a);
    }

    bool Has(const std::string& level, const std::string& part) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& line : m_lines)
            if (line.first == level && line.second.find(part) != std::string::npos)
                return true;
        return false;
    }
    // True when one line reads exactly "level: text".
    bool Logged(const std::string& line) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const auto& l : m_lines)
            if (l.first + ": " + l.second == line)
                return true;
        return false;
    }
    int Count(const std::string& level, const std::string& part) const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        int n = 0;
        for (const auto& line : m_lines)
            if (line.first == level && line.second.find(part) != std::string::npos)
                ++n;
        return n;
    }
    std::string All() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        std::string text;
        for (const auto& line : m_lines)
            text += "[" + line.first + "] " + line.second + "\n";
        return text;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.clear();
    }

private:
    void Keep(const char* level, const char* format, va_list args)
    {
        char buffer[8192];
        vsnprintf(buffer, sizeof buffer, format, args);
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.emplace_back(level, buffer);
    }

    mutable std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_lines;
};

// A listening socket on a numeric loopback address ("::1", "127.0.0.1"),
// on port or, for 0, a free one (boundPort receives it); kNoSocket when the
// machine cannot listen there (no IPv6 loopback, the port taken).
inline TestSocket ListenAt(const std::string& address, int port, int& boundPort)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* list = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list)
        return kNoSocket;
    TestSocket s = socket(list->ai_family, SOCK_STREAM, 0);
#if !defined(_WIN32)
    // A fixed port is taken again while the last run's connections linger.
    const int one = 1;
    if (s != kNoSocket)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
    if (s != kNoSocket && (bind(s, list->ai_addr, static_cast<int>(list->ai_addrlen)) != 0 || listen(s, 16) != 0)) {
        CloseSocket(s);
        s = kNoSocket;
    }
    freeaddrinfo(list);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (s != kNoSocket && getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                      : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return s;
}

// One scripted answer of the raw server.
struct ScriptedAnswer {
    std::string bytes;           // sent as they stand
    bool closeAfter = true;      // close the connection after sending
    bool resetAfter = false;     // end it with a reset (SO_LINGER 0) instead, after sending
    bool closeUnread = false;    // close once the request begins to arrive, reading none of it (a reset)
    bool neverAnswer = false;    // read the request, then wait until the test ends
    int delayMs = 0;             // read the request (or closeAfterReading bytes), then wait this long
                                 // before answering (or closing)
    std::string repeat = {};     // sent again and again after bytes until the client closes
    size_t repeatLimit = 0;      // bytes of repeat sent at most; 0: ScriptedServer::kRepeatLimit
    std::string trickle = {};    // sent after bytes, trickleStep bytes every trickleEveryMs
    size_t trickleStep = 1;
    int trickleEveryMs = 0;
    size_t readBytesPerSecond = 0;  // read the request it answers at this pace; 0: as it comes
    size_t pacedBytes = 0;          // only this many bytes at that pace, the rest as they come; 0: all
    size_t closeAfterReading = 0;   // read this many bytes of the request (at its pace), then close (a reset)
};

// The bytes, with the connection kept open after them.
inline ScriptedAnswer Kept(const std::string& bytes)
{
    return {bytes, false};
}

// Reads the request and never answers it.
inline ScriptedAnswer Silent()
{
    ScriptedAnswer answer;
    answer.neverAnswer = true;
    return answer;
}

// Reads the request and resets the connection without a byte of answer.
inline ScriptedAnswer ResetWithoutAnswer()
{
    ScriptedAnswer answer;
    answer.resetAfter = true;
    return answer;
}

// Reads the request, holds it delayMs, then closes the connection without a
// byte of answer (resets it when reset is set): a worker recycled mid-request.
inline ScriptedAnswer DroppedAfter(int delayMs, bool reset = false)
{
    ScriptedAnswer answer;
    answer.delayMs = delayMs;
    answer.resetAfter = reset;
    return answer;
}

// Reads the request at bytesPerSecond, then answers with bytes and keeps the
// connection: a server that takes a large body slowly.
inline ScriptedAnswer ReadSlowly(const std::string& bytes, size_t bytesPerSecond)
{
    ScriptedAnswer answer = Kept(bytes);
    answer.readBytesPerSecond = bytesPerSecond;
    return answer;
}

// Reads bytes of the request at bytesPerSecond, then closes the connection
// with the rest unread (a reset): a request lost while its body is written.
inline ScriptedAnswer ClosedAfterReading(size_t bytes, size_t bytesPerSecond)
{
    ScriptedAnswer answer;
    answer.readBytesPerSecond = bytesPerSecond;
    answer.closeAfterReading = bytes;
    return answer;
}

// Closes the connection as the request arrives, reading none of it: the
// system resets it, as it does a kept connection that an idle time-out
// closes just as a request comes in.
inline ScriptedAnswer ClosedUnread()
{
    ScriptedAnswer answer;
    answer.closeUnread = true;
    return answer;
}

// Raw-socket server on a thread: accepts connections, reads one request at
// a time (headers and a Content-Length body) and answers from the script in
// order; keeps every request it read and counts connections.
class ScriptedServer {
public:
    static constexpr size_t kRepeatLimit = size_t(64) << 20;
    // Largest request body the server makes room for before it arrives.
    static constexpr size_t kLargestReserved = size_t(64) << 20;

    explicit ScriptedServer(std::vector<ScriptedAnswer> script) : m_script(std::move(script))
    {
#if defined(_WIN32)
        m_listen = ListenLoopback(m_port);
#else
        m_listen = ListenLoopback(m_port, SOCK_CLOEXEC);
#endif
        Start();
    }
    // Serves on a listening socket of the caller's (ListenAt), which it closes.
    ScriptedServer(std::vector<ScriptedAnswer> script, TestSocket listening, int port)
        : m_script(std::move(script)), m_listen(listening), m_port(port)
    {
        Start();
    }
    ~ScriptedServer()
    {
        m_stop = true;
        m_thread.join();
        CloseSocket(m_listen);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    unsigned short Port() const { return static_cast<unsigned short>(m_port); }
    int Connections() const { return m_connections; }
    int Closed() const { return m_closed; }
    // How often a repeating answer sent its repeated part.
    long Repeats() const { return m_repeats; }
    // Waits until the server has closed n connections.
    bool WaitClosed(int n) const
    {
        for (int i = 0; i < 400 && m_closed < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_closed >= n;
    }
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    // When the server had each request whole.
    std::vector<std::chrono::steady_clock::time_point> RequestTimes() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requestTimes;
    }

private:
    // A thread can take a second to start on a loaded machine (under Wine
    // above all); the client's waits begin only once it serves.
    void Start()
    {
        m_thread = std::thread([this] { Serve(); });
        while (!m_serving)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Pause(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool WaitReadable(TestSocket fd)
    {
        while (!m_stop) {
            if (SocketReadable(fd, 50))
                return true;
        }
        return false;
    }

    // Reads one request, its first pacedBytes (all when 0) at most pace bytes
    // a second when pace is not 0; false when the client closed first, or
    // once limit bytes (when not 0) were read.
    bool ReadRequest(TestSocket fd, std::string& pending, std::string& request, size_t pace, size_t pacedBytes = 0,
                     size_t limit = 0)
    {
        // The pace counts from the request's first byte, not from the answer before it.
        std::chrono::steady_clock::time_point start;
        bool begun = false;
        size_t paced = 0;
        if (pace) {
            // A small window, so that the client's writing keeps the pace too.
            const int window = 256 * 1024;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&window), sizeof window);
        }
        for (;;) {
            const size_t end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                std::string head = pending.substr(0, end + 4);
                std::string lower = head;
                for (char& c : lower)
                    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                const size_t at = lower.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    length = strtoul(head.c_str() + at + 17, nullptr, 10);
                const size_t whole = end + 4 + length;
                if (pending.size() >= whole) {
                    // A large body is moved, not copied: the close or answer
                    // that follows it must not wait for copies of it.
                    if (pending.size() == whole) {
                        request = std::move(pending);
                        pending.clear();
                    } else {
                        request = pending.substr(0, whole);
                        pending.erase(0, whole);
                    }
                    return true;
                }
                // Room for the whole body at once, instead of copies of it
                // as it grows.
                if (pending.capacity() < whole && length <= kLargestReserved)
                    pending.reserve(whole);
            }
            // What has arrived is read without asking the system whether it has.
            if ((limit && paced >= limit) || (SocketPendingBytes(fd) == 0 && !WaitReadable(fd)))
                return false;
            if (!begun) {
                start = std::chrono::steady_clock::now();
                begun = true;
            }
            // Large reads: a server under load drains what the sockets hold in few calls.
            m_buffer.resize(size_t(1) << 20);
            size_t want = limit ? std::min(m_buffer.size(), limit - paced) : m_buffer.size();
            if (pace && (!pacedBytes || paced < pacedBytes)) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                const size_t allowed = static_cast<size_t>(elapsed.count()) * pace / 1000;
                if (allowed <= paced) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                want = std::min(want, allowed - paced);
            }
            const auto r = recv(fd, &m_buffer[0], static_cast<int>(want), 0);
            if (r <= 0)
                return false;
            paced += static_cast<size_t>(r);
            pending.append(m_buffer, 0, static_cast<size_t>(r));
        }
    }

    void Serve()
    {
        m_serving = true;
        size_t next = 0;
        while (!m_stop) {
            if (!WaitReadable(m_listen))
                return;
            const TestSocket fd = accept(m_listen, nullptr, nullptr);
            if (fd == kNoSocket)
                continue;
            ++m_connections;
            std::string pending;
            bool reset = false;
            for (;;) {
                if (next < m_script.size() && m_script[next].closeUnread) {
                    ++next;
                    WaitReadable(fd);
                    break;
                }
                if (next < m_script.size() && m_script[next].closeAfterReading) {
                    const ScriptedAnswer& answer = m_script[next++];
                    std::string part;
                    ReadRequest(fd, pending, part, answer.readBytesPerSecond, 0, answer.closeAfterReading);
                    Pause(answer.delayMs);
                    break;
                }
                std::string request;
                if (!ReadRequest(fd, pending, request, next < m_script.size() ? m_script[next].readBytesPerSecond : 0,
                                 next < m_script.size() ? m_script[next].pacedBytes : 0))
                    break;
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_requests.push_back(std::move(request));
                    m_requestTimes.push_back(std::chrono::steady_clock::now());
                }
                if (next >= m_script.size())
                    break;
                const ScriptedAnswer& answer = m_script[next++];
                Pause(answer.delayMs);
                if (answer.neverAnswer) {
                    while (!m_stop)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    break;
                }
                bool sending = SendAll(fd, answer.bytes);
                for (size_t at = 0; sending && !m_stop && at < answer.trickle.size(); at += answer.trickleStep) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(answer.trickleEveryMs));
                    sending = SendAll(fd, answer.trickle.substr(at, answer.trickleStep));
                }
                if (!answer.repeat.empty()) {
                    // Bounded, so that a client which never stops reading fails its test instead of hanging it.
                    const size_t limit = answer.repeatLimit ? answer.repeatLimit : kRepeatLimit;
                    for (size_t sent = 0; !m_stop && sent < limit && SendAll(fd, answer.repeat);
                         sent += answer.repeat.size())
                        ++m_repeats;
                    break;
                }
                reset = answer.resetAfter;
                if (answer.closeAfter || reset)
                    break;
            }
            if (reset) {
                linger hard{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
            }
            CloseSocket(fd);
            ++m_closed;
        }
    }

    std::vector<ScriptedAnswer> m_script;
    TestSocket m_listen = kNoSocket;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_serving{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_closed{0};
    std::atomic<long> m_repeats{0};
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<std::chrono::steady_clock::time_point> m_requestTimes;
    std::string m_buffer;
    std::thread m_thread;
};

inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

inline std::string BodyText(const SmartPtr<HttpMessage>& message)
{
    SmartPtr<HttpMessageBuffer> body = message->AccessResponseBody();
    return std::string(reinterpret_cast<const char*>(body->BufferPtr()), body->BufferSize());
}

// A GET of url on the client: the message, with the call's result in result.
inline SmartPtr<HttpMessage> Get(const SmartPtr<HttpClient>& client, HttpClient::SendRequestResult& result,
                                 const std::wstring& url = L"/x")
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    result = client->SendRequest(url, eHttpVerb_GET, message);
    return message;
}

// A plain client on 127.0.0.1 with short time-outs, so a failing case ends soon.
inline SmartPtr<HttpClient> LocalClient(ILogging* logger, unsigned short port, bool internalEncryption = false)
{
    SmartPtr<HttpClient> client = HttpClient::CreateOne(logger, L"127.0.0.1", L"", port, internalEncryption);
    client->SetTimeouts(1000, 5000, 5000, 5000);
    return client;
}

}  // namespace hvx::test
