// Session set-up and the authentication modules, against the loopback
// fixture server where the client's behaviour shows.

#include <gtest/gtest.h>

#include <chrono>

#include "KXBrowseOperations.h"
#include "KXSLAuth.h"
#include "KXServiceNamespaces.h"
#include "KXSession.h"
#include "SessionFixture.h"
#include "hvxCryptoDigest.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapAnswer;

namespace {

const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";

Answer Challenge()
{
    Answer a;
    a.status = 401;
    a.headers = {{"WWW-Authenticate", "Basic realm=\"fixture\""}};
    return a;
}

Answer Databases()
{
    Answer a;
    a.body = SoapAnswer("<GetDatabasesResponse><databaseDetails><database><dbKey>K</dbKey></database>"
                        "</databaseDetails></GetDatabasesResponse>");
    return a;
}

std::string BasicOf(const std::string& userColonPassword)
{
    return "Basic " + [&] {
        std::string encoded;
        Insecure::Crypto_Base64::Encode(userColonPassword, &encoded);
        return encoded;
    }();
}

int CallGetDatabases(KXSession* session)
{
    GetDatabasesResponse response;
    GetDatabaseImpl(session).GetDatabases(&response);
    return response.GetServiceLayerResponse()->GetResponseCode();
}

// 401 then 200: the credentials each module makes the client send.
TEST(SessionAuthTest, ChallengeAnsweredWithModuleCredentials)
{
    struct Case {
        const char* name;
        SmartPtr<IKXSLAuthModule> module;
        std::string userColonPassword;
    };
    const std::vector<Case> cases = {
        {"user and password", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"), "alice:s3cret"},
        {"domain user", KXSLAuth_Authenticated::CreateOne("LAB", "alice", "s3cret"), "LAB\\alice:s3cret"},
        {"empty domain", KXSLAuth_Authenticated::CreateOne("", "alice", "pw"), "alice:pw"},
        {"empty password", KXSLAuth_Authenticated::CreateOne("alice", ""), "alice:"},
#if !defined(_WIN32)
        // The Windows conversion puts U+FFFD in place of a stray byte.
        {"UTF-8 name, stray byte dropped", KXSLAuth_Authenticated::CreateOne("J\xC3\xBCrgen\xFF", "pw"),
         "J\xC3\xBCrgen:pw"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        server.Script({Challenge(), Databases()});
        SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), c.module);
        EXPECT_EQ(CallGetDatabases(session.Get()), 200);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_TRUE(requests[0].Header("Authorization").empty());
        EXPECT_EQ(requests[1].Header("Authorization"), std::vector<std::string>{BasicOf(c.userColonPassword)});
        EXPECT_EQ(requests[1].body, requests[0].body);
    }
}

// A refused log-on says what the server asks for and whether credentials
// went out with the request it refused, beside the server's page; later
// calls stay unsent and say why. Whether credentials went out is checked
// against what the server got.
TEST(SessionAuthTest, RefusedLogOnSaysWhy)
{
    struct Case {
        const char* name;
        SmartPtr<IKXSLAuthModule> module;
        std::vector<std::string> challenges;  // one WWW-Authenticate header each
        std::string says;                     // the refused call, after the server's page
        std::string later;                    // a later call, after "not sent: "
    };
    const std::string basic = "it asks for credentials (Basic realm=\"fixture\") and ";
    const std::string refused = "the server refused the credentials on an earlier call; set new credentials";
    const std::string none = "the server asked for credentials on an earlier call, and none are set; set credentials";
    const std::string noneWent = "the server asked for credentials on an earlier call, and the request it refused "
                                 "carried none; set credentials again to retry";
    const std::string digest = "Digest realm=\"fixture\", nonce=\"7f3a9c\", qop=\"auth\"";
    // Schemes are named in the order of the challenges (the header table gives
    // several headers of one name last first).
#if defined(_WIN32)
    const std::string answers = "Basic, Digest, NTLM, Negotiate or Passport1.4";
#else
    // What the Linux client cannot answer, it does not try: the request goes
    // out without credentials whatever the module holds.
    const std::string answers = "Basic";
    const std::string intranet = "NTLM or Negotiate, which this client cannot answer; it answers Basic";
#endif
    const std::vector<Case> cases = {
        {"none", KXSLAuth_Annonymous::CreateOne(), {"Basic realm=\"fixture\""}, basic + "none were given", none},
        {"refused", KXSLAuth_Authenticated::CreateOne("alice", "wrong"), {"Basic realm=\"fixture\""},
         basic + "refused the ones given", refused},
        // Automatic log-on answers no Basic challenge.
        {"automatic log-on", KXSLAuth_AutoLoginAuth::CreateOne(), {"Basic realm=\"fixture\""},
         basic + "none were given", none},
#if defined(_WIN32)
        // The Windows client answers these schemes, but Wine's WinHTTP makes
        // no Authorization header for them (it has no NTLM, Negotiate or
        // Digest to offer), so the refused requests carry none; the system
        // offers the logged-on user's identity only where its policy trusts
        // the server.
        {"intranet schemes with credentials", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"),
         {"Negotiate", "NTLM"}, "it asks for credentials (NTLM; Negotiate) and none were given", noneWent},
        {"intranet schemes without credentials", KXSLAuth_Annonymous::CreateOne(), {"Negotiate", "NTLM"},
         "it asks for credentials (NTLM; Negotiate) and none were given", none},
        {"intranet schemes under automatic log-on", KXSLAuth_AutoLoginAuth::CreateOne(), {"Negotiate", "NTLM"},
         "it asks for credentials (NTLM; Negotiate) and none were given", none},
        {"Digest with credentials", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"), {digest},
         "it asks for credentials (" + digest + ") and none were given", noneWent},
#else
        {"intranet schemes with credentials", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"),
         {"Negotiate", "NTLM"}, "it asks for " + intranet, "the server asked on an earlier call for " + intranet},
        {"intranet schemes without credentials", KXSLAuth_Annonymous::CreateOne(), {"Negotiate", "NTLM"},
         "it asks for " + intranet, "the server asked on an earlier call for " + intranet},
        {"intranet schemes under automatic log-on", KXSLAuth_AutoLoginAuth::CreateOne(), {"Negotiate", "NTLM"},
         "it asks for " + intranet, "the server asked on an earlier call for " + intranet},
        {"Digest with credentials", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"), {digest},
         "it asks for Digest, which this client cannot answer; it answers Basic",
         "the server asked on an earlier call for Digest, which this client cannot answer; it answers Basic"},
#endif
        {"one header, two challenges, one Basic", KXSLAuth_Annonymous::CreateOne(),
         {"Bearer realm=\"api\", Basic realm=\"fixture\", charset=\"UTF-8\""},
         "it asks for credentials (Bearer realm=\"api\", Basic realm=\"fixture\", charset=\"UTF-8\") and none were "
         "given",
         none},
#if !defined(_WIN32)
        // A challenge the Linux client cannot read goes unanswered, whatever the module holds.
        {"a Basic challenge the client cannot read, with credentials",
         KXSLAuth_Authenticated::CreateOne("alice", "s3cret"),
         {"Basic realm=\"fixture\", charset=\"UTF-8\""},
         "it asks for credentials (Basic realm=\"fixture\", charset=\"UTF-8\") and none were given", noneWent},
#endif
        {"only schemes nobody answers", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"),
         {"Bearer realm=\"api\", error=\"invalid_token\"", "Mutual realm=\"a, b\""},
         "it asks for Mutual or Bearer, which this client cannot answer; it answers " + answers,
         "the server asked on an earlier call for Mutual or Bearer, which this client cannot answer; it answers " +
             answers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureServer server;
        Answer page;
        page.status = 401;
        page.body = "<html><body>Sign in first</body></html>";
        page.headers.emplace_back("Content-Type", "text/html");
        for (const std::string& challenge : c.challenges)
            page.headers.emplace_back("WWW-Authenticate", challenge);
        page.repeat = true;
        server.Script({page});
        SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), c.module);
        GetDatabasesResponse response;
        GetDatabaseImpl(session.Get()).GetDatabases(&response);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 401);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
                  "GetDatabases FAILED: the server answered HTTP 401 (Unauthorized) for POST /svc/Browse.svc with "
                  "text/html: \"<html><body>Sign in first</body></html>\"; " + c.says);

        // What the request that drew the refusal carried; an empty Basic pair is no one's.
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        bool carried = false;
        for (const std::string& value : requests.back().Header("Authorization"))
            carried = carried || value != BasicOf(":");
        EXPECT_EQ(carried, c.says.find("refused the ones given") != std::string::npos);

        GetDatabaseImpl(session.Get()).GetDatabases(&response);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "GetDatabases FAILED: not sent: " + c.later);
        EXPECT_EQ(server.Requests().size(), requests.size());
        // Credentials that went out are the ones the module holds.
        for (const auto& request : requests)
            for (const std::string& value : request.Header("Authorization"))
                EXPECT_TRUE(value == BasicOf(":") || value == BasicOf("alice:wrong") ||
                            value.rfind("Basic ", 0) != 0)
                    << value;
    }
}

