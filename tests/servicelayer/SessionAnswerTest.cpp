// The answer side of a call, against the loopback fixture server: status
// and body -> outcome, fault text, response content and log lines.

#include <gtest/gtest.h>

#include <stdexcept>

#include "KXBrowseOperations.h"
#include "KXSession.h"
#include "SessionFixture.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;
using hvx::test::SoapAnswer;

namespace {

// Two table details: the first with a name, identity and key, the second with only a name; a
// parsed answer therefore reads back as {"Alloys", "Polymers"}.
const std::string kTwoTables =
    "<GetTablesResponse xmlns=\"urn:x\"><tableDetails>"
    "<table><table><tableName>Alloys</tableName><tableIdentity>7</tableIdentity><dbKey>DB</dbKey></table></table>"
    "<table><table><tableName>Polymers</tableName></table></table></tableDetails></GetTablesResponse>";

// The fault string carries the references &apos; and &amp;; the error message is expected decoded
// ("isn't there & never was"), while FaultTextKeepsStoredReferences expects the stored response to
// keep them encoded.
const std::string kFault =
    "<s:Fault><faultcode>s:Client</faultcode><faultstring>Table 'X' isn&apos;t there &amp; never was"
    "</faultstring></s:Fault>";
// The same fault under the soap: prefix, wrapped by SoapOf, so the fault has to be found by
// namespace rather than by the s: prefix.
const std::string kSoapFault =
    "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Table 'X' isn&apos;t there &amp; never was"
    "</faultstring></soap:Fault>";

// The answer envelope as other SOAP stacks write it.
std::string SoapOf(const std::string& inner)
{
    // Binds soap: to the SOAP 1.1 envelope namespace on the envelope itself; the declaration it
    // starts with must not survive into the stored response, which the table checks for every row.
    return "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>" + inner + "</soap:Body></soap:Envelope>";
}

const std::string kSoapTwoTables = SoapOf(kTwoTables);
// The soap: prefix is never declared here, so the row using it expects "holds no SOAP envelope"
// rather than a parse of the tables.
const std::string kBareSoap = "<soap:Envelope><soap:Body>" + kTwoTables + "</soap:Body></soap:Envelope>";
// Bound to the SOAP 1.2 envelope namespace, which the cases treat as a foreign namespace: no
// envelope is found, and the call fails with the body quoted.
const std::string kSoap12 = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
                            kTwoTables + "</soap:Body></soap:Envelope>";

// Reads the response content back as names so each row can compare it with its expected tables.
std::vector<std::string> TableNames(GetTablesResponse& response)
{
    std::vector<std::string> names;
    // A detail without a table reference shows as "-", so a missing reference is told apart from a
    // missing detail.
    for (const auto& detail : response.AccessTableDetails())
        names.push_back(detail->GetTableReference() ? detail->GetTableReference()->GetTableName() : "-");
    return names;
}

// The SOAP 1.1 envelope namespace, shared by kReboundBody and the SOAP-ENV and default-namespace
// rows of the table.
const std::string kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
// The body's prefix bound to another namespace below the envelope.
const std::string kReboundBody = "<soap:Envelope xmlns:soap=\"" + kSoap11 +
                                 "\"><soap:Body xmlns:soap=\"urn:other\">" + kTwoTables +
                                 "</soap:Body></soap:Envelope>";

// How a failure text quotes a body without runs of white space: its first
// 200 characters, "..." when cut.
std::string Quoted(const std::string& body)
{
    // The cut is strict: a 200-character body is quoted whole with no "...", while a 250-character
    // body gives its first 200 characters followed by "...".
    return "\"" + body.substr(0, 200) + (body.size() > 200 ? "...\"" : "\"");
}

// Unlike SoapXml, the body goes in as given, so rows can send bare, empty or wrongly bound
// envelopes; the content type is always text/xml, which the failure texts then name.
Answer Xml(int status, const std::string& body)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "text/xml"}};
    return a;
}

