#pragma once

// The loopback fixture server (tests/fixture/fixture_server.py) seen from a
// test: started on a free port by the constructor, stopped (by its own
// process id) by the destructor, scripted and read over its control paths.
// Under Windows the run's one server is emptied instead (hvxFixtureProcess.h).

#include <strings.h>
#if defined(_WIN32)
#include "hvxTestSocketsWin.h"
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KXSession.h"
#include "hvxFixtureProcess.h"
#if !defined(_WIN32)
#include "hvxTestProcess.h"
#endif

namespace hvx::test {

struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;
    bool repeat = false;
    double delay = 0;  // seconds the server waits before answering
    bool hasRaw = false;
    std::string raw;
    double trickle = 0;  // with raw: seconds between its bytes
    double hold = 0;     // with raw: seconds the connection stays open after them
    std::string endless;  // with raw: text written again and again after them, until the client goes away
    std::string method;  // when set, only requests of this method take the answer
    bool gzip = false;   // the body goes out compressed, under "Content-Encoding: gzip"
};

struct Request {
    std::string method, path, version, body;
    std::vector<std::pair<std::string, std::string>> headers;

    // Values of one header, in order (names without regard to case).
    std::vector<std::string> Header(const std::string& name) const
    {
        std::vector<std::string> values;
        for (const auto& h : headers) {
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
                values.push_back(h.second);
        }
        return values;
    }
};

inline std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A free port nobody listens on (bound, then released).
inline int UnusedPort()
{
    return hvx::test::FreePort();
}

class FixtureServer {
public:
    explicit FixtureServer(std::vector<std::string> extraArguments = {}) : m_process(extraArguments)
    {
#if defined(_WIN32)
        Reset();
#endif
    }

    int Port() const { return m_process.Port(); }
    std::string Url(const std::string& basePath = "/svc") const { return m_process.Url(basePath); }

    void Script(const std::vector<Answer>& answers) { Control("POST", "script", ToJson(answers)); }
    void Reset() { Control("POST", "reset", ""); }

    std::vector<Request> Requests()
    {
        const std::string text = Control("GET", "requests.txt", "");
        std::vector<Request> requests;
        size_t at = 0;
        while (at < text.size()) {
            const size_t lineEnd = text.find('\n', at);
            std::istringstream line(text.substr(at, lineEnd - at));
            std::string tag;
            size_t headerCount = 0, bodySize = 0;
            Request r;
            line >> tag >> r.method >> r.path >> r.version >> headerCount >> bodySize;
            at = lineEnd + 1;
            for (size_t i = 0; i < headerCount; ++i) {
                const size_t end = text.find('\n', at);
                const std::string header = text.substr(at, end - at);
                const size_t colon = header.find(": ");
                r.headers.emplace_back(header.substr(0, colon), header.substr(colon + 2));
                at = end + 1;
            }
            r.body = text.substr(at, bodySize);
            at += bodySize + 1;
            requests.push_back(r);
        }
        return requests;
    }

private:
    static std::string ToJson(const std::vector<Answer>& answers)
    {
        std::string out = "[";
        for (const Answer& a : answers) {
            if (out.size() > 1)
                out += ",";
            out += "{\"status\":" + std::to_string(a.status) + ",\"body\":" + JsonText(a.body);
            out += ",\"close\":" + std::string(a.close ? "true" : "false");
            out += ",\"repeat\":" + std::string(a.repeat ? "true" : "false");
            if (a.delay > 0)
                out += ",\"delay\":" + std::to_string(a.delay);
            if (a.hasRaw)
                out += ",\"raw\":" + JsonText(a.raw);
            if (a.trickle > 0)
                out += ",\"trickle\":" + std::to_string(a.trickle);
            if (a.hold > 0)
                out += ",\"hold\":" + std::to_string(a.hold);
            if (!a.endless.empty())
                out += ",\"endless\":" + JsonText(a.endless);
            if (!a.method.empty())
                out += ",\"method\":" + JsonText(a.method);
            if (a.gzip)
                out += ",\"gzip\":true";
            out += ",\"headers\":[";
            for (size_t i = 0; i < a.headers.size(); ++i)
                out += (i ? "," : "") + std::string("[") + JsonText(a.headers[i].first) + "," +
                       JsonText(a.headers[i].second) + "]";
            out += "]}";
        }
        return out + "]";
    }

    // One control exchange over a fresh connection; returns the answer body.
    std::string Control(const char* verb, const char* action, const std::string& body)
    {
        const auto fd = hvx::test::ConnectLoopback(Port());
#if defined(_WIN32)
        if (fd == hvx::test::kNoSocket)
#else
        if (fd < 0)
#endif
            throw std::runtime_error("fixture control connection failed");
        hvx::test::SendAll(fd, std::string(verb) + " /_fixture/" + action +
                                 " HTTP/1.0\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + body);
        std::string answer;
        char chunk[65536];
        for (;;) {
            const auto n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            answer.append(chunk, static_cast<size_t>(n));
        }
#if defined(_WIN32)
        closesocket(fd);
#else
        close(fd);
#endif
        const size_t split = answer.find("\r\n\r\n");
        return split == std::string::npos ? std::string() : answer.substr(split + 4);
    }

    hvx::test::FixtureProcess m_process;
};

// A logger that keeps every line.
class RecordingLogger : public ILogger {
public:
    void SetLevel(int) override {}
    void Log(int level, const std::string& text) override { lines.emplace_back(level, text); }
    std::vector<std::pair<int, std::string>> lines;
};

// SOAP answer envelope around an operation's answer element.
inline std::string SoapAnswer(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" +
           inner + "</s:Body></s:Envelope>";
}

// A GetDatabases answer of `count` databases (about 90 bytes each), written
// as an outcome prints an answer back, so that its response text is the
// answer itself.
inline std::string ManyDatabasesAnswer(size_t count)
{
    std::string answer = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                         "<GetDatabasesResponse><databaseDetails>";
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        answer += "<database><dbKey>Sample_" + n + "</dbKey><volumeName>Sample volume " + n +
                  " &amp; notes</volumeName></database>";
    }
    return answer + "</databaseDetails></GetDatabasesResponse></s:Body></s:Envelope>";
}

}  // namespace hvx::test
