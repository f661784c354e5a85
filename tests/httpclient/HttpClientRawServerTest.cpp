// The client against a scripted raw-socket server: answer parsing, the
// request text, authentication, the body cipher and connection handling.

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>

#include <cerrno>

#include "hvxCryptoAES.h"
#include "hvxCryptoDigest.h"
#include "hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

std::string HeaderValue(const std::string& request, const std::string& name)
{
    const std::string key = "\r\n" + name + ": ";
    const size_t at = request.find(key);
    if (at == std::string::npos)
        return "<none>";
    const size_t end = request.find("\r\n", at + key.size());
    return request.substr(at + key.size(), end - at - key.size());
}

// Builds the token a Basic Authorization header is expected to carry: user and password joined by
// one colon, then Base64-encoded. A colon inside the password stays as it is, so "pa:ss" is
// encoded as part of "user:pa:ss".
std::string Basic(const std::string& user, const std::string& password)
{
    std::string out;
    Insecure::Crypto_Base64::Encode(user + ":" + password, &out);
    return out;
}

// ---------------------------------------------------------------------------
// Status line, header lines and body length.

struct AnswerCase {
    // Names the gtest instance through the lambda that ends the instantiation, and is what PrintTo
    // shows for a failing row. It must therefore be a valid identifier and unique within the
    // table.
    const char* name;
    std::string answer;
    // Rows with a fault in a header line still expect eResponseReceived, because the status line
    // had already been read when parsing stopped.
    HttpClient::SendRequestResult result;
    int status;            // 0: no status set
    std::string body;      // expected body
    bool bodyComplete;     // completion event set
    const char* logPart;   // text the log must hold, or null
};

// gtest finds this overload by argument-dependent lookup. A failing parameter is then printed as
// its row name instead of as a raw byte dump of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnswerParsing : public ::testing::TestWithParam<AnswerCase> {};

