/*
 * Exercises a fixed-size chunk allocator through TestPool, which only re-exports PoolBase's
 * protected members so the tests can call them. The tests check how the constructor raises the
 * chunk size and the chunks per block, that chunks are distinct and aligned, that released chunks
 * are reused last-in first-out, and that the _ts members hold up under four threads. Fill writes a
 * byte pattern derived from a tag and Holds checks it later. A chunk handed out twice, or written
 * through a neighbour, then shows up as a mismatch. Block sizes that cannot be represented must
 * throw std::length_error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "hvxGuid.h"

namespace {

class TestPool : public PoolBase {
public:
    // Passes all three arguments straight to PoolBase; initialBlocks of 0 makes the first
    // allocation grow the pool.
    TestPool(size_t chunkSize, size_t chunksPerBlock, size_t initialBlocks)
        : PoolBase(chunkSize, chunksPerBlock, initialBlocks)
    {
    }
    using PoolBase::AllocateChunk;
    using PoolBase::AllocateChunk_ts;
    using PoolBase::ChunkSize;
    using PoolBase::ChunksPerBlock;
    using PoolBase::FreeBlocks;
    using PoolBase::ReleaseChunk;
    using PoolBase::ReleaseChunk_ts;
};

// The strictest alignment an object of this size can have.
size_t NeededAlignment(size_t size)
{
    // Doubles a while size stays divisible by the next power of two, stopping at 16. For example,
    // 24 gives 2, 4, then 8, and stops because 24 is not divisible by 16; an odd size gives 1.
    size_t a = 1;
    while (a < 16 && size % (a * 2) == 0)
        a *= 2;
    return a;
}

void Fill(void* chunk, size_t size, uint32_t tag)
{
    // Byte i gets tag + 31*i truncated to a byte, so chunks with different tags differ in their
    // very first byte.
    unsigned char* p = static_cast<unsigned char*>(chunk);
    for (size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(tag + i * 31);
}

bool Holds(const void* chunk, size_t size, uint32_t tag)
{
    // Recomputes the pattern Fill writes and returns false at the first byte that differs.
    const unsigned char* p = static_cast<const unsigned char*>(chunk);
    for (size_t i = 0; i < size; ++i)
        if (p[i] != static_cast<unsigned char>(tag + i * 31))
            return false;
    return true;
}

// The 16-byte alignment forces the pool to hand out 16-aligned chunks, which the sanitizer build
// checks on member access.
struct alignas(16) Wide16 {
    long double value;
    uint64_t extra[4];
};

// Mixes 8-byte and 4-byte members, so its size is not a power of two.
struct Mixed24 {
    double d;
    uint64_t u;
    int32_t i;
};

}  // namespace

TEST(PoolBaseTest, SizesAreRaised)
{
    struct Case {
        size_t chunkSize, perBlock, expectedSize, expectedPerBlock;
    };
    // Each case is {requested size, requested per block, expected size, expected per block}. Sizes
    // are raised to a multiple of 8 with a minimum of 8 (4 and 0 become 8, 12 becomes 16, 33
    // becomes 40), and a count of 0 becomes 1.
    const Case cases[] = {{4, 0, 8, 1}, {0, 3, 8, 3}, {8, 2, 8, 2}, {12, 1, 16, 1}, {16, 5, 16, 5}, {33, 1, 40, 1}};
    for (const Case& c : cases) {
        TestPool pool(c.chunkSize, c.perBlock, 1);
        EXPECT_EQ(c.expectedSize, pool.ChunkSize()) << c.chunkSize;
        EXPECT_EQ(c.expectedPerBlock, pool.ChunksPerBlock()) << c.chunkSize;
    }
}

TEST(PoolBaseTest, ChunksAreDistinctAndBlocksGrow)
{
    // Two chunks per block, so the third allocation must start a second block.
    TestPool pool(32, 2, 1);
    void* a = pool.AllocateChunk();
    void* b = pool.AllocateChunk();
    void* c = pool.AllocateChunk();  // from a new block
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // The last chunk of a block is handed out first.
    EXPECT_EQ(static_cast<char*>(a) - 32, static_cast<char*>(b));
    Fill(a, 32, 1);
    Fill(b, 32, 2);
    Fill(c, 32, 3);
    EXPECT_TRUE(Holds(a, 32, 1));
    EXPECT_TRUE(Holds(b, 32, 2));
    pool.ReleaseChunk(b);
    // A null release must be ignored; the next allocation still returns b.
    pool.ReleaseChunk(nullptr);
    EXPECT_EQ(b, pool.AllocateChunk());  // last released, first reused
}

TEST(PoolBaseTest, ChunksAreAlignedForAnySize)
{
    for (size_t size = 1; size <= 80; ++size) {
        for (size_t perBlock : {1, 3, 7}) {
            // No initial blocks, and small counts per block, so the 20 allocations cross several
            // block boundaries.
            TestPool pool(size, perBlock, 0);
            // The alignment required is that of the size's largest power-of-two divisor, never
            // less than 8 and, on the next line, never more than 16. For example, size 48 needs 16
            // and size 20 needs 8.
            const size_t need = std::max<size_t>(NeededAlignment(size), 8);
            for (int i = 0; i < 20; ++i) {
                void* chunk = pool.AllocateChunk();
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(chunk) % std::min<size_t>(need, 16))
                    << "size " << size << " per block " << perBlock;
                Fill(chunk, size, static_cast<uint32_t>(i));
            }
        }
    }
    // Typed use: the sanitizer build reports a misaligned member access.
    TestPool wide(sizeof(Wide16), 3, 1);
    TestPool mixed(sizeof(Mixed24), 5, 1);
    for (int i = 0; i < 12; ++i) {
        Wide16* w = new (wide.AllocateChunk()) Wide16();
        w->value = i;
        w->extra[3] = i;
        Mixed24* m = new (mixed.AllocateChunk()) Mixed24();
        m->d = i;
        m->u = i;
        EXPECT_EQ(w->extra[3], m->u);
    }
}

TEST(PoolBaseTest, ManyAllocateReleaseCycles)
{
    for (size_t size : {8, 13, 64, 100}) {
        TestPool pool(size, 16, 1);
        // Seeded by the size so each run repeats the same sequence.
        std::mt19937 rng(static_cast<uint32_t>(size));
        std::map<void*, uint32_t> live;
        uint32_t nextTag = 0;
        for (int step = 0; step < 20000; ++step) {
            // Always allocates when nothing is live. Otherwise it allocates 60% of the time below
            // 300 live chunks and 40% above, so the live count hovers near 300 while the free list
            // keeps being reused.
            const bool allocate = live.empty() || (rng() % 100) < (live.size() < 300 ? 60u : 40u);
            if (allocate) {
                void* chunk = pool.AllocateChunk();
                ASSERT_TRUE(live.find(chunk) == live.end()) << "chunk handed out twice";
                Fill(chunk, size, nextTag);
                live[chunk] = nextTag++;
            } else {
                auto it = live.begin();
                // Picks a random live chunk; its pattern must be intact before it is released.
                std::advance(it, rng() % live.size());
                ASSERT_TRUE(Holds(it->first, size, it->second)) << "chunk overwritten";
                pool.ReleaseChunk(it->first);
                live.erase(it);
            }
        }
        for (const auto& entry : live)
            ASSERT_TRUE(Holds(entry.first, size, entry.second));
        // Drops every block while chunks are still recorded as live; the map is not used
        // afterwards.
        pool.FreeBlocks();
        void* fresh = pool.AllocateChunk();  // usable again after FreeBlocks
        Fill(fresh, size, 7);
    }
}

TEST(PoolBaseTest, ThreadSafeMembersUnderContention)
{
    const size_t size = 24;
    // Zero initial blocks, so block growth also happens under contention.
    TestPool pool(size, 8, 0);
    // Each worker writes only its own flag instead of using gtest assertions inside the thread.
    auto worker = [&pool](uint32_t seed, bool* ok) {
        std::mt19937 rng(seed);
        std::vector<std::pair<void*, uint32_t>> mine;
        for (uint32_t step = 0; step < 5000; ++step) {
            if (mine.empty() || rng() % 2 == 0) {
                void* chunk = pool.AllocateChunk_ts();
                // Steps stay below 5000, so seed * 100000 + step gives every thread its own tags.
                const uint32_t tag = seed * 100000 + step;
                Fill(chunk, size, tag);
                mine.emplace_back(chunk, tag);
            } else {
                const size_t i = rng() % mine.size();
                if (!Holds(mine[i].first, size, mine[i].second))
                    *ok = false;
                pool.ReleaseChunk_ts(mine[i].first);
                // Removes entry i by moving the last entry into its place.
                mine[i] = mine.back();
                mine.pop_back();
            }
        }
        // Releases everything it still holds, so the pool ends with no live chunks.
        for (auto& entry : mine) {
            if (!Holds(entry.first, size, entry.second))
                *ok = false;
            pool.ReleaseChunk_ts(entry.first);
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back(worker, t + 1, &ok[t]);
    for (std::thread& t : threads)
        t.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
}

TEST(PoolBaseTest, BlockSizeOverflowIsRefused)
{
    const size_t max = std::numeric_limits<size_t>::max();
    // In every case, either raising the chunk size or multiplying it by the chunk count does not
    // fit in size_t. For example, 16 * (max / 8) is about twice max.
    EXPECT_THROW(TestPool(max / 2, 4, 0), std::length_error);
    EXPECT_THROW(TestPool(max, 1, 0), std::length_error);
    EXPECT_THROW(TestPool(16, max / 8, 0), std::length_error);
}
