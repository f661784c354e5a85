// The WinHTTP client against a scripted loopback server on a thread of the
// test program.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hvxCryptoAES.h"
#include "hvxCryptoDigest.h"
#include "../hvxHttpClientTestSupport.h"
#include "hvxStepServerWin.h"
#include "windows/hvxWineWin.h"

using namespace hvx::test;

namespace {

// Drives the WinHTTP-backed HttpClient against ScriptedServer and StepServer instances listening
// on loopback, and checks both the raw requests those servers record and what the client reports
// back. Small helpers build scripted answers, reproduce the body cipher, and pick the request
// line, a header or the body out of a recorded request. Each test creates its server before the
// client so the port is known, then sends requests, and only afterwards reads server.Requests(),
// whose entries follow the order of the SendRequest calls. kKey is the one key both the client and
// the Encrypted helper use, so the expected ciphertext matches what the client sends or decrypts.
const std::string kKey = "a body-cipher key for the loopback tests only";

// Builds a complete HTTP/1.1 answer. Extra header lines are pasted verbatim before Content-Length,
// so each must end in CRLF. Content-Length is always computed from the body, e.g. Answer(200,
// "OK", "", "ok") carries Content-Length: 2.
std::string Answer(int status, const std::string& reason, const std::string& headers = "",
                   const std::string& body = "")
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Wraps raw bytes as a scripted answer with closeAfter false, so the server does not close the
// connection after sending it.
ScriptedAnswer Keep(const std::string& bytes)
{
    ScriptedAnswer answer;
    answer.bytes = bytes;
    answer.closeAfter = false;
    return answer;
}

// Encrypts a copy of text with the shared key at offset 0, giving exactly the bytes the client
// should send or decrypt.
std::string Encrypted(std::string text)
{
    Crypt_AES_256(kKey).EncryptInPlace(text, 0);
    return text;
}

// Base64 of "user:password", the credential part of a Basic Authorization header.
std::string Basic(const std::string& user, const std::string& password)
{
    std::string encoded;
    Insecure::Crypto_Base64::Encode(user + ":" + password, &encoded);
    return encoded;
}

// The value of the first header of that name in a raw request, or "(none)".
std::string HeaderOf(const std::string& request, const std::string& name)
{
    // The CRLF prefix means only header lines can match, never the request line. The comparison
    // ignores case, and the first match wins.
    const std::string key = "\r\n" + name + ":";
    size_t at = std::string::npos;
    for (size_t i = 0; i + key.size() <= request.size(); ++i) {
        if (_strnicmp(request.c_str() + i, key.c_str(), key.size()) == 0) {
            at = i + key.size();
            break;
        }
    }
    if (at == std::string::npos)
        return "(none)";
    // Spaces after the colon are skipped; trailing spaces stay in the value.
    while (at < request.size() && request[at] == ' ')
        ++at;
    // If the value is on a last line with no CRLF, find returns npos and the value runs to the end
    // of the request.
    return request.substr(at, request.find("\r\n", at) - at);
}

std::string RequestLine(const std::string& request)
{
    // Everything before the first CRLF, or the whole request if there is none.
    return request.substr(0, request.find("\r\n"));
}

std::string BodyOf(const std::string& request)
{
    // The body starts after the first blank line; a request without one yields an empty body.
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

SmartPtr<HttpMessage> Message(const std::string& body = "")
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    // An empty body leaves the request body untouched, so Message() sends no body bytes.
    if (!body.empty())
        message->AccessRequestBody()->SetMessage(body.data(), body.size());
    return message;
}

TEST(WinHttpClient, RequestLineCarriesBasePathArgumentsAndUserAgent)
{
    // Three kept-open answers, one for each of the three requests below, across both clients.
    ScriptedServer server({Keep(Answer(200, "OK")), Keep(Answer(200, "OK")), Keep(Answer(200, "OK"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"/svc", server.Port(), false);

    SmartPtr<HttpMessage> withArguments = Message();
    withArguments->AddRequestArgument("a", "1");
    withArguments->AddRequestArgument("b", "2");
    // Rebuilds the expected query by iterating the message's own arguments, so the expectation
    // follows whatever order the container keeps them in.
    std::string query;
    for (const auto& argument : *withArguments->AccessRequestArguments())
        query += (query.empty() ? "?" : "&") + argument.first + "=" + argument.second;
    ASSERT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, withArguments), HttpClient::eResponseReceived) << log.All();
    ASSERT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, Message()), HttpClient::eResponseReceived) << log.All();

