// A kept connection that the server ends as the next request arrives: the
// WinHTTP client sends the request once more on a new connection when no
// byte of an answer came, and only then.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "hvxCryptoDigest.h"
#include "../hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
const std::string kYes = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes";
const std::string kChallenge =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
const char kResent[] = "Kept-alive connection was ";
const char kNoAnswer[] = "the server closed the connection without answering";
// What a resend reason says was lost.
const char kClosed[] = "closed by the server before any answer";
const char kReset[] = "reset by the server before any answer";
const char kLostWhileSent[] = "reset by the server while the request was sent";
// A connection closed as the request arrives is reset by the server's
// system; the reset meets the request's writing or the wait for its answer,
// and the error the system gives does not always tell a reset from a close.
const char kLostAtOnce[] = "reset by the server while the request was sent|reset by the server before any answer|"
                           "closed by the server while the request was sent|closed by the server before any answer";
// A body that takes a while to write against a server that reads it slowly.
const size_t kLargeBody = size_t(32) << 20;
// Bytes a second: kLargeBody takes a second, of which the sockets on the way
// hold up to half when the client has handed over its last byte.
const size_t kSlowReadPace = size_t(32) << 20;

ScriptedAnswer Closed(const std::string& bytes = "")
{
    return {bytes, true};
}

// Reads the first half of a kLargeBody request in two seconds, the rest as
// it comes, then closes the connection without answering: the client hands
// over its last byte just before the close.
ScriptedAnswer LostSoonAfterWritten()
{
    ScriptedAnswer answer = Closed();
    answer.readBytesPerSecond = kSlowReadPace / 4;
    answer.pacedBytes = kLargeBody / 2;
    return answer;
}

// Reads the first half of a kLargeBody request in two seconds, then resets
// the connection while the client still writes, once it has waited a while
// for room in the sockets: under Wine a reset that meets the writing just as
// it goes to wait can go unseen until the send time-out.
ScriptedAnswer LostWhileWritten()
{
    ScriptedAnswer answer = ClosedAfterReading(kLargeBody / 2, kSlowReadPace / 4);
    answer.delayMs = 200;
    return answer;
}

SmartPtr<HttpMessage> Post(HttpClient& client, HttpClient::SendRequestResult& result,
                           const std::string& body = "hello")
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AccessRequestBody()->SetMessage(body.data(), body.size());
    result = client.SendRequest(L"/x", eHttpVerb_POST, message);
    return message;
}

// A reason whose each '*' stands for text that varies from run to run (a
// port, a system's error text).
bool ReasonMatches(const std::string& reason, const std::string& expected)
{
    size_t at = 0;
    size_t from = 0;
    for (size_t star; (star = expected.find('*', from)) != std::string::npos; from = star + 1) {
        const std::string part = expected.substr(from, star - from);
        const size_t found = from == 0 ? (reason.compare(0, part.size(), part) == 0 ? 0 : std::string::npos)
                                       : reason.find(part, at);
        if (found == std::string::npos)
            return false;
        at = found + part.size();
    }
    const std::string tail = expected.substr(from);
    if (from == 0)
        return reason == expected;
    return reason.size() >= at + tail.size() && reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0;
}

