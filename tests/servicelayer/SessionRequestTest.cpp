// The request side of a call, against the loopback fixture server: the
// golden envelope, endpoint, SOAPAction, headers and body per operation.

#include <gtest/gtest.h>

#include <functional>

#include "KXBrowseOperations.h"
#include "KXSession.h"
#include "SessionFixture.h"
#include "XMLUtilites.h"

using hvx::test::FixtureServer;
using hvx::test::RecordingLogger;

namespace {

// Namespace root shared by the envelope's xmlns declarations and every expected SOAPAction. Each
// SOAPAction is this string followed by a service path, as in "16/01/Browse/GetDatabasesRequest".
const std::string kBase = "http://schemas.holvex.example/KXServiceLayer/";

// The fixed opening of every request envelope, declaring the hbt, soapenv, xsi, header and brow
// prefixes. Bodies are compared as whole strings, so the order and quoting here must match what
// the session writes byte for byte.
std::string EnvelopeStart()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kBase + "headers\" xmlns:brow=\"" + kBase + "16/01/Browse\">";
}

// Each test gets its own fixture server and an anonymous session aimed at its "/svc" URL. Members
// initialise in declaration order, so server has to stay above session, which reads server.Url()
// while it is built.
class SessionRequestTest : public ::testing::Test {
protected:
    FixtureServer server;
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
};

TEST_F(SessionRequestTest, GetDatabasesGoldenEnvelope)
{
    // Session-level settings reach the SOAP header. actAsReadUser set to true comes out as an
    // empty element and the application name as text, ahead of an empty Body, since GetDatabases
    // sends no request element.
    session->SetActAsReadUser(HeaderVals::eTrue);
    session->SetApplicationName("Demo");
    GetDatabaseImpl operation(session.Get());
    GetDatabasesResponse response;
    operation.GetDatabases(&response);

    // Exactly one logged request means the call made one exchange, with no retry and no extra
    // call.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body,
              EnvelopeStart() +
                  "<soapenv:Header><header:actAsReadUser/><header:applicationName>Demo</header:applicationName>"
                  "</soapenv:Header><soapenv:Body/></soapenv:Envelope>");
    EXPECT_EQ(requests[0].Header("SOAPAction"),
              std::vector<std::string>{kBase + "16/01/Browse/GetDatabasesRequest"});
    // Content-Length must match the byte count of the body the server actually read, not merely be
    // present.
    EXPECT_EQ(requests[0].Header("Content-Length"), std::vector<std::string>{std::to_string(requests[0].body.size())});
}