// Each row sends one GET to a server that replies with the row's answer. It then checks the
// result, the status, the body text, the body's completion flag and, when logPart is set, an
// error-level log entry that contains it.
TEST_P(AnswerParsing, GivesResultStatusAndBody)
{
    const AnswerCase& c = GetParam();
    ScriptedServer server({{c.answer, true, false}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    // The result's name and the whole log are printed only when the comparison fails, which shows
    // the parse step where the client stopped.
    EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
    EXPECT_EQ(message->StatusCodeValue(), c.status);
    EXPECT_EQ(BodyText(message), c.body);
    // True marks a body that was read or given up on. False marks one never reached, because
    // parsing had already stopped.
    EXPECT_EQ(message->AccessResponseBody()->IsComplete(), c.bodyComplete);
    if (c.logPart) {
        EXPECT_TRUE(log.Has("error", c.logPart)) << log.All();
    }
}

// Log text shared by rows where a space, tab, CR or LF appears where the status line or a header
// name forbids it.
const char kDisallowed[] = "encountered disallowed space, tab, carriage return or line feed";
// Log text for every row whose connection ends inside the header block after the status code was
// read.
const char kCutHeaders[] = "Attempt to read HTTP response headers failed with error: connection reset by peer";

// An answer with the body "ok" whose status line (CRLF included) is length bytes.
std::string AnswerWithStatusLine(size_t length)
{
    // "HTTP/1.0 200 " is 13 bytes. For a length of 20 the fill is 20 - 13 - 2 = 5 'r' bytes, and
    // with the CRLF the line is exactly 20 bytes. Only lengths of at least 15 fit this
    // construction.
    std::string line = "HTTP/1.0 200 ";
    line.append(length - line.size() - 2, 'r');
    return line + "\r\nContent-Length: 2\r\n\r\nok";
}

// An answer with the body "ok" whose header block, from the status line to
// the blank line, is length bytes.
std::string AnswerWithHeaderBlock(size_t length)
{
    // The head is 43 bytes and the tail 4, so a 100-byte block gets 53 'p' bytes in the X-Pad
    // value. The body "ok" comes after the tail and is not counted.
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nX-Pad: ";
    const std::string tail = "\r\n\r\n";
    return head + std::string(length - head.size() - tail.size(), 'p') + tail + "ok";
}

// A code followed at once by CR fails, while a code followed by a space is accepted. A header-line
// fault keeps status 200 but leaves the body unread and incomplete. A length past 64 bits gives
// the same "exceeds the limit" as an oversized one. Without Content-Length the body runs to the
// close, unless the answer asks for keep-alive; then the body is empty. A cut inside the status
// code fails the header query, while any later cut is a readback error with status 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerParsing,
    ::testing::Values(
        AnswerCase{"Plain", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", HttpClient::eResponseReceived, 200,
                   "hello", true, nullptr},
        AnswerCase{"CodeThenCR", "HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n",
                   HttpClient::eFailedToQueryResponseHeaders, 0, "", false,
                   "Attempt to read HTTP response status code failed with error"},
        AnswerCase{"CodeSpaceCR", "HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nok", HttpClient::eResponseReceived,
                   200, "ok", true, nullptr},
        AnswerCase{"LeadingBlank", " HTTP/1.1 200 OK\r\n\r\n", HttpClient::eFailedToQueryResponseHeaders, 0, "",
                   false, kDisallowed},
        AnswerCase{"LetterInCode", "HTTP/1.1 2x0 OK\r\n\r\n", HttpClient::eFailedToQueryResponseHeaders, 0, "",
                   false, "non-numeric character encountered"},
        AnswerCase{"TabInProtocol", "HTTP/1.1\t200 OK\r\n\r\n", HttpClient::eFailedToQueryResponseHeaders, 0, "",
                   false, kDisallowed},
        AnswerCase{"SpaceBeforeColon", "HTTP/1.1 200 OK\r\nX-A : v\r\nContent-Length: 2\r\n\r\nok",
                   HttpClient::eResponseReceived, 200, "", false, kDisallowed},
        AnswerCase{"LineStartsWithColon", "HTTP/1.1 200 OK\r\n:v\r\n\r\n", HttpClient::eResponseReceived, 200, "",
                   false, "unexpected colon"},
        AnswerCase{"CRWithoutLF", "HTTP/1.1 200 OK\rX\n\r\n", HttpClient::eResponseReceived, 200, "", false,
                   "expected line feed (LF) after carriage return (CR)"},
        AnswerCase{"NothingAtAll", "", HttpClient::eFailedToReceiveResponse, 0, "", false,
                   "Attempt to receive HTTP response failed with error"},
        AnswerCase{"LengthOfLetters", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n",
                   HttpClient::eErrorDuringReadback, 200, "", true,
                   "Error parsing value of Content-Length header: \"abc\""},
        AnswerCase{"NegativeLength", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello",
                   HttpClient::eErrorDuringReadback, 200, "", true, "Content-Length"},
        AnswerCase{"LengthOverLimit", "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nhello",
                   HttpClient::eErrorDuringReadback, 200, "", true, "exceeds the limit"},
        AnswerCase{"LengthBeyond64Bits", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                   HttpClient::eErrorDuringReadback, 200, "", true, "exceeds the limit"},
        AnswerCase{"DigitsThenLetters", "HTTP/1.1 200 OK\r\nContent-Length: 3abc\r\n\r\nxyz",
                   HttpClient::eErrorDuringReadback, 200, "", true,
                   "Error parsing value of Content-Length header: \"3abc\""},
        AnswerCase{"ShortBody", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", HttpClient::eErrorDuringReadback,
                   200, "", true, "Error in HttpRequest::ReadData()"},
        AnswerCase{"NoLengthUntilClose", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody to the end",
                   HttpClient::eResponseReceived, 200, "body to the end", true, nullptr},
        AnswerCase{"NoLengthKeptAlive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\nstray",
                   HttpClient::eResponseReceived, 200, "", true, nullptr},
        AnswerCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", HttpClient::eResponseReceived, 204, "", true,
                   nullptr},
        AnswerCase{"Unauthorized401WithoutChallenge", "HTTP/1.1 401 X\r\nContent-Length: 4\r\n\r\nnope",
                   HttpClient::eResponseReceived, 401, "nope", true, nullptr},
        AnswerCase{"ProxyAuth407", "HTTP/1.1 407 X\r\nContent-Length: 4\r\n\r\nnope", HttpClient::eResponseReceived,
                   407, "", false, nullptr},
        // A header block the connection cuts short is a failed read, not an answer.
        AnswerCase{"CutInStatusCode", "HTTP/1.0 20", HttpClient::eFailedToQueryResponseHeaders, 0, "", false,
                   "Attempt to read HTTP response status code failed with error: connection reset by peer"},
        AnswerCase{"CutInReasonPhrase", "HTTP/1.0 200 O", HttpClient::eErrorDuringReadback, 0, "", true,
                   kCutHeaders},
        AnswerCase{"CutAfterStatusLine", "HTTP/1.0 200 OK\r\n", HttpClient::eErrorDuringReadback, 0, "", true,
                   kCutHeaders},
        AnswerCase{"CutInHeaderLine", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nX-A: 1",
                   HttpClient::eErrorDuringReadback, 0, "", true, kCutHeaders},
        AnswerCase{"CutBeforeBlankLine", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n", HttpClient::eErrorDuringReadback,
                   0, "", true, kCutHeaders},
        AnswerCase{"CutInBlankLine", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r", HttpClient::eErrorDuringReadback,
                   0, "", true, kCutHeaders},
        // The limits of the status line and the header block, and one byte over.
        AnswerCase{"StatusLineAtLimit", AnswerWithStatusLine(HttpClient::kMaxStatusLineSize),
                   HttpClient::eResponseReceived, 200, "ok", true, nullptr},
        AnswerCase{"StatusLineOverLimit", AnswerWithStatusLine(HttpClient::kMaxStatusLineSize + 1),
                   HttpClient::eErrorDuringReadback, 0, "", true,
                   "Attempt to read HTTP response headers failed with error: Attempt to read HTTP response status "
                   "line failed: longer than 102400 bytes"},
        AnswerCase{"HeaderBlockAtLimit", AnswerWithHeaderBlock(HttpClient::kMaxHeaderBlockSize),
                   HttpClient::eResponseReceived, 200, "ok", true, nullptr},
        AnswerCase{"HeaderBlockOverLimit", AnswerWithHeaderBlock(HttpClient::kMaxHeaderBlockSize + 1),
                   HttpClient::eErrorDuringReadback, 0, "", true,
                   "Attempt to read HTTP response headers failed with error: Attempt to read HTTP response headers "
                   "failed: header block longer than 307200 bytes"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    // Raw header lines, each ending in CRLF. They sit between the status line and a closing
    // "Content-Length: 0".
    std::string lines;
    std::string header;
    std::string value;
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeaderValues : public ::testing::TestWithParam<HeaderCase> {};

// Each row's lines must give a header stored under the exact spelling listed, with the expected
// value. Runs of blanks shrink to one, trailing blanks drop, and a continuation line that starts
// with a space or tab joins the previous value with a single space.
TEST_P(HeaderValues, AreTrimmedFoldedAndKept)
{
    const HeaderCase& c = GetParam();
    // The answer always ends with Content-Length 0, so a row only varies the lines under test.
    ScriptedServer server({{"HTTP/1.1 200 OK\r\n" + c.lines + "Content-Length: 0\r\n\r\n", true, false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    const HttpHeaderMap* headers = message->AccessResponseHeaders();
    const auto found = headers->find(c.header);
    ASSERT_NE(found, headers->end());
    // Compares the stored key itself, so the name keeps its original case; CaseKept stores
    // "x-MiXed" as sent.
    EXPECT_EQ(found->first, c.header);
    EXPECT_EQ(found->second, c.value);
}

// EmptyValue shows that a name with nothing after its colon is still stored, with an empty value.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderValues,
    ::testing::Values(HeaderCase{"BlanksShrink", "X-A:   one  two   \r\n", "X-A", "one two"},
                      HeaderCase{"FoldedWithSpace", "X-A: one\r\n two\r\n", "X-A", "one two"},
                      HeaderCase{"FoldedWithTab", "X-A: one\r\n\ttwo\r\n", "X-A", "one two"},
                      HeaderCase{"EmptyValue", "X-Empty:\r\n", "X-Empty", ""},
                      HeaderCase{"CaseKept", "x-MiXed: v\r\n", "x-MiXed", "v"}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(AnswerParsing, RepeatedHeadersAreAllKept)
{
    // Two lines with the same name must both be kept, not merged or overwritten.
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nSet-Cookie: a\r\nSet-Cookie: b\r\nContent-Length: 0\r\n\r\n"}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    // The lower-case key finds both "Set-Cookie" entries, so lookup ignores case while each entry
    // keeps its own spelling.
    EXPECT_EQ(message->AccessResponseHeaders()->count("set-cookie"), 2u);
}

// A server that never ends its status line or header block: the client
// stops at the limit, fails the call and closes the connection, and the next
// call starts on a new one.
struct EndlessCase {
    const char* name;
    std::string start;   // sent once
    std::string repeat;  // then sent until the client closes
    const char* logPart;
};

void PrintTo(const EndlessCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndlessAnswers : public ::testing::TestWithParam<EndlessCase> {};

// The first call must fail with eErrorDuringReadback, status 0 and an empty body marked complete.
// The second call, served by the scripted normal answer, must succeed on a second connection.
TEST_P(EndlessAnswers, StopAtTheLimit)
{
    const EndlessCase& c = GetParam();
    ScriptedAnswer endless{c.start};
    endless.repeat = c.repeat;
    // After the endless answer comes a normal one, which serves the follow-up call on a new
    // connection.
    ScriptedServer server({endless, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eErrorDuringReadback) << HttpClient::SendRequestResultString(result);
    EXPECT_EQ(message->StatusCodeValue(), 0);
    EXPECT_TRUE(message->AccessResponseBody()->IsComplete());
    EXPECT_EQ(BodyText(message), "");
    EXPECT_TRUE(log.Has("error", c.logPart)) << log.All();
    // Whatever the client kept of the cut header block, names and values together, must stay
    // within the header-block limit.
    size_t kept = 0;
    for (const auto& header : *message->AccessResponseHeaders())
        kept += header.first.size() + header.second.size();
    EXPECT_LE(kept, HttpClient::kMaxHeaderBlockSize);
    // The client hung up: the server did not run into its own bound.
    ASSERT_TRUE(server.WaitClosed(1));
    // Repeats times bytes per repeat must stay below the server's own cap, which shows that the
    // stop came from the client. With 8000-byte repeats and a 307200-byte block limit, the limit
    // is crossed within the 39th repeat.
    EXPECT_LT(static_cast<size_t>(server.Repeats()) * c.repeat.size(), ScriptedServer::kRepeatLimit);

    // Reusing the client checks that the failed connection was not kept: the follow-up answer is
    // read whole and the server counts two connections.
    message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(BodyText(message), "ok");
    EXPECT_EQ(server.Connections(), 2);
}

// The log texts fix the limits: 307200 bytes for the header block and 102400 for the status line.
const char kHeaderBlockTooLong[] = "header block longer than 307200 bytes";
const char kStatusLineTooLong[] = "status line failed: longer than 102400 bytes";

// Every repeat is 8000 bytes. It is "X-Filler: " (10 bytes) + 7988 + CRLF, a space + 7997 + CRLF
// as a folded continuation, or 8000 bytes that never end a header name, reason phrase or protocol
// word. ProtocolWord's text names the status-code read, because no code is ever reached.
INSTANTIATE_TEST_SUITE_P(
    Table, EndlessAnswers,
    ::testing::Values(
        EndlessCase{"HeaderLines", "HTTP/1.0 200 OK\r\n", "X-Filler: " + std::string(7988, 'a') + "\r\n",
                    kHeaderBlockTooLong},
        EndlessCase{"FoldedValue", "HTTP/1.0 200 OK\r\nX-A: v\r\n", " " + std::string(7997, 'b') + "\r\n",
                    kHeaderBlockTooLong},
        EndlessCase{"HeaderName", "HTTP/1.0 200 OK\r\nX", std::string(8000, 'n'), kHeaderBlockTooLong},
        EndlessCase{"ReasonPhrase", "HTTP/1.0 200 ", std::string(8000, 'r'), kStatusLineTooLong},
        EndlessCase{"ProtocolWord", "", std::string(8000, 'H'),
                    "Attempt to read HTTP response status code failed with error: Attempt to read HTTP response "
                    "status line failed"}),
    [](const ::testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Challenges of a 401 answer.

struct ChallengeCase {
    const char* name;
    // Each value becomes its own WWW-Authenticate line, in order; an empty string gives an empty
    // header value.
    std::vector<std::string> challenges;
    int requests;           // requests the call sends
    int status;             // status of the call's answer
    bool lockedOut;         // the next call makes no attempt
    const char* logPart;    // text the log must hold
};

void PrintTo(const ChallengeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Challenges : public ::testing::TestWithParam<ChallengeCase> {};

// The server challenges once and then holds two 200 answers. With credentials applied, the client
// either retries with Basic (two requests) or stops after the single 401. The later answers serve
// the retry and the next call.
TEST_P(Challenges, DecideWhetherBasicIsSent)
{
    const ChallengeCase& c = GetParam();
    std::string challenge = "HTTP/1.1 401 Unauthorized\r\n";
    for (const std::string& value : c.challenges)
        challenge += "WWW-Authenticate: " + value + "\r\n";
    challenge += "Content-Length: 6\r\n\r\ndenied";
    ScriptedServer server({{challenge, false}, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
                           {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    // The colon in the password must reach the token unchanged.
    client->ApplyCredentials(L"bob", L"pa:ss");
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), c.status);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(static_cast<int>(requests.size()), c.requests) << log.All();
    // A call's first request carries no Authorization; credentials go out only after the
    // challenge.
    EXPECT_EQ(HeaderValue(requests[0], "Authorization"), "<none>");
    if (c.requests == 2) {
        EXPECT_EQ(HeaderValue(requests[1], "Authorization"), "Basic " + Basic("bob", "pa:ss"));
    }
    // Some expected texts are logged as errors and others as progress, so either level passes.
    EXPECT_TRUE(log.Has("error", c.logPart) || log.Has("progress", c.logPart)) << log.All();

    Get(client, result);
    // A locked-out row must make no attempt on the next call, and any other row must make one.
    EXPECT_EQ(result == HttpClient::eNoAttemptMade, c.lockedOut);
}

// The accepted rows cover quoted and plain values, a comma inside a plain value and an escaped
// quote. A comma right after a closing quote fails with "expected space" and gives one request and
// a lock-out, as do an unterminated quote, a bare name, an empty value and Negotiate alone. Two
// Basic challenges in different case still lead to exactly one retry.
INSTANTIATE_TEST_SUITE_P(
    Table, Challenges,
    ::testing::Values(
        ChallengeCase{"QuotedRealm", {"Basic realm=\"test\""}, 2, 200, false,
                      "Authorization schemes supported by the server: Basic"},
        ChallengeCase{"SchemeAlone", {"Basic"}, 2, 200, false, "supported by the server: Basic"},
        ChallengeCase{"PlainValuesCommaInside", {"Basic realm=a, charset=b"}, 2, 200, false, "server: Basic"},
        ChallengeCase{"EscapedQuote", {"Basic realm=\"a \\\"q\\\" b\" x=y"}, 2, 200, false, "server: Basic"},
        ChallengeCase{"BasicTwiceInOtherCase", {"Basic realm=\"a\"", "basic realm=\"b\""}, 2, 200, false,
                      "HTTP request received response code 200"},
        ChallengeCase{"QuotedThenComma", {"Basic realm=\"test\", charset=\"UTF-8\""}, 1, 401, true,
                      "Error parsing WWW-Authenticate field value: expected space"},
        ChallengeCase{"UnterminatedQuote", {"Basic realm=\"abc"}, 1, 401, true,
                      "Error parsing WWW-Authenticate field value: unexpected end of field value"},
        ChallengeCase{"SpaceInName", {"Basic realm x"}, 1, 401, true,
                      "Error parsing WWW-Authenticate field value: unexpected space"},
        ChallengeCase{"EmptyValue", {""}, 1, 401, true, "unexpected end of field value"},
        ChallengeCase{"NameWithoutValue", {"Basic realm"}, 1, 401, true, "unexpected end of field value"},
        ChallengeCase{"OnlyNegotiate", {"Negotiate"}, 1, 401, true,
                      "Failed to select an authentication scheme from remaining untried supported schemes"}),
    [](const ::testing::TestParamInfo<ChallengeCase>& info) { return std::string(info.param.name); });

TEST(Authentication, RefusedBasicLocksTheClientOut)
{
    // Each refusal is a 401 with a Basic challenge and no body, so both passes of the first call
    // are refused.
    const std::string refuse =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
    ScriptedServer server({{refuse, false}, {refuse, false}, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"bob", L"wrong");
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    // The call sends without and then with credentials, is refused both times, and returns the
    // second 401 as its answer.
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 401);
    EXPECT_TRUE(log.Has("error", "All supported authentication schemes tried, request failed"));
    // The server saw two requests, one for each refusal.
    EXPECT_EQ(server.Requests().size(), 2u);

    // While locked out the client sends nothing: status 0, and the server's request count is
    // unchanged.
    SmartPtr<HttpMessage> untouched = Get(client, result);
    EXPECT_EQ(result, HttpClient::eNoAttemptMade);
    EXPECT_EQ(untouched->StatusCodeValue(), 0);
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(log.Has("warning", "No attempt was made to send the request"));

    // New credentials lift the lock-out.
    client->ApplyCredentials(L"bob", L"right");
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    ASSERT_EQ(server.Requests().size(), 3u);
    // Once the lock is lifted, the third request goes out at once with the new token and needs no
    // new challenge.
    EXPECT_EQ(HeaderValue(server.Requests()[2], "Authorization"), "Basic " + Basic("bob", "right"));
}

TEST(Authentication, AutoLoginEndsAChallengedCallAtOnce)
{
    // A single scripted answer: a 401 that offers Basic.
    ScriptedServer server({{"HTTP/1.1 401 U\r\nWWW-Authenticate: Basic\r\nContent-Length: 0\r\n\r\n", false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    // With the auto-logon policy set this way and no credentials applied, the challenge cannot be
    // answered.
    client->SetAutologonPolicy(true, false);
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 401);
    // The call ends with the 401 after one request, and the next call makes no attempt.
    EXPECT_EQ(server.Requests().size(), 1u);
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNoAttemptMade);
}

// After a credential change the very next request carries the new
// credentials; after switching to auto-login it carries none.
TEST(Authentication, ChangedCredentialsReplaceTheOldOnesAtOnce)
{
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    // One challenge and four 200 answers serve four calls, five requests in all.
    ScriptedServer server({{"HTTP/1.1 401 U\r\nWWW-Authenticate: Basic\r\nContent-Length: 0\r\n\r\n", false},
                           {ok, false},
                           {ok, false},
                           {ok, false},
                           {ok, false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    client->ApplyCredentials(L"old", L"secret1");
    HttpClient::SendRequestResult result;
    // Call one: a bare request draws the 401, and the retry carries the old credentials.
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    // Call two carries the old credentials from its first request, without a new challenge.
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    // When a domain is given, the user in the token is the domain and the name joined by a
    // backslash.
    client->ApplyCredentials(L"DOM", L"new", L"secret2");
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    // After this switch the fourth call's request carries no Authorization header.
    client->SetAutologonPolicy(true, true);
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(HeaderValue(requests[1], "Authorization"), "Basic " + Basic("old", "secret1"));
    EXPECT_EQ(HeaderValue(requests[2], "Authorization"), "Basic " + Basic("old", "secret1"));
    EXPECT_EQ(HeaderValue(requests[3], "Authorization"), "Basic " + Basic("DOM\\new", "secret2"));
    EXPECT_EQ(HeaderValue(requests[4], "Authorization"), "<none>");
    // The old token must appear nowhere in the last two requests, whether in a header or
    // elsewhere.
    for (const std::string& request : {requests[3], requests[4]})
        EXPECT_EQ(request.find(Basic("old", "secret1")), std::string::npos);
}

// ---------------------------------------------------------------------------
// The request text.

TEST(RequestText, IsWrittenAsGiven)
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    // The base path given at creation is put in front of each call's path.
    SmartPtr<HttpClient> client = HttpClient::CreateOne(nullptr, L"127.0.0.1", L"/base", server.Port(), false);
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestArgument("a", "1");
    message->AddRequestArgument("b", "x y");
    message->AddRequestHeader("Accept", "text/xml");
    message->AccessRequestBody()->SetMessage("abc", 3);
    ASSERT_EQ(client->SendRequest(L"/Browse.svc", eHttpVerb_POST, message), HttpClient::eResponseReceived);

    // The expected query is rebuilt from the arguments in the order the message stores them, so
    // the check holds for whatever order the container keeps. Each pair goes in verbatim, the
    // space of "x y" included, after "?" for the first and "&" for the rest.
    std::string query;
    for (const auto& argument : *message->AccessRequestArguments())
        query += (query.empty() ? "?" : "&") + argument.first + "=" + argument.second;
    const std::string request = server.Requests().at(0);
    // The request line must be the verb, the base path joined to the call's path, the query, and
    // HTTP/1.0.
    EXPECT_EQ(request.substr(0, request.find("\r\n") + 2), "POST /base/Browse.svc" + query + " HTTP/1.0\r\n");
    EXPECT_EQ(HeaderValue(request, "Accept"), "text/xml");
    // The 3-byte body sets Content-Length. Keep-alive is asked for by default, and without
    // credentials there is no Authorization header.
    EXPECT_EQ(HeaderValue(request, "Content-Length"), "3");
    EXPECT_EQ(HeaderValue(request, "Connection"), "keep-alive");
    EXPECT_EQ(HeaderValue(request, "Authorization"), "<none>");
    // The last 7 bytes are the blank line's 4 bytes followed by the 3-byte body.
    EXPECT_EQ(request.substr(request.size() - 7), "\r\n\r\nabc");
}

TEST(RequestText, EmptyPathIsSlashAndOwnConnectionHeaderWins)
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestHeader("connection", "close");
    // An empty path must go out as "/"; "GET / HTTP/1.0\r\n" is exactly the first 16 bytes.
    ASSERT_EQ(client->SendRequest(L"", eHttpVerb_GET, message), HttpClient::eResponseReceived);
    const std::string request = server.Requests().at(0);
    EXPECT_EQ(request.substr(0, 16), "GET / HTTP/1.0\r\n");
    // The caller's own Connection header, in its own case, replaces the default keep-alive line
    // instead of joining it.
    EXPECT_EQ(request.find("Connection: keep-alive"), std::string::npos);
    EXPECT_NE(request.find("connection: close\r\n"), std::string::npos);
}

TEST(RequestText, HostLineFollowsTheRequestLineUnlessTheCallerGivesOne)
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false},
                           {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    Get(client, result, L"/svc");
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestHeader("host", "site.example");
    ASSERT_EQ(client->SendRequest(L"/svc", eHttpVerb_GET, message), HttpClient::eResponseReceived);

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string head = "GET /svc HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
    EXPECT_EQ(requests[0].substr(0, head.size()), head);
    // find is case-sensitive, so this checks only that no default "Host:" line was added beside
    // the caller's "host".
    EXPECT_EQ(requests[1].find("\r\nHost:"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("\r\nhost: site.example\r\n"), std::string::npos) << requests[1];
}

struct HostCase {
    const char* name;
    const char* url;       // {port} stands for the port the server listens on
    const char* address;   // where the server listens
    int port;              // 0: a free one
    const char* host;      // the Host header expected
};

void PrintTo(const HostCase& c, std::ostream* os)
{
    *os << c.name;
}

// Replaces only the first "{port}" (6 bytes) with the number; text without one comes back
// unchanged.
std::string WithPort(std::string text, int port)
{
    const size_t at = text.find("{port}");
    return at == std::string::npos ? text : text.replace(at, 6, std::to_string(port));
}

// Why the kernel refuses this process the port, or "" when it may listen
// there: below the first unprivileged port, binding needs
// CAP_NET_BIND_SERVICE, whatever the user.
std::string NoPrivilegeFor(int port)
{
    // The lowest port an unprivileged process may bind. An empty read falls back to 1024.
    const std::string start = ReadFile("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    const int firstFree = start.empty() ? 1024 : std::atoi(start.c_str());
    // Port 0 asks for any free port, which never needs privilege.
    if (port == 0 || port >= firstFree)
        return "";
    const std::string status = ReadFile("/proc/self/status");
    // "\nCapEff:" is 8 bytes, so the hexadecimal parse starts right after the colon, and strtoull
    // skips the blank before the digits. A missing line counts as no effective capabilities.
    const size_t at = status.find("\nCapEff:");
    const unsigned long long effective =
        at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 8, nullptr, 16);
    // For example, with port 80, a first unprivileged port of 1024 and CapEff 0, the bit is clear
    // and the reason text is returned.
    if (effective & (1ull << CAP_NET_BIND_SERVICE))
        return "";
    return "port " + std::to_string(port) + " is privileged here (ports below " + std::to_string(firstFree) +
           " need CAP_NET_BIND_SERVICE, which this process, uid " + std::to_string(geteuid()) + ", lacks)";
}

class HostHeader : public ::testing::TestWithParam<HostCase> {};

// The URL's host reaches the server, an IPv6 address without its brackets
// for the connection and with them in the Host header, which names the port
// unless it is the scheme's own.
TEST_P(HostHeader, NamesTheUrlsHostAndPort)
{
    // Each row listens for itself and hands the socket to the server. If listening fails, the test
    // skips when the port needs a capability the process lacks or IPv6 loopback is absent, and
    // fails for any other cause.
    const HostCase& c = GetParam();
    int port = 0;
    const TestSocket listening = ListenAt(c.address, c.port, port);
    if (listening == kNoSocket) {
        // errno is saved first, because NoPrivilegeFor reads files and may change it.
        const int error = errno;
        const std::string lacking = NoPrivilegeFor(c.port);
        if (!lacking.empty())
            GTEST_SKIP() << lacking;
        if (std::string(c.address) == "::1" && (error == EADDRNOTAVAIL || error == EAFNOSUPPORT))
            GTEST_SKIP() << "this machine has no IPv6 loopback";
        // Anything else, a port taken above all, is a fault of the run.
        FAIL() << "cannot listen on " << c.address << " port " << c.port << ": " << strerror(error);
    }
    // The server takes over the listening socket together with the port it was given.
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}}, listening, port);
    RecordingLogger log;
    // The URL carries no credentials, so the client must take host, brackets and port from the URL
    // alone.
    SmartPtr<HttpClient> client = HttpClient::CreateOneFromURL(&log, Wide(WithPort(c.url, port)), L"", L"", false);
    ASSERT_TRUE(client);
    client->SetTimeouts(1000, 5000, 5000, 5000);
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    // On failure, the client's own reason and the log show where the connection failed.
    ASSERT_EQ(result, HttpClient::eResponseReceived) << client->GetFailureReason() << "\n" << log.All();
    EXPECT_EQ(BodyText(message), "ok");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The whole header block is fixed: Host, then Content-Length 0, then Connection keep-alive, in
    // that order.
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n\r\n")),
              "GET /svc/x HTTP/1.0\r\nHost: " + WithPort(c.host, port) +
                  "\r\nContent-Length: 0\r\nConnection: keep-alive");
}

// Rows on port 80 use the scheme's default, so their Host header names no port whether or not the
// URL spells it out.
INSTANTIATE_TEST_SUITE_P(
    Table, HostHeader,
    // ctest runs the rows at once: each that listens on port 80 has an
    // address of its own, and no other case listens on [::1]:80.
    ::testing::Values(HostCase{"Address", "http://127.0.0.1:{port}/svc", "127.0.0.1", 0, "127.0.0.1:{port}"},
                      HostCase{"Ipv6", "http://[::1]:{port}/svc", "::1", 0, "[::1]:{port}"},
                      HostCase{"DefaultPortLeftOut", "http://127.42.0.7/svc", "127.42.0.7", 80, "127.42.0.7"},
                      HostCase{"DefaultPortGivenLeftOut", "http://127.42.0.8:80/svc", "127.42.0.8", 80, "127.42.0.8"},
                      HostCase{"Ipv6DefaultPort", "http://[::1]/svc", "::1", 80, "[::1]"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST(RequestText, ReasonsNameAnIpv6ServerInBrackets)
{
    int port = 0;
    // The probe finds a free port on IPv6 loopback and closes it again, so the client's connect
    // there is expected to be refused.
    const TestSocket probe = ListenAt("::1", 0, port);
    if (probe == kNoSocket)
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    CloseSocket(probe);
    SmartPtr<HttpClient> client =
        HttpClient::CreateOneFromURL(nullptr, Wide("http://[::1]:" + std::to_string(port) + "/svc"), L"", L"", false);
    ASSERT_TRUE(client);
    HttpClient::SendRequestResult result;
    Get(client, result);
    // A connection that never opened is reported as eNotInitialized. The reason puts the IPv6
    // address in brackets before the port.
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    EXPECT_EQ(client->GetFailureReason(), "connection refused by [::1]:" + std::to_string(port));
}

struct InjectionCase {
    const char* name;
    std::wstring url;
    std::string headerName;
    std::string headerValue;
    std::string argument;
    const char* refusal;
    // Last and defaulted, so rows without a base path can leave it out.
    std::wstring basePath = L"";
};

void PrintTo(const InjectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Injection : public ::testing::TestWithParam<InjectionCase> {};

// Each row must fail with eFailedToSendRequest before any connection is made. The warning and the
// failure reason carry the same refusal text.
TEST_P(Injection, IsRefusedBeforeAnythingIsSent)
{
    const InjectionCase& c = GetParam();
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", c.basePath, server.Port(), false);
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestHeader(c.headerName, c.headerValue);
    // An argument, under the name "q", is added only for rows that test one.
    if (!c.argument.empty())
        message->AddRequestArgument("q", c.argument);
    EXPECT_EQ(client->SendRequest(c.url, eHttpVerb_GET, message), HttpClient::eFailedToSendRequest);
    EXPECT_TRUE(log.Logged(std::string("warning: Attempt to send HTTP request failed with error: ") + c.refusal))
        << log.All();
    EXPECT_EQ(client->GetFailureReason(), std::string("not sent: ") + c.refusal);
    // Zero connections shows that the refusal comes before connecting.
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(message->StatusCodeValue(), 0);
}

// Text for a line break or zero byte in the path, a header name or value, an argument or the base
// path.
const char kLineBreak[] = "request path or header contains a carriage return, line feed or zero byte";
// Text for a space, tab, other control byte or DEL in the path or the base path.
const char kPathCharacter[] = "request path contains a space or control character";

// ValueNul and UrlNul build their strings with an explicit length; a plain literal would end at
// the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Injection,
    ::testing::Values(InjectionCase{"ValueCRLF", L"/x", "X-A", "v\r\nX-Evil: 1", "", kLineBreak},
                      InjectionCase{"ValueLF", L"/x", "X-A", "v\nX-Evil: 1", "", kLineBreak},
                      InjectionCase{"NameCR", L"/x", "X-A\rB", "v", "", kLineBreak},
                      InjectionCase{"ValueNul", L"/x", "X-A", std::string("v\0w", 3), "", kLineBreak},
                      InjectionCase{"UrlCRLF", L"/x HTTP/1.0\r\nX-Evil: 1\r\n", "X-A", "v", "", kLineBreak},
                      InjectionCase{"UrlNul", std::wstring(L"/x\0y", 4), "X-A", "v", "", kLineBreak},
                      InjectionCase{"ArgumentLF", L"/x", "X-A", "v", "a\nb", kLineBreak},
                      InjectionCase{"UrlSpace", L"/x HTTP/1.1", "X-A", "v", "", kPathCharacter},
                      InjectionCase{"UrlTab", L"/x\ty", "X-A", "v", "", kPathCharacter},
                      InjectionCase{"UrlEscape", L"/x\x1by", "X-A", "v", "", kPathCharacter},
                      InjectionCase{"UrlDelete", L"/x\x7fy", "X-A", "v", "", kPathCharacter},
                      InjectionCase{"BasePathSpace", L"/x", "X-A", "v", "", kPathCharacter, L"/a b"},
                      InjectionCase{"BasePathCRLF", L"/x", "X-A", "v", "", kLineBreak, L"/a\r\nX-Evil: 1"}),
    [](const ::testing::TestParamInfo<InjectionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Body cipher.

const std::string kCipherKey = "0123456789abcdef0123456789ABCDEF-test-key";

// Encrypts a copy with the same key the client gets, so expected ciphertexts can be compared byte
// for byte.
std::string Encrypted(const std::string& plain)
{
    std::string text = plain;
    Crypt_AES_256(kCipherKey).EncryptInPlace(text, 0);
    return text;
}

// A client created with the body cipher on but given no key must refuse to send and never connect.
TEST(BodyCipher, WithoutKeyNothingIsSent)
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port(), true);
    HttpClient::SendRequestResult result;
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eFailedToSendRequest);
    EXPECT_TRUE(log.Has("warning", "no body-cipher key")) << log.All();
    EXPECT_EQ(server.Connections(), 0);

    // Suppressed encryption needs no key.
    client->SuppressInternalEncyption(true);
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    // This is the only request the server saw, because the first call never connected; with the
    // cipher suppressed it carries no KXCRT header.
    EXPECT_EQ(HeaderValue(server.Requests().at(0), "KXCRT"), "<none>");
}

TEST(BodyCipher, EncryptsRequestsAndDecryptsMarkedAnswers)
{
    const std::string answer = Encrypted("secret answer text");
    // Four answers follow in order: an encrypted body marked "aes256", a 17-byte body marked
    // "AES256", an encrypted body marked twice, and an unmarked empty answer.
    ScriptedServer server(
        {{"HTTP/1.1 200 OK\r\nKXCRT: aes256\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer,
          false},
         {"HTTP/1.1 200 OK\r\nKXCRT: AES256\r\nContent-Length: 17\r\n\r\n0123456789abcdefg", false},
         {"HTTP/1.1 200 OK\r\nKXCRT: aes256\r\nKXCRT: aes256\r\nContent-Length: " + std::to_string(answer.size()) +
              "\r\n\r\n" + answer,
          false},
         {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port(), true);
    client->SetInternalEncryptionKey(kCipherKey);

    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AccessRequestBody()->SetMessage("hello", 5);
    // The answer marked in lower case is decrypted back to its text.
    ASSERT_EQ(client->SendRequest(L"/x", eHttpVerb_POST, message), HttpClient::eResponseReceived);
    EXPECT_EQ(BodyText(message), "secret answer text");
    std::string request = server.Requests().at(0);
    // The request is marked in upper case. Its 5-byte body goes out as 16 bytes, the encrypted
    // form of "hello".
    EXPECT_EQ(HeaderValue(request, "KXCRT"), "AES256");
    EXPECT_EQ(HeaderValue(request, "Content-Length"), "16");
    EXPECT_EQ(request.substr(request.size() - 16), Encrypted("hello"));

    // A length that cannot be a ciphertext, and a doubled marker, stay as received.
    HttpClient::SendRequestResult result;
    message = Get(client, result);
    EXPECT_EQ(BodyText(message), "0123456789abcdefg");
    message = Get(client, result);
    EXPECT_EQ(BodyText(message), answer);

    // An empty body is marked and stays empty.
    message = Get(client, result);
    request = server.Requests().at(3);
    EXPECT_EQ(HeaderValue(request, "KXCRT"), "AES256");
    // Content-Length 0 shows that nothing was added to the empty body.
    EXPECT_EQ(HeaderValue(request, "Content-Length"), "0");
}

// A key alone does not turn the cipher on. A client created without it sends no marker and leaves
// a marked answer as received.
TEST(BodyCipher, AnswerToAClientWithoutEncryptionIsNotDecrypted)
{
    const std::string answer = Encrypted("secret answer text");
    ScriptedServer server(
        {{"HTTP/1.1 200 OK\r\nKXCRT: aes256\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer}});
    // The last argument of LocalClient is the one that turned the cipher on in the tests above.
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port(), false);
    client->SetInternalEncryptionKey(kCipherKey);
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(BodyText(message), answer);
    EXPECT_EQ(HeaderValue(server.Requests().at(0), "KXCRT"), "<none>");
}

// ---------------------------------------------------------------------------
// Connections.

TEST(Connection, KeptAliveConnectionCarriesManyRequests)
{
    // Five identical answers meet five GETs.
    std::vector<ScriptedAnswer> script(5, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false});
    ScriptedServer server(script);
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    for (int i = 0; i < 5; ++i) {
        HttpClient::SendRequestResult result;
        SmartPtr<HttpMessage> message = Get(client, result);
        ASSERT_EQ(result, HttpClient::eResponseReceived);
        EXPECT_EQ(BodyText(message), "ok");
    }
    // A single connection for five calls shows that the connection is kept between calls.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(Connection, ServerClosingAKeptConnectionIsNoticedBeforeSending)
{
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true},
                           {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes", true}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    // Waiting until the server has closed its end lets the client's check before writing see the
    // close, so no request is lost to it.
    ASSERT_TRUE(server.WaitClosed(1));
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(BodyText(message), "yes");
    EXPECT_EQ(server.Connections(), 2);
    // Two requests in all: nothing was written into the closed connection.
    EXPECT_EQ(server.Requests().size(), 2u);
}

// A kept connection that the server ends as the next request arrives (its
// idle time-out, a proxy that closes after each answer without saying so):
// the stale check before writing cannot see it. The request goes once more,
// on a new connection, when its write failed, or when the end came at once
// and no byte of an answer came; every other failure stays one attempt, for
// the server may have acted on the request. Each call is the same POST, so
// every request the server read must be the first one byte for byte.
struct KeptLossCase {
    const char* name;
    std::vector<ScriptedAnswer> script;  // the first call's answer, then the second call's
    size_t bodySize;                     // of the request
    HttpClient::SendRequestResult result;
    std::string reason;                  // of the second call; "{port}" stands for the server's port
    int connections;                     // the server accepted
    int requests;                        // the server read
    const char* resent;                  // what the warning and the resend reason say happened, after
                                         // "was "; alternatives split by '|'; null: not resent
    int receiveMs = 5000;
    int mostMs = 0;                      // the second call takes less than this; 0: twice receiveMs
};

void PrintTo(const KeptLossCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeptConnectionLost : public ::testing::TestWithParam<KeptLossCase> {};

TEST_P(KeptConnectionLost, ResendsOnlyWhatNoAnswerBegan)
{
    // Each row's first call succeeds on a kept connection. The second call meets the row's loss
    // and is checked for its result, failure reason, resend warning and reason, duration, and the
    // server's connections and requests.
    const KeptLossCase& c = GetParam();
    ScriptedServer server(c.script);
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    // The fourth value is the receive wait; TimedOut's 300 shows up in its reason as "no answer
    // within 300 ms".
    client->SetTimeouts(1000, 5000, 5000, c.receiveMs);
    const std::string body(c.bodySize, 'b');
    // A fresh message with the same body each time, so every request the server reads must be
    // byte-identical.
    const auto post = [&](HttpClient::SendRequestResult& result) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        message->AccessRequestBody()->SetMessage(body.data(), body.size());
        result = client->SendRequest(L"/x", eHttpVerb_POST, message);
        return message;
    };
    HttpClient::SendRequestResult result;
    post(result);
    ASSERT_EQ(result, HttpClient::eResponseReceived) << log.All();

    // Only the second call is timed.
    const auto start = std::chrono::steady_clock::now();
    SmartPtr<HttpMessage> message = post(result);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, c.result) << HttpClient::SendRequestResultString(result) << "\n" << log.All();
    std::string reason = c.reason;
    const size_t at = reason.find("{port}");
    if (at != std::string::npos)
        reason.replace(at, 6, std::to_string(server.Port()));
    // The reason is compared as a prefix after "{port}" becomes the server's port. An empty reason
    // matches any text here, so the block below checks success in full.
    EXPECT_EQ(client->GetFailureReason().substr(0, reason.size()), reason) << client->GetFailureReason();
    if (reason.empty()) {
        EXPECT_EQ(client->GetFailureReason(), "");
        EXPECT_EQ(message->StatusCodeValue(), 200);
        EXPECT_EQ(BodyText(message), "yes");
    }
    // A resent call logs exactly one such warning, and a call that was not resent logs none.
    EXPECT_EQ(log.Count("warning", "Kept-alive connection was "), c.resent ? 1 : 0) << log.All();
    // A plain connection's failures name no TLS call.
    EXPECT_FALSE(log.Has("error", "BIO_") || log.Has("warning", "BIO_")) << log.All();
    if (c.resent) {
        // The warning, and the reason the client keeps for its user, say what
        // happened; only a copy that went out whole was sent again.
        const std::string then = c.result == HttpClient::eFailedToSendRequest
                                     ? "; sending the request again on a new connection failed"
                                     : "; the request was sent again on a new connection";
        bool said = false;
        std::string what;
        // resent may list alternatives split by '|', and one of them must match both the logged
        // warning and the client's resend reason. kLostWhileSent gives two: reset and closed.
        for (std::istringstream alternatives(c.resent); std::getline(alternatives, what, '|');) {
            said = said || (log.Logged("warning: Kept-alive connection was " + what +
                                       "; sending HTTP request again on a new connection") &&
                            client->GetResendReason() == "the kept-alive connection was " + what + then);
        }
        EXPECT_TRUE(said) << c.resent << "\n" << client->GetResendReason() << "\n" << log.All();
    } else {
        EXPECT_EQ(client->GetResendReason(), "");
    }
    // A time-out is waited for once, and a resend takes nothing from it.
    const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    // Only rows whose reason is a time-out get a bound: mostMs, or twice the receive wait. For
    // ResendWaitsOnlyWhatIsLeft that is 1000 + 250 - 10 = 1240 ms.
    if (reason.rfind("no answer within", 0) == 0) {
        EXPECT_LT(tookMs, c.mostMs ? c.mostMs : 2 * c.receiveMs);
    }

    // The server cannot accept while it holds a silent answer; a resend
    // would find it there.
    EXPECT_EQ(server.Connections(), c.connections);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(static_cast<int>(requests.size()), c.requests);
    // Every later request must equal the first byte for byte, headers and body.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_TRUE(requests[i] == requests[0]) << "request " << i << " differs from the first";
    // The body length is what follows the blank line, for example 5 bytes in the small rows.
    EXPECT_EQ(requests[0].size() - requests[0].find("\r\n\r\n") - 4, c.bodySize);
}

// Kept answers for the first call and for a resend; the "yes" body tells a resend's answer apart
// from the first call's.
const std::string kKeptOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
const std::string kKeptYes = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes";
// Failure reason when the server closes without answering and no resend follows.
const char kNoAnswer[] = "the server closed the connection without answering";

// Far more than the socket buffers hold while the server reads nothing.
const size_t kLargeBody = size_t(16) << 20;
// What happened to the kept connection, as the resend warning says it.
const char kClosed[] = "closed by the server before any answer";
const char kReset[] = "reset by the server before any answer";
// Whether the system reports the reset or the closed pipe first varies.
const char kLostWhileSent[] = "reset by the server while the request was sent|"
                              "closed by the server while the request was sent";
// Longer than a server's idle close takes to meet a request.
const int kHeldMs = 1200;
// Halfway into the loss window: a late close and a late end of the call
// have about the same room on a loaded machine.
const int kLostAfterMs = 250;
// Bytes a second: kLargeBody takes about four seconds to write.
const size_t kSlowReadPace = size_t(4) << 20;

// In the large-body rows, 16 MiB at 4 MiB a second takes about 4 s to reach the server, which is
// longer than their 3000 ms receive wait. They pass only if the wait starts after the copy's last
// byte. In NewConnectionClosedWithoutAnswer the second call runs on a new connection, and a loss
// there is not resent.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptConnectionLost,
    ::testing::Values(
        // Resent once, on a new connection.
        KeptLossCase{"ClosedWithoutAnswer", {Kept(kKeptOk), {""}, Kept(kKeptYes)}, 5,
                     HttpClient::eResponseReceived, "", 2, 3, kClosed},
        KeptLossCase{"ResetWithoutAnswer", {Kept(kKeptOk), ResetWithoutAnswer(), Kept(kKeptYes)}, 5,
                     HttpClient::eResponseReceived, "", 2, 3, kReset},
        KeptLossCase{"ClosedAsTheRequestArrived", {Kept(kKeptOk), ClosedUnread(), Kept(kKeptYes)}, 5,
                     HttpClient::eResponseReceived, "", 2, 2, kReset},
        KeptLossCase{"ClosedWhileTheRequestIsWritten", {Kept(kKeptOk), ClosedUnread(), Kept(kKeptYes)}, kLargeBody,
                     HttpClient::eResponseReceived, "", 2, 2, kLostWhileSent},
        // The resend fails the same way: today's failure, after two attempts.
        KeptLossCase{"ResendClosedToo", {Kept(kKeptOk), {""}, {""}}, 5, HttpClient::eFailedToReceiveResponse,
                     kNoAnswer, 2, 3, kClosed},
        KeptLossCase{"ResendWriteResetToo", {Kept(kKeptOk), ClosedUnread(), ClosedUnread()}, kLargeBody,
                     HttpClient::eFailedToSendRequest, "sending the request to 127.0.0.1:{port} failed: send failed", 2,
                     1, kLostWhileSent},
        // The resend waits only for what the lost copy left of the receive
        // time-out. One that waited the whole time-out again would end the
        // call no sooner than the hold and the time-out together (less what
        // the millisecond clocks round away): that sum bounds the call, and
        // the delays of a loaded machine have the hold's room.
        KeptLossCase{"ResendWaitsOnlyWhatIsLeft", {Kept(kKeptOk), DroppedAfter(kLostAfterMs), Silent()}, 5,
                     HttpClient::eFailedToReceiveResponse, "no answer within 1000 ms", 2, 3, kClosed, 1000,
                     1000 + kLostAfterMs - 10},
        // ... counted from the resent copy's own last byte: its writing
        // takes nothing from the wait for its answer.
        KeptLossCase{"ResentCopyWrittenSlowlyIsAnswered",
                     {Kept(kKeptOk), ClosedUnread(), ReadSlowly(kKeptYes, kSlowReadPace)}, kLargeBody,
                     HttpClient::eResponseReceived, "", 2, 2, kLostWhileSent, 3000},
        KeptLossCase{"ResentCopyAfterALostAnswerWrittenSlowlyIsAnswered",
                     {Kept(kKeptOk), {""}, ReadSlowly(kKeptYes, kSlowReadPace)}, kLargeBody,
                     HttpClient::eResponseReceived, "", 2, 3, kClosed, 3000},
        // Not resent.
        KeptLossCase{"NewConnectionClosedWithoutAnswer",
                     {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}, {""}, Kept(kKeptYes)}, 5,
                     HttpClient::eFailedToReceiveResponse, kNoAnswer, 2, 2, nullptr},
        KeptLossCase{"AnswerBeganAndWasCut", {Kept(kKeptOk), {"HTTP/1.1 20"}, Kept(kKeptYes)}, 5,
                     HttpClient::eFailedToQueryResponseHeaders,
                     "the server closed the connection before the answer's headers were complete", 1, 2, nullptr},
        KeptLossCase{"TimedOut", {Kept(kKeptOk), Silent(), Kept(kKeptYes)}, 5, HttpClient::eFailedToReceiveResponse,
                     "no answer within 300 ms", 1, 2, nullptr, 300},
        // A server that held the request before it went away may have acted
        // on it (a worker recycled mid-request): a copy would act again.
        KeptLossCase{"ClosedAfterHoldingTheRequest", {Kept(kKeptOk), DroppedAfter(kHeldMs), Kept(kKeptYes)}, 5,
                     HttpClient::eFailedToReceiveResponse, kNoAnswer, 1, 2, nullptr},
        KeptLossCase{"ResetAfterHoldingTheRequest", {Kept(kKeptOk), DroppedAfter(kHeldMs, true), Kept(kKeptYes)}, 5,
                     HttpClient::eFailedToReceiveResponse, "the server reset the connection without answering", 1, 2,
                     nullptr}),
    [](const ::testing::TestParamInfo<KeptLossCase>& info) { return std::string(info.param.name); });

// What a call tells of its resend is its own: a call refused before it is
// sent keeps nothing of the last one's.
TEST(Connection, ARefusedCallKeepsNoResendReasonOfAnEarlierCall)
{
    // The second call loses its first copy and is resent, so a resend reason exists before the
    // refused call.
    ScriptedServer server({Kept(kKeptOk), {""}, Kept(kKeptYes)});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    Get(client, result);
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    ASSERT_NE(client->GetResendReason(), "");
    // A null message is refused before anything is sent.
    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, SmartPtr<HttpMessage>()), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(client->GetFailureReason(), "not sent: no message given");
    // The reason is cleared even though this call sent nothing.
    EXPECT_EQ(client->GetResendReason(), "");
}

// The resend repeats the pass it replaces: the credentials a challenge drew
// go again, and the authentication road goes on from where it stood.
struct ChallengedLossCase {
    const char* name;
    ScriptedAnswer afterResend;  // the answer to the resent request
    int status;                  // of the call
    bool lockedOut;              // the next call makes no attempt
};

void PrintTo(const ChallengedLossCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChallengedPassLost : public ::testing::TestWithParam<ChallengedLossCase> {};

TEST_P(ChallengedPassLost, ResendsTheSameCredentialsOnce)
{
    const ChallengedLossCase& c = GetParam();
    // Call one: a bare request draws the 401, the pass with credentials is lost, and the same pass
    // goes again on a new connection. The row's answer to that copy decides the status and the
    // lock-out.
    ScriptedServer server({Kept("HTTP/1.1 401 U\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n"),
                           {""}, c.afterResend, Kept(kKeptOk)});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"bob", L"secret");
    HttpClient::SendRequestResult result;
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(message->StatusCodeValue(), c.status);
    EXPECT_EQ(log.Count("warning", "Kept-alive connection was closed by the server before any answer"), 1)
        << log.All();
    // The scheme list is logged once, so the resend did not parse a challenge again.
    EXPECT_EQ(log.Count("progress", "Authorization schemes supported by the server"), 1) << log.All();
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u) << log.All();
    EXPECT_EQ(HeaderValue(requests[0], "Authorization"), "<none>");
    EXPECT_EQ(HeaderValue(requests[1], "Authorization"), "Basic " + Basic("bob", "secret"));
    // The resent copy is identical, Authorization header included.
    EXPECT_EQ(requests[2], requests[1]);
    EXPECT_EQ(server.Connections(), 2);

    Get(client, result);
    // After Accepted the next call sends the token at once; after RefusedAgain the client is
    // locked out.
    EXPECT_EQ(result == HttpClient::eNoAttemptMade, c.lockedOut);
    if (!c.lockedOut) {
        requests = server.Requests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(HeaderValue(requests[3], "Authorization"), "Basic " + Basic("bob", "secret"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChallengedPassLost,
    ::testing::Values(ChallengedLossCase{"Accepted", Kept(kKeptYes), 200, false},
                      ChallengedLossCase{"RefusedAgain",
                                         Kept("HTTP/1.1 401 U\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                              "Content-Length: 0\r\n\r\n"),
                                         401, true}),
    [](const ::testing::TestParamInfo<ChallengedLossCase>& info) { return std::string(info.param.name); });

// A call sends its request at most twice, however its passes go: a lost pass
// after the resend (here: the resent copy meets a server that now asks for
// credentials, the call starts its log-on over, and the pass that carries
// them is lost too) ends the call.
TEST(Connection, ARequestIsSentAgainOncePerCall)
{
    const std::string challenge =
        "HTTP/1.1 401 U\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n";
    // Call one gets the first answer. Call two meets a loss, a challenge to the resent copy,
    // another challenge, and then a loss of the pass with credentials; the final answer stays
    // unused.
    ScriptedServer server({Kept(kKeptOk), {""}, Kept(challenge), Kept(challenge), {""}, Kept(kKeptYes)});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"bob", L"secret");
    HttpClient::SendRequestResult result;
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived) << log.All();

    Get(client, result);
    EXPECT_EQ(result, HttpClient::eFailedToReceiveResponse) << log.All();
    EXPECT_EQ(client->GetFailureReason(), kNoAnswer);
    // Only one resend warning is logged, although two passes were lost.
    EXPECT_EQ(log.Count("warning", "Kept-alive connection was "), 1) << log.All();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u) << log.All();
    EXPECT_EQ(requests[2], requests[1]);
    EXPECT_EQ(requests[3], requests[1]);
    // The pass after the resend goes without credentials, as a call's first pass does; only the
    // next one carries them.
    EXPECT_EQ(HeaderValue(requests[3], "Authorization"), "<none>");
    EXPECT_EQ(HeaderValue(requests[4], "Authorization"), "Basic " + Basic("bob", "secret"));
    // Two connections: the second loss did not open a third.
    EXPECT_EQ(server.Connections(), 2);
}

TEST(Connection, StrayBytesAfterAnAnswerAreNotTakenForTheNextOne)
{
    // The first answer's 2-byte body is followed by extra bytes shaped like a 500 status line. The
    // second call must still see its own 200 and "yes".
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 500 Stray\r\n\r\n", false},
                           {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes", false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    HttpClient::SendRequestResult result;
    Get(client, result);
    ASSERT_EQ(result, HttpClient::eResponseReceived);
    SmartPtr<HttpMessage> message = Get(client, result);
    EXPECT_EQ(result, HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 200);
    EXPECT_EQ(BodyText(message), "yes");
}

TEST(Connection, ServerThatNeverAnswersEndsWithTheReceiveTimeout)
{
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    ScriptedServer server({silent, {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    // The 200 ms fourth value is the receive wait, so the call ends with "timed out" while the
    // server stays silent.
    client->SetTimeouts(1000, 5000, 5000, 200);
    HttpClient::SendRequestResult result;
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eFailedToReceiveResponse);
    EXPECT_TRUE(log.Has("error", "Attempt to receive HTTP response failed with error: timed out")) << log.All();
}

TEST(Connection, ClosedPortGivesNotInitialized)
{
    // Nothing in the test listens on this port, so the connect is refused and the call reports
    // eNotInitialized.
    const int port = FreePort();
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, static_cast<unsigned short>(port));
    HttpClient::SendRequestResult result;
    Get(client, result);
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    // The expected text spans three log lines: the failure, the server, and the error.
    EXPECT_TRUE(log.Has("error", "Failed to open client connection\nServer URL: 127.0.0.1\nError: Error opening "
                                 "connection"))
        << log.All();
}

// The first connection already runs under the configured time-outs: a TLS
// handshake with a peer that never answers ends after them, not after the
// creation defaults of a minute.
TEST(Connection, FirstConnectionHonoursConfiguredTimeouts)
{
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    ScriptedServer server({silent});
    RecordingLogger log;
    HttpClient::SendRequestResult result;
    // The shared TLS context, whose certificate loading is no part of the
    // bound, is made first and kept by a client that stays.
    SmartPtr<HttpClient> keeper =
        HttpClient::CreateOneSecure(nullptr, L"127.0.0.1", L"", static_cast<unsigned short>(FreePort()), false);
    // The connect to a free port fails, but the TLS context it built stays with the client that
    // keeps it.
    Get(keeper, result);
    ASSERT_EQ(result, HttpClient::eNotInitialized);
    SmartPtr<HttpClient> client =
        HttpClient::CreateOneSecure(&log, L"127.0.0.1", L"", server.Port(), false);
    client->SetTimeouts(100, 200, 1000, 1000);
    const auto start = std::chrono::steady_clock::now();
    Get(client, result);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    // The log must name a timed-out connection open, not a failure reported later in the call.
    EXPECT_TRUE(log.Has("error", "Error opening connection: timed out")) << log.All();
    // 300 ms of resolve and connect time, with room for a loaded machine.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 900);
}

// Descriptors above FD_SETSIZE work: the waits do not use fd_set.
TEST(Connection, SocketNumbersAbove1024Work)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Fewer than 1200 allowed descriptors leave no room to push sockets past 1100.
    if (limit.rlim_max < 1200)
        GTEST_SKIP() << "descriptor limit too low";
    const rlimit saved = limit;
    // The soft limit rises to the hard limit, capped at 4096.
    limit.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> filler;
    // Opens /dev/null until a descriptor reaches 1100, so the sockets of the server and the client
    // get numbers above the 1024 of FD_SETSIZE. A failed open ends the loop early.
    for (int fd = open("/dev/null", O_RDONLY); fd >= 0 && fd < 1100; fd = open("/dev/null", O_RDONLY))
        filler.push_back(fd);

    {
        // The scope closes the server and the client before the fillers are closed and the limit
        // is restored.
        ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
        SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
        HttpClient::SendRequestResult result;
        SmartPtr<HttpMessage> message = Get(client, result);
        EXPECT_EQ(result, HttpClient::eResponseReceived);
        EXPECT_EQ(BodyText(message), "ok");
    }
    for (int fd : filler)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(Connection, HeadAnswerHasNoBodyToWaitFor)
{
    // The HEAD answer declares 1000 bytes but sends none, and the next answer waits on the same
    // connection.
    ScriptedServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", false},
                           {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false}});
    SmartPtr<HttpClient> client = LocalClient(nullptr, server.Port());
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    EXPECT_EQ(client->SendRequest(L"/x", eHttpVerb_HEAD, message), HttpClient::eResponseReceived);
    // The HEAD call must end without waiting for the declared body.
    EXPECT_EQ(BodyText(message), "");
    HttpClient::SendRequestResult result;
    message = Get(client, result);
    EXPECT_EQ(BodyText(message), "ok");
    // One connection for both calls shows that no byte of the second answer was taken as the HEAD
    // body.
    EXPECT_EQ(server.Connections(), 1);
}

}  // namespace