// The same POST twice; the second one meets what the server does with it.
// Every request the server read must be the first one byte for byte.
TEST(WinHttpKeptConnection, ResendsOnlyWhatNoAnswerBegan)
{
    const struct {
        const char* what;
        std::vector<ScriptedAnswer> script;
        HttpClient::SendRequestResult result;
        const char* reason;  // of the second call; a '*' stands for text that varies
        int connections;
        int requests;
        const char* resent;  // what the resend reason says was lost ('|' between alternatives); null: not resent
        int receiveMs;
        int mostMs = 0;  // the second call takes less than this; 0: twice receiveMs
        size_t bodyBytes = 0;  // of the request; 0: "hello"
        // The resent copy's wait, from when the server had it to the call's
        // end, takes less than this; 0: not checked.
        int resentWaitMostMs = 0;
    } cases[] = {
        {"closed without an answer", {Kept(kOk), Closed(), Kept(kYes)}, HttpClient::eResponseReceived, "", 2, 3,
         kClosed, 5000},
        // Wine may report a reset that meets the client just as it begins to
        // wait for the answer as a close: the reset comes once it waits.
        {"reset without an answer", {Kept(kOk), DroppedAfter(200, true), Kept(kYes)}, HttpClient::eResponseReceived,
         "", 2, 3, kReset, 5000},
        {"closed as the request arrived", {Kept(kOk), ClosedUnread(), Kept(kYes)}, HttpClient::eResponseReceived, "",
         2, 2, kLostAtOnce, 5000},
        {"the resend closed too", {Kept(kOk), Closed(), Closed()}, HttpClient::eFailedToReceiveResponse, kNoAnswer, 2,
         3, kClosed, 5000},
        // Nothing of the resent copy went out: the reason does not say it was sent.
        {"the resend's writing failed too", {Kept(kOk), LostWhileWritten(), LostWhileWritten()},
         HttpClient::eFailedToSendRequest, "sending the request to 127.0.0.1:* failed: *", 2, 1, kLostWhileSent, 5000,
         20000, kLargeBody},
        {"a new connection closed without an answer",
         {Closed("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"), Closed(), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, kNoAnswer, 2, 2, nullptr, 5000},
        {"an answer that began and was cut", {Kept(kOk), Closed("HTTP/1.1 200 OK\r\nX-A: 1\r\n"), Kept(kYes)},
         HttpClient::eErrorDuringReadback, "the answer ended before its header lines were complete", 1, 2, nullptr,
         5000},
        {"a time-out", {Kept(kOk), Silent(), Kept(kYes)}, HttpClient::eFailedToReceiveResponse,
         "no answer within 1000 ms", 1, 2, nullptr, 1000},
        // The resend waits only for what the lost copy left of the receive
        // time-out: some 700 ms after the lost copy's 300, where waiting the
        // whole time-out again takes 1000. The wait is taken from when the
        // server had the copy, so that neither the new connection nor the
        // writing counts.
        {"the resend waits only what is left", {Kept(kOk), DroppedAfter(300), Silent()},
         HttpClient::eFailedToReceiveResponse, "no answer within 1000 ms", 2, 3, kClosed, 1000, 0, 0, 850},
        // A header block that stops coming after a resend ends at that wait,
        // which is the receive time-out's rest.
        {"the resend's header lines stall", {Kept(kOk), DroppedAfter(300), Kept("HTTP/1.1 200 OK\r\nX-A: 1\r\n")},
         HttpClient::eErrorDuringReadback, "the answer's status line and headers did not arrive within 1000 ms", 2, 3,
         kClosed, 1000, 0, 0, 850},
        // The writing of either copy takes nothing from the wait for the
        // answer, which counts from a copy's last byte: a copy lost while it
        // was written leaves the resent one the whole wait; one lost soon after
        // its last byte, the rest of it. The lost copy is written for longer
        // than the receive time-out, and the resent copy's last byte waits in
        // the sockets for a while before the server reads it and answers.
        {"a copy lost while it was written slowly",
         {Kept(kOk), LostWhileWritten(), ReadSlowly(kYes, kSlowReadPace)}, HttpClient::eResponseReceived, "", 2, 2,
         kLostWhileSent, 2000, 20000, kLargeBody},
        {"a copy lost soon after it was written slowly",
         {Kept(kOk), LostSoonAfterWritten(), ReadSlowly(kYes, kSlowReadPace)}, HttpClient::eResponseReceived, "", 2,
         3, kClosed, 2000, 20000, kLargeBody},
        // A server that held the request before it went away may have acted on it.
        {"closed after holding the request", {Kept(kOk), DroppedAfter(1200), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, kNoAnswer, 1, 2, nullptr, 5000},
        {"reset after holding the request", {Kept(kOk), DroppedAfter(1200, true), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, "the server reset the connection without answering", 1, 2, nullptr,
         5000},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.script);
        RecordingLogger log;
        SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"", server.Port(), false);
        // The first call only keeps a connection for the second: its wait is
        // ample, and so is every send's, since a large body goes to the
        // system in one piece that a loaded server takes a while to read.
        client->SetTimeouts(1000, 5000, 60000, 60000);
        const std::string body = c.bodyBytes ? std::string(c.bodyBytes, 'b') : std::string("hello");
        HttpClient::SendRequestResult result;
        Post(*client, result, body);
        ASSERT_EQ(result, HttpClient::eResponseReceived) << c.what << "\n" << log.All();
        client->SetTimeouts(1000, 5000, 60000, c.receiveMs);
        const ULONGLONG start = GetTickCount64();
        SmartPtr<HttpMessage> message = Post(*client, result, body);
        const ULONGLONG took = GetTickCount64() - start;
        const auto end = std::chrono::steady_clock::now();
        EXPECT_EQ(result, c.result) << c.what << ": " << client->GetFailureReason() << "\n" << log.All();
        EXPECT_TRUE(ReasonMatches(client->GetFailureReason(), c.reason))
            << c.what << ": " << client->GetFailureReason();
        if (c.result == HttpClient::eResponseReceived) {
            EXPECT_EQ(message->StatusCodeValue(), 200) << c.what;
            EXPECT_EQ(BodyText(message), "yes") << c.what;
        }
        EXPECT_EQ(log.Count("warning", kResent), c.resent ? 1 : 0) << c.what << "\n" << log.All();
        // Only a copy that went out was sent again.
        const std::string then = c.result == HttpClient::eFailedToSendRequest
                                     ? "; sending the request again on a new connection failed"
                                     : "; the request was sent again on a new connection";
        bool told = !c.resent && client->GetResendReason().empty();
        std::string what;
        for (std::istringstream alternatives(c.resent ? c.resent : ""); std::getline(alternatives, what, '|');)
            told = told || client->GetResendReason() == "the kept-alive connection was " + what + then;
        EXPECT_TRUE(told) << c.what << ": " << client->GetResendReason();
        // A time-out is waited for once, and a resend takes nothing from it.
        EXPECT_LT(took, static_cast<ULONGLONG>(c.mostMs ? c.mostMs : 2 * c.receiveMs)) << c.what;
        if (c.resentWaitMostMs) {
            const std::vector<std::chrono::steady_clock::time_point> times = server.RequestTimes();
            ASSERT_EQ(times.size(), 3u) << c.what;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(end - times[2]).count(),
                      c.resentWaitMostMs)
                << c.what;
        }
        // The server cannot accept while it holds a silent answer; a resend
        // would find it there.
        EXPECT_EQ(server.Connections(), c.connections) << c.what;
        const std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(static_cast<int>(requests.size()), c.requests) << c.what;
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i] == requests[0]) << c.what << ": request " << i << " differs from the first";
    }
}