// One row of the answer-side table: the answers the server plays, then what the outcome, the
// response content and the log must show.
struct AnswerCase {
    const char* name;
    std::vector<Answer> answers;
    // The expected response code, equal to the scripted HTTP status in every row, failing ones
    // included.
    int code;
    std::string responseStart;   // prefix of the outcome's response message
    // Empty in every row that succeeds; otherwise the exact text, with fault references decoded.
    std::string errorMessage;
    std::vector<std::string> tables;  // content afterwards ({"Old"} = untouched)
    // The level of each logged line in order: {3} in every successful row, and {1, 3} in every
    // failing one, with the failure line before the timing line.
    std::vector<int> logLevels;
};

TEST(SessionAnswerTest, AnswerSideTable)
{
    const std::vector<AnswerCase> cases = {
        {"200 with data", {Xml(200, SoapAnswer(kTwoTables))}, 200, "<s:Envelope", "", {"Alloys", "Polymers"}, {3}},
        {"200 with BOM and declaration", {Xml(200, "\xEF\xBB\xBF" + SoapAnswer(kTwoTables))}, 200, "<s:Envelope", "",
         {"Alloys", "Polymers"}, {3}},
        {"200 empty tableDetails", {Xml(200, SoapAnswer("<GetTablesResponse><tableDetails/></GetTablesResponse>"))},
         200, "<s:Envelope", "", {}, {3}},
        {"200 empty body", {Xml(200, "")}, 200, "",
         "The answer holds no SOAP envelope: HTTP 200 (OK) for POST /svc/Browse.svc with an empty body", {"Old"},
         {1, 3}},
        // The envelope, the body and the fault are found by their namespace, whatever the prefix.
        {"200 under soap:", {Xml(200, kSoapTwoTables)}, 200, "<soap:Envelope", "", {"Alloys", "Polymers"}, {3}},
        {"200 under SOAP-ENV: declared on each element",
         {Xml(200, "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + kSoap11 + "\"><SOAP-ENV:Body xmlns:SOAP-ENV=\"" + kSoap11 +
                       "\">" + kTwoTables + "</SOAP-ENV:Body></SOAP-ENV:Envelope>")},
         200, "<SOAP-ENV:Envelope", "", {"Alloys", "Polymers"}, {3}},
        {"200 in the default namespace",
         {Xml(200, "<Envelope xmlns=\"" + kSoap11 + "\"><Body>" + kTwoTables + "</Body></Envelope>")}, 200,
         "<Envelope", "", {"Alloys", "Polymers"}, {3}},
        {"200 under s: bound to anything", {Xml(200, "<s:Envelope xmlns:s=\"urn:s\"><s:Body>" + kTwoTables +
                                                         "</s:Body></s:Envelope>")},
         200, "<s:Envelope", "", {"Alloys", "Polymers"}, {3}},
        {"200 under an undeclared prefix", {Xml(200, kBareSoap)}, 200, "<soap:Envelope",
         "The answer holds no SOAP envelope: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml: " +
             Quoted(kBareSoap),
         {"Old"},
         {1, 3}},
        {"200 under another namespace", {Xml(200, kSoap12)}, 200, "<soap:Envelope",
         "The answer holds no SOAP envelope: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml: " +
             Quoted(kSoap12),
         {"Old"},
         {1, 3}},
        {"200 with the body's prefix bound again below",
         {Xml(200, kReboundBody)},
         200, "<soap:Envelope",
         "The answer holds no SOAP body: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml: " +
             Quoted(kReboundBody),
         {"Old"}, {1, 3}},
        {"200 holding a fault under soap:", {Xml(200, SoapOf(kSoapFault))}, 200, "<soap:Envelope",
         "Table 'X' isn't there & never was", {"Old"}, {1, 3}},
        {"500 with a fault under soap:", {Xml(500, SoapOf(kSoapFault))}, 500, "<soap:Envelope",
         "Table 'X' isn't there & never was", {"Old"}, {1, 3}},
        {"200 without the operation element", {Xml(200, SoapAnswer("<Other/>"))}, 200, "<s:Envelope",
         "The answer holds no \"GetTablesResponse\" element: HTTP 200 (OK) for POST /svc/Browse.svc with text/xml: " +
             Quoted(SoapAnswer("<Other/>")),
         {"Old"}, {1, 3}},
        {"200 holding a fault", {Xml(200, SoapAnswer(kFault))}, 200, "<s:Envelope",
         "Table 'X' isn't there & never was", {"Old"}, {1, 3}},
        {"500 with s:Fault", {Xml(500, SoapAnswer(kFault))}, 500, "<s:Envelope",
         "Table 'X' isn't there & never was", {"Old"}, {1, 3}},
        {"201 is a failure", {Xml(201, SoapAnswer(kTwoTables))}, 201, "<s:Envelope",
         "GetTables FAILED: the server answered HTTP 201 (Created) for POST /svc/Browse.svc with text/xml: " +
             Quoted(SoapAnswer(kTwoTables)),
         {"Old"}, {1, 3}},
        {"404 empty", {Xml(404, "")}, 404, "",
         "GetTables FAILED: the server answered HTTP 404 (Not Found) for POST /svc/Browse.svc with an empty body",
         {"Old"}, {1, 3}},
    };
    // One server, logger and session serve all rows, so each row runs on a session that earlier
    // rows, failing ones included, have already used.
    FixtureServer server;
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger(server.Url(), KXSLAuth_Annonymous::CreateOne(), &logger);
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row scripts its own answers and clears the logger, so the levels compared below
        // come only from this row's call.
        server.Script(c.answers);
        logger.lines.clear();
        GetTablesResponse response;
        // The response is pre-filled with one table named "Old": failing rows expect it untouched,
        // and successful rows expect it replaced (the empty tableDetails row expects no tables at
        // all).
        SmartPtr<TableDetail> old(new TableDetail());
        SmartPtr<TableReference> oldTable(new TableReference());
        oldTable->SetTableName("Old");
        old->SetTableReference(oldTable);
        response.AddTableDetail(old);

        SmartPtr<GetTables> request(new GetTables());
        request->SetDBKey("DB");
        GetTablesImpl(session.Get()).RequestTables(request, &response);

        SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->GetResponseCode(), c.code);
        // Only the start is compared, because successful rows store the re-printed envelope; rows
        // expecting "" accept any text, since an empty prefix always matches.
        EXPECT_EQ(outcome->GetResponseMessage().substr(0, c.responseStart.size()), c.responseStart);
        EXPECT_EQ(outcome->GetErrorMessage(), c.errorMessage);
        EXPECT_EQ(outcome->GetErrorMessage(), c.errorMessage);  // cached, same text
        // Every row, failing ones included, must keep the request as sent, with the dbKey set
        // above under the brow: prefix.
        EXPECT_NE(outcome->GetRequestMessage().find("<brow:dbKey>DB</brow:dbKey>"), std::string::npos);
        EXPECT_EQ(outcome->GetResponseMessage().find("<?xml"), std::string::npos);
        EXPECT_EQ(TableNames(response), c.tables);
        std::vector<int> levels;
        for (const auto& line : logger.lines) {
            levels.push_back(line.first);
            // rfind with position 0 tests a prefix: each log line must start with the operation
            // name.
            EXPECT_EQ(line.second.rfind("GetTables: ", 0), 0u) << line.second;
        }
        EXPECT_EQ(levels, c.logLevels);
        // When the first line is the level-1 failure line, it must start with the code and the
        // request envelope, and carry the response after " \n Response: ".
        if (!logger.lines.empty() && logger.lines[0].first == 1) {
            EXPECT_EQ(logger.lines[0].second.rfind("GetTables: Request failed and returned code: " +
                                                       std::to_string(c.code) + ", Request: <soapenv:Envelope",
                                                   0),
                      0u);
            EXPECT_NE(logger.lines[0].second.find(" \n Response: "), std::string::npos);
        }
    }
}

