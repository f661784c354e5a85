// POSTs of 2 KiB answered with 20 KiB over one kept-alive connection: this
// client beside libcurl's easy interface, against the same local server.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hvxHttpClient.h"
#include "hvxTestProcess.h"

namespace {

// Requests are 2 KiB and answers 20 KiB; each client checks the answer it receives against this
// size.
const size_t kRequestBody = 2 * 1024;
const size_t kAnswerBody = 20 * 1024;

// Keep-alive server: one thread per connection, answers every request once
// its Content-Length body has arrived.
class BenchServer {
public:
    // The answer is built once, so every request gets the same bytes. The acceptor thread starts
    // only after the listening socket exists.
    BenchServer()
    {
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(kAnswerBody) +
                   "\r\nConnection: keep-alive\r\n\r\n" + std::string(kAnswerBody, 'a');
        m_listen = hvx::test::ListenLoopback(m_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    // Stops in this order: set the flag, shut down the listener, join the acceptor, then join the
    // connection threads. The acceptor is the only thread that appends to m_connections, so the
    // vector no longer changes once it is joined. Each thread sees the flag within its 100 ms
    // poll.
    ~BenchServer()
    {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        m_acceptor.join();
        for (std::thread& t : m_connections)
            t.join();
        close(m_listen);
    }
    int Port() const { return m_port; }

private:
    void Accept()
    {
        // Polls with a 100 ms timeout, so the stop flag is checked even when no client connects.
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            const int one = 1;
            // TCP_NODELAY sends each answer at once instead of holding small segments back.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }
    void Serve(int fd)
    {
        std::string pending;
        std::vector<char> buffer(65536);
        while (!m_stop) {
            const size_t end = pending.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                // The header is found case-insensitively, and 17 skips "\r\ncontent-length:" (2 +
                // 15 characters). A match after the blank line is body text and is ignored, which
                // leaves length at 0.
                const char* at = strcasestr(pending.c_str(), "\r\ncontent-length:");
                if (at && at < pending.c_str() + end)
                    length = strtoul(at + 17, nullptr, 10);
                // A request is complete when its headers, blank line and body have all arrived:
                // with headers ending at offset 100 and a length of 2048, 2152 bytes are needed.
                // Only those bytes are erased, so the bytes of a following request stay pending,
                // and `continue` answers it before reading again.
                if (pending.size() >= end + 4 + length) {
                    pending.erase(0, end + 4 + length);
                    hvx::test::SendAll(fd, m_answer);
                    continue;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t r = recv(fd, buffer.data(), buffer.size(), 0);
            // A closed or failed connection ends this thread.
            if (r <= 0)
                break;
            pending.append(buffer.data(), static_cast<size_t>(r));
        }
        close(fd);
    }

    std::string m_answer;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

// One server for the whole process, started on first use and stopped when statics are destroyed at
// exit.
BenchServer& Server()
{
    static BenchServer server;
    return server;
}

void HvxClientPost(benchmark::State& state)
{
    // One client serves all iterations, so every request goes through the same client object.
    SmartPtr<HttpClient> client =
        HttpClient::CreateOne(nullptr, L"127.0.0.1", L"", static_cast<unsigned short>(Server().Port()), false);
    const std::string body(kRequestBody, 'b');
    for (auto _ : state) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        message->AddRequestHeader("Content-Type", "text/xml");
        message->AccessRequestBody()->SetMessage(body.data(), body.size());
        message->AccessRequestBody()->Complete();
        // A request counts only when an answer arrived and its body is exactly 20 KiB.
        if (client->SendRequest(L"/Browse.svc", eHttpVerb_POST, message) != HttpClient::eResponseReceived ||
            message->AccessResponseBody()->BufferSize() != kAnswerBody) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(message->AccessResponseBody()->BufferPtr());
    }
    state.SetItemsProcessed(state.iterations());
}
// Measured in real time, because most of an iteration is spent waiting on the server thread rather
// than using this thread's CPU.
BENCHMARK(HvxClientPost)->UseRealTime();

// libcurl write callback. It appends each chunk to the string and returns the chunk's full size,
// because returning less makes libcurl abort the transfer.
size_t CollectAnswer(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void CurlPost(benchmark::State& state)
{
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/Browse.svc";
    const std::string body(kRequestBody, 'b');
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    // An empty "Expect:" header stops libcurl from waiting for "100 Continue" before it sends the
    // body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so `body` must outlive every perform. It does, since it
    // lives until the function returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    for (auto _ : state) {
        answer.clear();
        if (curl_easy_perform(curl) != CURLE_OK || answer.size() != kAnswerBody) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetItemsProcessed(state.iterations());
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}
BENCHMARK(CurlPost)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
