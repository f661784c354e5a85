// A failed call says why: hostile and broken servers on loopback -> the
// outcome's code and the reason its texts carry, through the typed road.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "KXBrowseOperations.h"
#include "KXSearchOperations.h"
#include "KXSession.h"
#include "SessionFixture.h"
#include "hvxString.h"
#include "hvxXmlDocument.h"
#if defined(_WIN32)
#include <windows.h>

#include "windows/hvxWineWin.h"
#else
#include <pthread.h>

#include "hvxTestProcess.h"
#endif

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapAnswer;

namespace {

const int kTimeoutMs = 1000;

// The body's room is taken at once for the announced length. The address
// sanitizer writes the shadow of a whole block when it is made, which for
// 1 GiB takes seconds on a busy machine before the first read; the stall is
// the same with a smaller length.
#if defined(__SANITIZE_ADDRESS__)
const std::string kStalledLength = "16777216";
const std::string kStalledLengthText = "16,777,216";
#else
const std::string kStalledLength = "1073741824";
const std::string kStalledLengthText = "1,073,741,824";
#endif

Answer Raw(const std::string& bytes, double hold = 0, double trickle = 0)
{
    Answer a;
    a.hasRaw = true;
    a.raw = bytes;
    a.hold = hold;
    a.trickle = trickle;
    return a;
}

Answer Page(int status, const char* type, const std::string& body,
            std::vector<std::pair<std::string, std::string>> headers = {})
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = std::move(headers);
    if (type)
        a.headers.emplace_back("Content-Type", type);
    return a;
}

Answer Gzipped(Answer a)
{
    a.gzip = true;
    return a;
}

const std::string kTables =
    "<GetTablesResponse><tableDetails><table><table><tableName>Alloys</tableName>"
    "<tableIdentity>ID</tableIdentity></table></table></tableDetails></GetTablesResponse>";

std::string TablesAnswer(const std::string& identity)
{
    std::string inner = kTables;
    inner.replace(inner.find("ID"), 2, identity);
    return SoapAnswer(inner);
}

// A Basic challenge with the page a web server shows beside it, on every attempt.
Answer Challenge401()
{
    Answer a = Page(401, "text/html",
                    "<html><body><h1>Sign in</h1><p>This service needs an account of the materials group.</p>"
                    "</body></html>",
                    {{"WWW-Authenticate", "Basic realm=\"Materials data\""}});
    a.repeat = true;
    return a;
}

const std::string kSignInPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head><title>Sign in</title></head>\n<body>\n  <form method=\"post\" action=\"/login\">\n"
    "    <input name=\"user\"/>\n    <input type=\"password\" name=\"password\"/>\n  </form>\n</body>\n</html>\n";

enum class Raises { Nothing, RuntimeError, InvalidArgument };

struct ReasonCase {
    const char* name;
    std::vector<Answer> answers;  // empty: the URL of the case is used instead
    std::string url;              // "{refused}" for a port nobody listens on
    int code;
    std::string reason;           // the error text starts with it
    Raises raises;
    bool whole = false;           // the error text is the reason, exactly
};

