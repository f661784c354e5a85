// Secure connections against `openssl s_server` with certificates the test
// makes: the server is verified unless the SSL policy relaxes a check.

#include <gtest/gtest.h>

#include "hvxHttpClientTestSupport.h"

using namespace hvx::test;

namespace {

// Fixture for the TLS tests: SetUpTestSuite builds every certificate once into one temporary
// directory, and each test then starts its own s_server with one of them and connects through
// Fetch.
class TlsServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Allocated here and deleted in TearDownTestSuite, so the directory and its certificates
        // outlast every test in the suite; Start builds its certificate, key and log paths from
        // it.
        s_dir = new TempDir();
        const TempDir& d = *s_dir;
        // The directory path is wrapped in single quotes in each shell command, so a path with
        // blanks stays one argument.
        const std::string q = "'";
        // A test CA, and server certificates: signed for localhost, signed for
        // another name, signed but expired, and self-signed.
        bool ok = Shell("cd " + q + d.Path() + q +
                      " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30"
                      " -subj '/CN=hvx test CA'");
        // openssl x509 -req reads these files through -extfile, which puts the subjectAltName and
        // serverAuth usage into the signed certificates; the localhost one also serves the
        // untrusted certificate further down.
        WriteFile(d / "localhost.ext", "subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n");
        WriteFile(d / "other.ext", "subjectAltName=DNS:other.invalid\nextendedKeyUsage=serverAuth\n");
        // Each pass makes a key and a request for the name and signs it with the test CA; because
        // of the ok && chain, a failed command skips every later command.
        for (const char* name : {"localhost", "other"}) {
            const std::string n = name;
            ok = ok && Shell("cd " + q + d.Path() + q + " && openssl req -newkey rsa:2048 -nodes -keyout " + n +
                           ".key -out " + n + ".csr -subj '/CN=" + n + "' && openssl x509 -req -in " + n +
                           ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -out " + n + ".pem -extfile " +
                           n + ".ext");
        }
        // The expired certificate needs -startdate and -enddate, which are options of openssl ca,
        // so a minimal CA setup is written; copy_extensions=copy carries the subjectAltName given
        // with -addext from the request into the certificate.
        WriteFile(d / "ca.cnf",
                  "[ca]\ndefault_ca=test\n[test]\ndir=" + d.Path() +
                      "\ndatabase=$dir/index.txt\nnew_certs_dir=$dir\nserial=$dir/serial\n"
                      "default_md=sha256\npolicy=any\ncopy_extensions=copy\n[any]\ncommonName=supplied\n");
        // The database and serial files the configuration names; openssl ca reads both, so they
        // must exist before it runs.
        WriteFile(d / "index.txt", "");
        WriteFile(d / "serial", "1000\n");
        // The validity ends in early 2020, so the date check fails on any later clock.
        ok = ok && Shell("cd " + q + d.Path() + q +
                       " && openssl req -newkey rsa:2048 -nodes -keyout expired.key -out expired.csr"
                       " -subj '/CN=localhost' -addext 'subjectAltName=DNS:localhost'"
                       " && openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr"
                       " -out expired.pem -startdate 20200101000000Z -enddate 20200201000000Z");
        // Self-signed for localhost: name and dates are right, but no trusted CA signed it.
        ok = ok && Shell("cd " + q + d.Path() + q +
                       " && openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 30"
                       " -subj '/CN=localhost' -addext 'subjectAltName=DNS:localhost'");
        // Signed for localhost by a CA nobody trusts.
        ok = ok && Shell("cd " + q + d.Path() + q +
                       " && openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem"
                       " -days 30 -subj '/CN=hvx stranger CA'"
                       " && openssl req -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.csr"
                       " -subj '/CN=localhost' && openssl x509 -req -in untrusted.csr -CA stranger.pem"
                       " -CAkey stranger.key -CAcreateserial -days 30 -out untrusted.pem -extfile localhost.ext");
        // False if any command failed; SetUp then skips each test instead of letting it fail on
        // missing files.
        s_ready = ok;
        // The client trusts the system store plus OpenSSL's default file,
        // which the test points at its own CA.
        setenv("SSL_CERT_FILE", (d / "ca.pem").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        // Unset before the directory is deleted, so the variable does not point at a removed file.
        unsetenv("SSL_CERT_FILE");
        delete s_dir;
    }
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body.
        if (!s_ready)
            GTEST_SKIP() << "test certificates could not be made";
    }

    // Starts s_server with the named certificate; extra arguments limit it.
    std::unique_ptr<ChildProcess> Start(const std::string& cert, int& port,
                                        const std::vector<std::string>& extra = {})
    {
        // The port is picked first and passed to s_server with -accept, and WaitForPort then waits
        // for it to listen.
        port = FreePort();
        // -www makes s_server answer an HTTP GET with a status page, which is what
        // TrustedServerAnswers looks for; -cert and -key pick the named pair.
        std::vector<std::string> argv = {"/usr/bin/openssl", "s_server", "-quiet", "-www",
                                         "-accept", std::to_string(port), "-cert", *s_dir / (cert + ".pem"),
                                         "-key", *s_dir / (cert + ".key")};
        // Extra arguments such as -tls1_2 or -tls1_3 go after the fixed ones and limit the server
        // to one protocol version.
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The server's output goes to a log named after the certificate in the test directory; the
        // caller owns the returned process.
        std::unique_ptr<ChildProcess> server(new ChildProcess(argv, *s_dir / ("s_server-" + cert + ".log")));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(WaitForPort(port));
        return server;
    }

    // Builds one secure client for host and port, sends GET / once and returns the result; answer
    // receives the message and reason the client's failure reason, each only when a pointer is
    // given.
    static HttpClient::SendRequestResult Fetch(const std::wstring& host, int port, unsigned int sslBits,
                                               const std::string& protocols, RecordingLogger& log,
                                               SmartPtr<HttpMessage>* answer = nullptr, std::string* reason = nullptr)
    {
        HttpClientSSLPolicy ssl;
        // Only the low four bits count, and bit n turns on policy option n; for example sslBits 5
        // sets options 0 and 2, and 15 sets all four.
        for (int bit = 0; bit < 4; ++bit)
            if (sslBits & (1u << bit))
                ssl.SetOption(static_cast<HttpClientSSLPolicy::fSSLPolicy>(bit));
        // The protocol string is a comma-separated list; every test passes "" unless it tests the
        // protocol policy.
        SmartPtr<HttpClient> client = HttpClient::CreateOneSecure(
            L"", &log, host, L"", static_cast<unsigned short>(port), ssl,
            HttpClientSSLProtocolPolicy::FromString(protocols, ","), false);
        client->SetTimeouts(1000, 5000, 5000, 5000);
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        // SendRequest fills message, which is copied to the caller only afterwards.
        const HttpClient::SendRequestResult result = client->SendRequest(L"/", eHttpVerb_GET, message);
        if (answer)
            *answer = message;
        // Read right after the request, so the reason belongs to this request.
        if (reason)
            *reason = client->GetFailureReason();
        return result;
    }

    static TempDir* s_dir;
    static bool s_ready;
};

