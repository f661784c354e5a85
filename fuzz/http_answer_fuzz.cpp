// Drives the HTTP client's whole answer road (status line, headers, body
// length, challenges, body and its cipher) against a loopback server that
// answers each request with the fuzz input and then ends its side of the
// connection. The first input byte picks the client's configuration; the
// rest may hold several answers split by kNextAnswer, given to successive
// requests (the last one repeats), so that answers can differ between the
// passes and calls of one client.
//
// With the repeat bit the server follows each answer with its header lines
// (all after the first line break, or the whole answer when it has none)
// again and again, as a server that never ends its header block would.
//
// The server is one thread for the whole run, serving one connection at a
// time; each input gets a fresh client, so no state is carried between
// inputs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpMessage.h"
#include "hvxHttpClient.h"

namespace {

// Well inside the loopback socket buffers, so the server's write never
// waits on a client that stopped reading.
const size_t kMaxAnswer = 64 * 1024;
const int kSocketTimeoutMs = 2000;
const char kNextAnswer[] = "\r\n==next==\r\n";
// Well past the client's header block limit, yet quick to send.
const size_t kMaxRepeated = size_t(1) << 20;

enum ConfigBits : std::uint8_t {
    kCredentials = 1,
    kAutoLogin = 2,
    kEncryption = 4,
    kHead = 8,
    kPostBody = 16,
    kRepeat = 32,
};

void SetSocketTimeouts(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

class AnswerServer {
public:
    AnswerServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listen, 16) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("answer server");
            std::abort();
        }
        m_port = ntohs(address.sin_port);
        std::thread(&AnswerServer::Run, this).detach();
    }

    unsigned short Port() const { return m_port; }

    void SetAnswers(const std::uint8_t* data, size_t size, bool repeat)
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        const size_t separator = sizeof kNextAnswer - 1;
        std::lock_guard<std::mutex> hold(m_mutex);
        m_repeat = repeat;
        m_answers.clear();
        m_next = 0;
        size_t start = 0;
        for (size_t at; (at = text.find(kNextAnswer, start)) != std::string::npos; start = at + separator)
            m_answers.push_back(text.substr(start, at - start));
        m_answers.push_back(text.substr(start));
    }

    // Waits until the connection being served (if any) has been closed.
    void WaitIdle()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_idle.wait(hold, [this] { return !m_busy; });
    }

private:
    void Run()
    {
        for (;;) {
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                m_busy = true;
            }
            Serve(fd);
            close(fd);
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                m_busy = false;
            }
            m_idle.notify_all();
        }
    }

    void Serve(int fd)
    {
        SetSocketTimeouts(fd, kSocketTimeoutMs);
        // The request head; the client's requests carry no body.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t r = recv(fd, buffer, sizeof buffer, 0);
            if (r <= 0)
                return;
            request.append(buffer, static_cast<size_t>(r));
        }
        // A request body, when the call sent one, is read away below.
        std::string answer;
        bool repeat = false;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            answer = m_answers[m_next < m_answers.size() ? m_next : m_answers.size() - 1];
            ++m_next;
            repeat = m_repeat;
        }
        std::string repeated;
        if (repeat) {
            const size_t lineEnd = answer.find("\r\n");
            repeated = lineEnd == std::string::npos ? answer : answer.substr(lineEnd + 2);
        }
        bool open = SendAll(fd, answer);
        for (size_t sent = 0; open && !repeated.empty() && sent < kMaxRepeated; sent += repeated.size())
            open = SendAll(fd, repeated);
        // The end of the answer is the end of the connection; whatever the
        // client still writes is read away until it closes, so that closing
        // here never resets data the client has not read yet.
        shutdown(fd, SHUT_WR);
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

    static bool SendAll(int fd, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t r = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (r <= 0)
                return false;
            sent += static_cast<size_t>(r);
        }
        return true;
    }

    int m_listen = -1;
    unsigned short m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::string> m_answers{std::string()};
    size_t m_next = 0;
    bool m_repeat = false;
    bool m_busy = false;
};

// Formats every text as a real logger would, so a format that does not
// match its arguments shows up under the sanitizers, and keeps the reasons
// logged for status lines and header blocks that did not end in order.
class FormattingLogger : public ILogging {
public:
    void LogEvent(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
    }
    void LogProgress(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
    }
    void LogWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
    }
    void LogError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        const std::string text = Format(format, args);
        va_end(args);
        for (const char* prefix : {"Attempt to read HTTP response status code failed with error: ",
                                   "Attempt to read HTTP response headers failed with error: "}) {
            if (text.compare(0, std::strlen(prefix), prefix) == 0)
                headerFailures.push_back(text.substr(std::strlen(prefix)));
        }
    }

    std::vector<std::string> headerFailures;

