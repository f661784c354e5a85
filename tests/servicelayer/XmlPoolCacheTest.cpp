#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "KXSession.h"
#include "hvxXmlDocument.h"

// Heap blocks of documents without hooks are kept for later documents: by
// the thread, then for the process, each up to its bound.

namespace {

// Blocks are kept for calls, so only while a session lives: every test runs
// with one.
class XmlPoolBlockCache : public ::testing::Test {
protected:
    SmartPtr<KXSession> m_session = KXSession::CreateOne("http://127.0.0.1:9/svc", SmartPtr<IKXSLAuthModule>());
};
using XmlPoolBlockCacheDeathTest = XmlPoolBlockCache;

using Counts = XmlMemoryPool::BlockCacheCounts;

Counts State()
{
    return XmlMemoryPool::BlockCacheState();
}

// Fills the static block, then takes `blocks` standard heap blocks; returns
// the first allocation of each heap block, written from end to end.
std::vector<char*> TakeBlocks(XmlMemoryPool& pool, std::size_t blocks)
{
    pool.AllocateAligned(XmlMemoryPool::StaticBlockSize);
    std::vector<char*> starts;
    for (std::size_t i = 0; i < blocks; ++i) {
        char* p = static_cast<char*>(pool.AllocateAligned(XmlMemoryPool::StaticBlockSize));
        std::memset(p, static_cast<int>(i), XmlMemoryPool::StaticBlockSize);
        starts.push_back(p);
    }
    return starts;
}

// Runs `body` in a thread of its own (fresh thread counts) and waits for it
// to end.
template <class Body>
void InNewThread(Body body)
{
    std::thread(body).join();
}

// A document holding every block both stores keep, so that the stores are
// empty while it lives.
std::unique_ptr<XmlDocument<char>> DrainStores()
{
    const Counts before = State();
    auto holder = std::make_unique<XmlDocument<char>>();
    TakeBlocks(*holder, before.threadBlocks + before.sharedBlocks);
    return holder;
}

TEST_F(XmlPoolBlockCache, LaterDocumentsOfAThreadReuseTheBlocksOfEarlierOnes)
{
    InNewThread([] {
        std::set<char*> first;
        {
            XmlDocument<char> doc;
            for (char* p : TakeBlocks(doc, 10))
                first.insert(p);
        }
        const Counts afterFirst = State();
        EXPECT_EQ(afterFirst.threadBlocks, 10u);

        for (int round = 0; round < 5; ++round) {
            XmlDocument<char> doc;
            const std::vector<char*> again = TakeBlocks(doc, 10);
            EXPECT_EQ(std::set<char*>(again.begin(), again.end()), first) << round;
            EXPECT_EQ(State().threadBlocks, 0u);
        }
        const Counts afterRounds = State();
        EXPECT_EQ(afterRounds.threadMade, afterFirst.threadMade);
        EXPECT_EQ(afterRounds.threadBlocks, 10u);
    });
}

TEST_F(XmlPoolBlockCache, ParsedDocumentsReuseBlocksToo)
{
    std::string text = "<list>";
    for (int i = 0; i < 4000; ++i)
        text += "<item a='" + std::to_string(i) + "'>v &amp; w</item>";
    text += "</list>";
    InNewThread([&text] {
        std::size_t made = 0;
        for (int round = 0; round < 3; ++round) {
            std::vector<char> buffer(text.begin(), text.end());
            XmlDocument<char> doc;
            doc.Parse(buffer.data(), buffer.data() + buffer.size());
            ASSERT_NE(doc.FirstNode("list"), nullptr);
            if (round == 0)
                made = State().threadMade;
        }
        EXPECT_GT(State().threadBlocks, 0u);
        EXPECT_EQ(State().threadMade, made);
    });
}

// One document of `blocks` heap blocks, made and ended.
void OneDocument(std::size_t blocks)
{
    XmlDocument<char> doc;
    TakeBlocks(doc, blocks);
}

TEST_F(XmlPoolBlockCache, ALoopOfOneLargeDocumentStopsMakingBlocks)
{
    XmlMemoryPool::ReleaseBlockCache();
    const std::size_t large = XmlMemoryPool::ThreadCacheBlocks + 1500;
    InNewThread([large] {
        OneDocument(large);
        const Counts first = State();
        EXPECT_EQ(first.threadMade, large);
        EXPECT_EQ(first.sharedTarget, large);
        EXPECT_EQ(first.threadBlocks + first.sharedBlocks, large);
        for (int round = 0; round < 3; ++round)
            OneDocument(large);
        EXPECT_EQ(State().threadMade, large);
    });
}

TEST_F(XmlPoolBlockCache, TheSharedStoreShrinksWhenDocumentsGetSmaller)
{
    XmlMemoryPool::ReleaseBlockCache();
    InNewThread([] {
        const std::size_t large = XmlMemoryPool::ThreadCacheBlocks + 400;
        const std::size_t small = XmlMemoryPool::ThreadCacheBlocks + 10;
        OneDocument(large);
        EXPECT_EQ(State().sharedBlocks, 400u);
        // Still kept through the window of the large document and the next.
        for (unsigned i = 0; i + 1 < XmlMemoryPool::CacheWindowDocuments; ++i)
            OneDocument(small);
        EXPECT_EQ(State().sharedTarget, large);
        EXPECT_EQ(State().sharedBlocks, 400u);
        for (unsigned i = 0; i < 2 * XmlMemoryPool::CacheWindowDocuments; ++i)
            OneDocument(small);
        EXPECT_EQ(State().sharedTarget, small);
        EXPECT_LE(State().sharedBlocks, small);
    });
}

TEST_F(XmlPoolBlockCache, StoresKeepNoMoreThanTheirBounds)
{
    XmlMemoryPool::ReleaseBlockCache();
    const std::size_t many = XmlMemoryPool::ThreadCacheBlocks + XmlMemoryPool::SharedCacheLimitBlocks + 20;
    InNewThread([many] {
        OneDocument(many);
        EXPECT_EQ(State().threadBlocks, XmlMemoryPool::ThreadCacheBlocks);
        EXPECT_EQ(State().sharedTarget, XmlMemoryPool::SharedCacheLimitBlocks);
        EXPECT_EQ(State().sharedBlocks, XmlMemoryPool::SharedCacheLimitBlocks);
    });
    // The ended thread's blocks found the shared store full.
    EXPECT_EQ(State().sharedBlocks, XmlMemoryPool::SharedCacheLimitBlocks);
}

TEST_F(XmlPoolBlockCache, ReleaseGivesEveryKeptBlockBack)
{
    InNewThread([] {
        OneDocument(XmlMemoryPool::ThreadCacheBlocks + 30);
        ASSERT_EQ(State().threadBlocks, XmlMemoryPool::ThreadCacheBlocks);
        ASSERT_GE(State().sharedBlocks, 30u);
        XmlMemoryPool::ReleaseBlockCache();
        const Counts after = State();
        EXPECT_EQ(after.threadBlocks, 0u);
        EXPECT_EQ(after.sharedBlocks, 0u);
        EXPECT_EQ(after.sharedTarget, 0u);
    });
}

TEST_F(XmlPoolBlockCache, ThreadsSharingTheStoreStayWithinItsSize)
{
    XmlMemoryPool::ReleaseBlockCache();
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (std::size_t round = 0; round < 20; ++round)
                OneDocument(XmlMemoryPool::ThreadCacheBlocks / 2 + (t * 37 + round * 11) % 90);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const Counts after = State();
    EXPECT_LE(after.sharedBlocks, after.sharedTarget);
    EXPECT_LE(after.sharedTarget, XmlMemoryPool::ThreadCacheBlocks / 2 + 89);
}

TEST_F(XmlPoolBlockCache, AnEndingThreadHandsItsBlocksToTheSharedStore)
{
    auto holder = DrainStores();
    ASSERT_EQ(State().sharedBlocks, 0u);
    std::size_t made = 0;
    InNewThread([&made] {
        {
            XmlDocument<char> doc;
            TakeBlocks(doc, 12);
        }
        made = State().threadMade;
        EXPECT_EQ(State().threadBlocks, 12u);
    });
    EXPECT_EQ(made, 12u);
    EXPECT_EQ(State().sharedBlocks, 12u);

    // Another thread takes them from there instead of making new ones.
    InNewThread([] {
        XmlDocument<char> doc;
        TakeBlocks(doc, 12);
        EXPECT_EQ(State().threadMade, 0u);
    });
}

TEST_F(XmlPoolBlockCache, BlocksForOneLargeAllocationAreNotKept)
{
    InNewThread([] {
        for (int round = 0; round < 2; ++round) {
            XmlDocument<char> doc;
            std::memset(doc.AllocateAligned(100000), 1, 100000);
        }
        EXPECT_EQ(State().threadBlocks, 0u);
        EXPECT_EQ(State().threadMade, 2u);
    });
}

// The last session may end on another thread than one that keeps blocks:
// that thread's blocks go at its next use of a pool, and blocks given back
// with no session alive are freed.
TEST_F(XmlPoolBlockCache, AThreadsBlocksGoAtItsNextDocumentOnceTheLastSessionEnded)
{
    XmlMemoryPool::ReleaseBlockCache();
    std::promise<void> kept;
    std::promise<void> sessionGone;
    std::thread worker([&] {
        OneDocument(12);
        EXPECT_EQ(State().threadBlocks, 12u);
        kept.set_value();
        sessionGone.get_future().wait();
        OneDocument(12);
        const Counts after = State();
        EXPECT_EQ(after.threadMade, 24u);  // none of the kept blocks served again
        EXPECT_EQ(after.threadBlocks, 0u);
        EXPECT_EQ(after.sharedBlocks, 0u);
    });
    kept.get_future().wait();
    m_session = SmartPtr<KXSession>();
    sessionGone.set_value();
    worker.join();
    EXPECT_EQ(State().sharedBlocks, 0u);
}

// Records the blocks a pool takes and gives back through its hooks.
struct HookLog {
    static std::vector<std::size_t> sizes;
    static std::size_t released;
    static void* Allocate(std::size_t size)
    {
        sizes.push_back(size);
        return ::operator new(size);
    }
    static void Release(void* block)
    {
        ++released;
        ::operator delete(block);
    }
};
std::vector<std::size_t> HookLog::sizes;
std::size_t HookLog::released = 0;

TEST_F(XmlPoolBlockCache, DocumentsWithHooksBypassTheStores)
{
    InNewThread([] {
        {
            XmlDocument<char> warm;  // leaves blocks in the thread's store
            TakeBlocks(warm, 3);
        }
        const Counts before = State();
        HookLog::sizes.clear();
        HookLog::released = 0;
        for (int round = 0; round < 2; ++round) {
            XmlDocument<char> doc;
            doc.SetAllocator(&HookLog::Allocate, &HookLog::Release);
            TakeBlocks(doc, 5);
        }
        EXPECT_EQ(HookLog::sizes, std::vector<std::size_t>(10, XmlMemoryPool::StandardBlockSize));
        EXPECT_EQ(HookLog::released, 10u);
        const Counts after = State();
        EXPECT_EQ(after.threadBlocks, before.threadBlocks);
        EXPECT_EQ(after.threadMade, before.threadMade);
    });
}

#if defined(__SANITIZE_ADDRESS__)
// A kept block is poisoned: memory of a document that is gone still reads
// as an error, as it would after delete[].
TEST_F(XmlPoolBlockCacheDeathTest, ReadingMemoryOfAGoneDocumentIsReported)
{
    EXPECT_DEATH(
        {
            char* kept;
            {
                XmlDocument<char> doc;
                kept = TakeBlocks(doc, 1).front();
            }
            volatile char c = kept[100];
            (void)c;
        },
        "use-after-poison");
}
#endif

}  // namespace
