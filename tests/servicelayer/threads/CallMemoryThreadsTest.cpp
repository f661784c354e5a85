// Outcomes and the caches of calls used by several threads at once: copies
// of one outcome read on many threads, and sessions that end on one thread
// while others give memory back.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../SessionFixture.h"
#include "KXBrowseOperations.h"
#include "KXSLAuth.h"
#include "KXSession.h"
#include "ServiceLayerResponse.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayer.h"

using hvx::test::FixtureServer;

namespace {

// Each call makes a new session against the fixture server with anonymous authentication.
SmartPtr<KXSession> NewSession(const FixtureServer& server)
{
    return KXSession::CreateOne(server.Url(), KXSLAuth_Annonymous::CreateOne());
}

// The outcome of one GetDatabases call that receives `answer`.
SmartPtr<ServiceLayerResponse> Call(FixtureServer& server, KXSession* session, const std::string& answer)
{
    // Scripts one text/xml answer for the next request, runs GetDatabases through a temporary
    // operation on the given session, and returns only the outcome, so the response object is gone
    // by the time the caller reads it.
    hvx::test::Answer scripted;
    scripted.body = answer;
    scripted.headers = {{"Content-Type", "text/xml"}};
    server.Script({scripted});
    GetDatabasesResponse response;
    GetDatabaseImpl(session).GetDatabases(&response);
    return response.GetServiceLayerResponse();
}

// One document that takes `blocks` standard heap blocks.
void OneDocument(size_t blocks)
{
    XmlDocument<char> doc;
    // The bound is inclusive, so blocks of 3 makes four allocations of StaticBlockSize; doc ends
    // on return, so each call takes pool blocks and hands them back.
    for (size_t i = 0; i <= blocks; ++i)
        doc.AllocateAligned(XmlMemoryPool::StaticBlockSize);
}

TEST(CallMemoryThreads, CopiesOfOneOutcomeReadOnManyThreadsGiveTheSameTexts)
{
    const std::string answer = hvx::test::ManyDatabasesAnswer(500);
    FixtureServer server;
    SmartPtr<KXSession> session = NewSession(server);
    for (int round = 0; round < 4; ++round) {
        const SmartPtr<ServiceLayerResponse> outcome = Call(server, session.Get(), answer);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->GetResponseCode(), 200);
        std::vector<std::string> responses(6), requests(6);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < responses.size(); ++t) {
            // Threads 0, 2 and 4 read the outcome itself, 1 and 5 a copy, and 3 a copy of that
            // copy; each writes only its own slots, which are read after every join.
            threads.emplace_back([&, t] {
                // Half read the outcome itself, half a copy, or a copy of a copy.
                ServiceLayerResponse copy;
                ServiceLayerResponse copyOfCopy;
                const ServiceLayerResponse* read = outcome.Get();
                if (t % 2 == 1) {
                    copy = *outcome;
                    read = &copy;
                }
                if (t % 4 == 3) {
                    copyOfCopy = copy;
                    read = &copyOfCopy;
                }
                responses[t] = read->GetResponseMessage();
                requests[t] = read->GetRequestMessage();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (size_t t = 0; t < responses.size(); ++t) {
            EXPECT_EQ(responses[t], answer) << t;
            EXPECT_EQ(requests[t], outcome->GetRequestMessage()) << t;
        }
        // The outcome still holds a request text with this fragment after six threads have read it
        // and its copies.
        EXPECT_NE(outcome->GetRequestMessage().find("16/01/Browse\""), std::string::npos);
    }
}

TEST(CallMemoryThreads, SessionsEndingWhileOtherThreadsGiveMemoryBackLeaveNothingCached)
{
    const std::string answer = hvx::test::ManyDatabasesAnswer(1000);
    const size_t workers = 3;
    const size_t outcomesEach = 6;
    FixtureServer server;
    // Eighteen outcomes are made up front, six per worker, by a session that ends at the closing
    // brace before any worker starts.
    std::vector<std::vector<SmartPtr<ServiceLayerResponse>>> outcomes(workers);
    {
        SmartPtr<KXSession> session = NewSession(server);
        for (auto& mine : outcomes)
            for (size_t i = 0; i < outcomesEach; ++i)
                mine.push_back(Call(server, session.Get(), answer));
    }

    std::atomic<bool> stop{false};
    std::vector<int> wrong(workers, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < workers; ++t) {
        threads.emplace_back([&, t] {
            // Printing gives back a long body copy and the printing pools' blocks.
            for (SmartPtr<ServiceLayerResponse>& outcome : outcomes[t]) {
                wrong[t] += outcome->GetResponseMessage() != answer;
                // Resetting in place drops the vector's hold on this outcome while other threads
                // are still reading theirs or allocating.
                outcome = SmartPtr<ServiceLayerResponse>();
                OneDocument(3);
            }
            // Workers keep taking and returning pool blocks until the main thread has ended its
            // 200 sessions, so session ends overlap that traffic.
            while (!stop.load())
                OneDocument(3);
        });
    }
    for (int i = 0; i < 200; ++i) {
        SmartPtr<KXSession> session = NewSession(server);
        OneDocument(2);
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();

    for (size_t t = 0; t < workers; ++t)
        EXPECT_EQ(wrong[t], 0) << t;
    // Read only after every join: with no session or outcome left, neither pool block cache nor
    // the kept body cache may hold anything.
    const XmlMemoryPool::BlockCacheCounts pool = XmlMemoryPool::BlockCacheState();
    EXPECT_EQ(pool.threadBlocks, 0u);
    EXPECT_EQ(pool.sharedBlocks, 0u);
    EXPECT_EQ(hvxtkKXServiceLayer::KeptBodyState().cachedBytes, 0u);
}

}  // namespace
