// The client against real servers on 127.0.0.1: Python's http.server
// (HTTP/1.0, one answer per connection) and nginx (keep-alive, Basic
// authentication).

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

// Builds n bytes cycling through the 36 digits and lowercase letters, the same bytes the Python
// server slices for /size/n, so both sides agree byte for byte; for n = 38 the server repeats
// CYCLE 38 / 36 + 1 = 2 times and keeps 38 bytes, the same as "0123…xyz01" here.
std::string Pattern(size_t n)
{
    std::string text;
    // Reserving up front keeps the 10 MiB case from regrowing the string many times.
    text.reserve(n);
    static const char kCycle[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < n; ++i)
        text.push_back(kCycle[i % 36]);
    return text;
}

// /status/N answers status N with an 11-byte body, /size/N answers N pattern bytes, and any other
// path echoes the request body; "/echo" splits into two parts, so value falls back to 0 and is
// unused. Every answer carries Content-Length, and HTTP/1.0 makes the server close after each one,
// so the client needs a new connection per request.
const char kPythonServer[] = R"PY(
import http.server, sys
CYCLE = b"0123456789abcdefghijklmnopqrstuvwxyz"
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        pass
    def answer(self, request_body):
        parts = self.path.split("/")
        kind, value = parts[1], int(parts[2]) if len(parts) > 2 else 0
        if kind == "status":
            body = b"status body"
            self.send_response(value)
        elif kind == "size":
            body = (CYCLE * (value // 36 + 1))[:value]
            self.send_response(200)
        else:
            body = request_body
            self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        self.answer(b"")
    def do_POST(self):
        self.answer(self.rfile.read(int(self.headers.get("Content-Length", "0"))))
server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
server.serve_forever()
)PY";

class PythonServer : public ::testing::Test {
protected:
    // The script is written and a port chosen before the process starts, since the port goes on
    // its command line; the readiness result is stored so each test's SetUp can report it together
    // with the server log.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        WriteFile(*s_dir / "server.py", kPythonServer);
        s_port = FreePort();
        s_process = new ChildProcess({"/usr/bin/python3", *s_dir / "server.py", std::to_string(s_port)},
                                     *s_dir / "server.log");
        s_ready = WaitForPort(s_port);
    }
    // The process is deleted before the directory that holds its script and log.
    static void TearDownTestSuite()
    {
        delete s_process;
        delete s_dir;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "python http.server did not start: " << ReadFile(*s_dir / "server.log");
    }

    SmartPtr<HttpClient> Client(ILogging* logger = nullptr)
    {
        return LocalClient(logger, static_cast<unsigned short>(s_port));
    }

    // Shared by every test in the suite; s_ready stays false unless WaitForPort saw the port open.
    static TempDir* s_dir;
    static ChildProcess* s_process;
    static int s_port;
    static bool s_ready;
};

TempDir* PythonServer::s_dir = nullptr;
ChildProcess* PythonServer::s_process = nullptr;
int PythonServer::s_port = 0;
bool PythonServer::s_ready = false;

// A code with no known reason phrase (299) is expected back as status 0 with "Unknown". A 204 is
// expected to have an empty body even though the server sends Content-Length 11 and the 11 bytes.
TEST_F(PythonServer, StatusCodesComeBackWithTheirReasonRows)
{
    SmartPtr<HttpClient> client = Client();
    const std::map<int, std::string> cases = {
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {302, "Found"}, {404, "Not Found"},
        {418, "I'm a Teapot"}, {500, "Internal Server Error"}, {503, "Service Unavailable"}, {299, "Unknown"}};
    // std::map visits the codes in ascending order, so 299 is requested between 204 and 302.
    for (const auto& c : cases) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(Wide("/status/" + std::to_string(c.first)), eHttpVerb_GET, message),
                  HttpClient::eResponseReceived)
            << c.first;
        EXPECT_EQ(message->StatusCodeValue(), c.first == 299 ? 0 : c.first);
        EXPECT_EQ(message->ReasonPhrase(), c.second);
        EXPECT_EQ(BodyText(message), c.first == 204 ? "" : "status body");
    }
}