// A refused log-on's page, and how its reason quotes it.
struct RefusedPage {
    const char* name;
    std::string head;  // after the status line and the challenge
    std::string page;
    std::string endless;
    double hold;
    std::string quoted;
};

const std::string kSignIn = "<html><body><h1>Sign in</h1>";

// The page is read only as far as the reason quotes it and not waited for.
void ExpectRefusedPageQuoted(const RefusedPage& c)
{
    SCOPED_TRACE(c.name);
    const int timeoutMs = 8000;
    FixtureServer server;
    Answer page;
    page.hasRaw = true;
    page.raw = "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fixture\"\r\n"
               "Content-Type: text/html\r\n" + c.head + "\r\n" + c.page;
    page.endless = c.endless;
    page.hold = c.hold;
    page.repeat = true;
    server.Script({page});
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    session->SetTimeouts(timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    GetDatabasesResponse response;
    const auto start = std::chrono::steady_clock::now();
    GetDatabaseImpl(session.Get()).GetDatabases(&response);
    const auto took = std::chrono::steady_clock::now() - start;
    // A short wait for the page at most, never the receive time-out.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), timeoutMs / 2);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 401);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
              "GetDatabases FAILED: the server answered HTTP 401 (Unauthorized) for POST /svc/Browse.svc with "
              "text/html: " + c.quoted + "; it asks for credentials (Basic realm=\"fixture\") and none were given");
}