bool IsXml(std::string text)
{
    XmlDocument<char> document;
    try {
        document.Parse(&text[0], &text[0] + text.size());
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

// Whether the response text is the reason too: nothing usable arrived, or
// what arrived was no XML to print.
bool ResponseTextIsReason(const ReasonCase& c)
{
    return c.code == 0 || c.raises == Raises::RuntimeError ||
           (c.code != 200 && c.answers.size() == 1 && !IsXml(c.answers[0].body));
}

std::string Excerpt(size_t n)
{
    return std::string(n, 'x');
}

std::vector<ReasonCase> Cases()
{
    const std::string big = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: ";
    return {
        {"connection refused", {}, "{refused}", 0, "GetTables FAILED: connection refused by 127.0.0.1:",
         Raises::Nothing},
        {"unknown host", {}, "http://nohost.invalid:8080/svc", 0, "GetTables FAILED: host \"nohost.invalid\" not found",
         Raises::Nothing},
        {"no HTTP client for the URL", {}, "http://127.0.0.1:8080", 0,
         "GetTables FAILED: the session URL \"http://127.0.0.1:8080\" needs a path after the host", Raises::Nothing},
        // Twice: Wine's WinHTTP may hand a new client a connection an earlier
        // test kept, and a kept connection lost so is tried once more.
        {"closed before answering", {Raw(""), Raw("")}, "", 0,
         "GetTables FAILED: the server closed the connection without answering", Raises::Nothing},
        {"a banner that is no HTTP", {Raw("SSH-2.0-OpenSSH_9.2p1\r\n", 3)}, "", 0,
         "GetTables FAILED: the answer is not HTTP: it began \"SSH-2.0-OpenSSH_9.2p1", Raises::Nothing},
        {"accepts and never answers", {Raw("", 5)}, "", 0, "GetTables FAILED: no answer within 1000 ms",
         Raises::Nothing},
        {"header block trickled", {Raw("HTTP/1.0 200 OK\r\nX-Slow: " + Excerpt(40) + "\r\n\r\n", 0, 0.1)}, "", 0,
         "GetTables FAILED: the answer's status line and headers did not arrive within 1000 ms", Raises::Nothing},
        {"body cut by a close", {Raw(big + "100\r\n\r\n<s:Env")}, "", 0,
         "GetTables FAILED: the answer ended after 6 of 100 bytes", Raises::Nothing},
        {"length over the body cap", {Raw(big + "2147483648\r\n\r\n<s:", 3)}, "", 0,
         "GetTables FAILED: the answer's 2 GiB body is over the 1 GiB limit", Raises::Nothing},
        {"a large length announced, then a stall", {Raw(big + kStalledLength + "\r\n\r\nabc", 5)}, "", 0,
         "GetTables FAILED: the answer stalled after 3 of " + kStalledLengthText + " bytes", Raises::Nothing},
        {"chunked on a kept-alive connection",
         {Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
              3)},
         "", 0, "GetTables FAILED: the answer uses the transfer coding \"chunked\"", Raises::Nothing},
        {"two lengths that disagree", {Raw(big + "5\r\nContent-Length: 7\r\n\r\nhello!!")}, "", 0,
         "GetTables FAILED: the answer gives two different Content-Length values (", Raises::Nothing},
        {"500 with an HTML page",
         {Page(500, "text/html",
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n  <h1>Internal error</h1>\n"
               "</body></html>")},
         "", 500,
         "GetTables FAILED: the server answered HTTP 500 (Internal Server Error) for POST /svc/Browse.svc with "
         "text/html: \"<!DOCTYPE html> <html><head><meta charset=\"utf-8\"></head><body> <h1>Internal error</h1> "
         "</body></html>\"",
         Raises::Nothing},
        {"500 with XML that is no fault", {Page(500, "text/xml", "<error>database offline</error>")}, "", 500,
         "GetTables FAILED: the server answered HTTP 500 (Internal Server Error) for POST /svc/Browse.svc with "
         "text/xml: \"<error>database offline</error>\"",
         Raises::Nothing},
        {"503 with plain text", {Page(503, "text/plain", "Down for maintenance\x01\r\n")}, "", 503,
         "GetTables FAILED: the server answered HTTP 503 (Service Unavailable) for POST /svc/Browse.svc with "
         "text/plain: \"Down for maintenance\"",
         Raises::Nothing},
        {"a long error page is cut", {Page(502, nullptr, std::string(300, 'y'))}, "", 502,
         "GetTables FAILED: the server answered HTTP 502 (Bad Gateway) for POST /svc/Browse.svc with no content "
         "type: \"" + std::string(200, 'y') + "...\"",
         Raises::Nothing},
        {"404 with an empty body", {Page(404, "text/html", "")}, "", 404,
         "GetTables FAILED: the server answered HTTP 404 (Not Found) for POST /svc/Browse.svc with an empty body",
         Raises::Nothing},
        {"404 with a well-formed HTML page", {Page(404, "text/html", "<html><body><h1>Not Found</h1></body></html>")},
         "", 404,
         "GetTables FAILED: the server answered HTTP 404 (Not Found) for POST /svc/Browse.svc with text/html: "
         "\"<html><body><h1>Not Found</h1></body></html>\"",
         Raises::Nothing},
        {"401 with a Basic challenge and a page", {Challenge401()}, "", 401,
         "GetTables FAILED: the server answered HTTP 401 (Unauthorized) for POST /svc/Browse.svc with text/html: "
         "\"<html><body><h1>Sign in</h1><p>This service needs an account of the materials group.</p></body></html>\"; "
         "it asks for credentials (Basic realm=\"Materials data\") and none were given",
         Raises::Nothing},
        {"200 with an HTML page", {Page(200, "text/html", "<html><body>Sign in to the proxy<br></body></html>")}, "",
         200,
         "GetTables FAILED: the answer cannot be read as XML (unexpected end of data): HTTP 200 (OK) for POST "
         "/svc/Browse.svc with text/html: "
         "\"<html><body>Sign in to the proxy<br></body></html>\"",
         Raises::RuntimeError},
        {"200 with plain text",
         {Page(200, "text/plain", "Service temporarily unavailable, please try again in a few minutes.\n")}, "", 200,
         "GetTables FAILED: the answer cannot be read as XML (expected <): HTTP 200 (OK) for POST /svc/Browse.svc "
         "with text/plain: "
         "\"Service temporarily unavailable, please try again in a few minutes.\"",
         Raises::RuntimeError},
        {"200 with an XHTML sign-in page", {Page(200, "application/xhtml+xml", kSignInPage)}, "", 200,
         "The answer holds no SOAP envelope: HTTP 200 (OK) for POST /svc/Browse.svc with application/xhtml+xml: "
         "\"<?xml version=\"1.0\" encoding=\"UTF-8\"?> <html xmlns=\"http://www.w3.org/1999/xhtml\"> <head><title>Sign "
         "in</title></head> <body> <form method=\"post\" action=\"/login\"> <input name=\"user\"/> <input "
         "type=\"pas...\"",
         Raises::Nothing},
        {"200 holding a SOAP fault",
         {Page(200, "text/xml",
               SoapAnswer("<s:Fault><faultcode>s:Server</faultcode><faultstring>Database 'DB' is offline"
                          "</faultstring></s:Fault>"))},
         "", 200, "Database 'DB' is offline", Raises::Nothing},
        {"302 to another address", {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2/Browse.svc"}})},
         "", 302, "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
                  "\"{base}/v2/Browse.svc\"; the session URL should be \"{base}/v2\" (redirects are not followed)",
         Raises::Nothing, true},
        // Credentials, query values and fragments are never quoted. A target
        // the session would refuse is advised without its user part, query
        // and fragment, when the session takes what is left.
        {"302 to an address with a password",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "http://reader:p@ss@127.0.0.1:9/v2/Browse.svc"}})}, "",
         302, "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
              "\"http://***@127.0.0.1:9/v2/Browse.svc\"; the session URL should be \"http://127.0.0.1:9/v2\" "
              "(redirects are not followed)",
         Raises::Nothing, true},
        // Past a '/', the '@' may as well be the path's: no host is guessed.
        {"302 to an address with a password holding '/'",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "http://reader:p@ss/x@127.0.0.1:9/v2/Browse.svc"}})},
         "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"http://***@127.0.0.1:9/v2/Browse.svc\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an address with a password holding '/' and '#'",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "http://bob:Zx9/q#Pw7@127.0.0.1:9/svc/Browse.svc"}})},
         "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"http://***@***\" (redirects are not followed)",
         Raises::Nothing, true},
        {"301 to a scheme-relative address with a password",
         {Page(301, "text/html", "<a>moved</a>", {{"Location", "//reader:p@ss@127.0.0.1:9/v2/Browse.svc"}})}, "",
         301,
         "GetTables FAILED: the server answered HTTP 301 (Moved Permanently) for POST /svc/Browse.svc and redirects "
         "to \"//***@127.0.0.1:9/v2/Browse.svc\"; the session URL should be \"http://127.0.0.1:9/v2\" (redirects "
         "are not followed)",
         Raises::Nothing, true},
        {"302 to an address with a token in its query and a fragment",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2/Browse.svc?ticket=s3cret&wsdl#s3cret"}})},
         "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2/Browse.svc?ticket=***&wsdl#***\"; the session URL should be \"{base}/v2\" (redirects are not "
         "followed)",
         Raises::Nothing, true},
        // A token without "=", a path parameter's value and a fragment
        // holding an '@' are no more quoted than a query's values.
        {"302 to a sign-in page with a bare token",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "/login?Zq8Token"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"/login?***\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to a sign-in page with a session id in its path",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "/login;jsessionid=Zq8Sid?x=1"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"/login;jsessionid=***?x=***\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an endpoint with a session id in its base path",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2;jsessionid=Zq8Sid/Browse.svc"}})}, "",
         302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2;jsessionid=***/Browse.svc\"; the session URL should be \"{base}/v2;jsessionid=***\" "
         "(redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an endpoint with an '@' in its fragment",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2/Browse.svc#a@Zq8"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"http://***@***\" (redirects are not followed)",
         Raises::Nothing, true},
        {"303 to a sign-in page that returns to the endpoint",
         {Page(303, "text/html", "<a>moved</a>", {{"Location", "{base}/login?return=/svc/Browse.svc"}})}, "", 303,
         "GetTables FAILED: the server answered HTTP 303 (See Other) for POST /svc/Browse.svc and redirects to "
         "\"{base}/login?return=***\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to a path with a token",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "/v2/Browse.svc?ticket=s3cret"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"/v2/Browse.svc?ticket=***\"; the session URL should be \"{base}/v2\" (redirects are not followed)",
         Raises::Nothing, true},
        {"307 to a scheme-relative address",
         {Page(307, "text/html", "<a>moved</a>", {{"Location", "//127.0.0.1:9/v2/Browse.svc"}})}, "", 307,
         "GetTables FAILED: the server answered HTTP 307 (Temporary Redirect) for POST /svc/Browse.svc and redirects "
         "to \"//127.0.0.1:9/v2/Browse.svc\"; the session URL should be \"http://127.0.0.1:9/v2\" (redirects are "
         "not followed)",
         Raises::Nothing, true},
        // A session takes no URL without a scheme: the target is named with the session's.
        {"302 to a scheme-relative base",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "//127.0.0.1:9/kx2/"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"//127.0.0.1:9/kx2/\"; the session URL should be \"http://127.0.0.1:9/kx2/\" (redirects are not "
         "followed)",
         Raises::Nothing, true},
        {"302 to a scheme-relative target the session refuses",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "//127.0.0.1:99999/kx2/"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"//127.0.0.1:99999/kx2/\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an endpoint at the server's root",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "https://127.0.0.1:1/Browse.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"https://127.0.0.1:1/Browse.svc\"; the session URL should be \"https://127.0.0.1:1/\" (redirects are not "
         "followed)",
         Raises::Nothing, true},
        // A path is taken as on the server that answered.
        {"308 to a path", {Page(308, "text/html", "<a>moved</a>", {{"Location", "/v2/Browse.svc"}})}, "", 308,
         "GetTables FAILED: the server answered HTTP 308 (Permanent Redirect) for POST /svc/Browse.svc and redirects "
         "to \"/v2/Browse.svc\"; the session URL should be \"{base}/v2\" (redirects are not followed)",
         Raises::Nothing, true},
        // Any endpoint, in any letter case, is the session's to append.
        {"302 to another endpoint",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2/Search.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2/Search.svc\"; the session URL should be \"{base}/v2\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an endpoint in capitals",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/V2/BROWSE.SVC"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/V2/BROWSE.SVC\"; the session URL should be \"{base}/V2\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an endpoint with a last '/'",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2/Browse.svc/"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2/Browse.svc/\"; the session URL should be \"{base}/v2/\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to another base with a session id",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2;jsessionid=Zq8Sid/"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2;jsessionid=***/\"; the session URL should point there (redirects are not followed)",
         Raises::Nothing, true},
        // Targets the session would refuse, with nothing it would take instead.
        {"302 to a port out of range",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "http://127.0.0.1:99999/v2/Browse.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"http://127.0.0.1:99999/v2/Browse.svc\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to a port that is no number",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "http://127.0.0.1:9x/v2/"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"http://127.0.0.1:9x/v2/\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to another scheme",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "ftp://127.0.0.1:9/v2/Browse.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"ftp://127.0.0.1:9/v2/Browse.svc\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to a path below the endpoint's",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "v2/Browse.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"v2/Browse.svc\" (redirects are not followed)",
         Raises::Nothing, true},
        {"302 to an address whose base holds a query",
         {Page(302, "text/html", "<a>moved</a>", {{"Location", "{base}/v2?tenant=7/Browse.svc"}})}, "", 302,
         "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects to "
         "\"{base}/v2?tenant=***\" (redirects are not followed)",
         Raises::Nothing, true},
        // A proxy may pass on another client's request for a coding; this client asks for none.
        {"200 in a content coding", {Gzipped(Page(200, "text/xml", TablesAnswer("7")))}, "", 200,
         "GetTables FAILED: the answer cannot be read as XML: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml "
         "in the content coding \"gzip\", which this client did not ask for and cannot read",
         Raises::RuntimeError, true},
        {"500 in a content coding", {Gzipped(Page(500, "text/html", "<html><body>Down</body></html>"))}, "", 500,
         "GetTables FAILED: the server answered HTTP 500 (Internal Server Error) for POST /svc/Browse.svc with "
         "text/html in the content coding \"gzip\", which this client did not ask for and cannot read",
         Raises::Nothing, true},
        {"a number that is no number", {Page(200, "text/xml", TablesAnswer("abc"))}, "", 200,
         "\"tableIdentity\": \"abc\" is not an integer", Raises::InvalidArgument},
    };
}