TEST_F(PythonServer, BodiesOfEverySizeArriveWhole)
{
    SmartPtr<HttpClient> client = Client();
    // 4095, 4096 and 4097 sit on either side of a 4 KiB boundary, and 10 << 20 is 10 MiB.
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(100000),
                        size_t(10) << 20}) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(Wide("/size/" + std::to_string(size)), eHttpVerb_GET, message),
                  HttpClient::eResponseReceived)
            << size;
        EXPECT_TRUE(message->AccessResponseBody()->IsComplete());
        // EXPECT_TRUE on == keeps a mismatch from printing both multi-megabyte strings.
        EXPECT_TRUE(BodyText(message) == Pattern(size)) << size;
    }
}

TEST_F(PythonServer, PostedBodiesEchoBack)
{
    SmartPtr<HttpClient> client = Client();
    // Sizes run from an empty POST up to 3 MiB (3 << 20); the server reads exactly Content-Length
    // bytes and sends them back.
    for (size_t size : {size_t(0), size_t(2048), size_t(5000), size_t(3) << 20}) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        const std::string body = Pattern(size);
        message->AccessRequestBody()->SetMessage(body.data(), body.size());
        ASSERT_EQ(client->SendRequest(L"/echo", eHttpVerb_POST, message), HttpClient::eResponseReceived) << size;
        EXPECT_TRUE(BodyText(message) == body) << size;
    }
}

// ---------------------------------------------------------------------------