// A page without end, one that announces a huge length and stalls, or one
// without a length on a connection left open; a chunked page is quoted
// without its framing.
TEST(SessionAuthTest, RefusedLogOnPageIsReadOnlyAsFarAsItsReasonQuotes)
{
    const std::string& sign = kSignIn;
    const std::string filler = "<p>Please sign in with the account of the materials group.</p>";
    std::string endlessQuote = sign;
    while (endlessQuote.size() < 200)
        endlessQuote += filler;
    endlessQuote = "\"" + endlessQuote.substr(0, 200) + "...\"";
    const std::vector<RefusedPage> cases = {
        {"a page without end", "", sign, filler, 0, endlessQuote},
        {"a huge length, then a stall", "Content-Length: 1073741824\r\n", sign, "", 10, "\"" + sign + "\""},
        {"a length past the body cap, then a stall", "Content-Length: 2147483648\r\n", sign, "", 10,
         "\"" + sign + "\""},
        {"no length, the connection left open", "", sign, "", 10, "\"" + sign + "\""},
        {"a whole short page", "Content-Length: " + std::to_string(sign.size()) + "\r\n", sign, "", 0,
         "\"" + sign + "\""},
        {"a chunked page", "Transfer-Encoding: chunked\r\n",
         "6\r\n<html>\r\n16;part=2\r\n" + sign.substr(6) + "\r\n0\r\n\r\n", "", 0, "\"" + sign + "\""},
    };
    for (const RefusedPage& c : cases)
        ExpectRefusedPageQuoted(c);
}

TEST(SessionAuthTest, RefusedLogOnChunkedPageThatStallsIsQuoted)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Wine's WinHTTP hands on no answer whose chunked body has not ended: the call ends with the "
                    "receive time-out";
#endif
    ExpectRefusedPageQuoted({"a chunked page that stalls", "Transfer-Encoding: chunked\r\n",
                             "1c\r\n" + kSignIn + "\r\n", "", 10, "\"" + kSignIn + "\""});
}