TempDir* TlsServer::s_dir = nullptr;
bool TlsServer::s_ready = false;

TEST_F(TlsServer, TrustedServerAnswers)
{
    int port = 0;
    auto server = Start("localhost", port);
    RecordingLogger log;
    SmartPtr<HttpMessage> answer;
    // ASSERT so that answer is not used when no response came.
    ASSERT_EQ(Fetch(L"localhost", port, 0, "", log, &answer), HttpClient::eResponseReceived) << log.All();
    EXPECT_EQ(answer->StatusCodeValue(), 200);
    // The page that -www sends names s_server, which shows the answer came from the test server.
    EXPECT_NE(BodyText(answer).find("s_server"), std::string::npos);
}

// One certificate check: which server certificate to present, which host to dial, which single bit
// relaxes the check, and the texts expected in the log and in the failure reason.
struct RefusalCase {
    const char* name;
    const char* cert;
    const wchar_t* host;
    unsigned int relaxingBit;  // the ignore bit that lets the connection through
    const char* reason;        // what the log names
    const char* verifyText;    // OpenSSL's verify text, which the failure reason gives
    const char* advice;        // what the reason says to do, after the text
};

// Converts each wchar_t to char by plain truncation; enough for the ASCII host names of the table.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Also checked as the ending of the reason in TrustComesFromSslCertFile.
const char kTrustAdvice[] = "; trust the server's certificate authority (SSL_CERT_FILE or the system store)";

