#pragma once

// A loopback server for the answers that go wrong on the way: each
// connection reads one request and then plays its list of steps (send,
// pause, trickle, hold, reset), then closes. Runs on a thread of the test
// and is stopped by its destructor.

#include "hvxTestSocketsWin.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace hvx::test {

struct Step {
    enum Kind { eSend, ePause, eTrickle, eHold, eReset, eFlood };
    Kind kind;
    std::string bytes;
    int ms = 0;
    size_t count = 0;
};

inline Step Send(std::string bytes)
{
    return {Step::eSend, std::move(bytes)};
}
inline Step Pause(int ms)
{
    return {Step::ePause, {}, ms};
}
// The bytes count times, one piece every ms.
inline Step Trickle(std::string piece, int ms, size_t count)
{
    return {Step::eTrickle, std::move(piece), ms, count};
}
// Sends nothing more until the test ends.
inline Step Hold()
{
    return {Step::eHold, {}};
}
// Ends the connection with a reset instead of a close.
inline Step Reset()
{
    return {Step::eReset, {}};
}
// The bytes again and again until count bytes went out or the client hung up.
inline Step Flood(std::string piece, size_t count)
{
    return {Step::eFlood, std::move(piece), 0, count};
}

class StepServer {
public:
    explicit StepServer(std::vector<std::vector<Step>> connections) : m_connections(std::move(connections))
    {
        m_listen = ListenLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
        // A thread can take a second to start on a loaded machine; the
        // client's waits begin only once it serves.
        while (!m_serving)
            ::Sleep(1);
    }
    ~StepServer()
    {
        m_stop = true;
        m_thread.join();
        CloseSocket(m_listen);
    }
    StepServer(const StepServer&) = delete;
    StepServer& operator=(const StepServer&) = delete;

    unsigned short Port() const { return static_cast<unsigned short>(m_port); }
    // Bytes a flood sent before the client hung up.
    size_t Flooded() const { return m_flooded; }

private:
    bool Readable(TestSocket s)
    {
        while (!m_stop)
            if (SocketReadable(s, 50))
                return true;
        return false;
    }

    // The request head and its body, by its Content-Length.
    bool ReadRequest(TestSocket s)
    {
        std::string data;
        for (;;) {
            const size_t end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = data.find("Content-Length:");
                const size_t length =
                    at == std::string::npos || at > end ? 0 : strtoul(data.c_str() + at + 15, nullptr, 10);
                if (data.size() >= end + 4 + length)
                    return true;
            }
            if (!Readable(s))
                return false;
            char buffer[16384];
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(n));
        }
    }

    // Waits until the moment, or until the server stops. The moments are
    // fixed in advance: a loaded machine wakes the thread late, and short
    // sleeps added up would stretch a pause or a trickle by that much each.
    void SleepUntil(ULONGLONG at)
    {
        for (ULONGLONG now = GetTickCount64(); now < at && !m_stop; now = GetTickCount64())
            ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(at - now, 10)));
    }

    void Play(TestSocket s, const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.kind) {
            case Step::eSend:
                SendAll(s, step.bytes);
                break;
            case Step::ePause:
                SleepUntil(GetTickCount64() + static_cast<ULONGLONG>(step.ms));
                break;
            case Step::eTrickle: {
                const ULONGLONG start = GetTickCount64();
                for (size_t i = 0; i < step.count && !m_stop && SendAll(s, step.bytes); ++i)
                    SleepUntil(start + (i + 1) * static_cast<ULONGLONG>(step.ms));
                break;
            }
            case Step::eHold:
                while (!m_stop)
                    ::Sleep(20);
                break;
            case Step::eReset: {
                linger hard{1, 0};
                setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
                return;
            }
            case Step::eFlood:
                for (size_t sent = 0; !m_stop && sent < step.count && SendAll(s, step.bytes); sent += step.bytes.size())
                    m_flooded += step.bytes.size();
                break;
            }
        }
    }

    void Serve()
    {
        m_serving = true;
        for (const std::vector<Step>& steps : m_connections) {
            if (!Readable(m_listen))
                return;
            const TestSocket s = accept(m_listen, nullptr, nullptr);
            if (s == kNoSocket)
                return;
            if (ReadRequest(s))
                Play(s, steps);
            CloseSocket(s);
        }
    }

    std::vector<std::vector<Step>> m_connections;
    TestSocket m_listen = kNoSocket;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_serving{false};
    std::atomic<size_t> m_flooded{0};
    std::thread m_thread;
};

}  // namespace hvx::test