// The page beside a challenge is skipped before the pass that answers it, and
// not waited for: one that stalls or trickles holds the log-on no longer than
// a short wait, after which the next pass goes on a new connection.
TEST(SessionAuthTest, ChallengePageDoesNotHoldTheLogOn)
{
    const std::string head = "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"fixture\"\r\n"
                             "Content-Type: text/html\r\nConnection: keep-alive\r\n";
    const std::string start = "<html><body>Sign in";
    struct Case {
        const char* name;
        std::string raw;
        double trickle;  // seconds between its bytes
        double hold;
    };
    const std::vector<Case> cases = {
        {"a page that stalls", head + "Content-Length: 10240\r\n\r\n" + start, 0, 10},
        // 20 KiB at about 1 KiB per half second.
        {"a page that trickles", head + "Content-Length: 20480\r\n\r\n" + std::string(20480, 'x'), 0.0005, 0},
    };
    struct Module {
        const char* name;
        SmartPtr<IKXSLAuthModule> module;
        bool answers;  // whether the client answers the challenge
    };
    const std::vector<Module> modules = {
#if defined(_WIN32)
        // The Windows client sends no empty Basic pair: the challenge is the refusal.
        {"anonymous", KXSLAuth_Annonymous::CreateOne(), false},
#else
        {"anonymous", KXSLAuth_Annonymous::CreateOne(), true},
#endif
        {"user and password", KXSLAuth_Authenticated::CreateOne("alice", "s3cret"), true},
    };
    const int timeoutMs = 8000;
    for (const Case& c : cases) {
        for (const auto& module : modules) {
            SCOPED_TRACE(std::string(c.name) + ", " + module.name);
            FixtureServer server;
            Answer page;
            page.hasRaw = true;
            page.raw = c.raw;
            page.trickle = c.trickle;
            page.hold = c.hold;
            server.Script({page, Databases()});
            SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), module.module);
            session->SetTimeouts(timeoutMs, timeoutMs, timeoutMs, timeoutMs);
            const auto begin = std::chrono::steady_clock::now();
            EXPECT_EQ(CallGetDatabases(session.Get()), module.answers ? 200 : 401);
            const auto took = std::chrono::steady_clock::now() - begin;
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
            const auto requests = server.Requests();
            ASSERT_EQ(requests.size(), module.answers ? 2u : 1u);
            EXPECT_EQ(requests.back().Header("Authorization").size(), module.answers ? 1u : 0u);
        }
    }
}

TEST(SessionAuthTest, AnonymousDropsEarlierCredentials)
{
    FixtureServer server;
    server.Script({Challenge(), Databases(), Databases()});
    SmartPtr<KXSession> session =
        KXSession::CreateOne(server.Url(), KXSLAuth_Authenticated::CreateOne("alice", "s3cret"));
    EXPECT_EQ(CallGetDatabases(session.Get()), 200);
    session->ApplyAuthenticationModule(KXSLAuth_Annonymous::CreateOne());
    EXPECT_EQ(CallGetDatabases(session.Get()), 200);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[1].Header("Authorization").empty());
    EXPECT_TRUE(requests[2].Header("Authorization").empty());

    // A challenge after that is not answered with the old password.
    server.Reset();
    server.Script({Challenge(), Databases()});
    CallGetDatabases(session.Get());
    for (const auto& r : server.Requests()) {
        for (const std::string& value : r.Header("Authorization"))
            EXPECT_EQ(value.find(BasicOf("alice:s3cret")), std::string::npos);
    }
}

TEST(SessionAuthTest, AutoLogonDoesNotSendStoredCredentials)
{
    FixtureServer server;
    server.Script({Challenge(), Databases()});
    SmartPtr<KXSession> session =
        KXSession::CreateOne(server.Url(), KXSLAuth_Authenticated::CreateOne("alice", "s3cret"));
    session->ApplyAuthenticationModule(KXSLAuth_AutoLoginAuth::CreateOne());
    EXPECT_EQ(CallGetDatabases(session.Get()), 401);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Header("Authorization").empty());
}

TEST(SessionAuthTest, SameModuleIsNotAppliedTwice)
{
    // Applying credentials resets the client's log-on state; the same
    // module again must not, so the next call goes out pre-authenticated.
    FixtureServer server;
    server.Script({Challenge(), Databases(), Databases()});
    SmartPtr<IKXSLAuthModule> module = KXSLAuth_Authenticated::CreateOne("alice", "pw");
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), module);
    CallGetDatabases(session.Get());
    session->ApplyAuthenticationModule(module);
    session->ApplyAuthenticationModule(SmartPtr<IKXSLAuthModule>());
    CallGetDatabases(session.Get());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].Header("Authorization"), std::vector<std::string>{BasicOf("alice:pw")});
}

