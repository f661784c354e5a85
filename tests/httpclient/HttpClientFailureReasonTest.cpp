// Why a call brought no complete answer: the reason the client gives for
// every failure road, against hostile and broken loopback servers, and the
// bounds that keep a trickling server from holding a call.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

#include "hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

// ---------------------------------------------------------------------------
// One answer of a broken or hostile server -> result, status, reason, and
// whether the client gave up the connection. A second call always follows
// on a well-behaved answer: it succeeds, with the reason cleared.

struct RoadCase {
    const char* name;
    std::string answer;
    bool serverCloses;                   // the server hangs up after answering
    HttpClient::SendRequestResult result;
    int status;
    std::string body;                    // the body of the answer
    std::vector<std::string> reasons;    // the reason is one of these
    int connections;                     // connections the two calls took
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailureRoads : public ::testing::TestWithParam<RoadCase> {};

TEST_P(FailureRoads, GiveResultAndReason)
{
    const RoadCase& c = GetParam();
    ScriptedServer server({{c.answer, c.serverCloses}, {kOk, false}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
    EXPECT_EQ(message->StatusCodeValue(), c.status);
    EXPECT_EQ(BodyText(message), c.body);
    const std::string reason = client->GetFailureReason();
    bool known = false;
    for (const std::string& expected : c.reasons)
        known = known || reason == expected;
    EXPECT_TRUE(known) << "reason: " << reason << "\nexpected: " << c.reasons.at(0);
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos);

    message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(BodyText(message), "ok");
    EXPECT_EQ(client->GetFailureReason(), "");
    EXPECT_EQ(server.Connections(), c.connections);
}

const char kChunked[] = "the answer uses the transfer coding \"chunked\", which this HTTP/1.0 client does not read";
const char kCutHead[] = "the server closed the connection before the answer's headers were complete";

std::string WithLength(const std::string& value, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + value + "\r\n\r\n" + body;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureRoads,
    ::testing::Values(
        RoadCase{"WholeAnswer", WithLength("5", "hello"), false, HttpClient::eResponseReceived, 200, "hello", {""},
                 1},
        RoadCase{"ClosedMidBody", WithLength("10", "abcd"), true, HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer ended after 4 of 10 bytes"}, 2},
        RoadCase{"ClosedMidLargeBody", WithLength("1234567", std::string(5000, 'b')), true,
                 HttpClient::eErrorDuringReadback, 200, "", {"the answer ended after 5,000 of 1,234,567 bytes"}, 2},
        RoadCase{"LengthOfTwoGiB", WithLength("2147483648", "hello"), false, HttpClient::eErrorDuringReadback, 200,
                 "", {"the answer's 2 GiB body is over the 1 GiB limit"}, 2},
        RoadCase{"LengthOfOneAndAHalfGiB", WithLength("1610612736", "hello"), false,
                 HttpClient::eErrorDuringReadback, 200, "", {"the answer's 1.5 GiB body is over the 1 GiB limit"},
                 2},
        RoadCase{"LengthOneByteOverTheCap", WithLength("1073741825", "hello"), false,
                 HttpClient::eErrorDuringReadback, 200, "", {"the answer's 1.1 GiB body is over the 1 GiB limit"},
                 2},
        // Past any 64-bit count the size is not named, on both transports.
        RoadCase{"LengthPast64Bits", WithLength("99999999999999999999", "hello"), false,
                 HttpClient::eErrorDuringReadback, 200, "", {"the answer's body is over the 1 GiB limit"}, 2},
        RoadCase{"LengthDigitsThenLetters", WithLength("12abc", "0123456789ab"), false,
                 HttpClient::eErrorDuringReadback, 200, "", {"the answer's Content-Length \"12abc\" is not a number"},
                 2},
        RoadCase{"LengthWithPlus", WithLength("+5", "hello"), false, HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer's Content-Length \"+5\" is not a number"}, 2},
        RoadCase{"LengthNegative", WithLength("-5", "hello"), false, HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer's Content-Length \"-5\" is not a number"}, 2},
        RoadCase{"LengthWithInnerBlank", WithLength("1 2", "0123456789ab"), false, HttpClient::eErrorDuringReadback,
                 200, "", {"the answer's Content-Length \"1 2\" is not a number"}, 2},
        RoadCase{"LengthEmpty", WithLength("", "hello"), false, HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer's Content-Length \"\" is not a number"}, 2},
        // A reason stays one short line whatever the server sends.
        RoadCase{"LengthLongAndOdd", WithLength("1\x01" + std::string(300, 'x'), "hello"), false,
                 HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer's Content-Length \"1\\x01" + std::string(38, 'x') + "...\" is not a number"}, 2},
        RoadCase{"TwoLengthsDisagree", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello12",
                 false, HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer gives two different Content-Length values (5 and 7)",
                  "the answer gives two different Content-Length values (7 and 5)"},
                 2},
        RoadCase{"TwoLengthsAgree", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello", false,
                 HttpClient::eResponseReceived, 200, "hello", {""}, 1},
        RoadCase{"ChunkedOnAKeptConnection",
                 "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                 false, HttpClient::eErrorDuringReadback, 200, "", {kChunked}, 2},
        RoadCase{"ChunkedToTheEnd", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", true,
                 HttpClient::eErrorDuringReadback, 200, "", {kChunked}, 2},
        RoadCase{"ChunkedWithALength",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 5\r\n\r\nhello", false,
                 HttpClient::eErrorDuringReadback, 200, "",
                 {"the answer uses the transfer coding \"gzip, chunked\", which this HTTP/1.0 client does not read"}, 2},
        RoadCase{"IdentityCoding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Identity\r\nContent-Length: 5\r\n\r\nhello",
                 false, HttpClient::eResponseReceived, 200, "hello", {""}, 1},
        RoadCase{"SshBanner", "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n", false, HttpClient::eFailedToQueryResponseHeaders,
                 0, "", {"the answer is not HTTP: it began \"SSH-2.0-OpenSSH_9.2p1 Debian-2\\x0D\\x0A\""}, 2},
        RoadCase{"HtmlWithoutStatusLine", "<!DOCTYPE html><html><head><title>x</title></head></html>", false,
                 HttpClient::eFailedToQueryResponseHeaders, 0, "",
                 {"the answer is not HTTP: it began \"<!DOCTYPE html><html><head><title>x</tit\""}, 2},
        RoadCase{"SpaceBeforeColon", "HTTP/1.1 200 OK\r\nX-A : v\r\nContent-Length: 2\r\n\r\nok", false,
                 HttpClient::eResponseReceived, 200, "",
                 {"the answer's header lines break the HTTP rules (encountered disallowed space, tab, carriage return "
                  "or line feed)"},
                 2},
        RoadCase{"LineStartsWithColon", "HTTP/1.1 200 OK\r\n:v\r\n\r\n", false, HttpClient::eResponseReceived, 200, "",
                 {"the answer's header lines break the HTTP rules (unexpected colon)"}, 2},
        RoadCase{"StatusLineOverLimit", "HTTP/1.0 200 " + std::string(110 * 1024, 'r') + "\r\n\r\n", false,
                 HttpClient::eErrorDuringReadback, 0, "", {"the answer's status line is longer than 100 KiB"}, 2},
        RoadCase{"HeaderBlockOverLimit", "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(310 * 1024, 'p') + "\r\n\r\n",
                 false, HttpClient::eErrorDuringReadback, 0, "",
                 {"the answer's header block is longer than 300 KiB"}, 2},
        RoadCase{"ClosedWithoutAnswer", "", true, HttpClient::eFailedToReceiveResponse, 0, "",
                 {"the server closed the connection without answering"}, 2},
        RoadCase{"ClosedInStatusLine", "HTTP/1.0 20", true, HttpClient::eFailedToQueryResponseHeaders, 0, "",
                 {kCutHead}, 2},
        RoadCase{"ClosedInHeaders", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n", true, HttpClient::eErrorDuringReadback,
                 0, "", {kCutHead}, 2},
        // Answers that end an authentication road are real answers.
        RoadCase{"ProxyAuthentication", "HTTP/1.1 407 P\r\nContent-Length: 4\r\n\r\nnope", false,
                 HttpClient::eResponseReceived, 407, "", {""}, 1}),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A server that sends slowly: the receive time-out bounds the status line
// and header block as a whole, and a body must keep a pace of 1 KiB per
// receive time-out; a normal slow link passes.

struct PaceCase {
    const char* name;
    ScriptedAnswer answer;
    int receiveMs;
    HttpClient::SendRequestResult result;
    std::string reasonStart;   // the reason begins with this
    std::string reasonEnd;     // and ends with this
    size_t bodySize;           // of a whole answer
};

void PrintTo(const PaceCase& c, std::ostream* os)
{
    *os << c.name;
}

ScriptedAnswer Trickled(const std::string& first, const std::string& rest, size_t step, int everyMs,
                        bool closeAfter = false)
{
    ScriptedAnswer answer{first, closeAfter};
    answer.trickle = rest;
    answer.trickleStep = step;
    answer.trickleEveryMs = everyMs;
    return answer;
}

const std::string kSlowHead = "HTTP/1.0 200 OK\r\nServer: slow\r\nX-Filler: abcdefghijklmnopqrstuvwxyz\r\n"
                              "Content-Length: 2\r\n\r\nok";

class Pace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pace, BoundsTheCall)
{
    const PaceCase& c = GetParam();
    ScriptedServer server({c.answer});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->SetTimeouts(1000, 5000, 5000, c.receiveMs);
    const Clock::time_point start = Clock::now();
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    const long long took = MsSince(start);
    EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
    const std::string reason = client->GetFailureReason();
    EXPECT_EQ(reason.substr(0, c.reasonStart.size()), c.reasonStart) << reason;
    EXPECT_TRUE(reason.size() >= c.reasonEnd.size() &&
                reason.compare(reason.size() - c.reasonEnd.size(), c.reasonEnd.size(), c.reasonEnd) == 0)
        << reason;
    if (result == HttpClient::eResponseReceived) {
        EXPECT_EQ(BodyText(message).size(), c.bodySize);
    } else {
        EXPECT_LT(took, 3 * c.receiveMs) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pace,
    ::testing::Values(
        PaceCase{"SilentServer", Silent(), 300, HttpClient::eFailedToReceiveResponse, "no answer within 300 ms", "",
                 0},
        PaceCase{"TrickledStatusLine", Trickled("", kSlowHead, 1, 40), 400, HttpClient::eFailedToQueryResponseHeaders,
                 "the answer's status line and headers did not arrive within 400 ms", "", 0},
        PaceCase{"TrickledHeaders", Trickled("HTTP/1.0 200 OK\r\n", kSlowHead.substr(17), 1, 40), 400,
                 HttpClient::eErrorDuringReadback, "the answer's status line and headers did not arrive within 400 ms",
                 "", 0},
        PaceCase{"HeadersInQuickPieces", Trickled("", kSlowHead, 8, 10), 400, HttpClient::eResponseReceived, "", "",
                 2},
        PaceCase{"TrickledBody",
                 Trickled("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n", std::string(5000, 'b'), 1, 40), 400,
                 HttpClient::eErrorDuringReadback, "the answer stalled after ",
                 " of 5,000 bytes: less than 1 KiB within 400 ms", 0},
        PaceCase{"TrickledBodyWithoutLength", Trickled("HTTP/1.0 200 OK\r\n\r\n", std::string(5000, 'b'), 1, 40), 400,
                 HttpClient::eErrorDuringReadback, "the answer stalled after ",
                 " bytes: less than 1 KiB within 400 ms", 0},
        PaceCase{"BodyFallsSilent", {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", false}, 300,
                 HttpClient::eErrorDuringReadback, "the answer stalled after 10 of 100 bytes: less than 1 KiB within 300 ms",
                 "", 0},
        PaceCase{"KiBPerWindowIsEnough",
                 Trickled("HTTP/1.0 200 OK\r\nContent-Length: 5120\r\n\r\n", std::string(5120, 'k'), 1024, 250), 500,
                 HttpClient::eResponseReceived, "", "", 5120},
        PaceCase{"SlowLink",
                 Trickled("HTTP/1.0 200 OK\r\nContent-Length: 102400\r\n\r\n", std::string(102400, 's'), 4096, 100),
                 1000, HttpClient::eResponseReceived, "", "", 102400}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Roads that end before an answer: connecting, sending, and the calls the
// client refuses to make.

TEST(ConnectRoads, SayWhatFailed)
{
    RecordingLogger log;
    HttpClient::SendRequestResult result;

    const int closed = FreePort();
    SmartPtr<HttpClient> client = LocalClient(&log, static_cast<unsigned short>(closed));
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    EXPECT_EQ(client->GetFailureReason(), "connection refused by 127.0.0.1:" + std::to_string(closed));

    client = HttpClient::CreateOne(&log, L"nohost.invalid", L"", 80, false);
    client->SetTimeouts(1000, 2000, 2000, 2000);
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    const std::string notFound = "host \"nohost.invalid\" not found (";
    EXPECT_EQ(client->GetFailureReason().substr(0, notFound.size()), notFound) << client->GetFailureReason();

    // A peer that takes the connection but never completes the handshake.
    // The shared TLS context, whose certificate loading is no part of the
    // deadline, is made first and kept by a client that stays.
    SmartPtr<HttpClient> keeper =
        HttpClient::CreateOneSecure(&log, L"127.0.0.1", L"", static_cast<unsigned short>(closed), false);
    Get(keeper, result);
    ScriptedServer silent({Silent()});
    client = HttpClient::CreateOneSecure(&log, L"127.0.0.1", L"", silent.Port(), false);
    client->SetTimeouts(100, 200, 1000, 1000);
    const Clock::time_point start = Clock::now();
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    EXPECT_LT(MsSince(start), 900);
    EXPECT_EQ(client->GetFailureReason(),
              "no connection to 127.0.0.1:" + std::to_string(silent.Port()) + " within 300 ms");
}

TEST(ConnectRoads, ReconnectFailureIsASendFailure)
{
    SmartPtr<HttpClient> client;
    int port = 0;
    {
        ScriptedServer server({{kOk, true}});
        port = server.Port();
        client = LocalClient(nullptr, server.Port());
        HttpClient::SendRequestResult result;
        Get(client, result);
        ASSERT_EQ(result, HttpClient::eResponseReceived);
    }
    HttpClient::SendRequestResult result;
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(), "connection refused by 127.0.0.1:" + std::to_string(port));
}

// A peer whose kernel takes the connection but which never reads: the
// request body fills the socket buffers and the send time-out runs out.
TEST(SendRoads, StuckWriteNamesTheServer)
{
    int port = 0;
    const int listener = ListenLoopback(port, SOCK_CLOEXEC);
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, static_cast<unsigned short>(port));
    client->SetTimeouts(1000, 2000, 300, 2000);
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    const std::string big(64 << 20, 'w');
    message->AccessRequestBody()->SetMessage(big.data(), big.size());
    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_POST, message), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(), "sending the request to 127.0.0.1:" + std::to_string(port) +
                                              " failed: timed out");
    EXPECT_TRUE(log.Has("warning", "Attempt to send HTTP request failed with error: timed out")) << log.All();
    close(listener);
}

// After a refused log-on every call stays unsent until credentials change;
// the reason says whether the server refused credentials or was given none,
// or asked only for schemes this client cannot answer.
TEST(NotSent, LockedOutCallsSayWhetherCredentialsWereGiven)
{
    const std::string basic = "WWW-Authenticate: Basic realm=\"x\"\r\n";
    // Several headers of one name come out of the header table last first.
    const std::string intranet = "WWW-Authenticate: Negotiate\r\nWWW-Authenticate: NTLM\r\n";
    // Two challenges in one header, which the client's own parser refuses.
    const std::string digest = "WWW-Authenticate: Digest realm=\"x\", qop=\"auth\", Mutual realm=\"y\"\r\n";
    const std::string unread = "WWW-Authenticate: Basic realm=\"x\", charset=\"UTF-8\"\r\n";
    // 200 KiB of schemes, the first with a long name: a few are named, each cut short.
    std::string many = "WWW-Authenticate: " + std::string(50, 'L');
    for (int i = 0; many.size() < 200 * 1024; ++i)
        many += ", S" + std::to_string(i);
    many += "\r\n";
    // A NUL ends a scheme's name: the text stays whole in C strings.
    const std::string nul("WWW-Authenticate: Ne\0go\x01x\r\n", 27);
    const std::string refused = "not sent: the server refused the credentials on an earlier call; set new credentials";
    const std::string none =
        "not sent: the server asked for credentials on an earlier call, and none are set; set credentials";
    const std::string unanswered = "not sent: the server asked on an earlier call for NTLM or Negotiate, which this "
                                   "client cannot answer; it answers Basic";
    // A proxy, not the server, stops a log-on with a 407 that this client
    // does not answer.
    const std::string proxyAsks = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                  "realm=\"p\"\r\nContent-Length: 0\r\n\r\n";
    const std::string proxy = "not sent: a proxy asked for credentials of its own (HTTP 407) on an earlier call, ";
    const std::string proxyAdvice =
        "; this client does not answer proxies: use a network path without one, then set credentials again";
    const struct {
        const char* what;
        const std::string& challenges;
        bool apply;
        const wchar_t* user;
        const wchar_t* password;
        std::string reason;
        std::string second = {};  // the answer to the second pass, when not the refusal again
        int status = 401;         // of the call that locks
    } cases[] = {
        {"no credentials", basic, false, L"", L"", none},
        {"the empty pair", basic, true, L"", L"", none},
        {"a password alone", basic, true, L"", L"wrong", refused},
        {"a user and password", basic, true, L"bob", L"wrong", refused},
        {"intranet schemes, no credentials", intranet, false, L"", L"", unanswered},
        {"intranet schemes, a user and password", intranet, true, L"bob", L"wrong", unanswered},
        {"Digest and another, a user and password", digest, true, L"bob", L"wrong",
         "not sent: the server asked on an earlier call for Digest or Mutual, which this client cannot answer; it "
         "answers Basic"},
        {"schemes past counting, a user and password", many, true, L"bob", L"wrong",
         "not sent: the server asked on an earlier call for " + std::string(40, 'L') +
             ", S0, S1, S2, S3, S4, S5, S6 or others, which this client cannot answer; it answers Basic"},
        {"a NUL in a scheme, no credentials", nul, false, L"", L"",
         "not sent: the server asked on an earlier call for Ne, which this client cannot answer; it answers Basic"},
        {"Basic in a challenge the client cannot read, a user and password", unread, true, L"bob", L"wrong",
         "not sent: the server asked for credentials on an earlier call, and the request it refused carried none; "
         "set credentials again to retry"},
        {"a proxy's 407 to the pass with credentials", basic, true, L"bob", L"secret",
         proxy + "in answer to the request that carried the server's" + proxyAdvice, proxyAsks, 407},
        {"a proxy's 407 to the pass with the empty pair", basic, true, L"", L"",
         proxy + "during the log-on" + proxyAdvice, proxyAsks, 407},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refuse = "HTTP/1.1 401 Unauthorized\r\n" + c.challenges + "Content-Length: 0\r\n\r\n";
        ScriptedServer server({{refuse, false}, {c.second.empty() ? refuse : c.second, false}, {kOk, false}});
        SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
        if (c.apply)
            client->ApplyCredentials(c.user, c.password);
        HttpClient::SendRequestResult result;
        SmartPtr<HttpMessage> message = Get(client, result);
        ASSERT_EQ(result, HttpClient::eResponseReceived);
        EXPECT_EQ(message->StatusCodeValue(), c.status);
        const size_t requests = server.Requests().size();

        Get(client, result);
        EXPECT_EQ(result, HttpClient::eNoAttemptMade);
        EXPECT_EQ(client->GetFailureReason(), c.reason);
        EXPECT_EQ(server.Requests().size(), requests);
    }
}

// A call whose credentialed pass meets a transport failure, or an answer
// that is none, keeps its own result and reason; the server refused
// nothing, so the next call is sent. The cut challenge counts as no answer:
// its header block never ended.
TEST(NotSent, FailedCredentialedPassLeavesLaterCallsFree)
{
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
    const std::string cutChallenge = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n";
    const struct {
        const char* what;
        ScriptedAnswer answer;  // to the pass with credentials
        HttpClient::SendRequestResult result;
        std::string reason;
    } cases[] = {
        {"a challenge cut in its header block", {cutChallenge}, HttpClient::eErrorDuringReadback, kCutHead},
        {"a header block cut short", {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n"}, HttpClient::eErrorDuringReadback,
         kCutHead},
        {"a status line cut short", {"HTTP/1.0 20"}, HttpClient::eFailedToQueryResponseHeaders, kCutHead},
        {"no HTTP", {"SSH-2.0-OpenSSH_9.2p1\r\n"}, HttpClient::eFailedToQueryResponseHeaders,
         "the answer is not HTTP: it began \"SSH-2.0-OpenSSH_9.2p1\\x0D\\x0A\""},
        {"a challenge over the header block limit",
         {cutChallenge + "X-Pad: " + std::string(310 * 1024, 'p') + "\r\n\r\n"}, HttpClient::eErrorDuringReadback,
         "the answer's header block is longer than 300 KiB"},
        // The connection stays open: only the receive time-out ends the wait.
        {"a challenge that stalls in its header block", Kept(cutChallenge), HttpClient::eErrorDuringReadback,
         "the answer's status line and headers did not arrive within 1000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server({Kept(challenge), c.answer, Kept(kOk)});
        RecordingLogger log;
        SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
        client->SetTimeouts(1000, 5000, 5000, 1000);
        client->ApplyCredentials(L"bob", L"secret");
        HttpClient::SendRequestResult result;
        Get(client, result);
        EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
        EXPECT_EQ(client->GetFailureReason(), c.reason);
        std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u) << log.All();
        EXPECT_NE(requests[1].find("\r\nAuthorization: Basic "), std::string::npos);

        SmartPtr<HttpMessage> message = Get(client, result);
        EXPECT_EQ(result, HttpClient::eResponseReceived) << client->GetFailureReason();
        EXPECT_EQ(BodyText(message), "ok");
        EXPECT_EQ(server.Requests().size(), 3u);
    }
}

// Credentials the server refused go out no more in the same call, however
// the call began: with the pair kept from a log-on that a transport failure
// cut short (it goes out on the first pass), or from one that worked on an
// earlier call. An account lock-out policy counts every refused try.
TEST(NotSent, RefusedCredentialsGoOutOncePerCall)
{
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
    const struct {
        const char* what;
        ScriptedAnswer answer;  // to the first call's pass with credentials
        HttpClient::SendRequestResult result;
        int status;
    } cases[] = {
        {"after a pass cut short", {"HTTP/1.0 20"}, HttpClient::eFailedToQueryResponseHeaders, 0},
        // The connection stays open: only the receive time-out ends the wait.
        {"after a pass that timed out", Kept(""), HttpClient::eFailedToReceiveResponse, 0},
        {"after a log-on that worked", Kept("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"),
         HttpClient::eResponseReceived, 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptedAnswer> script = {Kept(challenge), c.answer};
        script.insert(script.end(), 4, Kept(challenge));
        ScriptedServer server(script);
        RecordingLogger log;
        SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
        client->SetTimeouts(1000, 5000, 5000, 1000);
        client->ApplyCredentials(L"bob", L"secret");
        HttpClient::SendRequestResult result;
        SmartPtr<HttpMessage> message = Get(client, result);
        EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
        EXPECT_EQ(message->StatusCodeValue(), c.status);
        const size_t before = server.Requests().size();
        ASSERT_EQ(before, 2u) << log.All();

        message = Get(client, result);
        EXPECT_EQ(result, HttpClient::eResponseReceived) << client->GetFailureReason();
        EXPECT_EQ(message->StatusCodeValue(), 401);
        const std::vector<std::string> requests = server.Requests();
        int credentialed = 0;
        for (size_t i = before; i < requests.size(); ++i)
            credentialed += requests[i].find("\r\nAuthorization: Basic ") != std::string::npos;
        EXPECT_EQ(credentialed, 1) << log.All();

        Get(client, result);
        EXPECT_EQ(result, HttpClient::eNoAttemptMade);
        EXPECT_EQ(client->GetFailureReason(),
                  "not sent: the server refused the credentials on an earlier call; set new credentials");
        EXPECT_EQ(server.Requests().size(), requests.size());
    }
}

TEST(NotSent, LockedOutAndRefusedCallsSayWhy)
{
    const std::string refuse =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
    ScriptedServer server({{refuse, false}, {refuse, false}, {kOk, false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    client->ApplyCredentials(L"bob", L"wrong");
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 401);
    EXPECT_EQ(client->GetFailureReason(), "");

    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNoAttemptMade);
    EXPECT_EQ(client->GetFailureReason(),
              "not sent: the server refused the credentials on an earlier call; set new credentials");

    message = HttpMessage::CreateOne();
    message->AddRequestHeader("X-A", "v\r\nX-Evil: 1");
    client->ApplyCredentials(L"bob", L"right");
    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, message), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(),
              "not sent: request path or header contains a carriage return, line feed or zero byte");

    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, SmartPtr<HttpMessage>()), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(), "not sent: no message given");

    Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(client->GetFailureReason(), "");
}

// ---------------------------------------------------------------------------
// Memory: an answer without a length that runs past the body cap, and a
// body the process has no memory for. Each runs in a child process, whose
// peak memory and address space are its own.

#if defined(__SANITIZE_ADDRESS__)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

struct ChildOutcome {
    int result = -1;
    long peakGrowthKiB = 0;
    char reason[400] = {};
};

// Runs the call in a child and reports its outcome and how far its peak
// resident size grew beyond what it was before the call.
ChildOutcome CallInChild(unsigned short port, rlim_t addressSpace)
{
    int pipeFds[2];
    ChildOutcome outcome;
    if (pipe(pipeFds) != 0)
        return outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        SmartPtr<HttpClient> client = LocalClient(nullptr, port);
        ChildOutcome mine;
        if (addressSpace) {
            rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        HttpClient::SendRequestResult result;
        Get(client, result);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        mine.result = result;
        mine.peakGrowthKiB = after.ru_maxrss - before.ru_maxrss;
        snprintf(mine.reason, sizeof mine.reason, "%s", client->GetFailureReason().c_str());
        if (write(pipeFds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine))
            _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    if (read(pipeFds[0], &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome))
        outcome.result = -2;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return outcome;
}

TEST(BodyMemory, AnswerToTheEndStopsNearTheCap)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer's allocator copies on every growth and keeps freed blocks in quarantine, so "
                        "the peak measures it, not the client";
    ScriptedAnswer endless{"HTTP/1.0 200 OK\r\n\r\n"};
    endless.repeat = std::string(1 << 20, 'z');
    endless.repeatLimit = (size_t(1) << 30) + (size_t(8) << 20);
    ScriptedServer server({endless});
    const ChildOutcome outcome = CallInChild(server.Port(), 0);
    EXPECT_EQ(outcome.result, HttpClient::eErrorDuringReadback);
    EXPECT_STREQ(outcome.reason, "the answer's body is over the 1 GiB limit");
    // The cap and the room of one read; the block never grew far past it.
    EXPECT_LT(outcome.peakGrowthKiB, (1L << 20) + (64L << 10)) << "peak growth " << outcome.peakGrowthKiB << " KiB";
}

TEST(BodyMemory, NoMemoryForTheBodyIsSaid)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizer reserves more address space than the limit this test sets";
    ScriptedServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\nhello", false}});
    // Room for the process as it is, but not for a further GiB.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const ChildOutcome outcome = CallInChild(server.Port(), limit);
    EXPECT_EQ(outcome.result, HttpClient::eErrorDuringReadback);
    EXPECT_STREQ(outcome.reason, "no memory for the answer's 1 GiB body");
}

}  // namespace