class NginxServer : public ::testing::Test {
protected:
    // Any problem is stored in s_trouble rather than asserted, so SetUp fails each test with the
    // reason; s_dir is created first so TearDownTestSuite can always delete it.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir();
        // X_OK checks that the binary exists and can be executed.
        if (access("/usr/sbin/nginx", X_OK) != 0) {
            s_trouble = "nginx is not installed (/usr/sbin/nginx)";
            return;
        }
        const TempDir& d = *s_dir;
        // The single-quoted paths are created before any file is written into them; www/auth holds
        // the protected file and named is the second site's root.
        Shell("mkdir -p '" + d / "www/auth" + "' '" + d / "named" + "'");
        WriteFile(d / "www/small.txt", "small file\n");
        WriteFile(d / "www/site.txt", "default site\n");
        WriteFile(d / "named/site.txt", "named site\n");
        WriteFile(d / "named/named-only.txt", "only on the named site\n");
        WriteFile(d / "www/empty.txt", "");
        WriteFile(d / "www/big.bin", Pattern(size_t(10) << 20));
        WriteFile(d / "www/auth/secret.txt", "the secret\n");
        // Writes one htpasswd entry for alice with an apr1 hash made by openssl; the password
        // contains a space, so it stays single-quoted inside the command substitution.
        Shell("printf 'alice:%s\\n' \"$(openssl passwd -apr1 'wonder land')\" > '" + d / "htpasswd" + "'");
        s_port = FreePort();
        // daemon off and master_process off keep nginx as the one foreground process ChildProcess
        // started; every path points into the temp dir. The access log writes "$connection $uri
        // $status", the three fields LogFor reads, and keepalive_requests 100000 keeps one
        // connection for the whole suite. /teapot returns a 15-byte body, and 444 closes the
        // connection without any answer.
        const std::string conf =
            "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d / "nginx.pid" + ";\nerror_log " +
            d / "error.log" + ";\nevents { worker_connections 64; }\nhttp {\n  log_format conn '$connection $uri $status';\n"
            "  access_log " + d / "access.log" + " conn;\n  client_body_temp_path " + d / "body" + ";\n"
            "  proxy_temp_path " + d / "proxy" + ";\n  fastcgi_temp_path " + d / "fastcgi" + ";\n"
            "  uwsgi_temp_path " + d / "uwsgi" + ";\n  scgi_temp_path " + d / "scgi" + ";\n"
            "  keepalive_timeout 60;\n  keepalive_requests 100000;\n"
            "  server {\n    listen 127.0.0.1:" + std::to_string(s_port) + " default_server;\n    root " + d / "www" + ";\n"
            "    location = /teapot { return 418 'short and stout'; }\n"
            // Closed without an answer on a kept connection, as by a proxy
            // that closes after each answer without saying so.
            "    location = /kept-dropped { if ($connection_requests != 1) { return 444; } return 200 'fresh'; }\n"
            "    location /auth/ { auth_basic \"hvx test\"; auth_basic_user_file " + d / "htpasswd" + "; }\n"
            "  }\n"
            // A second site on the same address, chosen by the name in the Host header.
            "  server {\n    listen 127.0.0.1:" + std::to_string(s_port) + ";\n    server_name localhost;\n"
            "    root " + d / "named" + ";\n  }\n}\n";
        WriteFile(d / "nginx.conf", conf);
        // -p sets nginx's prefix to the temp dir, so relative paths resolve inside it.
        s_process = new ChildProcess({"/usr/sbin/nginx", "-p", d.Path(), "-c", d / "nginx.conf"}, d / "stdout.log");
        if (!WaitForPort(s_port))
            s_trouble = "nginx did not start: " + ReadFile(d / "stdout.log") + ReadFile(d / "error.log");
    }
    static void TearDownTestSuite()
    {
        delete s_process;
        delete s_dir;
    }
    // nginx comes with the test dependencies: a server that is not there
    // is a failure, never a skip.
    void SetUp() override { ASSERT_TRUE(s_trouble.empty()) << s_trouble; }

    SmartPtr<HttpClient> Client(ILogging* logger = nullptr)
    {
        return LocalClient(logger, static_cast<unsigned short>(s_port));
    }

    // Access-log lines ("connection uri status") for one uri.
    // nginx writes a line just after its answer went out: wait for it.
    static std::vector<std::pair<std::string, std::string>> LogFor(const std::string& uri, size_t atLeast)
    {
        // Polls up to 100 times, 20 ms apart (about 2 s), and returns whatever it has, so the
        // caller's size check shows any shortfall.
        std::vector<std::pair<std::string, std::string>> lines;
        for (int i = 0; i < 100 && (lines = LogFor(uri)).size() < atLeast; ++i)
            usleep(20000);
        return lines;
    }
    static std::vector<std::pair<std::string, std::string>> LogFor(const std::string& uri)
    {
        std::vector<std::pair<std::string, std::string>> lines;
        // The whole log is reread on each call, and each line must hold exactly three
        // whitespace-separated fields for the >> parsing to stay aligned.
        std::istringstream in(ReadFile(*s_dir / "access.log"));
        std::string connection, path, status;
        while (in >> connection >> path >> status)
            if (path == uri)
                lines.emplace_back(connection, status);
        return lines;
    }

    static TempDir* s_dir;
    static ChildProcess* s_process;
    static int s_port;
    // Empty means setup succeeded.
    static std::string s_trouble;
};

TempDir* NginxServer::s_dir = nullptr;
ChildProcess* NginxServer::s_process = nullptr;
int NginxServer::s_port = 0;
std::string NginxServer::s_trouble;

// The site is picked by the name the client was made with, as a browser's
// would be: the default one for the address, the named one for localhost.
TEST_F(NginxServer, NameBasedSitesAnswerByTheHostsName)
{
    // A null body means only the status is checked.
    struct Case {
        const wchar_t* host;
        const wchar_t* url;
        int status;
        const char* body;
    };
    for (const Case& c : {Case{L"127.0.0.1", L"/site.txt", 200, "default site\n"},
                          Case{L"127.0.0.1", L"/named-only.txt", 404, nullptr},
                          Case{L"localhost", L"/site.txt", 200, "named site\n"},
                          Case{L"localhost", L"/named-only.txt", 200, "only on the named site\n"}}) {
        // Each case makes its own client with its host name; per the comment above, nginx answers
        // "localhost" from the named server block and anything else from default_server.
        SmartPtr<HttpClient> client =
            HttpClient::CreateOne(nullptr, c.host, L"", static_cast<unsigned short>(s_port), false);
        client->SetTimeouts(1000, 5000, 5000, 5000);
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        // Narrows the wide strings one character at a time, which only suits ASCII, for use in
        // failure messages.
        const std::string what =
            std::string(c.host, c.host + wcslen(c.host)) + std::string(c.url, c.url + wcslen(c.url));
        ASSERT_EQ(client->SendRequest(c.url, eHttpVerb_GET, message), HttpClient::eResponseReceived)
            << what << ": " << client->GetFailureReason();
        EXPECT_EQ(message->StatusCodeValue(), c.status) << what;
        if (c.body) {
            EXPECT_EQ(BodyText(message), c.body) << what;
        }
    }
}