// The rows the Windows transport (WinHTTP, as Wine gives it) ends otherwise.
struct WindowsRow {
    const char* name;
    int code;
    std::string reason;
    Raises raises;
    const char* skip;  // why no result can be asserted there; null when one can
};

[[maybe_unused]] const WindowsRow* OnWindows(const char* name)
{
    static const std::vector<WindowsRow> rows = {
        // The system refuses the banner at once, without a status line to quote.
        {"a banner that is no HTTP", 0,
         "GetTables FAILED: the answer is not HTTP: it does not begin with an HTTP status line", Raises::Nothing,
         nullptr},
        {"header block trickled", 0, "", Raises::Nothing,
         "Wine bounds each read of the header block, not the whole block: it reads the trickle to its end in 7 s "
         "and hands on a 200 answer"},
        // The system decodes the chunked body: "hello" is no XML.
        {"chunked on a kept-alive connection", 200,
         "GetTables FAILED: the answer cannot be read as XML (expected <): HTTP 200 (OK) for POST /svc/Browse.svc "
         "with no content type: "
         "\"hello\"",
         Raises::RuntimeError, nullptr},
        // The system waits for a body of neither length until the time-out.
        {"two lengths that disagree", 0, "GetTables FAILED: no answer within 1000 ms", Raises::Nothing, nullptr},
    };
    for (const WindowsRow& row : rows)
        if (std::string(row.name) == name)
            return &row;
    return nullptr;
}

