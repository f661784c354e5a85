// Memory that calls keep beyond themselves, against the loopback fixture
// server: the caches of body copies and of XML pool blocks serve sessions and
// go with the last one, and copies of an outcome share the kept bodies of
// the call until one of them reads a text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXBrowseOperations.h"
#include "KXSLAuth.h"
#include "KXSession.h"
#include "ServiceLayerResponse.h"
#include "SessionFixture.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::FixtureServer;

namespace {

// About 2 MiB: its copy is cached as a long one, and its parse needs many
// pool blocks.
const size_t kDatabases = 20000;

const std::string& LargeAnswer()
{
    static const std::string answer = hvx::test::ManyDatabasesAnswer(kDatabases);
    return answer;
}

SmartPtr<KXSession> NewSession(const FixtureServer& server)
{
    return KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
}

// One GetDatabases call through `session` that receives the large answer.
std::unique_ptr<GetDatabasesResponse> CallLarge(FixtureServer& server, KXSession* session)
{
    hvx::test::Answer answer;
    answer.body = LargeAnswer();
    answer.headers = {{"Content-Type", "text/xml"}};
    server.Script({answer});
    auto response = std::make_unique<GetDatabasesResponse>();
    GetDatabaseImpl(session).GetDatabases(response.get());
    return response;
}

// What the caches of calls hold: bytes of body copies, and pool blocks of
// this thread and of the process.
struct Cached {
    size_t keptBytes;
    size_t poolBlocks;
};

Cached CachesNow()
{
    const XmlMemoryPool::BlockCacheCounts pool = XmlMemoryPool::BlockCacheState();
    return Cached{hvxtkKXServiceLayer::KeptBodyState().cachedBytes, pool.threadBlocks + pool.sharedBlocks};
}

struct LastSessionCase {
    const char* name;
    bool readWhileSessionLives;
    bool readAfterSessionEnded;
    bool anotherSessionStays;
};

// The common order of a program: make a session, call, return the response;
// the texts are read, if at all, before or after the session went.
TEST(SessionCallMemory, CachesAreGivenBackWithTheLastSession)
{
    const LastSessionCase cases[] = {
        {"texts never read", false, false, false},
        {"texts read while the session lives", true, false, false},
        {"texts read after the session ended", false, true, false},
        {"another session stays", false, true, true},
    };
    FixtureServer server;
    for (const LastSessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPtr<KXSession> staying = c.anotherSessionStays ? NewSession(server) : SmartPtr<KXSession>();
        std::unique_ptr<GetDatabasesResponse> response;
        {
            SmartPtr<KXSession> session = NewSession(server);
            response = CallLarge(server, session.Get());
            ASSERT_EQ(response->GetServiceLayerResponse()->GetResponseCode(), 200);
            ASSERT_EQ(response->AccessDatabases().size(), kDatabases);
            if (c.readWhileSessionLives) {
                EXPECT_EQ(response->GetServiceLayerResponse()->GetResponseMessage(), LargeAnswer());
            }
            // The session keeps what the call gave back for the next call.
            EXPECT_GT(CachesNow().poolBlocks, 0u);
        }
        if (c.readAfterSessionEnded) {
            EXPECT_EQ(response->GetServiceLayerResponse()->GetResponseMessage(), LargeAnswer());
        }
        response.reset();

        const Cached after = CachesNow();
        if (c.anotherSessionStays) {
            EXPECT_GE(after.keptBytes, LargeAnswer().size());
            EXPECT_GT(after.poolBlocks, 0u);
            staying = SmartPtr<KXSession>();
        } else {
            EXPECT_EQ(after.keptBytes, 0u);
            EXPECT_EQ(after.poolBlocks, 0u);
        }
        const Cached end = CachesNow();
        EXPECT_EQ(end.keptBytes, 0u);
        EXPECT_EQ(end.poolBlocks, 0u);
    }
}

// Which of the three holders (the call's outcome, a copy of it, a copy of
// the copy) acts first, and whether it first replaces its request text.
struct FirstReaderCase {
    const char* name;
    size_t first;
    bool setsRequest;
};

TEST(SessionCallMemory, CopiesOfAnOutcomeShareItsBodiesUntilOneReadsATextThenStandAlone)
{
    const FirstReaderCase cases[] = {
        {"the outcome reads first", 0, false},
        {"a copy reads first", 1, false},
        {"the copy of a copy reads first", 2, false},
        {"a copy replaces its request text first", 1, true},
    };
    FixtureServer server;
    SmartPtr<KXSession> session = NewSession(server);
    for (const FirstReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t heldBefore = hvxtkKXServiceLayer::KeptBodyState().heldBytes;
        std::unique_ptr<GetDatabasesResponse> response = CallLarge(server, session.Get());
        const size_t held = hvxtkKXServiceLayer::KeptBodyState().heldBytes;
        ASSERT_GE(held - heldBefore, LargeAnswer().size());

        std::vector<SmartPtr<ServiceLayerResponse>> holders = {response->GetServiceLayerResponse(),
                                                               new ServiceLayerResponse(), new ServiceLayerResponse()};
        *holders[1] = *holders[0];
        *holders[2] = *holders[1];
        response.reset();
        // Copied and asked for the code, the outcome is not printed: the
        // bodies are still kept, once.
        for (const auto& holder : holders)
            EXPECT_EQ(holder->GetResponseCode(), 200);
        EXPECT_EQ(hvxtkKXServiceLayer::KeptBodyState().heldBytes, held);

        const SmartPtr<ServiceLayerResponse>& first = holders[c.first];
        if (c.setsRequest) {
            first->SetRequestMessage("replaced");
        } else {
            EXPECT_EQ(first->GetResponseMessage(), LargeAnswer());
        }
        // Printed once for every holder.
        EXPECT_EQ(hvxtkKXServiceLayer::KeptBodyState().heldBytes, heldBefore);

        std::string request;
        for (size_t i = 0; i < holders.size(); ++i) {
            EXPECT_EQ(holders[i]->GetResponseMessage(), LargeAnswer()) << i;
            EXPECT_EQ(holders[i]->GetErrorMessage(), "") << i;
            if (c.setsRequest && i == c.first)
                continue;
            if (request.empty())
                request = holders[i]->GetRequestMessage();
            EXPECT_EQ(holders[i]->GetRequestMessage(), request) << i;
        }
        EXPECT_NE(request.find("16/01/Browse\""), std::string::npos) << request;
        if (c.setsRequest) {
            EXPECT_EQ(first->GetRequestMessage(), "replaced");
        }

        // From now on each holder's texts are its own.
        holders[(c.first + 1) % 3]->SetRequestMessage("changed");
        EXPECT_EQ(holders[(c.first + 2) % 3]->GetRequestMessage(), request);
    }
}

}  // namespace