// https:// to a port that speaks plain HTTP: the reason names the server and
// what to change.
TEST_F(NginxServer, HttpsToAPlainPortSaysToUseHttp)
{
    SmartPtr<HttpClient> client =
        HttpClient::CreateOneFromURL(nullptr, L"https://127.0.0.1:" + std::to_wstring(s_port) + L"/", L"", L"", false);
    ASSERT_TRUE(client);
    client->SetTimeouts(1000, 5000, 5000, 5000);
    HttpClient::SendRequestResult result;
    Get(client, result);
    // The failure is reported at connection setup, before any response.
    EXPECT_EQ(result, HttpClient::eNotInitialized);
    const std::string reason = client->GetFailureReason();
    // The text between these two pieces comes from the TLS library and varies, so only the prefix
    // and suffix are compared.
    const std::string start = "TLS handshake with 127.0.0.1:" + std::to_string(s_port) + " failed: ";
    const std::string end = "; the server may speak plain HTTP (use http://)";
    EXPECT_EQ(reason.substr(0, start.size()), start) << reason;
    // Requires text between prefix and suffix, which also keeps the size subtraction below from
    // going negative.
    ASSERT_GT(reason.size(), start.size() + end.size()) << reason;
    EXPECT_EQ(reason.substr(reason.size() - end.size()), end) << reason;
}

TEST_F(NginxServer, ManyRequestsShareOneConnection)
{
    SmartPtr<HttpClient> client = Client();
    for (int i = 0; i < 20; ++i) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(L"/small.txt", eHttpVerb_GET, message), HttpClient::eResponseReceived);
        EXPECT_EQ(BodyText(message), "small file\n");
    }
    // Waits for all 20 lines, because nginx logs each request only after its answer went out.
    const auto lines = LogFor("/small.txt", 20);
    ASSERT_EQ(lines.size(), 20u);
    std::set<std::string> connections;
    for (const auto& line : lines)
        connections.insert(line.first);
    // One distinct $connection number across all 20 lines shows the connection was kept alive.
    EXPECT_EQ(connections.size(), 1u);
}

TEST_F(NginxServer, StatusesAndBodiesOnOneConnection)
{
    SmartPtr<HttpClient> client = Client();
    struct Case {
        const wchar_t* url;
        int status;
        size_t size;
    };
    // size_t(-1) marks the 404, whose nginx-generated page is not checked. 15 is "short and stout"
    // and 11 is "small file\n"; the 10 MiB body in the middle must be fully consumed for the later
    // requests on the same connection to parse.
    for (const Case& c : {Case{L"/empty.txt", 200, 0}, Case{L"/missing", 404, size_t(-1)},
                          Case{L"/big.bin", 200, size_t(10) << 20}, Case{L"/teapot", 418, 15},
                          Case{L"/small.txt", 200, 11}}) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(c.url, eHttpVerb_GET, message), HttpClient::eResponseReceived);
        EXPECT_EQ(message->StatusCodeValue(), c.status);
        if (c.size != size_t(-1)) {
            EXPECT_EQ(message->AccessResponseBody()->BufferSize(), c.size);
        }
    }
    // A fresh message with no response yields an empty body.
    EXPECT_TRUE(BodyText(HttpMessage::CreateOne()).empty());
}

