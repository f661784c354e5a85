// Why a call of the WinHTTP client brought no complete answer: the result,
// the reason and how long the call took, against loopback peers that fail
// in each way; and the bounds a body must keep (length, cap, pace).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../hvxHttpClientTestSupport.h"
#include "hvxStepServerWin.h"

using namespace hvx::test;

namespace {

const int kReceiveTimeout = 1000;

SmartPtr<HttpClient> ShortClient(ILogging* logger, unsigned short port)
{
    SmartPtr<HttpClient> client = HttpClient::CreateOne(logger, L"127.0.0.1", L"", port, false);
    client->SetTimeouts(1000, 2000, 2000, kReceiveTimeout);
    return client;
}

std::string Head(const std::string& headers)
{
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n";
}

struct Outcome {
    HttpClient::SendRequestResult result;
    std::string reason;
    std::string body;
    bool complete;
    int status;
    long long ms;
};

Outcome Call(HttpClient& client, eHttpVerb verb = eHttpVerb_GET)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    const auto start = std::chrono::steady_clock::now();
    const HttpClient::SendRequestResult result = client.SendRequest(L"/r", verb, message);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return {result, client.GetFailureReason(), BodyText(message), message->AccessResponseBody()->IsComplete(),
            message->StatusCodeValue(), static_cast<long long>(ms)};
}

