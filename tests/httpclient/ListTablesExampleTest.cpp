// The list_tables example names the reason a call or a URL failed.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hvxHttpClientTestSupport.h"
#include "hvxTestProcess.h"

using namespace hvx::test;

namespace {

// One run of the example: either a fixed URL, or an empty url with the answer a scripted server
// sends, plus the exact output expected.
struct ExampleCase {
    const char* name;
    std::string url;     // empty: a scripted server that sends answer
    std::string answer;  // the raw answer of the scripted server
    std::string says;  // the whole output
};

// Lets gtest name a failing case by its name.
void PrintTo(const ExampleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs the example with one argument; its output (both streams) and exit code.
std::string RunExample(const std::string& url, int& exitCode)
{
    // The example's path comes from HVX_LIST_TABLES; both paths are single-quoted for the shell,
    // and 2>&1 merges stderr into the output compared.
    return RunCommand(std::string("'") + HVX_LIST_TABLES + "' '" + url + "' 2>&1", exitCode);
}

class ListTablesExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ListTablesExample, SaysWhyItFailed)
{
    // With an empty url, a scripted server is started with this case's answer and the URL points
    // at its port with path /svc; the unique_ptr keeps it alive for the run.
    const ExampleCase& c = GetParam();
    std::unique_ptr<ScriptedServer> server;
    std::string url = c.url;
    if (url.empty()) {
        server.reset(new ScriptedServer({{c.answer, true}}));
        url = "http://127.0.0.1:" + std::to_string(server->Port()) + "/svc";
    }
    int exitCode = 0;
    const std::string output = RunExample(url, exitCode);
    // Every case is a failure, so the example must exit with 1.
    EXPECT_EQ(exitCode, 1) << output;
    // Exact comparison: the whole text, including the final newline, is part of the contract.
    EXPECT_EQ(output, c.says);
}

// Picked once when the file's statics are made and shared by every case: the refused-connection
// case expects nothing listening on it, and the URL cases only print it.
const std::string kClosedPort = std::to_string(FreePort());
// Its length also sets the Content-Length of the scripted answer.
const std::string kProxyPage = "Please log in to the proxy first.";

// The ProxyText case expects the body quoted along with the type and status; BareQueryToken shows
// the query as ***, FragmentWithAnAt masks the whole authority as ***@***, and the redirect shows
// its session id and query as *** in the Location.
INSTANTIATE_TEST_SUITE_P(
    Table, ListTablesExample,
    ::testing::Values(
        ExampleCase{"ClosedPort", "http://127.0.0.1:" + kClosedPort + "/svc", "",
                    "GetDatabases FAILED: connection refused by 127.0.0.1:" + kClosedPort +
                        " (no complete HTTP answer)\n"},
        // The outcome's reason, not the parser's bare words.
        ExampleCase{"ProxyTextWithStatus200", "",
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                        std::to_string(kProxyPage.size()) + "\r\n\r\n" + kProxyPage,
                    "GetDatabases FAILED: the answer cannot be read as XML (expected <): HTTP 200 (OK) for POST "
                    "/svc/Browse.svc with text/plain: \"" + kProxyPage + "\" (HTTP status 200)\n"},
        ExampleCase{"NoPath", "http://127.0.0.1:" + kClosedPort, "",
                    "not a usable server URL: the session URL \"http://127.0.0.1:" + kClosedPort +
                        "\" needs a path after the host (for example \"http://host:port/\")\n"},
        ExampleCase{"OtherScheme", "ftp://127.0.0.1/svc", "",
                    "not a usable server URL: the session URL \"ftp://127.0.0.1/svc\" must start with http:// or "
                    "https://\n"},
        ExampleCase{"PortOutOfRange", "http://127.0.0.1:70000/svc", "",
                    "not a usable server URL: the port of the session URL \"http://127.0.0.1:70000/svc\" must be a "
                    "number from 1 to 65535\n"},
        // A token without "=", a path parameter's value and a fragment are not shown.
        ExampleCase{"BareQueryToken", "http://127.0.0.1:" + kClosedPort + "/svc?Zq8Token", "",
                    "not a usable server URL: the session URL \"http://127.0.0.1:" + kClosedPort +
                        "/svc?***\" must not carry a query or fragment; use \"http://127.0.0.1:" + kClosedPort +
                        "/svc\"\n"},
        ExampleCase{"FragmentWithAnAt", "http://127.0.0.1:" + kClosedPort + "/svc#a@Zq8", "",
                    "not a usable server URL: the session URL \"http://***@***\" holds an \"@\" after the first "
                    "\"/\", which reads as the end of a user name and password; an \"@\" of the path or query is "
                    "written %40, and credentials go through the session's authentication (KXSession_SetCredentials, "
                    "or an authentication module)\n"},
        ExampleCase{"RedirectWithASessionId", "",
                    "HTTP/1.1 302 Found\r\nLocation: /login;jsessionid=Zq8Sid?Zq8Token\r\nContent-Type: "
                    "text/html\r\nContent-Length: 12\r\n\r\n<a>moved</a>",
                    "GetDatabases FAILED: the server answered HTTP 302 (Found) for POST /svc/Browse.svc and redirects "
                    "to \"/login;jsessionid=***?***\" (redirects are not followed) (HTTP status 302)\n"},
        // The endpoints' paths in any letter case are the session's to append.
        ExampleCase{"EndpointInCapitals", "http://127.0.0.1:" + kClosedPort + "/svc/BROWSE.SVC", "",
                    "not a usable server URL: the session URL \"http://127.0.0.1:" + kClosedPort +
                        "/svc/BROWSE.SVC\" ends with the endpoint path \"/Browse.svc\", which the session appends "
                        "itself; use \"http://127.0.0.1:" + kClosedPort + "/svc/\"\n"}),
    [](const ::testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

}  // namespace