// Operation -> endpoint, SOAPAction and the body the server sees.
TEST_F(SessionRequestTest, RequestSideTable)
{
    struct Case {
        const char* name;
        std::function<void(KXSession*)> call;
        std::string action;
        std::string body;
    };
    // The third case pins selector writing. The selector cast from 4 comes out as an empty
    // brow:attributeSelector element, and the repeated NonMetaAttributes is kept, so the list
    // keeps its order and its duplicates.
    const std::vector<Case> cases = {
        {"GetDatabases",
         [](KXSession* s) {
             GetDatabasesResponse r;
             GetDatabaseImpl(s).GetDatabases(&r);
         },
         "GetDatabasesRequest", "<soapenv:Body/>"},
        {"GetTables default",
         [](KXSession* s) {
             // A default GetTables still writes an empty brow:dbKey element.
             SmartPtr<GetTables> request(new GetTables());
             GetTablesResponse r;
             GetTablesImpl(s).RequestTables(request, &r);
         },
         "GetTablesRequest", "<soapenv:Body><brow:GetTables><brow:dbKey/></brow:GetTables></soapenv:Body>"},
        {"GetTables filter and selectors",
         [](KXSession* s) {
             SmartPtr<GetTables> request(new GetTables());
             request->SetDBKey("Sample_Alloys");
             request->SetTableFilter(TableFilters::MobileUseTypesTablesOnly);
             request->AddAttributeSelector(GetTables::NonMetaAttributes);
             request->AddAttributeSelector(static_cast<GetTables::eAttributeSelector>(4));
             request->AddAttributeSelector(GetTables::NonMetaAttributes);
             GetTablesResponse r;
             GetTablesImpl(s).RequestTables(request, &r);
         },
         "GetTablesRequest",
         "<soapenv:Body><brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey>"
         "<brow:tableFilter>MobileUseTypesTablesOnly</brow:tableFilter><brow:attributeSelectors>"
         "<brow:attributeSelector>NonMetaAttributes</brow:attributeSelector><brow:attributeSelector/>"
         "<brow:attributeSelector>NonMetaAttributes</brow:attributeSelector></brow:attributeSelectors>"
         "</brow:GetTables></soapenv:Body>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset empties the fixture's request log, so requests[0] belongs to this case alone.
        server.Reset();
        c.call(session.Get());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/svc/Browse.svc");
#if defined(_WIN32)
        EXPECT_EQ(r.version, "HTTP/1.1");  // WinHTTP's version
#else
        EXPECT_EQ(r.version, "HTTP/1.0");
#endif
        EXPECT_EQ(r.Header("SOAPAction"), std::vector<std::string>{kBase + "16/01/Browse/" + c.action});
        EXPECT_EQ(r.Header("Accept"), std::vector<std::string>{"text/xml"});
        EXPECT_EQ(r.Header("Content-Type"), std::vector<std::string>{"text/xml;charset=UTF-8"});
        EXPECT_EQ(r.Header("Connection"), std::vector<std::string>{"keep-alive"});
        // With no application name set on the session, no X-Holvex-ApplicationName header goes
        // out.
        EXPECT_TRUE(r.Header("X-Holvex-ApplicationName").empty());
        EXPECT_EQ(r.body, EnvelopeStart() + "<soapenv:Header/>" + c.body + "</soapenv:Envelope>");
    }
}

TEST_F(SessionRequestTest, ApplicationNameSnapshotAndEscaping)
{
    // before is made ahead of SetApplicationName and after once it is set. Both are called only
    // afterwards, which separates what each object copied from what the session holds at call
    // time.
    GetDatabaseImpl before(session.Get());
    session->SetApplicationName("R&D <tools>");
    GetDatabaseImpl after(session.Get());
    GetDatabasesResponse response;
    before.GetDatabases(&response);
    after.GetDatabases(&response);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The HTTP header carries the session's name at call time, the SOAP
    // header the name the operation object copied when it was made.
    for (const auto& r : requests)
        EXPECT_EQ(r.Header("X-Holvex-ApplicationName"), std::vector<std::string>{"R&D <tools>"});
    // The operation built before the name existed writes no applicationName element, although its
    // HTTP header carries the name.
    EXPECT_EQ(requests[0].body.find("applicationName"), std::string::npos);
    // In the SOAP header the name is XML-escaped (&amp;, &lt;, &gt;), while the HTTP header
    // carries the raw characters.
    EXPECT_NE(requests[1].body.find("<header:applicationName>R&amp;D &lt;tools&gt;</header:applicationName>"),
              std::string::npos);
}

TEST_F(SessionRequestTest, ApplicationNameWithLineBreaksIsRefused)
{
    session->SetApplicationName("Good");
    // The three-argument std::string("A\0B", 3) keeps the NUL inside the string. A plain literal
    // would stop at "A". Each bad value must leave the earlier name "Good" in place.
    for (const std::string& bad : {std::string("Evil\r\nX-Injected: 1"), std::string("A\nB"),
                                  std::string("A\rB"), std::string("A\0B", 3)}) {
        session->SetApplicationName(bad);
        EXPECT_EQ(session->GetApplicationName(), "Good");
    }
    GetDatabasesResponse response;
    GetDatabaseImpl(session.Get()).GetDatabases(&response);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The refused CR/LF name could not add a header line of its own.
    EXPECT_TRUE(requests[0].Header("X-Injected").empty());
    EXPECT_EQ(requests[0].Header("X-Holvex-ApplicationName"), std::vector<std::string>{"Good"});
}

TEST_F(SessionRequestTest, ActAsReadUserIsPerOperationCopy)
{
    // actAsReadUser set on an operation object affects only that object. eFalse writes no element,
    // which leaves an empty soapenv:Header.
    GetDatabaseImpl first(session.Get());
    GetDatabaseImpl second(session.Get());
    first.SetActAsReadUser(HeaderVals::eTrue);
    second.SetActAsReadUser(HeaderVals::eFalse);
    GetDatabasesResponse response;
    first.GetDatabases(&response);
    second.GetDatabases(&response);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].body.find("<soapenv:Header><header:actAsReadUser/></soapenv:Header>"), std::string::npos);
    EXPECT_NE(requests[1].body.find("<soapenv:Header/>"), std::string::npos);
}

TEST_F(SessionRequestTest, NullRequestSendsNothingAndLogsOnce)
{
    // A null request is caught before any connection. Nothing reaches the server, no service-layer
    // response is attached, and a single level-1 line is logged.
    RecordingLogger logger;
    session->SetLogger(&logger);
    GetTablesResponse response;
    GetTablesImpl(session.Get()).RequestTables(SmartPtr<GetTables>(), &response);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(response.GetServiceLayerResponse());
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_EQ(logger.lines[0], std::make_pair(1, std::string("GetTables: Request cannot be NULL.")));
    // The logger is a local of the test body while the session lives until fixture teardown, so
    // the pointer is cleared before the logger goes away.
    session->SetLogger(nullptr);
}

TEST_F(SessionRequestTest, NullResponseStillSends)
{
    RecordingLogger logger;
    session->SetLogger(&logger);
    // A null response pointer is logged at level 1, yet the request is still sent. A second line
    // follows at level 3, and only its level is checked.
    GetDatabaseImpl(session.Get()).GetDatabases(nullptr);
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0], std::make_pair(1, std::string("GetDatabases: Response cannot be NULL.")));
    EXPECT_EQ(logger.lines[1].first, 3);
    session->SetLogger(nullptr);
}

}  // namespace