// Reasons that hold a count which depends on the pace of the run are
// compared by their start and end.
bool ReasonMatches(const std::string& reason, const std::string& expected)
{
    const size_t star = expected.find('*');
    if (star == std::string::npos)
        return reason == expected;
    const std::string head = expected.substr(0, star);
    const std::string tail = expected.substr(star + 1);
    return reason.size() >= head.size() + tail.size() && reason.compare(0, head.size(), head) == 0 &&
           reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(WinHttpFailureReason, PeersThatFailEachWay)
{
    const std::string tenOfHundred = Head("Content-Length: 100\r\n") + "0123456789";
    const struct {
        const char* what;
        std::vector<Step> steps;
        HttpClient::SendRequestResult result;
        const char* reason;
    } cases[] = {
        {"silent", {Hold()}, HttpClient::eFailedToReceiveResponse, "no answer within 1000 ms"},
        {"closed at once", {}, HttpClient::eFailedToReceiveResponse,
         "the server closed the connection without answering"},
        {"an SSH banner", {Send("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n")}, HttpClient::eFailedToReceiveResponse,
         "the answer is not HTTP: it does not begin with an HTTP status line"},
        {"headers stall", {Send("HTTP/1.1 200 OK\r\nX-A: 1\r\n"), Hold()}, HttpClient::eErrorDuringReadback,
         "the answer's status line and headers did not arrive within 1000 ms"},
        {"headers cut short", {Send("HTTP/1.1 200 OK\r\nX-A: 1\r\n")}, HttpClient::eErrorDuringReadback,
         "the answer ended before its header lines were complete"},
        {"body closed early", {Send(tenOfHundred)}, HttpClient::eErrorDuringReadback,
         "the answer ended after 10 of 100 bytes"},
        {"body reset", {Send(tenOfHundred), Pause(200), Reset()}, HttpClient::eErrorDuringReadback,
         "the answer ended after 10 of 100 bytes"},
        {"body stalls", {Send(tenOfHundred), Hold()}, HttpClient::eErrorDuringReadback,
         "the answer stalled after 10 of 100 bytes: less than 1 KiB within 1000 ms"},
        // Each piece comes well within the time-out, yet far too few per window.
        {"body trickles", {Send(Head("Content-Length: 100000\r\n")), Trickle("0123456789", 200, 50)},
         HttpClient::eErrorDuringReadback,
         "the answer stalled after * of 100,000 bytes: less than 1 KiB within 1000 ms"},
        {"trickle without a length", {Send("HTTP/1.0 200 OK\r\n\r\n"), Trickle("0123456789", 200, 50)},
         HttpClient::eErrorDuringReadback, "the answer stalled after * bytes: less than 1 KiB within 1000 ms"},
        {"two lengths", {Send(Head("Content-Length: 5\r\nContent-Length: 7\r\n") + "0123456")},
         HttpClient::eErrorDuringReadback, "the answer gives two different Content-Length values (5 and 7)"},
        {"a word for a length", {Send(Head("Content-Length: abc\r\n") + "0123456")}, HttpClient::eErrorDuringReadback,
         "the answer's Content-Length \"abc\" is not a number"},
        {"a signed length", {Send(Head("Content-Length: +7\r\n") + "0123456")}, HttpClient::eErrorDuringReadback,
         "the answer's Content-Length \"+7\" is not a number"},
        {"a list for a length", {Send(Head("Content-Length: 7, 7\r\n") + "0123456")},
         HttpClient::eErrorDuringReadback, "the answer's Content-Length \"7, 7\" is not a number"},
        {"2 GiB", {Send(Head("Content-Length: 2147483648\r\n") + "0123456"), Hold()},
         HttpClient::eErrorDuringReadback, "the answer's 2 GiB body is over the 1 GiB limit"},
        {"1.5 GiB", {Send(Head("Content-Length: 1610612736\r\n") + "0123456"), Hold()},
         HttpClient::eErrorDuringReadback, "the answer's 1.5 GiB body is over the 1 GiB limit"},
        {"one byte over", {Send(Head("Content-Length: 1073741825\r\n") + "0123456"), Hold()},
         HttpClient::eErrorDuringReadback, "the answer's 1.1 GiB body is over the 1 GiB limit"},
        {"past 64 bits", {Send(Head("Content-Length: 99999999999999999999\r\n") + "0123456"), Hold()},
         HttpClient::eErrorDuringReadback, "the answer's body is over the 1 GiB limit"},
    };
    for (const auto& c : cases) {
        StepServer server({c.steps});
        RecordingLogger log;
        SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
        const Outcome out = Call(*client);
        EXPECT_EQ(out.result, c.result) << c.what << ": " << out.reason << "\n" << log.All();
        EXPECT_TRUE(ReasonMatches(out.reason, c.reason)) << c.what << ": " << out.reason;
        EXPECT_EQ(out.body, "") << c.what;
        // A body that was begun is emptied and complete; one never begun is left alone.
        EXPECT_EQ(out.complete, c.result == HttpClient::eErrorDuringReadback) << c.what;
        // Every wait is bounded by the receive time-out (the trickles by its window).
        EXPECT_LT(out.ms, 3 * kReceiveTimeout) << c.what;
    }
}

TEST(WinHttpFailureReason, RefusedConnectionAndHeldOffRequests)
{
    RecordingLogger log;
    const unsigned short port = static_cast<unsigned short>(FreePort());
    SmartPtr<HttpClient> refused = ShortClient(&log, port);
    const Outcome out = Call(*refused);
    EXPECT_EQ(out.result, HttpClient::eFailedToSendRequest);
    EXPECT_EQ(out.reason, "connection refused by 127.0.0.1:" + std::to_string(port));

    // Refused before it leaves: a line break in a header.
    ScriptedServer server({});
    SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestHeader("X-A", "1\r\nX-B: 2");
    EXPECT_EQ(client->SendRequest(L"/r", eHttpVerb_GET, message), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason().rfind("not sent: ", 0), 0u) << client->GetFailureReason();
    EXPECT_EQ(client->GetFailureReason().find('\n'), std::string::npos);
    EXPECT_EQ(server.Connections(), 0);
}

// Answers that arrived whole leave the reason empty, also after a failed
// call; so does a challenge that ends the call with its status.
TEST(WinHttpFailureReason, WholeAnswersLeaveItEmpty)
{
    const std::string kilobyte(1024, 'k');
    const std::string challenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                  "Content-Length: 0\r\n\r\n";
    const struct {
        const char* what;
        std::vector<Step> steps;
        eHttpVerb verb;
        int status;
        std::string body;
    } cases[] = {
        {"the same length twice", {Send(Head("Content-Length: 7\r\nContent-Length: 7\r\n") + "0123456")},
         eHttpVerb_GET, 200, "0123456"},
        {"HEAD with a length", {Send(Head("Content-Length: 100\r\n")), Hold()}, eHttpVerb_HEAD, 200, ""},
        {"204 with a length", {Send("HTTP/1.1 204 No Content\r\nContent-Length: 100\r\n\r\n"), Hold()},
         eHttpVerb_GET, 204, ""},
        {"to the connection's end", {Send("HTTP/1.0 200 OK\r\n\r\n" + std::string(100000, 'x'))}, eHttpVerb_GET,
         200, std::string(100000, 'x')},
        // Slow, but 1 KiB in every window of the time-out.
        {"a steady trickle", {Send(Head("Content-Length: 5120\r\n")), Trickle(kilobyte, 400, 5)}, eHttpVerb_GET,
         200, std::string(5 * 1024, 'k')},
        // The rest of a body is less than 1 KiB: that much is enough.
        {"a short rest", {Send(Head("Content-Length: 1030\r\n") + kilobyte), Pause(600), Send("abcdef")},
         eHttpVerb_GET, 200, kilobyte + "abcdef"},
    };
    for (const auto& c : cases) {
        StepServer server({{}, c.steps});
        RecordingLogger log;
        SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
        // A failed call first: its reason must not outlive it.
        const Outcome failed = Call(*client);
        ASSERT_FALSE(failed.reason.empty()) << c.what;
        const Outcome out = Call(*client, c.verb);
        EXPECT_EQ(out.result, HttpClient::eResponseReceived) << c.what << ": " << out.reason << "\n" << log.All();
        EXPECT_EQ(out.reason, "") << c.what;
        EXPECT_EQ(out.status, c.status) << c.what;
        EXPECT_TRUE(out.body == c.body) << c.what << ": " << out.body.size() << " bytes";
        EXPECT_TRUE(out.complete) << c.what;
    }

    // The 401 that ends a log-on holds later calls back; their reason says
    // whether the server refused credentials or the client has none to give,
    // or asked only for schemes this client cannot answer.
    const char* const refused = "not sent: the server refused the credentials on an earlier call; set new credentials";
    const char* const none =
        "not sent: the server asked for credentials on an earlier call, and none are set; set credentials";
    const char* const unanswered = "not sent: the server asked on an earlier call for Bearer or Mutual, which this "
                                   "client cannot answer; it answers Basic, Digest, NTLM, Negotiate or Passport1.4";
    const std::string unanswerable = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Bearer realm=\"r\", "
                                     "Mutual realm=\"s\"\r\nContent-Length: 0\r\n\r\n";
    const struct {
        const char* what;
        std::function<void(HttpClient&)> configure;
        const std::string& refusal;
        int challenges;  // the server's 401s, one a connection
        const char* reason;
    } locks[] = {
        {"no credentials", [](HttpClient&) {}, challenge, 1, none},
        {"an empty pair", [](HttpClient& c) { c.ApplyCredentials(L"", L""); }, challenge, 1, none},
        {"refused credentials", [](HttpClient& c) { c.ApplyCredentials(L"reader", L"wrong"); }, challenge, 2, refused},
        // The system offers no logged-on identity to a Basic challenge.
        {"automatic logon", [](HttpClient& c) { c.SetAutologonPolicy(true, false); }, challenge, 1, none},
        {"unanswerable schemes, credentials", [](HttpClient& c) { c.ApplyCredentials(L"reader", L"pw"); },
         unanswerable, 1, unanswered},
        {"unanswerable schemes, no credentials", [](HttpClient&) {}, unanswerable, 1, unanswered},
    };
    for (const auto& lock : locks) {
        StepServer server(std::vector<std::vector<Step>>(static_cast<size_t>(lock.challenges), {Send(lock.refusal)}));
        RecordingLogger log;
        SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
        lock.configure(*client);
        const Outcome locked = Call(*client);
        EXPECT_EQ(locked.result, HttpClient::eResponseReceived) << lock.what << ": " << locked.reason;
        EXPECT_EQ(locked.status, 401) << lock.what << "\n" << log.All();
        EXPECT_EQ(locked.reason, "") << lock.what;
        const Outcome held = Call(*client);
        EXPECT_EQ(held.result, HttpClient::eNoAttemptMade) << lock.what;
        EXPECT_EQ(held.reason, lock.reason) << lock.what;
    }
}

// A call whose credentialed pass meets a transport failure keeps its own
// result and reason; the server refused nothing, so the next call is sent.
// The cut challenge counts as no answer: its header block never ended.
TEST(WinHttpFailureReason, FailedCredentialedPassLeavesLaterCallsFree)
{
    const std::string challenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                  "Content-Length: 0\r\n\r\n";
    const std::string cutChallenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n";
    // Lines of 1 KiB, which Wine takes whole, past the header block limit.
    std::string lines;
    for (int i = 0; lines.size() <= HttpClient::kMaxHeaderBlockSize; ++i)
        lines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    const struct {
        const char* what;
        std::vector<Step> steps;  // the answer to the pass with credentials
        HttpClient::SendRequestResult result;
        const char* reason;
    } cases[] = {
        {"a challenge cut in its header block", {Send(cutChallenge)}, HttpClient::eErrorDuringReadback,
         "the answer ended before its header lines were complete"},
        {"a challenge over the header block limit", {Send(cutChallenge + lines + "Content-Length: 0\r\n\r\n")},
         HttpClient::eErrorDuringReadback, "the answer's header block is longer than 300 KiB"},
    };
    for (const auto& c : cases) {
        StepServer server({{Send(challenge)}, c.steps, {Send(Head("Content-Length: 2\r\n") + "ok")}});
        RecordingLogger log;
        SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
        client->ApplyCredentials(L"reader", L"secret");
        const Outcome failed = Call(*client);
        EXPECT_EQ(failed.result, c.result) << c.what << ": " << failed.reason << "\n" << log.All();
        EXPECT_EQ(failed.reason, c.reason) << c.what;
        EXPECT_TRUE(log.Has("progress", "Attempting to send HTTP request with authorization scheme BASIC"))
            << c.what << "\n" << log.All();
        const Outcome next = Call(*client);
        EXPECT_EQ(next.result, HttpClient::eResponseReceived) << c.what << ": " << next.reason;
        EXPECT_EQ(next.body, "ok") << c.what;
    }
}

// A log-on whose refused credentials must go out once in the second call.
struct RefusalCase {
    const char* what;
    bool proxy;             // the peer is the session's proxy, not its server
    ScriptedAnswer answer;  // to the first call's pass with credentials
    HttpClient::SendRequestResult result;
};

// Three calls: the first answers a challenge with credentials and meets
// c.answer; the second meets a challenge on every pass and must carry the
// credentials once; the third is not sent.
void ExpectOneRefusedPassPerCall(const RefusalCase& c)
{
    const std::string asks = c.proxy ? "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                       "realm=\"p\"\r\nContent-Length: 0\r\n\r\n"
                                     : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                       "Content-Length: 0\r\n\r\n";
    std::vector<ScriptedAnswer> script = {Kept(asks), c.answer};
    script.insert(script.end(), 4, Kept(asks));
    ScriptedServer server(script);
    RecordingLogger log;
    SmartPtr<HttpClient> client;
    if (c.proxy) {
        // The system's default proxy, which Wine reads when the process
        // opens its first session; the server itself is never reached.
        SetEnvironmentVariableA("http_proxy", ("127.0.0.1:" + std::to_string(server.Port())).c_str());
        client = ShortClient(&log, static_cast<unsigned short>(FreePort()));
        client->ApplyProxyCredentials(L"gate", L"secret");
    } else {
        client = ShortClient(&log, server.Port());
        client->ApplyCredentials(L"reader", L"secret");
    }
    const Outcome first = Call(*client);
    SetEnvironmentVariableA("http_proxy", nullptr);
    if (c.proxy && server.Requests().empty())
        GTEST_SKIP() << "the default proxy was not used (" << first.reason
                     << "): Wine reads it once a process, so this case runs in a process of its own";
    EXPECT_EQ(first.result, c.result) << c.what << ": " << first.reason << "\n" << log.All();
    const size_t before = server.Requests().size();
    ASSERT_EQ(before, 2u) << c.what << "\n" << log.All();

    const Outcome second = Call(*client);
    EXPECT_EQ(second.result, HttpClient::eResponseReceived) << c.what << ": " << second.reason;
    EXPECT_EQ(second.status, c.proxy ? 407 : 401) << c.what;
    const std::vector<std::string> requests = server.Requests();
    const std::string carried = c.proxy ? "\r\nProxy-Authorization: Basic " : "\r\nAuthorization: Basic ";
    int credentialed = 0;
    for (size_t i = before; i < requests.size(); ++i)
        credentialed += requests[i].find(carried) != std::string::npos;
    EXPECT_EQ(credentialed, 1) << c.what << "\n" << log.All();

    EXPECT_EQ(Call(*client).result, HttpClient::eNoAttemptMade) << c.what;
    EXPECT_EQ(server.Requests().size(), requests.size()) << c.what;
}

// Credentials the server refused go out no more in the same call: not once
// a log-on was cut short or timed out, nor after one that worked on an
// earlier call (the pair is preset on the first pass). An account lock-out
// policy counts every refused try.
TEST(WinHttpFailureReason, RefusedCredentialsGoOutOncePerCall)
{
    const RefusalCase cases[] = {
        {"after a pass cut short", false, {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"},
         HttpClient::eErrorDuringReadback},
        // The connection stays open: only the receive time-out ends the wait.
        {"after a pass that timed out", false, Kept(""), HttpClient::eFailedToReceiveResponse},
        {"after a log-on that worked", false, Kept("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"),
         HttpClient::eResponseReceived},
    };
    for (const RefusalCase& c : cases)
        ExpectOneRefusedPassPerCall(c);
}

// The same for a proxy: its pair goes out on every pass once chosen, also
// on the first pass of the call after a log-on that timed out.
TEST(WinHttpFailureReason, RefusedProxyCredentialsGoOutOncePerCall)
{
    ExpectOneRefusedPassPerCall({"a proxy, after a pass that timed out", true, Kept(""),
                                 HttpClient::eFailedToReceiveResponse});
}

// A body without a length that runs on past the cap: the client stops
// before it takes in more than 1 GiB and the peer sees it hang up.
TEST(WinHttpFailureReason, BodyWithoutALengthStopsAtTheCap)
{
    const size_t cap = size_t(1) << 30;
    StepServer server({{Send("HTTP/1.0 200 OK\r\n\r\n"), Flood(std::string(1 << 20, 'f'), cap + (64u << 20))}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = ShortClient(&log, server.Port());
    client->SetTimeouts(1000, 2000, 2000, 30000);
    const Outcome out = Call(*client);
    EXPECT_EQ(out.result, HttpClient::eErrorDuringReadback) << log.All();
    EXPECT_EQ(out.reason, "the answer's body is over the 1 GiB limit");
    EXPECT_EQ(out.body.size(), 0u);
    EXPECT_TRUE(out.complete);
    EXPECT_TRUE(log.Has("error", "answer body exceeds the limit of 1073741824 bytes")) << log.All();
}

}  // namespace