std::string Substitute(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

TEST(SessionFailureReasons, HostileServersTable)
{
    FixtureServer server;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    for (ReasonCase c : Cases()) {
        SCOPED_TRACE(c.name);
#if defined(_WIN32)
        if (const WindowsRow* windows = OnWindows(c.name)) {
            if (windows->skip) {
                std::printf("[  SKIPPED ] row \"%s\" on Windows: %s\n", c.name, windows->skip);
                continue;
            }
            c.code = windows->code;
            c.reason = windows->reason;
            c.raises = windows->raises;
        }
#endif
        for (Answer& a : c.answers)
            for (auto& header : a.headers)
                header.second = Substitute(header.second, "{base}", base);
        c.reason = Substitute(c.reason, "{base}", base);
        std::string url = c.url.empty() ? server.Url() : Substitute(c.url, "{base}", base);
        if (url == "{refused}")
            url = "http://127.0.0.1:" + std::to_string(hvx::test::UnusedPort()) + "/svc";
        server.Script(c.answers);

        RecordingLogger logger;
        SmartPtr<KXSession> session = KXSession::CreateOneWithLogger(url, KXSLAuth_Annonymous::CreateOne(), &logger);
        session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
        SmartPtr<GetTables> request(new GetTables());
        request->SetDBKey("DB");
        GetTablesResponse response;

        const auto start = std::chrono::steady_clock::now();
        Raises raised = Raises::Nothing;
        std::string what;
        try {
            GetTablesImpl(session.Get()).RequestTables(request, &response);
        } catch (const std::invalid_argument& e) {
            raised = Raises::InvalidArgument;
            what = e.what();
        } catch (const std::runtime_error& e) {
            raised = Raises::RuntimeError;
            what = e.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;

        // Every hostile server is given up on within a few time-outs.
        EXPECT_LT(took, std::chrono::milliseconds(4 * kTimeoutMs));

        EXPECT_EQ(raised, c.raises) << what;
        SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), c.code);
        const std::string error = outcome->GetErrorMessage();
        if (c.whole) {
            EXPECT_EQ(error, c.reason);
        } else {
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        }
        if (ResponseTextIsReason(c)) {
            EXPECT_EQ(outcome->GetResponseMessage(), error);
        }
        // What is thrown says why as the outcome does.
        if (c.raises != Raises::Nothing) {
            EXPECT_EQ(what, error);
        }
        EXPECT_TRUE(response.AccessTableDetails().empty());
        for (const auto& line : logger.lines)
            for (const char* secret : {"p@ss", "s3cret", "Zx9", "Zq8"})
                EXPECT_EQ(line.second.find(secret), std::string::npos) << line.second;
        // The failure line of the log carries the reason too (a warning of a
        // request sent twice may come first).
        if (ResponseTextIsReason(c)) {
            const auto failed = std::find_if(logger.lines.begin(), logger.lines.end(),
                                             [](const std::pair<int, std::string>& line) { return line.first == 1; });
            ASSERT_NE(failed, logger.lines.end());
            EXPECT_NE(failed->second.find(" \n Response: " + c.reason), std::string::npos) << failed->second;
        }
    }
}

// The reason of the transport comes back with the connection test too, and a
// session whose URL would break the request line never sends anything.
TEST(SessionFailureReasons, SessionUrlWithLineBreaksIsRefused)
{
    FixtureServer server;
    const std::string url = server.Url() + "\r\nX-Injected: yes\r\nX-Pad: ";
    SmartPtr<KXSession> session = KXSession::CreateOne(url, KXSLAuth_Annonymous::CreateOne());
    EXPECT_FALSE(session->HttpClientPtr());
    EXPECT_EQ(session->GetConnectionFailureReason(), "the session URL holds a control character or a space");
    GetTablesResponse response;
    GetTablesImpl(session.Get()).RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
              "GetTables FAILED: the session URL holds a control character or a space");
    EXPECT_TRUE(server.Requests().empty());
}

struct TextCase {
    const char* name;
    std::string dbKey;
    std::string reason;
};

// Text XML cannot carry fails the call before anything is sent.
TEST(SessionFailureReasons, RequestTextXmlCannotCarry)
{
    const std::vector<TextCase> cases = {
        {"a stray byte", "Sample\xFF", "is not well-formed UTF-8 (byte 0xFF at offset 6)"},
        {"a cut sequence", "Alloy \xC3", "is not well-formed UTF-8 (byte 0xC3 at offset 6)"},
        {"an overlong slash", "\xC0\xAF", "is not well-formed UTF-8 (byte 0xC0 at offset 0)"},
        {"a surrogate", "\xED\xA0\x80", "is not well-formed UTF-8 (byte 0xED at offset 0)"},
        {"a control character", std::string("DB\x01", 3), "holds the character U+0001, which XML does not allow"},
    };
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        SmartPtr<GetTables> request(new GetTables());
        request->SetDBKey(c.dbKey);
        GetTablesResponse response;
        GetTablesImpl(session.Get()).RequestTables(request, &response);
        SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), 0);
        EXPECT_EQ(outcome->GetErrorMessage(), "GetTables FAILED: not sent: the request's text in \"brow:dbKey\" " +
                                                  c.reason);
        EXPECT_TRUE(server.Requests().empty());
    }
    // Tabs, line ends and characters beyond ASCII go out as they are.
    SmartPtr<GetTables> fine(new GetTables());
    fine->SetDBKey("Sample\t\xC3\xA9\xF0\x9F\x94\xA9\r\n");
    GetTablesResponse response;
    GetTablesImpl(session.Get()).RequestTables(fine, &response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);  // the fixture knows no such database
    ASSERT_EQ(server.Requests().size(), 1u);
}


// The connection test fails wherever a call fails for want of a whole
// answer, with the same reason, taken in the same hold of the session.
TEST(SessionFailureReasons, ConnectionTestFailsWhereCallsFail)
{
    struct Case {
        const char* name;
        std::string raw;  // the answer to every request; empty: the URL of the case is used
        std::string url;  // "{refused}" for a port nobody listens on
        std::string linuxReason;
    };
    const std::vector<Case> cases = {
        {"a header line without a colon", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\nNoColonHere\r\n\r\n", "",
         "the answer's header lines break the HTTP rules ("},
        {"a header line that starts with a colon", "HTTP/1.0 200 OK\r\n:v\r\nContent-Length: 0\r\n\r\n", "",
         "the answer's header lines break the HTTP rules (unexpected colon)"},
        {"a body cut by a close", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n<s:Env", "",
         "the answer ended after 6 of 100 bytes"},
        {"connection refused", "", "{refused}", "connection refused by 127.0.0.1:"},
    };
    FixtureServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Reset();
        Answer always = Raw(c.raw);
        always.repeat = true;
        if (!c.raw.empty())
            server.Script({always});
        const std::string url = c.url == "{refused}"
                                    ? "http://127.0.0.1:" + std::to_string(hvx::test::UnusedPort()) + "/svc"
                                    : server.Url();
        SmartPtr<KXSession> session = KXSession::CreateOne(url, KXSLAuth_Annonymous::CreateOne());
        session->SetTimeouts(kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

        GetTablesResponse response;
        GetTablesImpl(session.Get()).RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
        const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->GetResponseCode(), 0) << outcome->GetErrorMessage();
        const std::string callReason = outcome->GetErrorMessage().substr(std::string("GetTables FAILED: ").size());

        eHttpStatusCode status = eHttpStatusCode_OK;
        std::string reason;
        EXPECT_FALSE(session->ConnectionIsValid(&status, &reason));
        EXPECT_EQ(status, eHttpStatusCode_Unknown);
        EXPECT_EQ(reason, callReason);
#if !defined(_WIN32)
        EXPECT_EQ(reason.rfind(c.linuxReason, 0), 0u) << reason;
#endif
        status = eHttpStatusCode_OK;
        EXPECT_FALSE(session->ConnectionIsValid(&status));
        EXPECT_EQ(status, eHttpStatusCode_Unknown);
    }

    // Without an HTTP client the status stays as it was; the reason is the URL's.
    SmartPtr<KXSession> session = KXSession::CreateOne("http://127.0.0.1:8080", KXSLAuth_Annonymous::CreateOne());
    eHttpStatusCode status = eHttpStatusCode_OK;
    std::string reason;
    EXPECT_FALSE(session->ConnectionIsValid(&status, &reason));
    EXPECT_EQ(status, eHttpStatusCode_OK);
    EXPECT_EQ(reason, session->GetConnectionFailureReason());
    EXPECT_NE(reason, "");
}

