// The outcome of a call as a script reads it, against the loopback fixture
// server: every script copies it into its own handle to read the status, and
// that copy shares the call's kept bodies instead of printing them.

#include <gtest/gtest.h>

#include <string>

#include "../servicelayer/SessionFixture.h"
#include "CAPITestAnswer.h"
#include "hvxtkKXServiceLayerCAPI.h"
#include "hvxtkKXServiceLayer.h"


namespace {

TEST(CAPIOutcome, ReadingTheStatusOfALargeAnswerPrintsNothingAndTheTextsComeWhole)
{
    const size_t databases = 20000;
    const std::string answer = hvx::test::ManyDatabasesAnswer(databases);
    hvx::test::FixtureServer server;
    hvx::test::Answer scripted;
    scripted.body = answer;
    scripted.headers = {{"Content-Type", "text/xml"}};
    server.Script({scripted});
    KXServiceLayerCAPI_StaticInit();
    KXSession* session = KXSession_Create(server.Url().c_str(), 0);
    ASSERT_TRUE(session);

    const size_t heldBefore = hvxtkKXServiceLayer::KeptBodyState().heldBytes;
    GetDatabasesResponse* response = Browse_GetDatabases(session);
    ASSERT_TRUE(response);
    EXPECT_EQ(GetDatabasesResponse_GetNumberOfDatabases(response), static_cast<int>(databases));
    const size_t held = hvxtkKXServiceLayer::KeptBodyState().heldBytes;
    ASSERT_GE(held - heldBefore, answer.size());

    ServiceLayerResponse* first = ServiceLayerResponse_Create();
    ServiceLayerResponse* second = ServiceLayerResponse_Create();
    GetDatabasesResponse_GetServiceLayerResponse(response, first);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(first), 200);
    GetDatabasesResponse_GetServiceLayerResponse(response, second);
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(second), 200);
    // Nothing was printed: the bodies are kept, once.
    EXPECT_EQ(hvxtkKXServiceLayer::KeptBodyState().heldBytes, held);

    // The response may go first; the copies keep what they share.
    GetDatabasesResponse_Destroy(&response);
    EXPECT_EQ(Take(ServiceLayerResponse_GetResponseMessage(first)), answer);
    EXPECT_EQ(hvxtkKXServiceLayer::KeptBodyState().heldBytes, heldBefore);
    EXPECT_EQ(Take(ServiceLayerResponse_GetResponseMessage(second)), answer);
    const std::string request = Take(ServiceLayerResponse_GetRequestMessage(first));
    EXPECT_NE(request.find("16/01/Browse\""), std::string::npos) << request;
    EXPECT_EQ(Take(ServiceLayerResponse_GetRequestMessage(second)), request);
    EXPECT_EQ(Take(ServiceLayerResponse_GetErrorMessage(second)), "");

    ServiceLayerResponse_Destroy(&first);
    ServiceLayerResponse_Destroy(&second);
    KXSession_Destroy(session);
}

}  // namespace
