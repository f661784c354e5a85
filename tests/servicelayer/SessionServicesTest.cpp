// The service facades against the loopback fixture server: every getter
// hands out one working operation object, the services object forwards
// time-outs, and operation objects keep the session settings of the moment
// their service was made.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SessionCallSupport.h"
#include "SessionServicesSupport.h"

using hvx::test::Answer;
using hvx::test::FixtureServer;
using hvx::test::Request;
using hvx::test::SoapActionOf;

using hvx::test::Getter;
using hvx::test::Getters;
using hvx::test::Outcome;
using hvx::test::Services;
using hvx::test::CodeOf;
using hvx::test::From;
using hvx::test::MadeFor;

namespace {

const std::string kFault = hvx::test::SoapAnswer(
    "<s:Fault><faultcode>s:Server</faultcode><faultstring>Sample fault for the facade</faultstring></s:Fault>");

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SessionServices : public ::testing::Test {
protected:
    FixtureServer server;

    // The one request the server received since the last reset.
    Request OnlyRequest()
    {
        const std::vector<Request> requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? Request() : requests.front();
    }
};

TEST_F(SessionServices, EveryGetterHandsOutOneWorkingOperation)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->GetBrowseService().Get(), all->GetBrowseService().Get());
    EXPECT_EQ(all->GetEngineeringDataService().Get(), all->GetEngineeringDataService().Get());
    Services services = From(*all);
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        server.Reset();
        server.Script({hvx::test::XmlAnswer(500, kFault)});
        const Outcome outcome = getter.call(services);
        EXPECT_TRUE(outcome.sameObjectTwice);
        EXPECT_EQ(outcome.responseCode, 500);
        EXPECT_NE(outcome.errorMessage.find("Sample fault for the facade"), std::string::npos) << outcome.errorMessage;
        const Request sent = OnlyRequest();
        EXPECT_EQ(sent.path, "/svc/" + std::string(getter.service) + ".svc");
        const std::vector<std::string> action = sent.Header("SOAPAction");
        ASSERT_EQ(action.size(), 1u);
        EXPECT_EQ(action[0], SoapActionOf(getter.service, getter.action));
        // The services' session has no application name and no act-as-read-user flag.
        EXPECT_TRUE(sent.Header("X-Holvex-ApplicationName").empty());
        EXPECT_FALSE(Has(sent.body, "header:applicationName"));
        EXPECT_FALSE(Has(sent.body, "header:actAsReadUser"));
    }
}

// The operation objects read the session's HTTP client at each call, so
// time-outs set afterwards apply to objects handed out before.
TEST_F(SessionServices, TimeoutsReachOperationsAlreadyHandedOut)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    SmartPtr<GetDatabaseImpl> databases = all->GetBrowseService()->GetGetDatabaseImpl();
    Answer slow = hvx::test::XmlAnswer(200, hvx::test::SoapAnswer("<GetDatabasesResponse/>"));
    slow.delay = 1.0;
    server.Script({slow});
    GetDatabasesResponse patient;
    databases->GetDatabases(&patient);
    EXPECT_EQ(CodeOf(patient), 200);

    all->SetTimeouts(2000, 2000, 2000, 300);
    server.Script({slow});
    GetDatabasesResponse hurried;
    databases->GetDatabases(&hurried);
    EXPECT_NE(CodeOf(hurried), 200);
}

TEST_F(SessionServices, NullRequestThroughTheServicesSendsNothing)
{
    SmartPtr<KXServiceLayerServices> all =
        KXServiceLayerServices::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    GetTablesResponse response;
    all->GetBrowseService()->GetGetTablesImpl()->RequestTables(SmartPtr<GetTables>(), &response);
    EXPECT_TRUE(server.Requests().empty());
}

// Operation objects copy the application name when their service is made:
// a later change of the session reaches the header element only of services
// made afterwards (the HTTP header follows the session at each call).
TEST_F(SessionServices, ApplicationNameIsTakenWhenTheServiceIsMade)
{
    SmartPtr<KXSession> session = KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
    Services before = MadeFor(session.Get());
    session->SetApplicationName("Alloy Selector");
    Services after = MadeFor(session.Get());
    for (const Getter& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        server.Reset();
        getter.call(before);
        const Request old = OnlyRequest();
        EXPECT_FALSE(Has(old.body, "header:applicationName"));

        server.Reset();
        getter.call(after);
        const Request named = OnlyRequest();
        EXPECT_EQ(named.Header("X-Holvex-ApplicationName"), std::vector<std::string>{"Alloy Selector"});
        EXPECT_TRUE(Has(named.body, "<header:applicationName>Alloy Selector</header:applicationName>")) << named.body;
    }
}

}  // namespace