TEST(SessionAnswerTest, FaultTextKeepsStoredReferences)
{
    FixtureServer server;
    server.Script({Xml(500, SoapAnswer(kFault))});
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    GetDatabasesResponse response;
    // The single scripted answer is a 500 with a fault whose text holds entity references.
    GetDatabaseImpl(session.Get()).GetDatabases(&response);
    // The stored answer is the re-printed tree; only GetErrorMessage decodes.
    EXPECT_NE(response.GetServiceLayerResponse()->GetResponseMessage().find("isn&apos;t there &amp; never"),
              std::string::npos);
}

// An error page does not parse: a status other than 200 is a failed call
// that names the status and what the body holds; a 200 answer keeps
// raising, with that outcome stored first.
TEST(SessionAnswerTest, NonXmlAnswers)
{
    FixtureServer server;
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger(server.Url(), KXSLAuth_Annonymous::CreateOne(), &logger);
    GetDatabasesResponse response;
    GetDatabaseImpl operation(session.Get());
    // Two databases give the response content that the failing calls below must leave in place.
    operation.GetDatabases(&response);  // the sample database answers
    ASSERT_EQ(response.AccessDatabases().size(), 2u);
    logger.lines.clear();

    // An HTML page with a status other than 200: the call fails without throwing, and the same
    // reason becomes both the response message and the error message.
    Answer html;
    html.status = 502;
    html.body = "Bad gateway: the upstream server did not answer.";
    html.headers = {{"Content-Type", "text/html"}};
    server.Script({html});
    operation.GetDatabases(&response);
    const std::string reason = "GetDatabases FAILED: the server answered HTTP 502 (Bad Gateway) for POST "
                               "/svc/Browse.svc with text/html: \"Bad gateway: the upstream server did not answer.\"";
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 502);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseMessage(), reason);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), reason);
    EXPECT_EQ(response.AccessDatabases().size(), 2u);
    // Two lines: the failure line, whose response part is the reason itself, and the timing line.
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_NE(logger.lines[0].second.find(" \n Response: " + reason), std::string::npos);

    // The same page with status 200: the call now throws, yet the outcome is stored before the
    // throw, as the checks after the catch show.
    html.status = 200;
    server.Script({html});
    // The exception says what the outcome says: operation, status, content type and the body's start.
    const std::string unreadable = "GetDatabases FAILED: the answer cannot be read as XML (expected <): HTTP 200 (OK) "
                                   "for POST /svc/Browse.svc with text/html: \"Bad gateway: the upstream server did "
                                   "not answer.\"";
    try {
        operation.GetDatabases(&response);
        // Reached only if GetDatabases returns instead of throwing.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), unreadable);
    }
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), unreadable);
    // The databases from the first call survive both the failed call and the throw.
    EXPECT_EQ(response.AccessDatabases().size(), 2u);

    // The connection and the operation stay usable after the throw.
    operation.GetDatabases(&response);
    // A call after the throw succeeds again, with an empty error message.
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "");
}