    // This overload takes the User-Agent first; requests[0] shows the other overload's default
    // instead.
    SmartPtr<HttpClient> named = HttpClient::CreateOne(L"hvx-test/1", &log, L"127.0.0.1", L"/svc", server.Port(), false);
    ASSERT_EQ(named->SendRequest(L"/y", eHttpVerb_POST, Message("z")), HttpClient::eResponseReceived) << log.All();

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestLine(requests[0]), "GET /svc/x" + query + " HTTP/1.1");
    // "?a=1&b=2" is eight characters in either order, so this fails if an argument was dropped.
    EXPECT_EQ(query.size(), 8u);
    EXPECT_EQ(RequestLine(requests[1]), "GET /svc/x HTTP/1.1");
    EXPECT_EQ(HeaderOf(requests[0], "User-Agent"), "FIPS Http System Client 1.0");
    EXPECT_EQ(HeaderOf(requests[2], "User-Agent"), "hvx-test/1");
    // The one-byte body "z" is announced as Content-Length 1.
    EXPECT_EQ(HeaderOf(requests[2], "Content-Length"), "1");
    // The answer's status is written back into the message that was sent.
    EXPECT_EQ(withArguments->StatusCodeValue(), 200);
}

// An IPv6 address in the URL reaches the server, and the Host header names
// it in brackets, with the port.
TEST(WinHttpClient, Ipv6AddressInTheUrl)
{
    int port = 0;
    // Port 0 asks the system for a free port, which is written back into port. kNoSocket means ::1
    // cannot be bound, and the test is skipped rather than failed.
    const TestSocket listening = ListenAt("::1", 0, port);
    if (listening == kNoSocket)
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    // The already-bound socket and its port are handed to the server instead of it opening its
    // own.
    ScriptedServer server({{Answer(200, "OK", "", "ok")}}, listening, port);
    RecordingLogger log;
    SmartPtr<HttpClient> client =
        HttpClient::CreateOneFromURL(&log, L"http://[::1]:" + std::to_wstring(port) + L"/svc", L"", L"", false);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->GetURI(), L"http://[::1]:" + std::to_wstring(port) + L"/svc");
    SmartPtr<HttpMessage> message = Message();
    ASSERT_EQ(client->SendRequest(L"/x", eHttpVerb_GET, message), HttpClient::eResponseReceived)
        << client->GetFailureReason() << "\n" << log.All();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestLine(requests[0]), "GET /svc/x HTTP/1.1");
    // The IPv6 literal must be bracketed in Host, or its colons could not be told apart from the
    // one before the port.
    EXPECT_EQ(HeaderOf(requests[0], "Host"), "[::1]:" + std::to_string(port));
}

TEST(WinHttpClient, VerbWrappersSendTheirVerb)
{
    using Wrapper = HttpClient::SendRequestResult (HttpClient::*)(const std::wstring&, SmartPtr<HttpMessage>);
    // Each row pairs a member-function pointer with the verb it must put on the request line. Rows
    // are sent in order, so requests[i] belongs to cases[i].
    const struct {
        Wrapper wrapper;
        const char* verb;
    } cases[] = {
        {&HttpClient::Request_GET, "GET"},           {&HttpClient::Request_PUT, "PUT"},
        {&HttpClient::Request_POST, "POST"},         {&HttpClient::Request_DELETE, "DELETE"},
        {&HttpClient::Request_TRACE, "TRACE"},       {&HttpClient::Request_TRACK, "TRACK"},
        {&HttpClient::Request_MOVE, "MOVE"},         {&HttpClient::Request_COPY, "COPY"},
        {&HttpClient::Request_PROPFIND, "PROPFIND"}, {&HttpClient::Request_PROPPATCH, "PROPPATCH"},
        {&HttpClient::Request_MKCOL, "MKCOL"},       {&HttpClient::Request_LOCK, "LOCK"},
        {&HttpClient::Request_UNLOCK, "UNLOCK"},     {&HttpClient::Request_SEARCH, "SEARCH"},
        {&HttpClient::Request_HVXPARAMS, "HVXPARAMS"}, {&HttpClient::Request_HVXMAP, "HVXMAP"},
        {&HttpClient::Request_HVXREVERT, "HVXREVERT"},
    };
    std::vector<ScriptedAnswer> script;
    // One kept-open answer per row, so every wrapper call has an answer waiting.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        script.push_back(Keep(Answer(200, "OK", "", "b")));
    ScriptedServer server(script);
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    for (const auto& c : cases)
        EXPECT_EQ(((*client).*c.wrapper)(L"/v", Message()), HttpClient::eResponseReceived) << c.verb << log.All();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(RequestLine(requests[i]), std::string(cases[i].verb) + " /v HTTP/1.1");
}