TEST(SessionTest, Defaults)
{
    SmartPtr<KXSession> session = KXSession::CreateOne("http://127.0.0.1:1/base", SmartPtr<IKXSLAuthModule>());
    EXPECT_TRUE(session->HttpClientPtr());
    EXPECT_EQ(session->GetActAsReadUser(), HeaderVals::eNotSet);
    EXPECT_EQ(session->GetApplicationName(), "");
    EXPECT_EQ(session->GetInterfaceVersion(), "16/01");
    EXPECT_EQ(session->GetHolvexBaseTypeDefinition(), kBase + "16/01/HolvexBaseTypes");
    EXPECT_EQ(session->GetLogger(), nullptr);
    EXPECT_EQ(BrowseService::GetBrowseDefinition("16/01"), kBase + "16/01/Browse");
    EXPECT_EQ(SearchService::GetSearchDefinition("16/01"), kBase + "16/01/Search");
    EXPECT_EQ(DataExportService::GetDataExportDefinition("16/01"), kBase + "16/01/DataExport");
    EXPECT_EQ(DataImportService::GetDataImportDefinition("16/01"), kBase + "16/01/DataImport");
    EXPECT_EQ(EngineeringDataService::GetEngineeringDataDefinition("16/01"), kBase + "16/01/EngineeringData");
}

// The Windows conversion puts U+FFFD in place of a stray byte.
#if !defined(_WIN32)
TEST(SessionTest, UrlConversionSkipsInvalidBytes)
{
    SmartPtr<KXSession> session = KXSession::CreateOne("http://127.0.0.1:1/b\xFFx", KXSLAuth_Annonymous::CreateOne());
    EXPECT_EQ(session->GetUrl(), L"http://127.0.0.1:1/bx");
}
#endif

TEST(SessionTest, NotAUrl)
{
    SmartPtr<KXSession> session = KXSession::CreateOne("not a url", KXSLAuth_Annonymous::CreateOne());
    EXPECT_FALSE(session->HttpClientPtr());
    eHttpStatusCode status = eHttpStatusCode_OK;
    EXPECT_FALSE(session->ConnectionIsValid(&status));
    EXPECT_EQ(status, eHttpStatusCode_OK);
    session->SetTimeouts(1, 2, 3, 4);
    session->ApplyAuthenticationModule(KXSLAuth_AutoLoginAuth::CreateOne());
}

TEST(SessionTest, ConnectionIsValid)
{
    FixtureServer server;
    Answer notFound;
    notFound.status = 404;
    server.Script({Answer(), notFound});
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    eHttpStatusCode status = eHttpStatusCode_Unknown;
    EXPECT_TRUE(session->ConnectionIsValid(&status));
    EXPECT_EQ(status, eHttpStatusCode_OK);
    EXPECT_FALSE(session->ConnectionIsValid(&status));
    EXPECT_EQ(status, eHttpStatusCode_FromValue(404));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/svc/");
    EXPECT_EQ(requests[0].body, "");

    const std::string url = "http://127.0.0.1:" + std::to_string(hvx::test::UnusedPort()) + "/svc";
    SmartPtr<KXSession> unreachable = KXSession::CreateOne(url, KXSLAuth_Annonymous::CreateOne());
    status = eHttpStatusCode_OK;
    EXPECT_FALSE(unreachable->ConnectionIsValid(&status));
    EXPECT_EQ(status, eHttpStatusCode_Unknown);
    EXPECT_FALSE(unreachable->ConnectionIsValid(nullptr));
}

TEST(SessionTest, FillRequestHeadersAddsInOrder)
{
    SmartPtr<KXSession> session = KXSession::CreateOne("http://127.0.0.1:1/", KXSLAuth_Annonymous::CreateOne());
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    session->FillRequestHeaders(message, "abc");
    session->FillRequestHeaders(message, "abc");
    EXPECT_EQ(message->GetRequestVerb(), eHttpVerb_POST);
    HttpHeaderMap* headers = message->AccessRequestHeaders();
    EXPECT_EQ(headers->size(), 8u);
    const std::vector<std::pair<std::string, std::string>> expected = {{"Accept", "text/xml"},
                                                                       {"Connection", "keep-alive"},
                                                                       {"Content-Type", "text/xml;charset=UTF-8"},
                                                                       {"SOAPAction", "abc"}};
    for (const auto& e : expected) {
        EXPECT_EQ(headers->count(e.first), 2u) << e.first;
        EXPECT_EQ(headers->find(e.first)->second, e.second);
    }
}

TEST(SessionTest, LoggerOutlivesAndIsUntouched)
{
    RecordingLogger logger;
    {
        SmartPtr<KXSession> session =
            KXSession::CreateOneWithLogger("not a url", KXSLAuth_Annonymous::CreateOne(), &logger);
        EXPECT_EQ(session->GetLogger(), &logger);
    }
    EXPECT_TRUE(logger.lines.empty());
    logger.Log(2, "still alive");
    EXPECT_EQ(logger.lines.size(), 1u);
}

}  // namespace