// What a call tells of its resend is its own: a call refused before it
// reaches the system keeps nothing of the last one's.
TEST(WinHttpKeptConnection, ARefusedCallKeepsNoResendReasonOfAnEarlierCall)
{
    ScriptedServer server({Kept(kOk), Closed(), Kept(kYes)});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    Get(client, result);
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    ASSERT_NE(client->GetResendReason(), "");
    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, SmartPtr<HttpMessage>()), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(), "not sent: no message given");
    EXPECT_EQ(client->GetResendReason(), "");
}

// The resend repeats the pass it replaces: the credentials a challenge drew
// go again, and the authentication road goes on from where it stood.
TEST(WinHttpKeptConnection, ResendKeepsTheChallengedCredentials)
{
    const struct {
        const char* what;
        ScriptedAnswer afterResend;
        int status;
        bool lockedOut;
    } cases[] = {
        {"accepted", Kept(kYes), 200, false},
        {"refused again", Kept(kChallenge), 401, true},
    };
    std::string basic;
    Insecure::Crypto_Base64::Encode("bob:secret", &basic);
    for (const auto& c : cases) {
        ScriptedServer server({Kept(kChallenge), Closed(), c.afterResend, Kept(kOk)});
        RecordingLogger log;
        SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
        client->ApplyCredentials(L"bob", L"secret");
        HttpClient::SendRequestResult result;
        SmartPtr<HttpMessage> message = Get(client, result);
        EXPECT_EQ(result, HttpClient::eResponseReceived) << c.what;
        EXPECT_EQ(message->StatusCodeValue(), c.status) << c.what;
        EXPECT_EQ(log.Count("warning", kResent), 1) << c.what;
        EXPECT_EQ(log.Count("progress", "Authorization schemes supported by the server"), 1) << c.what;
        std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(server.Connections(), 2) << c.what;
        if (requests.size() != 3u) {
            ADD_FAILURE() << c.what << ": " << requests.size() << " requests\n" << log.All();
            continue;
        }
        EXPECT_EQ(requests[0].find("Authorization:"), std::string::npos) << c.what;
        EXPECT_NE(requests[1].find("Authorization: Basic " + basic + "\r\n"), std::string::npos) << c.what;
        EXPECT_EQ(requests[2], requests[1]) << c.what;

        Get(client, result);
        EXPECT_EQ(result == HttpClient::eNoAttemptMade, c.lockedOut) << c.what;
        if (!c.lockedOut) {
            requests = server.Requests();
            ASSERT_EQ(requests.size(), 4u) << c.what;
            EXPECT_NE(requests[3].find("Authorization: Basic " + basic + "\r\n"), std::string::npos) << c.what;
        }
    }
}

// A call sends its request at most twice, however its passes go: a lost pass
// after the resend (here: the resent copy meets a server that now asks for
// credentials, the call starts its log-on over, and the pass that carries
// them is lost too) ends the call.
TEST(WinHttpKeptConnection, ARequestIsSentAgainOncePerCall)
{
    ScriptedServer server({Kept(kOk), Closed(), Kept(kChallenge), Kept(kChallenge), Closed(), Kept(kYes)});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"bob", L"secret");
    HttpClient::SendRequestResult result;
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived) << log.All();

    Get(client, result);
    EXPECT_EQ(result, HttpClient::eFailedToReceiveResponse) << log.All();
    EXPECT_EQ(client->GetFailureReason(), kNoAnswer);
    EXPECT_EQ(log.Count("warning", kResent), 1) << log.All();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u) << log.All();
    EXPECT_EQ(requests[3].find("\r\nAuthorization:"), std::string::npos);
    EXPECT_NE(requests[4].find("\r\nAuthorization: Basic "), std::string::npos);
    EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