TEST(WinHttpClient, BodyCipherNeedsAKeyAndMarksTheRequest)
{
    ScriptedServer server({Keep(Answer(200, "OK")), Keep(Answer(200, "OK")), Keep(Answer(200, "OK"))});
    RecordingLogger log;

    // No key: refused before anything is sent, never a key of zeros.
    SmartPtr<HttpClient> keyless = LocalClient(&log, server.Port(), true);
    // The cipher is on but no key was set, so the call fails at once.
    EXPECT_EQ(keyless->SendRequest(L"/e", eHttpVerb_POST, Message("payload")), HttpClient::eFailedToSendRequest);
    EXPECT_TRUE(log.Has("warning", "no body-cipher key is set"));
    // Zero connections proves the refusal came before any socket was opened.
    EXPECT_EQ(server.Connections(), 0);

    // A fresh client with the cipher on; this time a key is set before sending.
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port(), true);
    client->SetInternalEncryptionKey(kKey);
    ASSERT_EQ(client->SendRequest(L"/e", eHttpVerb_POST, Message("payload")), HttpClient::eResponseReceived)
        << log.All();
    // Even with an empty body the marker is sent, so it follows the client's setting, not the
    // body.
    ASSERT_EQ(client->SendRequest(L"/e", eHttpVerb_POST, Message()), HttpClient::eResponseReceived);
    SmartPtr<HttpClient> plain = LocalClient(&log, server.Port(), false);
    ASSERT_EQ(plain->SendRequest(L"/e", eHttpVerb_POST, Message()), HttpClient::eResponseReceived);

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The marker header names the cipher on every request of a cipher-enabled client.
    EXPECT_EQ(HeaderOf(requests[0], "KXCRT"), "AES256");
    EXPECT_EQ(BodyOf(requests[0]), Encrypted("payload"));
    // The 7-byte "payload" is 16 bytes on the wire, so Content-Length is computed after encryption
    // pads the body.
    EXPECT_EQ(HeaderOf(requests[0], "Content-Length"), "16");
    EXPECT_EQ(HeaderOf(requests[1], "KXCRT"), "AES256");
    EXPECT_EQ(HeaderOf(requests[1], "Content-Length"), "0");
    // A client created with the cipher off sends no marker at all.
    EXPECT_EQ(HeaderOf(requests[2], "KXCRT"), "(none)");
    EXPECT_EQ(HeaderOf(requests[2], "Content-Length"), "0");
}

TEST(WinHttpClient, MarkedAnswersAreDecrypted)
{
    const std::string secret = "the answer in clear";
    // Only one KXCRT header with the value AES256, compared without regard to case, leads to
    // decryption. Two markers, another value or no marker leave the body as received, and an empty
    // marked body stays empty.
    const struct {
        const char* what;
        std::string headers;
        std::string body;
        std::string expected;
    } cases[] = {
        {"marked", "KXCRT: AES256\r\n", Encrypted(secret), secret},
        {"marked in lower case", "kxcrt: aes256\r\n", Encrypted(secret), secret},
        {"marked twice", "KXCRT: AES256\r\nKXCRT: AES256\r\n", Encrypted(secret), Encrypted(secret)},
        {"marked, empty body", "KXCRT: AES256\r\n", "", ""},
        {"other value", "KXCRT: none\r\n", Encrypted(secret), Encrypted(secret)},
        {"not marked", "", secret, secret},
    };
    std::vector<ScriptedAnswer> script;
    for (const auto& c : cases)
        script.push_back(Keep(Answer(200, "OK", c.headers, c.body)));
    ScriptedServer server(script);
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port(), true);
    client->SetInternalEncryptionKey(kKey);
    for (const auto& c : cases) {
        // A fresh message per pass, so each body checked belongs to that case alone.
        SmartPtr<HttpMessage> message = Message("q");
        ASSERT_EQ(client->SendRequest(L"/d", eHttpVerb_POST, message), HttpClient::eResponseReceived) << c.what;
        EXPECT_EQ(BodyText(message), c.expected) << c.what;
        // The body counts as complete whether or not it was decrypted.
        EXPECT_TRUE(message->AccessResponseBody()->IsComplete()) << c.what;
    }
}

TEST(WinHttpClient, LineBreaksAndZeroBytesAreRefusedBeforeSending)
{
    // Three bytes with a zero in the middle; the length constructor keeps the byte after the NUL.
    const std::string nul("a\0b", 3);
    // Each row puts one forbidden byte into a different part of the request: the wide-string path,
    // a header name or value, or an argument.
    const struct {
        const char* what;
        std::wstring url;
        std::function<void(HttpMessage&)> fill;
    } cases[] = {
        {"CR LF in the path", L"/x\r\nX-Injected: 1", [](HttpMessage&) {}},
        {"NUL in the path", std::wstring(L"/x\0y", 4), [](HttpMessage&) {}},
        {"LF in a header value", L"/x", [](HttpMessage& m) { m.AddRequestHeader("X-A", "1\nX-B: 2"); }},
        {"CR in a header name", L"/x", [](HttpMessage& m) { m.AddRequestHeader("X-A\r", "1"); }},
        {"NUL in a header value", L"/x", [&](HttpMessage& m) { m.AddRequestHeader("X-A", nul); }},
        {"LF in an argument", L"/x", [](HttpMessage& m) { m.AddRequestArgument("a", "1\n2"); }},
    };
    // An empty script; the Connections check below shows nothing was ever sent.
    ScriptedServer server({});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    for (const auto& c : cases) {
        SmartPtr<HttpMessage> message = Message();
        c.fill(*message);
        EXPECT_EQ(client->SendRequest(c.url, eHttpVerb_GET, message), HttpClient::eFailedToSendRequest) << c.what;
    }
    EXPECT_EQ(server.Connections(), 0);
    // One warning per row: six rows, six refusals, none of them reaching the socket.
    EXPECT_EQ(log.Count("warning", "carriage return, line feed or zero byte"), 6);
}