struct UrlCase {
    std::string url;
    std::string reason;  // why the session has no HTTP client, exactly
};

// What the rows' passwords and query values are made of: a text that holds
// any of it shows part of a secret.
const char* const kSecretPieces[] = {"cret", "Zx9", "Zq8"};

// Each URL gives a session without an HTTP client: the reason comes back
// exactly from the getter, the connection test and a call's outcome, and the
// log carries it without any piece of a secret.
void ExpectRefused(const std::vector<UrlCase>& cases)
{
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        RecordingLogger logger;
        SmartPtr<KXSession> session = KXSession::CreateOneWithLogger(c.url, KXSLAuth_Annonymous::CreateOne(), &logger);
        EXPECT_FALSE(session->HttpClientPtr());
        EXPECT_EQ(session->GetConnectionFailureReason(), c.reason);
        std::string reason;
        EXPECT_FALSE(session->ConnectionIsValid(nullptr, &reason));
        EXPECT_EQ(reason, c.reason);

        GetTablesResponse response;
        GetTablesImpl(session.Get()).RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
        const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetErrorMessage(), "GetTables FAILED: " + c.reason);
        EXPECT_EQ(outcome->GetResponseMessage(), "GetTables FAILED: " + c.reason);
        ASSERT_FALSE(logger.lines.empty());
        for (const auto& line : logger.lines)
            for (const char* piece : kSecretPieces)
                EXPECT_EQ(line.second.find(piece), std::string::npos) << line.second;
        const std::string& line = logger.lines[0].second;
        const std::string tail = " \n Response: GetTables FAILED: " + c.reason;
        EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
    }
}

const char kCredentials[] =
    " must not carry a user name or password; credentials go through the session's authentication "
    "(KXSession_SetCredentials, or an authentication module)";
const char kLateAt[] =
    " holds an \"@\" after the first \"/\", which reads as the end of a user name and password; an \"@\" of the "
    "path or query is written %40, and credentials go through the session's authentication "
    "(KXSession_SetCredentials, or an authentication module)";

// A password written into the session URL reaches no text: the URL is
// quoted with everything up to its last '@' hidden wherever a reason names
// it, and an '@' anywhere is refused as the end of a user part.
TEST(SessionFailureReasons, UrlCredentialsStayHidden)
{
    const std::string credentials = kCredentials;
    const std::string lateAt = kLateAt;
    ExpectRefused({
        {"reader:s3cret@127.0.0.1/svc",
         "the session URL \"***@127.0.0.1/svc\" must start with http:// or https://"},
        {"ftp://reader:s3cret@127.0.0.1/svc",
         "the session URL \"ftp://***@127.0.0.1/svc\" must start with http:// or https://"},
        {"//reader:s3cret@127.0.0.1/svc", "the session URL \"//***@127.0.0.1/svc\" must start with http:// or https://"},
        // A "://" of a password ends no scheme: "bob:Zx9" is no scheme name.
        {"bob:Zx9://s3cret@127.0.0.1/kx/",
         "the session URL \"***@127.0.0.1/kx/\" must start with http:// or https://"},
        {"//bob:Zx9://s3cret@127.0.0.1/kx/",
         "the session URL \"//***@127.0.0.1/kx/\" must start with http:// or https://"},
        {"http://reader:s3cret@127.0.0.1:8080/svc", "the session URL \"http://***@127.0.0.1:8080/svc\"" + credentials},
        {"http://reader:p@ss@s3cret@127.0.0.1/svc", "the session URL \"http://***@127.0.0.1/svc\"" + credentials},
        {"HTTPS://reader:s3cret@[::1]:8443/svc", "the session URL \"HTTPS://***@[::1]:8443/svc\"" + credentials},
        {"http://reader:s3cret@127.0.0.1", "the session URL \"http://***@127.0.0.1\"" + credentials},
        // Generated passwords hold '/', '?' and '#' as they are.
        {"https://bob:Zx9/s3cret@127.0.0.1/kx/", "the session URL \"https://***@127.0.0.1/kx/\"" + lateAt},
        {"http://bob:123/s3cret@127.0.0.1/kx/", "the session URL \"http://***@127.0.0.1/kx/\"" + lateAt},
        // Read with the '?' or '#' as the query's or fragment's start, all
        // after the '@' is a bare query token or the fragment: hidden too.
        {"http://bob:Zx9/s3?cret@127.0.0.1/kx/", "the session URL \"http://***@***\"" + lateAt},
        {"http://bob:Zx9/s3#cret@127.0.0.1/kx/", "the session URL \"http://***@***\"" + lateAt},
        {"http://reader:s3cret?x@127.0.0.1/svc", "the session URL \"http://***@***\"" + credentials},
        {"http://reader:s3cret?x/y@127.0.0.1/svc", "the session URL \"http://***@***\"" + lateAt},
        {"http://reader:s3cret#x/y@127.0.0.1/svc", "the session URL \"http://***@***\"" + lateAt},
        {"https://bob:Zq8#Pw@127.0.0.1/svc", "the session URL \"https://***@***\"" + credentials},
        // Read the other way, the '@' is the fragment's.
        {"http://127.0.0.1/svc#a@Zq8", "the session URL \"http://***@***\"" + lateAt},
        {"http://reader:s3cret@127.0.0.1/svc?wsdl", "the session URL \"http://***@127.0.0.1/svc?wsdl\"" + credentials},
        // An '@' of the path or query has the shape of a password's end: the
        // URL is refused and hidden up to it, the rest of a query value too.
        {"http://127.0.0.1/kx@prod/svc", "the session URL \"http://***@prod/svc\"" + lateAt},
        {"http://127.0.0.1/svc?to=reader@example.com", "the session URL \"http://***@***\"" + lateAt},
        {"http://127.0.0.1/svc?to=reader@example.com&apikey=s3cret&wsdl",
         "the session URL \"http://***@***&apikey=***&wsdl\"" + lateAt},
        {"http://bob:Zx9/s3?cret@127.0.0.1/kx/?apikey=s3cret#top",
         "the session URL \"http://***@127.0.0.1/kx/?apikey=***#***\"" + lateAt},
        {"http://bob:Zx9/s3#cret@127.0.0.1/kx/#s3cret", "the session URL \"http://***@***\"" + lateAt},
        // A query's values may be keys: only their names are quoted. A
        // fragment is hidden whole, whatever it holds.
        {"http://127.0.0.1/svc?apikey=s3cret&wsdl&tenant=s3cret;x=#token=s3cret",
         "the session URL \"http://127.0.0.1/svc?apikey=***&wsdl&tenant=***;x=#***\" must not carry a query "
         "or fragment; use \"http://127.0.0.1/svc\""},
        {"http://127.0.0.1/svc#Zx9/s3?cret",
         "the session URL \"http://127.0.0.1/svc#***\" must not carry a query or fragment; use "
         "\"http://127.0.0.1/svc\""},
        {"http://127.0.0.1/svc?wsdl#apikey&Zx9",
         "the session URL \"http://127.0.0.1/svc?wsdl#***\" must not carry a query or fragment; use "
         "\"http://127.0.0.1/svc\""},
        {"ftp://127.0.0.1/svc?apikey=s3cret",
         "the session URL \"ftp://127.0.0.1/svc?apikey=***\" must start with http:// or https://"},
        {"http://reader:s3cret@127.0.0.1/svc x", "the session URL holds a control character or a space"},
        {"http://[::1]:70000/svc", "the port of the session URL \"http://[::1]:70000/svc\" must be a number from 1 to 65535"},
        {"http://[::1]:8a/svc", "the port of the session URL \"http://[::1]:8a/svc\" must be a number from 1 to 65535"},
        {"http://[::1/svc", "the IPv6 host of the session URL \"http://[::1/svc\" lacks its closing \"]\""},
        {"http://[::1]x/svc", "the session URL \"http://[::1]x/svc\" does not split into scheme, host, port and path"},
    });
}