private:
    std::string Format(const char* format, va_list args)
    {
        char text[1024];
        vsnprintf(text, sizeof text, format, args);
        return text;
    }
};

// The reasons that end a header block early without making the answer
// unusable: a byte the grammar does not allow.
bool IsRuleBreak(const std::string& reason)
{
    static const char* const kRules[] = {
        ("Attempt to read HTTP response headers failed: encountered disallowed space, tab, carriage return or "
         "line feed"),
        "Attempt to read HTTP response status code failed: non-numeric character encountered",
        "Attempt to read HTTP response headers failed: expected line feed (LF) after carriage return (CR)",
        "Attempt to read HTTP response headers failed: unexpected colon"};
    for (const char* rule : kRules)
        if (reason == rule)
            return true;
    return false;
}

AnswerServer* s_server = nullptr;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "http answer fuzz: %s\n", what);
        std::abort();
    }
}

void CheckOutcome(HttpClient::SendRequestResult result, bool first, HttpMessage& message, size_t sentSize,
                  const std::vector<std::string>& headerFailures)
{
    Check(result >= HttpClient::eResponseReceived && result <= HttpClient::eErrorDuringReadback,
          "result out of range");
    Check(result < HttpClient::eFailedToOpenRequest || result > HttpClient::eFailedToSetProxyAuthScheme,
          "result this build never returns");
    if (first)
        Check(result != HttpClient::eNoAttemptMade && result != HttpClient::eNotInitialized,
              "first call of a fresh client not attempted");
    SmartPtr<HttpMessageBuffer> body = message.AccessResponseBody();
    // A body can hold no more than the server sent (the cipher only shrinks it).
    Check(body->BufferSize() <= sentSize, "body larger than the answer");
    // A header block cut short or grown past the limit is never an answer.
    if (result == HttpClient::eResponseReceived)
        for (const std::string& reason : headerFailures)
            Check(IsRuleBreak(reason), "answer received although its header block was cut or too long");
    size_t kept = 0;
    for (const auto& header : *message.AccessResponseHeaders())
        kept += header.first.size() + header.second.size();
    Check(kept <= HttpClient::kMaxHeaderBlockSize, "header block kept beyond its limit");
    if (result == HttpClient::eErrorDuringReadback)
        Check(body->BufferSize() == 0 && body->IsComplete(), "failed read left a body or no completion");
    if (result != HttpClient::eResponseReceived && result != HttpClient::eErrorDuringReadback)
        Check(!body->IsComplete() && body->BufferSize() == 0, "failed call marked a body");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_server = new AnswerServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size - 1 > kMaxAnswer)
        return -1;
    const std::uint8_t config = data[0];
    const std::uint8_t* answer = data + 1;
    const size_t answerSize = size - 1;
    const bool repeat = (config & kRepeat) != 0;
    s_server->SetAnswers(answer, answerSize, repeat);
    // The repeated part goes out until it has passed kMaxRepeated.
    const size_t sentSize = repeat ? 2 * answerSize + kMaxRepeated : answerSize;

    FormattingLogger logger;
    {
        SmartPtr<HttpClient> client =
            HttpClient::CreateOne(&logger, L"127.0.0.1", L"/base", s_server->Port(), (config & kEncryption) != 0);
        client->SetTimeouts(kSocketTimeoutMs, kSocketTimeoutMs, kSocketTimeoutMs, kSocketTimeoutMs);
        if (config & kEncryption)
            client->SetInternalEncryptionKey(std::string(256, 'k'));
        if (config & kCredentials)
            client->ApplyCredentials(L"user", L"secret");
        if (config & kAutoLogin)
            client->SetAutologonPolicy(true, true);
        const eHttpVerb verb =
            (config & kHead) ? eHttpVerb_HEAD : (config & kPostBody) ? eHttpVerb_POST : eHttpVerb_GET;

        // The second call meets whatever the first one left: a kept-alive
        // connection, an unread body, a lock-out.
        for (int call = 0; call < 2; ++call) {
            SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
            message->AddRequestArgument("q", "1");
            if (config & kPostBody) {
                static const char kBody[] = "<x/>";
                message->AccessRequestBody()->SetMessage(kBody, sizeof kBody - 1);
                message->AccessRequestBody()->Complete();
            }
            logger.headerFailures.clear();
            const HttpClient::SendRequestResult result = client->SendRequest(L"/x", verb, message);
            CheckOutcome(result, call == 0, *message, sentSize, logger.headerFailures);
        }
    }
    // The client is gone and its connection with it; the server must be
    // done before the next input changes the answer.
    s_server->WaitIdle();
    return 0;
}