TEST(SessionAnswerTest, NothingListening)
{
    RecordingLogger logger;
    // Nothing listens on this port, so the connection is refused before any HTTP exchange takes
    // place.
    const std::string url = "http://127.0.0.1:" + std::to_string(hvx::test::UnusedPort()) + "/svc";
    SmartPtr<KXSession> session = KXSession::CreateOneWithLogger(url, KXSLAuth_Annonymous::CreateOne(), &logger);
    GetDatabasesResponse response;
    GetDatabaseImpl(session.Get()).GetDatabases(&response);
    SmartPtr<ServiceLayerResponse> outcome = response.GetServiceLayerResponse();
    ASSERT_TRUE(outcome);
    const std::string reason = "GetDatabases FAILED: connection refused by " + url.substr(7, url.size() - 11);
    // Code 0 stands for no HTTP answer at all.
    EXPECT_EQ(outcome->GetResponseCode(), 0);
    EXPECT_EQ(outcome->GetResponseMessage(), reason);
    EXPECT_EQ(outcome->GetErrorMessage(), reason);
    // The request is built even though it never went out; GetDatabases sends an empty SOAP body.
    EXPECT_NE(outcome->GetRequestMessage().find("<soapenv:Body/>"), std::string::npos);
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0].second.rfind("GetDatabases: Request failed and returned code: 0, Request: <soapenv:", 0),
              0u);
    // The logged response part is exactly the reason, with nothing after it.
    EXPECT_EQ(logger.lines[0].second.substr(logger.lines[0].second.find(" \n Response: ")),
              " \n Response: " + reason);
    EXPECT_EQ(logger.lines[1].first, 3);
}

TEST(SessionAnswerTest, SessionWithoutClient)
{
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger("not a url", KXSLAuth_Annonymous::CreateOne(), &logger);
    // The URL holds spaces, so the session gets no HTTP client; the call still gives an outcome
    // with code 0 and a reason naming the URL fault.
    ASSERT_FALSE(session->HttpClientPtr());
    GetDatabasesResponse response;
    GetDatabaseImpl(session.Get()).GetDatabases(&response);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 0);
    EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(),
              "GetDatabases FAILED: the session URL holds a control character or a space");
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[1].first, 3);
    // The second line is the timing line, written even though nothing was sent.
    EXPECT_EQ(logger.lines[1].second.rfind("GetDatabases: Call took a total time ", 0), 0u);
    EXPECT_NE(logger.lines[1].second.find("s spent in KX:ServiceLayer."), std::string::npos);
}