// The session appends the endpoint paths to its URL: behind a query they
// would reach the wrong endpoint, so such a URL is refused and the reason
// names the base URL to use, when a session takes it.
TEST(SessionFailureReasons, SessionUrlWithQueryOrFragmentIsRefused)
{
    const std::string query = " must not carry a query or fragment";
    ExpectRefused({
        {"http://127.0.0.1/svc/Browse.svc?wsdl",
         "the session URL \"http://127.0.0.1/svc/Browse.svc?wsdl\"" + query + "; use \"http://127.0.0.1/svc\""},
        {"http://127.0.0.1:8080/svc?", "the session URL \"http://127.0.0.1:8080/svc?\"" + query +
                                           "; use \"http://127.0.0.1:8080/svc\""},
        {"https://[::1]/svc#frag", "the session URL \"https://[::1]/svc#***\"" + query + "; use \"https://[::1]/svc\""},
        {"http://127.0.0.1/svc/Search.svc?x=1",
         "the session URL \"http://127.0.0.1/svc/Search.svc?x=***\"" + query + "; use \"http://127.0.0.1/svc\""},
        {"http://127.0.0.1/kx/svc/EngineeringData.svc#top",
         "the session URL \"http://127.0.0.1/kx/svc/EngineeringData.svc#***\"" + query +
             "; use \"http://127.0.0.1/kx/svc\""},
        {"http://127.0.0.1/Browse.svc?wsdl",
         "the session URL \"http://127.0.0.1/Browse.svc?wsdl\"" + query + "; use \"http://127.0.0.1/\""},
        // Endpoints are dropped in any letter case.
        {"http://127.0.0.1/svc/browse.svc?wsdl",
         "the session URL \"http://127.0.0.1/svc/browse.svc?wsdl\"" + query + "; use \"http://127.0.0.1/svc\""},
        {"http://127.0.0.1/svc/SEARCH.SVC?WSDL",
         "the session URL \"http://127.0.0.1/svc/SEARCH.SVC?WSDL\"" + query + "; use \"http://127.0.0.1/svc\""},
        // A token without "=" may be a key: only "wsdl" is quoted; empty ones stay empty.
        {"http://127.0.0.1/svc?Zq8Token",
         "the session URL \"http://127.0.0.1/svc?***\"" + query + "; use \"http://127.0.0.1/svc\""},
        {"http://127.0.0.1/svc?&Wsdl&Zq8;k=Zq8&",
         "the session URL \"http://127.0.0.1/svc?&Wsdl&***;k=***&\"" + query + "; use \"http://127.0.0.1/svc\""},
        // A path parameter's value is hidden, in the URL to use as well.
        {"http://127.0.0.1/svc;jsessionid=Zq8Sid/Browse.svc?wsdl",
         "the session URL \"http://127.0.0.1/svc;jsessionid=***/Browse.svc?wsdl\"" + query +
             "; use \"http://127.0.0.1/svc;jsessionid=***\""},
        // Without the query the URL would still be refused: nothing is advised.
        {"http://127.0.0.1?wsdl", "the session URL \"http://127.0.0.1?wsdl\"" + query},
        {"http://127.0.0.1/svc/Browse.svc/Browse.svc?wsdl",
         "the session URL \"http://127.0.0.1/svc/Browse.svc/Browse.svc?wsdl\"" + query},
        {"http://127.0.0.1:8a/svc/Browse.svc?wsdl", "the session URL \"http://127.0.0.1:8a/svc/Browse.svc?wsdl\"" + query},
    });
}

// An '@' of the path written %40 is no user part: the session takes the URL
// and its calls go to the path as written.
TEST(SessionFailureReasons, PathAtWrittenPercent40Works)
{
    FixtureServer server;
    server.Script({Page(200, "text/xml", TablesAnswer("7"))});
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url("/kx%40prod/svc"), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(session->HttpClientPtr()) << session->GetConnectionFailureReason();
    EXPECT_EQ(session->GetConnectionFailureReason(), "");
    SmartPtr<GetTables> request(new GetTables());
    request->SetDBKey("DB");
    GetTablesResponse response;
    GetTablesImpl(session.Get()).RequestTables(request, &response);
    const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->GetResponseCode(), 200) << outcome->GetErrorMessage();
    EXPECT_EQ(response.AccessTableDetails().size(), 1u);
    const std::vector<hvx::test::Request> sent = server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/kx%40prod/svc/Browse.svc");
}

