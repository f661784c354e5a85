// A kept connection that the server ends as the next request arrives: the
// WinHTTP client sends the request once more on a new connection when no
// byte of an answer came, and only then.

#include <gtest/gtest.h>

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

ScriptedAnswer Closed(const std::string& bytes = "")
{
    return {bytes, true};
}

SmartPtr<HttpMessage> Post(HttpClient& client, HttpClient::SendRequestResult& result)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AccessRequestBody()->SetMessage("hello", 5);
    result = client.SendRequest(L"/x", eHttpVerb_POST, message);
    return message;
}

// The same POST twice; the second one meets what the server does with it.
// Every request the server read must be the first one byte for byte.
TEST(WinHttpKeptConnection, ResendsOnlyWhatNoAnswerBegan)
{
    const struct {
        const char* what;
        std::vector<ScriptedAnswer> script;
        HttpClient::SendRequestResult result;
        const char* reason;  // of the second call
        int connections;
        int requests;
        bool resent;
        int receiveMs;
        int mostMs = 0;  // the second call takes less than this; 0: twice receiveMs
    } cases[] = {
        {"closed without an answer", {Kept(kOk), Closed(), Kept(kYes)}, HttpClient::eResponseReceived, "", 2, 3, true,
         5000},
        {"reset without an answer", {Kept(kOk), ResetWithoutAnswer(), Kept(kYes)}, HttpClient::eResponseReceived, "",
         2, 3, true, 5000},
        {"closed as the request arrived", {Kept(kOk), ClosedUnread(), Kept(kYes)}, HttpClient::eResponseReceived, "",
         2, 2, true, 5000},
        {"the resend closed too", {Kept(kOk), Closed(), Closed()}, HttpClient::eFailedToReceiveResponse, kNoAnswer, 2,
         3, true, 5000},
        {"a new connection closed without an answer",
         {Closed("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"), Closed(), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, kNoAnswer, 2, 2, false, 5000},
        {"an answer that began and was cut", {Kept(kOk), Closed("HTTP/1.1 200 OK\r\nX-A: 1\r\n"), Kept(kYes)},
         HttpClient::eErrorDuringReadback, "the answer ended before its header lines were complete", 1, 2, false,
         5000},
        {"a time-out", {Kept(kOk), Silent(), Kept(kYes)}, HttpClient::eFailedToReceiveResponse,
         "no answer within 1000 ms", 1, 2, false, 1000},
        // The resend waits only for what the lost copy left of the receive time-out.
        {"the resend waits only what is left", {Kept(kOk), DroppedAfter(300), Silent()},
         HttpClient::eFailedToReceiveResponse, "no answer within 1000 ms", 2, 3, true, 1000, 1150},
        // A server that held the request before it went away may have acted on it.
        {"closed after holding the request", {Kept(kOk), DroppedAfter(1200), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, kNoAnswer, 1, 2, false, 5000},
        {"reset after holding the request", {Kept(kOk), DroppedAfter(1200, true), Kept(kYes)},
         HttpClient::eFailedToReceiveResponse, kNoAnswer, 1, 2, false, 5000},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.script);
        RecordingLogger log;
        SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"", server.Port(), false);
        client->SetTimeouts(1000, 5000, 5000, c.receiveMs);
        HttpClient::SendRequestResult result;
        Post(*client, result);
        ASSERT_EQ(result, HttpClient::eResponseReceived) << c.what << "\n" << log.All();
        const ULONGLONG start = GetTickCount64();
        SmartPtr<HttpMessage> message = Post(*client, result);
        const ULONGLONG took = GetTickCount64() - start;
        EXPECT_EQ(result, c.result) << c.what << ": " << client->GetFailureReason() << "\n" << log.All();
        EXPECT_EQ(client->GetFailureReason(), c.reason) << c.what;
        if (c.result == HttpClient::eResponseReceived) {
            EXPECT_EQ(message->StatusCodeValue(), 200) << c.what;
            EXPECT_EQ(BodyText(message), "yes") << c.what;
        }
        EXPECT_EQ(log.Count("warning", kResent), c.resent ? 1 : 0) << c.what << "\n" << log.All();
        EXPECT_EQ(client->GetResendReason().empty(), !c.resent) << c.what << ": " << client->GetResendReason();
        // A time-out is waited for once, and a resend takes nothing from it.
        EXPECT_LT(took, static_cast<ULONGLONG>(c.mostMs ? c.mostMs : 2 * c.receiveMs)) << c.what;
        // The server cannot accept while it holds a silent answer; a resend
        // would find it there.
        EXPECT_EQ(server.Connections(), c.connections) << c.what;
        const std::vector<std::string> requests = server.Requests();
        EXPECT_EQ(static_cast<int>(requests.size()), c.requests) << c.what;
        for (size_t i = 1; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i] == requests[0]) << c.what << ": request " << i << " differs from the first";
    }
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
// after the resend (credentials that worked before, refused, then the pass
// that starts over lost too) ends the call.
TEST(WinHttpKeptConnection, ARequestIsSentAgainOncePerCall)
{
    ScriptedServer server({Kept(kChallenge), Kept(kOk), Closed(), Kept(kChallenge), Closed(), Kept(kYes)});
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
    EXPECT_EQ(server.Requests().size(), 5u) << log.All();
    EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