// Lets gtest show a failing case by its name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the certificate fixture with the parameter table below.
class TlsRefusal : public TlsServer, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TlsRefusal, FailsUnlessItsCheckIsRelaxed)
{
    const RefusalCase& c = GetParam();
    int port = 0;
    auto server = Start(c.cert, port);
    RecordingLogger log;
    std::string reason;
    // A refused certificate is reported as eNotInitialized, not as a received response.
    EXPECT_EQ(Fetch(c.host, port, 0, "", log, nullptr, &reason), HttpClient::eNotInitialized);
    EXPECT_TRUE(log.Has("error", "Failed to open client connection")) << log.All();
    EXPECT_TRUE(log.Has("error", c.reason)) << log.All();
    EXPECT_EQ(reason, "TLS certificate verify failed for " + Narrow(c.host) + ":" + std::to_string(port) + ": " +
                          c.verifyText + c.advice);

    // Every other bit leaves the check in place.
    RecordingLogger others;
    // All four bits except the relaxing one; for relaxingBit 4 that is 15 & ~4 = 11, bits 0, 1 and
    // 3, so the host check still runs.
    EXPECT_EQ(Fetch(c.host, port, 15u & ~c.relaxingBit, "", others), HttpClient::eNotInitialized) << others.All();

    RecordingLogger relaxed;
    // The one bit alone is enough to let the request through.
    EXPECT_EQ(Fetch(c.host, port, c.relaxingBit, "", relaxed), HttpClient::eResponseReceived) << relaxed.All();
}

