// All 34 operations end to end against a real SOAP 1.1 stack
// (tests/fixture/soap_stack_server.py): the server validates every request
// against its schema and answers from its own models, so a request element
// out of order or in the wrong namespace, or an answer the readers cannot
// take, fails here. Calls go through KXServiceLayerServices wherever it
// hands the operation out, through the operation object otherwise.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "KXServiceLayerServices.h"
#include "SessionServicesSupport.h"
#include "hvxFixtureProcess.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::Getter;
using hvx::test::Outcome;
using hvx::test::Services;

namespace {

// The operations no service hands out, made with the services' session.
template <class Impl, class Req, class Response>
Getter Direct(const char* name, void (Impl::*entry)(SmartPtr<Req>, Response*), const char* service)
{
    return {name, service, "", [entry](Services& services) {
                Impl operation(services.session);
                Outcome outcome;
                outcome.sameObjectTwice = true;
                hvx::test::Invoke(operation, entry, outcome);
                return outcome;
            }};
}

std::vector<Getter> AllOperations()
{
    std::vector<Getter> all = hvx::test::Getters();
    all.push_back(Direct("GetLayouts", &GetLayoutsImpl::RequestLayouts, "Browse"));
    all.push_back(Direct("GetTreeRecords", &GetTreeRecordsImpl::RequestTreeNodes, "Browse"));
    all.push_back(Direct("ModifyRecordLinks", &ModifyRecordLinksImpl::ModifyRecordLinks, "DataImport"));
    return all;
}

// The stack answers every call with its one sample answer per operation; for
// these the sample (made for a request naming nothing) holds no entries.
bool SampleIsEmpty(const std::string& name)
{
    static const std::set<std::string> empty = {
        "GetGetAttributeDetailsImpl", "GetGetAttributeMinMaxImpl", "GetGetRecordAttributesImpl",
        "GetGetUnitConversionsImpl", "GetGetRecordVersionsImpl", "GetGetLinkedRecordsImpl",
        "GetGetAttributeParametersImpl", "GetGetParameterDetailsImpl", "GetGetMetaAttributesImpl",
        "GetSimpleTextSearchImpl", "GetRecordNameSearchImpl", "SetRecordAttributesImplPtr",
        "GetUploadAddressesImplPtr", "EnsureRecordFolderPathImplPtr", "GetGetExporterParametersImpl",
        "GetGetExportersForRecordsImpl", "GetTreeRecords"};
    return empty.count(name) != 0;
}

class SessionSoapStack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hvxtkKXServiceLayer::Initialize();
        s_server = new hvx::test::FixtureProcess({}, "soap_stack_server.py");
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
        hvxtkKXServiceLayer::Shutdown();
    }

    // Services over a session of their own, for the operation objects no service holds.
    Services Open(const std::string& basePath)
    {
        m_session = KXSession::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        m_all = KXServiceLayerServices::CreateOne(s_server->Url(basePath), KXSLAuth_Annonymous::CreateOne());
        Services services = hvx::test::From(*m_all);
        services.session = m_session.Get();
        return services;
    }

    static hvx::test::FixtureProcess* s_server;
    SmartPtr<KXSession> m_session;
    SmartPtr<KXServiceLayerServices> m_all;
};

hvx::test::FixtureProcess* SessionSoapStack::s_server = nullptr;

TEST_F(SessionSoapStack, EveryOperationIsAcceptedAndItsAnswerRead)
{
    Services services = Open("/svc");
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 200) << outcome.errorMessage;
        EXPECT_EQ(outcome.errorMessage, "");
        if (!SampleIsEmpty(operation.name)) {
            EXPECT_GT(outcome.itemsRead, 0u);
        }
    }
}

TEST_F(SessionSoapStack, EveryOperationReadsTheStacksFault)
{
    Services services = Open("/fault/svc");
    for (const Getter& operation : AllOperations()) {
        SCOPED_TRACE(operation.name);
        const Outcome outcome = operation.call(services);
        EXPECT_EQ(outcome.responseCode, 500);
        EXPECT_NE(outcome.errorMessage.find("Sample fault"), std::string::npos) << outcome.errorMessage;
        EXPECT_EQ(outcome.itemsRead, 0u);
    }
}

// The peer really checks what it is sent: requests that differ from the
// toolkit's only in order, namespace, prefix binding or SOAPAction are refused.
TEST_F(SessionSoapStack, RefusesWhatTheSchemaOrTheActionDoesNotAllow)
{
    struct Case {
        const char* name;
        std::string action;
        std::string body;
        const char* says;
    };
    const std::string browse = "http://schemas.holvex.example/KXServiceLayer/16/01/Browse";
    const std::string open = "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv="
                             "\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:brow=\"" +
                             browse + "\"><soapenv:Body>";
    const std::string end = "</soapenv:Body></soapenv:Envelope>";
    const std::string tables = browse + "/GetTablesRequest";
    const std::vector<Case> cases = {
        {"accepted as the toolkit writes it", tables,
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey><brow:tableFilter>NoFilter</brow:tableFilter>"
                "</brow:GetTables>" + end,
         "GetTablesResponse"},
        {"order", tables,
         open + "<brow:GetTables><brow:tableFilter>NoFilter</brow:tableFilter><brow:dbKey>Sample_Alloys</brow:dbKey>"
                "</brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"namespace", tables,
         open + "<brow:GetTables><dbKey xmlns=\"urn:other\">Sample_Alloys</dbKey></brow:GetTables>" + end,
         "SCHEMAV_ELEMENT_CONTENT"},
        {"unbound prefix", tables, open + "<brow:GetTables><sear:dbKey>Sample_Alloys</sear:dbKey></brow:GetTables>" + end,
         "Fault"},
        {"action of another operation", browse + "/GetSubsetsRequest",
         open + "<brow:GetTables><brow:dbKey>Sample_Alloys</brow:dbKey></brow:GetTables>" + end,
         "does not hold the element of GetSubsetsRequest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = hvx::test::ConnectLoopback(s_server->Port());
        ASSERT_GE(fd, 0);
        hvx::test::SendAll(fd, "POST /svc/Browse.svc HTTP/1.0\r\nContent-Type: text/xml\r\nSOAPAction: " + c.action +
                                   "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body);
        std::string answer;
        char chunk[4096];
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;)
            answer.append(chunk, static_cast<size_t>(n));
        close(fd);
        const bool accepted = std::string(c.name) == "accepted as the toolkit writes it";
        EXPECT_EQ(answer.compare(0, 12, accepted ? "HTTP/1.0 200" : "HTTP/1.0 500"), 0) << answer;
        EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
    }
}

}  // namespace