// Every call after the first finds its kept connection dropped as the
// request arrives: the request goes again on a new connection, once.
TEST_F(NginxServer, DroppedKeptConnectionIsReplacedForTheRequest)
{
    RecordingLogger log;
    SmartPtr<HttpClient> client = Client(&log);
    for (int i = 0; i < 3; ++i) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(L"/kept-dropped", eHttpVerb_GET, message), HttpClient::eResponseReceived)
            << client->GetFailureReason() << "\n" << log.All();
        EXPECT_EQ(message->StatusCodeValue(), 200);
        EXPECT_EQ(BodyText(message), "fresh");
    }
    // One warning per retry: the second and third calls each find the kept connection dropped.
    EXPECT_EQ(log.Count("warning", "Kept-alive connection was closed by the server"), 2) << log.All();
    // Answered, dropped on the same connection, answered on the next one.
    const auto lines = LogFor("/kept-dropped", 5);
    ASSERT_EQ(lines.size(), 5u);
    // Per connection A, B, C: A answers 200 then drops the next request (444), B does the same,
    // and C answers the last retry.
    const char* const statuses[] = {"200", "444", "200", "444", "200"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].second, statuses[i]) << i;
    EXPECT_EQ(lines[1].first, lines[0].first);
    EXPECT_EQ(lines[3].first, lines[2].first);
    // The three 200s arrive on three different connections.
    EXPECT_EQ(std::set<std::string>({lines[0].first, lines[2].first, lines[4].first}).size(), 3u);
}

TEST_F(NginxServer, BasicAuthenticationAfterAChallenge)
{
    RecordingLogger log;
    SmartPtr<HttpClient> client = Client(&log);
    client->ApplyCredentials(L"alice", L"wonder land");
    for (int i = 0; i < 3; ++i) {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        ASSERT_EQ(client->SendRequest(L"/auth/secret.txt", eHttpVerb_GET, message), HttpClient::eResponseReceived);
        EXPECT_EQ(message->StatusCodeValue(), 200) << log.All();
        EXPECT_EQ(BodyText(message), "the secret\n");
    }
    // One refused first attempt, then three answered ones, on one connection.
    const auto lines = LogFor("/auth/secret.txt", 4);
    ASSERT_EQ(lines.size(), 4u);
    // The first attempt goes out without credentials and is refused; the client then resends with
    // Basic on the same connection, and the next two calls are answered too, giving 4 lines.
    EXPECT_EQ(lines[0].second, "401");
    std::set<std::string> connections;
    for (const auto& line : lines)
        connections.insert(line.first);
    EXPECT_EQ(connections.size(), 1u);
    // The exact progress message is matched as logged, including its wording.
    EXPECT_TRUE(log.Has("progress", "HTTP request received response code 200, continuing with authorization scheme Basic"));
}

TEST_F(NginxServer, WrongCredentialsLockTheClientOut)
{
    RecordingLogger log;
    SmartPtr<HttpClient> client = Client(&log);
    client->ApplyCredentials(L"alice", L"not it");
    // The access log is shared with the earlier tests; the pause lets their last lines land before
    // the baseline is counted.
    usleep(100000);
    const size_t before = LogFor("/auth/secret.txt").size();
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    ASSERT_EQ(client->SendRequest(L"/auth/secret.txt", eHttpVerb_GET, message), HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 401);
    // Two new lines: the attempt without credentials and the retry with the wrong password, both
    // refused, and the 401 is handed back as a response.
    EXPECT_EQ(LogFor("/auth/secret.txt", before + 2).size(), before + 2);

    message = HttpMessage::CreateOne();
    // After rejected credentials the client sends nothing and reports eNoAttemptMade.
    EXPECT_EQ(client->SendRequest(L"/auth/secret.txt", eHttpVerb_GET, message), HttpClient::eNoAttemptMade);
    // The pause gives nginx time to log any request that had gone out, so the unchanged count
    // shows none did.
    usleep(100000);
    EXPECT_EQ(LogFor("/auth/secret.txt").size(), before + 2);

    // Applying new credentials lifts the lockout, and the next request succeeds.
    client->ApplyCredentials(L"alice", L"wonder land");
    message = HttpMessage::CreateOne();
    EXPECT_EQ(client->SendRequest(L"/auth/secret.txt", eHttpVerb_GET, message), HttpClient::eResponseReceived);
    EXPECT_EQ(message->StatusCodeValue(), 200);
}

}  // namespace