// An endpoint pasted as the session URL would have the session append the
// endpoint paths behind it ("/svc/Browse.svc/Browse.svc"): it is refused,
// naming the URL to use, when a session takes that one.
TEST(SessionFailureReasons, SessionUrlEndingWithAnEndpointIsRefused)
{
    const auto endsWith = [](const std::string& url, const std::string& endpoint) {
        return "the session URL \"" + url + "\" ends with the endpoint path \"" + endpoint +
               "\", which the session appends itself";
    };
    ExpectRefused({
        {"http://127.0.0.1/svc/Browse.svc",
         endsWith("http://127.0.0.1/svc/Browse.svc", "/Browse.svc") + "; use \"http://127.0.0.1/svc/\""},
        {"http://127.0.0.1:8080/Search.svc",
         endsWith("http://127.0.0.1:8080/Search.svc", "/Search.svc") + "; use \"http://127.0.0.1:8080/\""},
        {"https://[::1]:8443/kx/svc/DataExport.svc",
         endsWith("https://[::1]:8443/kx/svc/DataExport.svc", "/DataExport.svc") +
             "; use \"https://[::1]:8443/kx/svc/\""},
        {"HTTP://127.0.0.1/kx%40prod/DataImport.svc",
         endsWith("HTTP://127.0.0.1/kx%40prod/DataImport.svc", "/DataImport.svc") +
             "; use \"HTTP://127.0.0.1/kx%40prod/\""},
        // The session drops a path's last '/' before it appends the endpoints.
        {"http://127.0.0.1/svc/EngineeringData.svc/",
         endsWith("http://127.0.0.1/svc/EngineeringData.svc/", "/EngineeringData.svc") +
             "; use \"http://127.0.0.1/svc/\""},
        // What is left ends with an endpoint too: nothing is advised.
        {"http://127.0.0.1/svc/Browse.svc/Browse.svc",
         endsWith("http://127.0.0.1/svc/Browse.svc/Browse.svc", "/Browse.svc")},
        // The servers ignore letter case in these paths.
        {"http://127.0.0.1/svc/browse.svc",
         endsWith("http://127.0.0.1/svc/browse.svc", "/Browse.svc") + "; use \"http://127.0.0.1/svc/\""},
        {"http://127.0.0.1:8080/kx/SEARCH.SVC/",
         endsWith("http://127.0.0.1:8080/kx/SEARCH.SVC/", "/Search.svc") + "; use \"http://127.0.0.1:8080/kx/\""},
        {"http://127.0.0.1/svc/Browse.svc/dataImport.SVC",
         endsWith("http://127.0.0.1/svc/Browse.svc/dataImport.SVC", "/DataImport.svc")},
        {"http://127.0.0.1/svc;jsessionid=Zq8Sid/Browse.svc",
         endsWith("http://127.0.0.1/svc;jsessionid=***/Browse.svc", "/Browse.svc") +
             "; use \"http://127.0.0.1/svc;jsessionid=***/\""},
    });
}

// A WSDL address or an endpoint pasted as the session URL sent every call
// to the Browse endpoint ("/svc/Browse.svc?wsdl/Search.svc",
// "/svc/Browse.svc/Search.svc"): now nothing is sent, and the URL the reason
// names works.
TEST(SessionFailureReasons, CallsBehindAPastedEndpointSendNothing)
{
    FixtureServer server;
    const auto search = [](KXSession* session) {
        SmartPtr<SimpleTextSearch> request(new SimpleTextSearch());
        request->SetDBKey("Sample_Alloys");
        request->SetSearchValue("HX");
        SimpleTextSearchResponse response;
        SimpleTextSearchImpl(session).Search(request, &response);
        return response.GetServiceLayerResponse();
    };
    struct Case {
        std::string pasted;
        std::string why;
        std::string named;
    };
    const std::vector<Case> cases = {
        {server.Url("/svc/Browse.svc?wsdl"), "must not carry a query or fragment", server.Url()},
        {server.Url("/svc/Browse.svc"),
         "ends with the endpoint path \"/Browse.svc\", which the session appends itself", server.Url("/svc/")},
        {server.Url("/svc/browse.svc"),
         "ends with the endpoint path \"/Browse.svc\", which the session appends itself", server.Url("/svc/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        server.Reset();
        SmartPtr<KXSession> session = KXSession::CreateOne(c.pasted, KXSLAuth_Annonymous::CreateOne());
        const std::string reason = "the session URL \"" + c.pasted + "\" " + c.why + "; use \"" + c.named + "\"";
        const SmartPtr<ServiceLayerResponse> refused = search(session.Get());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->GetResponseCode(), 0);
        EXPECT_EQ(refused->GetErrorMessage(), "SimpleTextSearch FAILED: " + reason);
        std::string tested;
        EXPECT_FALSE(session->ConnectionIsValid(nullptr, &tested));
        EXPECT_EQ(tested, reason);
        for (const auto& request : server.Requests())
            ADD_FAILURE() << "sent: " << request.method << " " << request.path;

        SmartPtr<KXSession> advised = KXSession::CreateOne(c.named, KXSLAuth_Annonymous::CreateOne());
        const SmartPtr<ServiceLayerResponse> found = search(advised.Get());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetResponseCode(), 200) << found->GetErrorMessage();
        const std::vector<hvx::test::Request> sent = server.Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/svc/Search.svc");
    }
}

// A base path given with its last '/' reaches the endpoints below it, as
// one given without; the server's root stays as it is. The failure texts
// name the path posted to, without a path parameter's value, and the
// session keeps the URL as given.
TEST(SessionFailureReasons, SessionUrlEndingWithASlash)
{
    struct Case {
        std::string basePath;  // of the session URL
        std::string posted;    // the request line's path
        std::string quoted;    // the path the failure text names; empty: posted
    };
    const std::vector<Case> cases = {
        {"/svc/", "/svc/Browse.svc", ""},
        {"/kx%40prod/svc/", "/kx%40prod/svc/Browse.svc", ""},
        {"/svc", "/svc/Browse.svc", ""},
        {"/", "/Browse.svc", ""},
        {"/svc;jsessionid=Zq8Sid", "/svc;jsessionid=Zq8Sid/Browse.svc", "/svc;jsessionid=***/Browse.svc"},
        {"/kx;v=1;jsessionid=Zq8Sid;x/svc/", "/kx;v=1;jsessionid=Zq8Sid;x/svc/Browse.svc",
         "/kx;v=***;jsessionid=***;x/svc/Browse.svc"},
    };
    FixtureServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basePath);
        server.Reset();
        server.Script({Page(404, "text/html", "")});
        const std::string url = server.Url(c.basePath);
        SmartPtr<KXSession> session = KXSession::CreateOne(url, KXSLAuth_Annonymous::CreateOne());
        ASSERT_TRUE(session->HttpClientPtr()) << session->GetConnectionFailureReason();
        EXPECT_EQ(session->GetUrl(), ConvertString_UTF8_to_Wide(url));
        GetTablesResponse response;
        GetTablesImpl(session.Get()).RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
        const SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetErrorMessage(), "GetTables FAILED: the server answered HTTP 404 (Not Found) for POST " +
                                                  (c.quoted.empty() ? c.posted : c.quoted) + " with an empty body");
        const std::vector<hvx::test::Request> sent = server.Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, c.posted);
    }
}