// Both trust failures are relaxed by bit 1, expiry by bit 2, and both name failures by bit 4;
// AddressNotNamed presents the localhost certificate, whose subjectAltName holds only
// DNS:localhost, to a client that dialled 127.0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Table, TlsRefusal,
    ::testing::Values(RefusalCase{"Untrusted", "self", L"localhost", 1, "certificate verify failed: self-signed certificate",
                                  "self-signed certificate", kTrustAdvice},
                      RefusalCase{"UntrustedCA", "untrusted", L"localhost", 1, "certificate verify failed",
                                  "unable to get local issuer certificate", kTrustAdvice},
                      RefusalCase{"Expired", "expired", L"localhost", 2, "certificate verify failed: certificate has expired",
                                  "certificate has expired",
                                  "; the server needs a certificate valid today (or this machine's clock is wrong)"},
                      RefusalCase{"OtherHost", "other", L"localhost", 4, "certificate verify failed: hostname mismatch",
                                  "hostname mismatch", "; connect by a name or address the certificate is issued for"},
                      RefusalCase{"AddressNotNamed", "localhost", L"127.0.0.1", 4, "certificate verify failed: IP address mismatch",
                                  "IP address mismatch", "; connect by a name or address the certificate is issued for"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Two servers, each limited to one TLS version, are tried with each client protocol policy.
TEST_F(TlsServer, ProtocolPolicyIsHonoured)
{
    int port12 = 0;
    auto server12 = Start("localhost", port12, {"-tls1_2"});
    int port13 = 0;
    auto server13 = Start("localhost", port13, {"-tls1_3"});
    struct Case {
        int port;
        const char* policy;
        HttpClient::SendRequestResult result;
    };
    // As the table expects, an empty policy and "tls1.2" reach both servers, while "tls1.1", alone
    // or with "tls1.0", reaches neither.
    for (const Case& c : {Case{port12, "", HttpClient::eResponseReceived},
                          Case{port12, "tls1.2", HttpClient::eResponseReceived},
                          Case{port12, "tls1.1", HttpClient::eNotInitialized},
                          Case{port12, "tls1.0,tls1.1", HttpClient::eNotInitialized},
                          Case{port13, "", HttpClient::eResponseReceived},
                          Case{port13, "tls1.2", HttpClient::eResponseReceived},
                          Case{port13, "tls1.1", HttpClient::eNotInitialized}}) {
        RecordingLogger log;
        std::string reason;
        // The port and policy are printed on failure to name the case.
        EXPECT_EQ(Fetch(L"localhost", c.port, 0, c.policy, log, nullptr, &reason), c.result)
            << c.port << " " << c.policy << "\n" << log.All();
        // A version neither side accepts is a handshake failure, not a certificate one.
        const std::string handshake = "TLS handshake with localhost:" + std::to_string(c.port) + " failed: ";
        if (c.result == HttpClient::eNotInitialized) {
            // The reason must start with the handshake prefix, not with the certificate one.
            EXPECT_EQ(reason.substr(0, handshake.size()), handshake) << reason;
            // Some detail must follow the prefix.
            EXPECT_GT(reason.size(), handshake.size());
        } else {
            // A successful request leaves no failure reason.
            EXPECT_EQ(reason, "");
        }
    }
}

// The certificate authority a user adds through SSL_CERT_FILE is trusted,
// and a server it signed is refused without it; the variable is read when
// the shared context is made, that is once no client is left.
TEST_F(TlsServer, TrustComesFromSslCertFile)
{
    // One server for all three rounds; only the client's trust changes.
    int port = 0;
    auto server = Start("localhost", port);
    // The order false, true, false shows the file taking effect and then ceasing to; each round
    // needs its own new context, which the comment above ties to the last client going.
    for (const bool trusted : {false, true, false}) {
        if (trusted)
            setenv("SSL_CERT_FILE", (*s_dir / "ca.pem").c_str(), 1);
        else
            unsetenv("SSL_CERT_FILE");
        RecordingLogger log;
        std::string reason;
        EXPECT_EQ(Fetch(L"localhost", port, 0, "", log, nullptr, &reason),
                  trusted ? HttpClient::eResponseReceived : HttpClient::eNotInitialized)
            << trusted << "\n" << log.All();
        if (trusted) {
            EXPECT_EQ(reason, "");
        } else {
            // The server sends its chain up to the test CA, which nobody trusts now.
            const std::string start = "TLS certificate verify failed for localhost:" + std::to_string(port) + ": ";
            EXPECT_EQ(reason.substr(0, start.size()), start) << reason;
            // The reason is longer than the prefix plus the advice and ends with kTrustAdvice, so
            // a verify text lies between them.
            EXPECT_TRUE(reason.size() > start.size() + strlen(kTrustAdvice) &&
                        reason.compare(reason.size() - strlen(kTrustAdvice), std::string::npos, kTrustAdvice) == 0)
                << reason;
        }
    }
    // The loop ends with the variable unset, so it is set again for the tests that follow.
    setenv("SSL_CERT_FILE", (*s_dir / "ca.pem").c_str(), 1);
}

// Two requests in a row: the second one needs the context made again after the first client was
// released.
TEST_F(TlsServer, ContextIsMadeAgainAfterTheLastClientWent)
{
    int port = 0;
    auto server = Start("localhost", port);
    for (int round = 0; round < 2; ++round) {
        RecordingLogger log;
        EXPECT_EQ(Fetch(L"localhost", port, 0, "", log), HttpClient::eResponseReceived) << log.All();
    }
}

}  // namespace