TEST(SessionAnswerTest, ReusedResponseReplacesThenKeepsContent)
{
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    GetTablesImpl operation(session.Get());
    SmartPtr<GetTables> request(new GetTables());
    GetTablesResponse response;
    // Two successes, then a 500 fault, for the three calls below on one response object.
    server.Script({Xml(200, SoapAnswer(kTwoTables)), Xml(200, SoapAnswer(kTwoTables)), Xml(500, SoapAnswer(kFault))});
    operation.RequestTables(request, &response);
    operation.RequestTables(request, &response);
    // The second call replaces the content rather than appending to it: two names, not four.
    EXPECT_EQ(TableNames(response), (std::vector<std::string>{"Alloys", "Polymers"}));
    operation.RequestTables(request, &response);
    EXPECT_EQ(TableNames(response), (std::vector<std::string>{"Alloys", "Polymers"}));
    // The failing third call keeps the content of the second, while the outcome switches to the
    // 500.
    EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 500);
}

// The client of a session has no logger: a request it had to send twice is
// told through the session's, naming the operation.
TEST(SessionAnswerTest, ARequestSentTwiceIsLogged)
{
    FixtureServer server;
    RecordingLogger logger;
    SmartPtr<KXSession> session =
        KXSession::CreateOneWithLogger(server.Url(), KXSLAuth_Annonymous::CreateOne(), &logger);
    // The second answer closes the kept connection as the request arrives.
    Answer dropped;
    dropped.hasRaw = true;
    // The first call takes answer one; the second call's first send meets the dropped connection
    // and is sent again, taking answer three, so the server sees three requests.
    server.Script({Xml(200, SoapAnswer(kTwoTables)), dropped, Xml(200, SoapAnswer(kTwoTables))});
    GetTablesImpl operation(session.Get());
    for (int call = 0; call < 2; ++call) {
        GetTablesResponse response;
        operation.RequestTables(SmartPtr<GetTables>(new GetTables()), &response);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), 200);
    }
    // Only level-2 lines are gathered; exactly one warning is expected, from the second call.
    std::vector<std::string> warnings;
    for (const auto& line : logger.lines)
        if (line.first == 2)
            warnings.push_back(line.second);
    EXPECT_EQ(warnings, std::vector<std::string>{"GetTables: the kept-alive connection was closed by the server "
                                                 "before any answer; the request was sent again on a new connection"});
    EXPECT_EQ(server.Requests().size(), 3u);
}