TEST(WinHttpClient, BasicAuthenticationAnswersAChallengeAndIsPresetAfterwards)
{
    const std::string challenge = "WWW-Authenticate: Basic realm=\"loopback\"\r\n";
    // The first answer is a Basic challenge. The client retries with credentials and gets "first",
    // and the later request gets "second" without being challenged again.
    ScriptedServer server({Keep(Answer(401, "Unauthorized", challenge)), Keep(Answer(200, "OK", "", "first")),
                           Keep(Answer(200, "OK", "", "second"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"reader", L"s3cret");
    SmartPtr<HttpMessage> first = Message();
    ASSERT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, first), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(first->StatusCodeValue(), 200);
    EXPECT_EQ(BodyText(first), "first");
    SmartPtr<HttpMessage> second = Message();
    ASSERT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, second), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(BodyText(second), "second");

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The first request carries no Authorization, so credentials go out only after the server asks
    // for Basic.
    EXPECT_EQ(HeaderOf(requests[0], "Authorization"), "(none)");
    EXPECT_EQ(HeaderOf(requests[1], "Authorization"), "Basic " + Basic("reader", "s3cret"));
    // After the challenge succeeded, Basic is sent up front on the next request.
    EXPECT_EQ(HeaderOf(requests[2], "Authorization"), "Basic " + Basic("reader", "s3cret"));
    // The server's offered schemes are logged while the challenge is handled.
    EXPECT_TRUE(log.Has("progress", "Authorization schemes supported by the server: BASIC")) << log.All();
}

TEST(WinHttpClient, RefusedCredentialsBlockUntilNewOnesAreApplied)
{
    const std::string challenge = "WWW-Authenticate: Basic realm=\"loopback\"\r\n";
    // The first challenge meets the bare request and the second refuses the wrong password. The
    // 200 is reached only after new credentials are applied.
    ScriptedServer server({Keep(Answer(401, "Unauthorized", challenge)), Keep(Answer(401, "Unauthorized", challenge)),
                           Keep(Answer(200, "OK", "", "in"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    client->ApplyCredentials(L"reader", L"wrong");
    SmartPtr<HttpMessage> refused = Message();
    // A refused log-on still returns eResponseReceived, with the 401 and its complete page. The
    // failure shows only in the status and the log.
    ASSERT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, refused), HttpClient::eResponseReceived);
    EXPECT_EQ(refused->StatusCodeValue(), 401);
    EXPECT_TRUE(refused->AccessResponseBody()->IsComplete());
    EXPECT_TRUE(log.Has("error", "All supported authentication schemes tried, request failed")) << log.All();

    // The client remembers the refusal and does not try again, which the request count staying at
    // 2 confirms.
    EXPECT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, Message()), HttpClient::eNoAttemptMade);
    EXPECT_EQ(server.Requests().size(), 2u);

    // Applying new credentials lifts the block, and the next request goes out again.
    client->ApplyCredentials(L"reader", L"right");
    SmartPtr<HttpMessage> again = Message();
    ASSERT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, again), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(BodyText(again), "in");
    ASSERT_EQ(server.Requests().size(), 3u);
}

TEST(WinHttpClient, ChallengesThatEndAtOnce)
{
    const std::string basic = "WWW-Authenticate: Basic realm=\"loopback\"\r\n";
    // Each case runs with its own server, client and log. blocksLater says whether the client then
    // refuses to make another attempt.
    const struct {
        const char* what;
        std::function<void(HttpClient&)> configure;
        std::string answer;
        const char* level;
        const char* logged;
        bool blocksLater;
    } cases[] = {
        // Basic sends the password itself: never without configured credentials.
        {"Basic without credentials", [](HttpClient&) {}, Answer(401, "Unauthorized", basic), "error",
         "Failed to select an authentication scheme", true},
        {"automatic logon", [](HttpClient& c) { c.SetAutologonPolicy(true, false); },
         Answer(401, "Unauthorized", basic), "warning", "received response code 401", true},
        {"401 without a challenge", [](HttpClient&) {}, Answer(401, "Unauthorized", "", "denied"), "progress",
         "received response code 401, continuing", false},
    };
    for (const auto& c : cases) {
        ScriptedServer server({Keep(c.answer), Keep(Answer(200, "OK"))});
        RecordingLogger log;
        SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
        c.configure(*client);
        SmartPtr<HttpMessage> message = Message();
        // Every case still returns the 401 as a received answer.
        ASSERT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, message), HttpClient::eResponseReceived) << c.what;
        EXPECT_EQ(message->StatusCodeValue(), 401) << c.what;
        EXPECT_TRUE(log.Has(c.level, c.logged)) << c.what << "\n" << log.All();
        EXPECT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, Message()),
                  c.blocksLater ? HttpClient::eNoAttemptMade : HttpClient::eResponseReceived)
            << c.what;
        // Only the 401 without a challenge has a page, and it reaches the message as an ordinary
        // answer.
        EXPECT_EQ(BodyText(message), c.blocksLater ? "" : "denied") << c.what;
    }
}