// Runs work on a thread of its own with a small stack (a Windows thread's
// default is 1 MiB): no input may set how deep anything recurses.
const size_t kSmallStack = 256 * 1024;

#if defined(_WIN32)
DWORD WINAPI RunWork(LPVOID work)
{
    (*static_cast<const std::function<void()>*>(work))();
    return 0;
}
#else
void* RunWork(void* work)
{
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}
#endif

void OnSmallStack(const std::function<void()>& work)
{
    void* argument = const_cast<std::function<void()>*>(&work);
#if defined(_WIN32)
    const HANDLE thread = CreateThread(nullptr, kSmallStack, RunWork, argument, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                       nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
#else
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallStack), 0);
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, RunWork, argument);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
#endif
}

// Only the Windows build runs under Wine.
bool UnderWine()
{
#if defined(_WIN32)
    return hvx::test::RunningUnderWine();
#else
    return false;
#endif
}

std::string Repeated(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Long texts are compared without printing them whole.
void ExpectSameText(const std::string& actual, const std::string& expected)
{
    const auto differs = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const size_t at = static_cast<size_t>(differs.first - actual.begin());
    EXPECT_TRUE(actual == expected) << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
                                    << at << ": \"" << actual.substr(at, 80) << "\" against \""
                                    << expected.substr(at, 80) << "\"";
}

// "/Browse.svc" 26,000 times: 286,000 bytes, near the cap of an answer's
// header block.
const size_t kLongEndpointCount = 26000;

// Session URLs as long as an answer's header block may carry: endpoint
// paths, a query of many pieces, many path parameters. Checking, quoting
// and advising them works along the text: nothing recurses once per
// endpoint path, on the thread of a caller with a small stack.
TEST(SessionFailureReasons, UrlsNearTheHeaderCapOnASmallStack)
{
    const std::string endpoints = Repeated("/Browse.svc", kLongEndpointCount);
    const std::string endsWith = "\" ends with the endpoint path \"/Browse.svc\", which the session appends itself";
    const std::string query = "\" must not carry a query or fragment";
    struct Case {
        const char* name;
        std::string url;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"endpoint paths", "http://127.0.0.1/svc" + endpoints,
         "the session URL \"http://127.0.0.1/svc" + endpoints + endsWith},
        {"endpoint paths and a last '/'", "http://127.0.0.1/svc" + endpoints + "/",
         "the session URL \"http://127.0.0.1/svc" + endpoints + "/" + endsWith},
        {"endpoint paths and ?wsdl", "http://127.0.0.1/svc" + endpoints + "?wsdl",
         "the session URL \"http://127.0.0.1/svc" + endpoints + "?wsdl" + query},
        {"a query of many pairs and tokens", "http://127.0.0.1/svc?" + Repeated("k=Zq8&Zq8;", 29000),
         "the session URL \"http://127.0.0.1/svc?" + Repeated("k=***&***;", 29000) + query +
             "; use \"http://127.0.0.1/svc\""},
        {"many path parameters", "http://127.0.0.1/svc" + Repeated(";k=Zq8", 48000) + "#Zq8",
         "the session URL \"http://127.0.0.1/svc" + Repeated(";k=***", 48000) + "#***" + query +
             "; use \"http://127.0.0.1/svc" + Repeated(";k=***", 48000) + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        OnSmallStack([&] {
            SmartPtr<KXSession> session = KXSession::CreateOne(c.url, KXSLAuth_Annonymous::CreateOne());
            reason = session->HttpClientPtr() ? std::string("taken") : session->GetConnectionFailureReason();
        });
        ExpectSameText(reason, c.reason);
    }
}

// A redirect's target is quoted cut to 300 characters. What is left of the
// first two without one endpoint path ends with another: nothing is advised.
// The answer comes from the server and is handed in as well.
TEST(SessionFailureReasons, RedirectsNearTheHeaderCapOnASmallStack)
{
    const std::string endpoints = Repeated("/Browse.svc", kLongEndpointCount);
    FixtureServer server;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct Redirect {
        const char* name;
        std::string location;
        std::string quoted;
        std::string advice;
    };
    const std::vector<Redirect> redirects = {
        {"endpoint paths", base + "/v2" + endpoints, (base + "/v2" + endpoints).substr(0, 300), ""},
        {"a path of endpoint paths", "/v2" + endpoints + "/", ("/v2" + endpoints).substr(0, 300), ""},
        {"a query of many tokens", base + "/v2/Browse.svc?" + Repeated("Zq8&", 70000),
         (base + "/v2/Browse.svc?" + Repeated("***&", 70000)).substr(0, 300),
         "; the session URL should be \"" + base + "/v2\""},
    };
    const std::string moved = "<a>moved</a>";
    for (const Redirect& r : redirects) {
        SCOPED_TRACE(r.name);
        const std::string expected = "GetTables FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc "
                                     "and redirects to \"" + r.quoted + "\"" + r.advice +
                                     " (redirects are not followed)";
        server.Script({Page(302, "text/html", moved, {{"Location", r.location}})});
        std::string sent, handedIn;
        OnSmallStack([&] {
            SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
            GetTablesImpl operation(session.Get());
            GetTablesResponse response;
            operation.RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
            sent = response.GetServiceLayerResponse() ? response.GetServiceLayerResponse()->GetErrorMessage() : "";

            SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
            message->SetRequestVerb(eHttpVerb_POST);
            message->Respond(eHttpStatusCode_FromValue(302));
            message->AddResponseHeader("Location", r.location);
            message->AccessResponseBody()->SetMessage(moved.data(), moved.size());
            GetTablesResponse handed;
            operation.ProcessResponseHandle(&handed, message, nullptr);
            handedIn = handed.GetServiceLayerResponse() ? handed.GetServiceLayerResponse()->GetErrorMessage() : "";
        });
        ExpectSameText(handedIn, expected);
        if (!UnderWine())
            ExpectSameText(sent, expected);
    }
    if (UnderWine())
        GTEST_SKIP() << "the answers from the server were called but not compared: Wine cuts a header line this "
                        "long, so the Location arrives short; the answers handed in were compared";
}

}  // namespace