// An answer the caller hands in is described by what it shows: its status,
// what the server asks for and the path, not by the session's own last
// exchange, and with no method it does not name.
TEST(SessionAnswerTest, HandedInAnswersSayWhatTheyShow)
{
    FixtureServer server;
    Answer challenge;
    challenge.status = 401;
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"fixture\""}};
    // A 401 challenge followed by success: the authenticated module answers the challenge on the
    // second request.
    server.Script({challenge, Xml(200, SoapAnswer(kTwoTables))});
    SmartPtr<KXSession> session =
        KXSession::CreateOne(server.Url(), KXSLAuth_Authenticated::CreateOne("alice", "s3cret"));
    GetTablesImpl operation(session.Get());
    GetTablesResponse own;
    operation.RequestTables(SmartPtr<GetTables>(new GetTables()), &own);
    ASSERT_EQ(own.GetServiceLayerResponse()->GetResponseCode(), 200);
    // The session's last exchange carried credentials; a handed-in answer is another exchange.
    ASSERT_TRUE(session->HttpClientPtr()->CredentialsSent());

    struct Case {
        const char* name;
        eHttpVerb verb;
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string says;
    };
    // The 401 row's expected text quotes the page and the challenge, but says nothing about
    // whether credentials went out, though the session's own last exchange sent some.
    const std::string page = "the server answered HTTP 401 (Unauthorized) for POST /svc/Browse.svc with text/html: "
                             "\"<p>Sign in</p>\"; it asks for credentials (Basic realm=\"x\")";
    const std::vector<Case> cases = {
        {"no method named", eHttpVerb_Unparsed, 404, {{"Content-Type", "text/plain"}}, "No such endpoint",
         "the server answered HTTP 404 (Not Found) for /svc/Browse.svc with text/plain: \"No such endpoint\""},
        {"a refused log-on", eHttpVerb_POST, 401,
         {{"Content-Type", "text/html"}, {"WWW-Authenticate", "Basic realm=\"x\""}}, "<p>Sign in</p>", page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        // Leaving the verb unset gives the "no method named" row, whose text reads "for
        // /svc/Browse.svc" without "POST".
        if (c.verb != eHttpVerb_Unparsed)
            message->SetRequestVerb(c.verb);
        message->Respond(eHttpStatusCode_FromValue(c.status));
        for (const auto& header : c.headers)
            message->AddResponseHeader(header.first, header.second);
        message->AccessResponseBody()->SetMessage(c.body.data(), c.body.size());
        GetTablesResponse response;
        // The built message goes straight to the operation's answer handling with no request sent;
        // the third argument is null.
        operation.ProcessResponseHandle(&response, message, nullptr);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetResponseCode(), c.status);
        EXPECT_EQ(response.GetServiceLayerResponse()->GetErrorMessage(), "GetTables FAILED: " + c.says);
    }
}

// The texts of an outcome are printed when first read, from copies of the
// call's bodies: they come out as the answer and the request printed back,
// after later calls reused the session's buffers and after the session went.
TEST(SessionAnswerTest, OutcomeTextsOutliveTheCallAndTheSession)
{
    // A byte-order mark, a declaration and a comment come before the envelope, and the name holds
    // &amp; and the numeric reference &#176;.
    const std::string answer = "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- made by hand --><s:Envelope "
                               "xmlns:s=\"urn:s\"><s:Body><GetTablesResponse><tableDetails><table><table>"
                               "<tableName>Joints &amp; Fasteners &#176;</tableName></table></table></tableDetails>"
                               "</GetTablesResponse></s:Body></s:Envelope>";
    // Once printed, the mark, declaration and comment are gone, &amp; stays encoded, and &#176;
    // becomes the UTF-8 bytes C2 B0.
    const std::string printed = "<s:Envelope xmlns:s=\"urn:s\"><s:Body><GetTablesResponse><tableDetails><table>"
                                "<table><tableName>Joints &amp; Fasteners \xC2\xB0</tableName></table></table>"
                                "</tableDetails></GetTablesResponse></s:Body></s:Envelope>";
    // first shares the call's own outcome object, and copied is filled by assignment; both are
    // read only after the scope below has ended.
    SmartPtr<ServiceLayerResponse> first;
    SmartPtr<ServiceLayerResponse> copied(new ServiceLayerResponse());
    {
        FixtureServer server;
        SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
        GetTablesImpl operation(session.Get());
        SmartPtr<GetTables> request(new GetTables());
        // The key holds &, < and >, so the stored request must show them escaped.
        request->SetDBKey("Sample & <Alloys>");
        server.Script({Xml(200, answer), Xml(200, SoapAnswer(kTwoTables))});
        GetTablesResponse response;
        operation.RequestTables(request, &response);
        first = response.GetServiceLayerResponse();
        *copied = *first;
        GetTablesResponse later;
        // The second scripted answer is used up here, before either outcome's text has been read.
        operation.RequestTables(SmartPtr<GetTables>(new GetTables()), &later);
        ASSERT_EQ(TableNames(later), (std::vector<std::string>{"Alloys", "Polymers"}));
    }
    // By now the server and the session are destroyed; both outcomes must still give the same
    // texts, code 200 and no error.
    for (const auto& outcome : {first, copied}) {
        EXPECT_EQ(outcome->GetResponseMessage(), printed);
        EXPECT_NE(outcome->GetRequestMessage().find("<brow:dbKey>Sample &amp; &lt;Alloys&gt;</brow:dbKey>"),
                  std::string::npos);
        EXPECT_EQ(outcome->GetResponseCode(), 200);
        EXPECT_EQ(outcome->GetErrorMessage(), "");
    }
}

}  // namespace