// When the client opened each request: a pass that answers a challenge goes
// on a new request once the challenge's page is given up.
class RequestOpenings : public ILogging {
public:
    // Formats each event and records GetTickCount64 when the text starts with the 20 characters of
    // "Sending HTTP Request". Other events and every other level are dropped.
    void LogEvent(const char* format, ...) override
    {
        // vsnprintf truncates text past 1023 characters, which a prefix check does not mind.
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (std::strncmp(text, "Sending HTTP Request", 20) == 0)
            m_times.push_back(GetTickCount64());
    }
    void LogProgress(const char*, ...) override {}
    void LogWarning(const char*, ...) override {}
    void LogError(const char*, ...) override {}
    const std::vector<ULONGLONG>& Times() const { return m_times; }

private:
    // Millisecond ticks, one per request opened, in order.
    std::vector<ULONGLONG> m_times;
};

// The page of a 401 is read only for a short wait (a second), each wait of
// the system bounded by what is left of it: a page that trickles a byte every
// 0.9 s holds the call no longer, neither a refused log-on's page (which ends
// the call) nor the page beside a challenge that the client answers (after
// which the next pass goes on a new request).
TEST(WinHttpClient, APageThatTricklesHoldsALogOnOnlyItsShortWait)
{
    // Announces 20 bytes of page that then arrive one byte every 900 ms, about 18 s if read to the
    // end.
    const std::string head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"loopback\"\r\n"
                             "Content-Length: 20\r\n\r\n";
    const struct {
        const char* what;
        bool credentials;
        int status;
    } cases[] = {
        {"a refused log-on's page", false, 401},
        {"a challenge's page", true, 200},
    };
    for (const auto& c : cases) {
        ScriptedAnswer page = Keep(head);
        page.trickle = std::string(20, 'p');
        page.trickleEveryMs = 900;
        ScriptedServer server({page, Keep(Answer(200, "OK", "", "in"))});
        RequestOpenings openings;
        SmartPtr<HttpClient> client = LocalClient(&openings, server.Port());
        if (c.credentials)
            client->ApplyCredentials(L"reader", L"s3cret");
        SmartPtr<HttpMessage> message = Message();
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(client->SendRequest(L"/a", eHttpVerb_GET, message), HttpClient::eResponseReceived) << c.what;
        const ULONGLONG end = GetTickCount64();
        EXPECT_EQ(message->StatusCodeValue(), c.status) << c.what;
        // The page held the call until it ended, or until the next request.
        const std::vector<ULONGLONG>& times = openings.Times();
        // One opening without credentials and two with them. The second opening marks when the
        // trickling page let go of the call.
        ASSERT_EQ(times.size(), c.credentials ? 2u : 1u) << c.what;
        const ULONGLONG held = (c.credentials ? times[1] : end) - start;
        EXPECT_GE(held, 900u) << c.what;
        // At least 900 ms and under 1500 ms: about the one-second wait, far short of the 18 s a
        // full read would take.
        EXPECT_LT(held, 1500u) << c.what;
    }
}

// Wine's WinHTTP does not take a named proxy written "scheme://host:port",
// so the proxy road itself (and its 407 challenge) is not exercised here.
TEST(WinHttpClient, ProxySettingsAreLoggedAndAnEmptyListGoesDirect)
{
    ScriptedServer server({Keep(Answer(200, "OK", "", "direct"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    // A spec with no proxy server, only a bypass entry; the logged line shows the empty server as
    // ''.
    HttpClientProxySpec none;
    none.AddProxyBypass("intranet.example");
    client->ApplyProxySpecification(none);
    EXPECT_TRUE(log.Logged("event: New proxy settings applied to HTTP Client - server '' bypass 'intranet.example'"))
        << log.All();
    SmartPtr<HttpMessage> message = Message();
    ASSERT_EQ(client->SendRequest(L"/p", eHttpVerb_GET, message), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(BodyText(message), "direct");
    // No proxy error was logged: with no server the request goes direct.
    EXPECT_FALSE(log.Has("error", "proxy")) << log.All();
}

TEST(WinHttpClient, TransportFailuresSetTheSessionUpAgain)
{
    RecordingLogger log;
    // FreePort gives a port with no listener, so every connection attempt is refused.
    SmartPtr<HttpClient> refused = LocalClient(&log, static_cast<unsigned short>(FreePort()));
    EXPECT_EQ(refused->SendRequest(L"/f", eHttpVerb_GET, Message()), HttpClient::eFailedToSendRequest);
    EXPECT_EQ(refused->SendRequest(L"/f", eHttpVerb_GET, Message()), HttpClient::eFailedToSendRequest);
    // Each failed send logs one re-initialization, so the next call sets the session up again.
    EXPECT_EQ(log.Count("event", "Re-Initialization of HTTP Client system"), 2) << log.All();

    // The receive time-out set before the first request governs it: the
    // call ends soon after it, long before the default of 30 s.
    ScriptedAnswer silent;
    // The server accepts the connection but never answers.
    silent.neverAnswer = true;
    ScriptedServer server({silent});
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"", server.Port(), false);
    client->SetTimeouts(1000, 2000, 2000, 1000);
    SmartPtr<HttpMessage> message = Message();
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(client->SendRequest(L"/slow", eHttpVerb_GET, message), HttpClient::eFailedToReceiveResponse);
    const ULONGLONG took = GetTickCount64() - start;
    // The bounds allow for tick granularity and stay far below the 30 s default.
    EXPECT_GE(took, 900u);
    EXPECT_LT(took, 3000u);
    // No status line arrived, so the message keeps status 0.
    EXPECT_EQ(message->StatusCodeValue(), 0);
    // The failure reason names the 1000 ms receive time-out.
    EXPECT_EQ(client->GetFailureReason(), "no answer within 1000 ms");
}

// The header lines must all be in within the receive time-out on Windows,
// which WinHTTP enforces for the whole block. Wine applies the time-out to
// each single read only, so a server that sends a line now and then holds
// the call for as long as it goes on; the client has no way to end a
// synchronous WinHTTP call early.
TEST(WinHttpClient, HeaderLinesThatTrickleEndAtTheReceiveTimeout)
{
    if (hvx::test::RunningUnderWine())
        GTEST_SKIP() << "Wine bounds each read of the header block, not the block";
    // The status line comes at once, then header lines trickle for a long stretch before the rest
    // of the block.
    std::vector<Step> steps = {Send("HTTP/1.1 200 OK\r\n"), Trickle("X-Drip: d\r\n", 300, 30),
                               Send("Content-Length: 2\r\n\r\nok")};
    StepServer server({steps});
    RecordingLogger log;
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"", server.Port(), false);
    client->SetTimeouts(1000, 2000, 2000, 1000);
    const ULONGLONG start = GetTickCount64();
    EXPECT_NE(client->SendRequest(L"/drip", eHttpVerb_GET, Message()), HttpClient::eResponseReceived);
    // The call ends within 3000 ms, long before the trickle would have finished.
    EXPECT_LT(GetTickCount64() - start, 3000u);
    // Whether the status line is known to have come depends on what the system reports.
    const std::string reason = client->GetFailureReason();
    EXPECT_TRUE(reason == "the answer's status line and headers did not arrive within 1000 ms" ||
                reason == "no answer within 1000 ms")
        << reason;
}

TEST(WinHttpClient, AnswerHeadersAndBodies)
{
    // 3 << 20 is 3,145,728 bytes of 'L'.
    const std::string large(3 << 20, 'L');
    // Header values with no space, an empty value, two leading spaces and a repeated name.
    ScriptedServer server({Keep("HTTP/1.1 200 OK\r\nX-A:tight\r\nX-B:\r\nX-C:  two\r\nX-D: 1\r\nX-D: 2\r\n"
                                "Content-Length: 4\r\n\r\nbody"),
                           Keep(Answer(200, "OK", "", large)), Keep("HTTP/1.1 204 No Content\r\n\r\n"),
                           Keep(Answer(404, "Not Found", "", "missing"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());

    SmartPtr<HttpMessage> headers = Message();
    ASSERT_EQ(client->SendRequest(L"/h", eHttpVerb_GET, headers), HttpClient::eResponseReceived) << log.All();
    HttpHeaderMap& h = *headers->AccessResponseHeaders();
    EXPECT_EQ(h.find("X-A")->second, "tight");
    EXPECT_EQ(h.find("X-B")->second, "");
    // Lookup ignores case, and leading spaces are trimmed: "  two" comes back as "two".
    EXPECT_EQ(h.find("x-c")->second, "two");
    // Both X-D lines are kept as separate entries, so the map holds duplicate keys.
    EXPECT_EQ(h.count("X-D"), 2u);
    EXPECT_EQ(BodyText(headers), "body");

    const struct {
        int status;
        std::string body;
    } bodies[] = {{200, large}, {204, ""}, {404, "missing"}};
    for (const auto& b : bodies) {
        SmartPtr<HttpMessage> message = Message();
        ASSERT_EQ(client->SendRequest(L"/b", eHttpVerb_GET, message), HttpClient::eResponseReceived) << b.status;
        EXPECT_EQ(message->StatusCodeValue(), b.status);
        EXPECT_TRUE(BodyText(message) == b.body) << b.status;
        // A 204 with no Content-Length also ends with a complete, empty body.
        EXPECT_TRUE(message->AccessResponseBody()->IsComplete()) << b.status;
    }
}

// A header block over 300 KiB made of lines of 1 KiB, which Wine takes
// whole (it cuts single lines longer than about 1.4 KiB itself): the client's
// own limit refuses it, and the next call goes on as usual.
TEST(WinHttpClient, HeaderBlockOverTheLimitIsNoAnswer)
{
    std::string lines;
    // Adds lines of about 1 KiB while the block is no longer than kMaxHeaderBlockSize, so it ends
    // just over the limit by at most one line.
    for (int i = 0; lines.size() <= HttpClient::kMaxHeaderBlockSize; ++i)
        lines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
    ScriptedServer server({Keep("HTTP/1.1 200 OK\r\n" + lines + "Content-Length: 2\r\n\r\nok"),
                           Keep(Answer(200, "OK", "X-Line: short\r\n", "fine"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    SmartPtr<HttpMessage> message = Message();
    // An oversized header block is eErrorDuringReadback, and the message looks as if nothing
    // arrived: status 0, no headers, and an empty but complete body.
    EXPECT_EQ(client->SendRequest(L"/l", eHttpVerb_GET, message), HttpClient::eErrorDuringReadback) << log.All();
    EXPECT_EQ(client->GetFailureReason(), "the answer's header block is longer than 300 KiB");
    // The log states the limit in bytes: 300 KiB is 307200.
    EXPECT_TRUE(log.Has("error", "header block longer than 307200 bytes")) << log.All();
    EXPECT_EQ(message->StatusCodeValue(), 0);
    EXPECT_TRUE(message->AccessResponseHeaders()->empty());
    EXPECT_EQ(BodyText(message), "");
    EXPECT_TRUE(message->AccessResponseBody()->IsComplete());

    SmartPtr<HttpMessage> next = Message();
    ASSERT_EQ(client->SendRequest(L"/l", eHttpVerb_GET, next), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(BodyText(next), "fine");
    // A successful request clears the previous failure reason.
    EXPECT_EQ(client->GetFailureReason(), "");
}

// A status line over 100 KiB: Wine cuts it short before the client sees
// it; what holds either way is that nothing over the limit reaches the
// message.
TEST(WinHttpClient, NothingOverTheStatusLineLimitReachesTheMessage)
{
    // The reason phrase alone is kMaxStatusLineSize bytes, so with its "HTTP/1.1 200 " prefix the
    // line exceeds the limit.
    ScriptedServer server({Keep("HTTP/1.1 200 " + std::string(HttpClient::kMaxStatusLineSize, 'r') +
                                "\r\nContent-Length: 2\r\n\r\nok")});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    SmartPtr<HttpMessage> message = Message();
    const HttpClient::SendRequestResult result = client->SendRequest(L"/l", eHttpVerb_GET, message);
    // This holds whether the line was cut short before the client saw it or refused by the client.
    EXPECT_LT(message->ReasonPhrase().size(), HttpClient::kMaxStatusLineSize);
    // Only when the answer was refused must the body also stay empty and the reason name the
    // limit.
    if (result != HttpClient::eResponseReceived) {
        EXPECT_EQ(BodyText(message), "");
        EXPECT_EQ(client->GetFailureReason(), "the answer's status line is longer than 100 KiB");
    }
    EXPECT_TRUE(message->AccessResponseBody()->IsComplete());
}

TEST(WinHttpClient, TextThatDoesNotConvertThrowsAndTheClientGoesOn)
{
    ScriptedServer server({Keep(Answer(200, "OK", "", "fine"))});
    RecordingLogger log;
    SmartPtr<HttpClient> client = LocalClient(&log, server.Port());
    SmartPtr<HttpMessage> broken = Message();
    // Header bytes that the conversion to wide text rejects, so SendRequest throws
    // std::range_error instead of returning a result.
    broken->AddRequestHeader("X-Broken", "\xFF\xFE");
    EXPECT_THROW(client->SendRequest(L"/c", eHttpVerb_GET, broken), std::range_error);
    SmartPtr<HttpMessage> next = Message();
    ASSERT_EQ(client->SendRequest(L"/c", eHttpVerb_GET, next), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(BodyText(next), "fine");
    // Only the second request reached the server, so the throw came before anything was sent.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(WinHttpClient, PolicyFlagWords)
{
    // Each row sets options by bit position and gives both expected words. Rows 0x0F and 0x1F are
    // the OR of the single-bit rows, e.g. ssl 0x100|0x2000|0x1000|0x200 = 0x3300. Bits 5 and above
    // map to nothing.
    const struct {
        unsigned int bits;
        unsigned long ssl;
        unsigned long protocol;
    } cases[] = {
        {0x00, 0x0, 0x0},     {0x01, 0x100, 0x8},   {0x02, 0x2000, 0x20}, {0x04, 0x1000, 0x80},
        {0x08, 0x200, 0x200}, {0x10, 0x0, 0x800},   {0x0F, 0x3300, 0x2A8}, {0x1F, 0x3300, 0xAA8},
        {0xFFFFFFE0, 0x0, 0x0},
    };
    for (const auto& c : cases) {
        HttpClientSSLPolicy ssl;
        HttpClientSSLProtocolPolicy protocol;
        for (int bit = 0; bit < 32; ++bit) {
            if (c.bits & (1u << bit)) {
                // The bit position is cast straight to each enum, so option n is enum value n.
                ssl.SetOption(static_cast<HttpClientSSLPolicy::fSSLPolicy>(bit));
                protocol.SetOption(static_cast<HttpClientSSLProtocolPolicy::fSSLProtocolPolicy>(bit));
            }
        }
        // Starting at 1 shows that MakePolicy overwrites the word: the empty row must come out 0,
        // not 1.
        unsigned long sslFlags = 1, protocolFlags = 1;
        ssl.MakePolicy(&sslFlags);
        protocol.MakePolicy(&protocolFlags);
        EXPECT_EQ(sslFlags, c.ssl) << std::hex << c.bits;
        EXPECT_EQ(protocolFlags, c.protocol) << std::hex << c.bits;
    }
}

TEST(WinHttpClient, RelaxedHostNameCheckIsNeverSilent)
{
    // A server with no answers; the TLS client fails against its plain socket.
    ScriptedServer server({});
    const struct {
        const char* policy;
        int warnings;
    } cases[] = {{"", 0}, {"ignoreca,ignoredate", 0}, {"ignorecn", 1}};
    for (const auto& c : cases) {
        RecordingLogger log;
        SmartPtr<HttpClient> client = HttpClient::CreateOneFromURL(
            &log, L"https://127.0.0.1:" + std::to_wstring(server.Port()) + L"/svc", Wide(c.policy), L"tls1.2", false);
        ASSERT_TRUE(client);
        client->SetTimeouts(1000, 2000, 2000, 2000);
        // The peer speaks no TLS: the request fails, after its security set-up.
        EXPECT_NE(client->SendRequest(L"/t", eHttpVerb_GET, Message()), HttpClient::eResponseReceived);
        EXPECT_EQ(log.Count("warning", "host name check is off"), c.warnings) << c.policy << "\n" << log.All();
        const std::string reason = client->GetFailureReason();
        const std::string handshake = "TLS handshake with 127.0.0.1:" + std::to_string(server.Port()) + " failed: ";
        const std::string plain = "; the server may speak plain HTTP (use http://)";
        // rfind at position 0 checks a prefix. The reason must start with the handshake failure
        // and end with the plain-HTTP hint.
        EXPECT_EQ(reason.rfind(handshake, 0), 0u) << reason;
        // When the reason is no longer than the hint, the whole reason is compared, so it must
        // equal the hint.
        EXPECT_EQ(reason.size() > plain.size() ? reason.substr(reason.size() - plain.size()) : reason, plain);
    }
}

}  // namespace

namespace {

TEST(WinHttpClient, ConfigurationChangesThatForceANewSession)
{
    ScriptedServer server({Keep(Answer(200, "OK")), Keep(Answer(200, "OK")), Keep(Answer(200, "OK")),
                           Keep(Answer(200, "OK"))});
    RecordingLogger log;
    // Port 0 is accepted and written into the URI as given; this client is then replaced by one on
    // the server's port.
    SmartPtr<HttpClient> client = HttpClient::CreateOne(&log, L"127.0.0.1", L"/svc", 0, false);
    EXPECT_EQ(client->GetURI(), L"http://127.0.0.1:0/svc");
    client = LocalClient(&log, server.Port());
    const char* reset = "New 'use auto-login' policy requires connection reset operation";
    // The same policy set twice logs the reset once but the applying twice, so only an actual
    // change forces a reset.
    client->SetAutologonPolicy(true, false);
    client->SetAutologonPolicy(true, false);
    EXPECT_EQ(log.Count("event", reset), 1) << log.All();
    EXPECT_EQ(log.Count("event", "New 'use auto-login' policy applied to HTTP Client"), 2);

    const char* reinit = "Re-Initialization of HTTP Client system";
    ASSERT_EQ(client->SendRequest(L"/c", eHttpVerb_GET, Message()), HttpClient::eResponseReceived) << log.All();
    ASSERT_EQ(client->SendRequest(L"/c", eHttpVerb_GET, Message()), HttpClient::eResponseReceived);
    // Two requests and one re-initialization: the session is built once after the policy change
    // and then reused.
    EXPECT_EQ(log.Count("event", reinit), 1);
    // New credentials always mean a new session, even the same ones again.
    client->ApplyCredentials(L"reader", L"pw");
    ASSERT_EQ(client->SendRequest(L"/c", eHttpVerb_GET, Message()), HttpClient::eResponseReceived);
    client->ApplyCredentials(L"reader", L"pw");
    ASSERT_EQ(client->SendRequest(L"/c", eHttpVerb_GET, Message()), HttpClient::eResponseReceived);
    // Each ApplyCredentials call, the repeat included, adds one re-initialization, on top of the
    // first.
    EXPECT_EQ(log.Count("event", reinit), 3) << log.All();
    EXPECT_EQ(log.Count("event", "New authentication credentials requires connection reset operation"), 2);
}

}  // namespace
