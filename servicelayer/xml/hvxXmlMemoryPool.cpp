#include "hvxXmlDocument.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>

#include "hvxXmlCacheUse.h"

#if defined(_WIN32)
#include <pthread.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define HVX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HVX_POOL_ASAN 1
#endif
#endif

#ifdef HVX_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A kept block is poisoned, so a node read after its document went is still
// reported as it would be after delete[].
#define HVX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HVX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HVX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HVX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Every block of the cache starts with this; the pool gets the bytes after it.
// 16 bytes keep the pool's part aligned as new[] aligns.
struct alignas(16) BlockPrefix {
    std::size_t size;
    BlockPrefix* next;
};

char* PayloadOf(BlockPrefix* block) { return reinterpret_cast<char*>(block + 1); }
BlockPrefix* PrefixOf(char* payload) { return reinterpret_cast<BlockPrefix*>(payload) - 1; }

// A stack of kept blocks, linked through their prefixes.
struct BlockList {
    BlockPrefix* head;
    std::size_t count;

    void Push(BlockPrefix* block)
    {
        block->next = head;
        head = block;
        ++count;
    }
    BlockPrefix* Pop()
    {
        BlockPrefix* block = head;
        head = block->next;
        --count;
        return block;
    }
};

void Destroy(BlockPrefix* block)
{
    HVX_POOL_UNPOISON(PayloadOf(block), block->size);
    delete[] reinterpret_cast<char*>(block);
}

using Clock = std::chrono::steady_clock;

// The process store and how many blocks it may keep: the most that one
// document needed in the current or the previous window.
struct SharedStore {
    std::mutex lock;
    BlockList blocks{};
    // Sessions holding the cache; with none, nothing is kept.
    std::size_t users = 0;
    // Counts the times the cache was emptied (written under the lock): a
    // thread's blocks kept before the last time are freed at its next use.
    std::atomic<std::uint64_t> generation{0};
    std::size_t target = 0;
    std::size_t windowMost = 0;
    std::size_t previousWindowMost = 0;
    unsigned windowDocuments = 0;
    Clock::time_point windowStart{};

    // Frees nothing itself: moves every kept block to `out` and forgets the
    // documents seen so far. Called with the lock held.
    void Empty(BlockList& out)
    {
        while (blocks.count != 0)
            out.Push(blocks.Pop());
        target = 0;
        windowMost = 0;
        previousWindowMost = 0;
        windowDocuments = 0;
        generation.fetch_add(1, std::memory_order_release);
    }

    // A document that used `used` standard blocks has ended.
    void NoteDocument(std::size_t used, Clock::time_point now)
    {
        const Clock::duration window = std::chrono::seconds(XmlMemoryPool::CacheWindowSeconds);
        const Clock::duration since = now - windowStart;
        if (windowDocuments >= XmlMemoryPool::CacheWindowDocuments || since >= window) {
            // After a pause of two windows the old documents say nothing.
            previousWindowMost = since >= 2 * window ? 0 : windowMost;
            windowMost = 0;
            windowDocuments = 0;
            windowStart = now;
        }
        windowMost = std::max(windowMost, used);
        ++windowDocuments;
        target = std::min(std::max(windowMost, previousWindowMost), XmlMemoryPool::SharedCacheLimitBlocks);
    }
};

// Never destroyed: threads may still end, and hand their blocks over, while
// the process runs its static destructors.
SharedStore& Shared()
{
    static SharedStore* store = new SharedStore();
    return *store;
}

enum ThreadStoreState { kUnarmed, kArmed, kClosed };

// Trivially destructible, so it stays usable to the very end of the thread:
// a document destroyed by a later thread-exit destructor goes to the shared
// store once this thread's guard has run.
struct ThreadStore {
    BlockList blocks;
    std::size_t made;
    ThreadStoreState state;
    std::uint64_t generation;  // of the shared store when the blocks were kept
};

// Moves the blocks a thread kept before the cache was last emptied to `out`.
void TakeStale(ThreadStore& store, std::uint64_t generation, BlockList& out)
{
    if (store.generation == generation)
        return;
    while (store.blocks.count != 0)
        out.Push(store.blocks.Pop());
    store.generation = generation;
}

// Moves blocks to the shared store while it is below its size and returns
// what did not fit; the caller frees that outside the lock.
void KeepShared(SharedStore& shared, BlockList& blocks)
{
    while (blocks.count != 0 && shared.blocks.count < shared.target)
        shared.blocks.Push(blocks.Pop());
}

void DestroyAll(BlockList& blocks)
{
    while (blocks.count != 0)
        Destroy(blocks.Pop());
}

// Moves an ending thread's blocks to the shared store while it has room and
// frees the rest.
void HandOver(ThreadStore& ending)
{
    {
        SharedStore& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.users != 0 && ending.generation == shared.generation.load(std::memory_order_relaxed))
            KeepShared(shared, ending.blocks);
    }
    DestroyAll(ending.blocks);
}

#if defined(_WIN32)
// mingw-w64 emulates thread_local storage, and a thread's end may free it
// before the thread_local destructors run: a guard there would find a fresh,
// empty store and the thread's blocks would be lost. So the store lives on the
// heap and a thread-key destructor, which is handed the store itself, passes
// the blocks on. A document that goes after that makes a new store, which the
// next round of key destructors passes on too.
thread_local ThreadStore* t_store = nullptr;

void EndThreadStore(void* store)
{
    t_store = nullptr;
    ThreadStore* ending = static_cast<ThreadStore*>(store);
    HandOver(*ending);
    delete ending;
}

struct StoreKey {
    pthread_key_t key;
    bool made;
};

const StoreKey& TheStoreKey() noexcept
{
    static const StoreKey key = [] {
        StoreKey k{};
        k.made = pthread_key_create(&k.key, &EndThreadStore) == 0;
        return k;
    }();
    return key;
}

// The thread's store, or null when none could be made (blocks then go
// straight to the shared store).
ThreadStore* Mine() noexcept
{
    if (t_store)
        return t_store;
    const StoreKey& key = TheStoreKey();
    if (!key.made)
        return nullptr;
    ThreadStore* store = new (std::nothrow) ThreadStore{};
    if (!store)
        return nullptr;
    store->state = kArmed;
    if (pthread_setspecific(key.key, store) != 0) {
        delete store;
        return nullptr;
    }
    t_store = store;
    return store;
}

// Stores are armed when they are made.
void ArmThreadStore() {}
#else
thread_local ThreadStore t_store{};

ThreadStore* Mine() noexcept { return &t_store; }

// Hands the thread's blocks to the shared store when the thread ends.
struct ThreadStoreGuard {
    ThreadStoreGuard() { t_store.state = kArmed; }
    ~ThreadStoreGuard()
    {
        t_store.state = kClosed;
        HandOver(t_store);
    }
};

void ArmThreadStore()
{
    thread_local ThreadStoreGuard guard;
    (void)guard;
}
#endif

// The thread's store, its blocks from before the cache was last emptied freed.
ThreadStore* MineNow() noexcept
{
    ThreadStore* mine = Mine();
    if (mine) {
        BlockList stale{};
        TakeStale(*mine, Shared().generation.load(std::memory_order_acquire), stale);
        DestroyAll(stale);
    }
    return mine;
}

}  // namespace

void hvx::internal::HoldXmlBlockCache()
{
    SharedStore& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    ++shared.users;
}

void hvx::internal::LetGoXmlBlockCache()
{
    bool last;
    {
        SharedStore& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        last = --shared.users == 0;
    }
    // A session made meanwhile only loses what was kept for it so far.
    if (last)
        XmlMemoryPool::ReleaseBlockCache();
}

char* XmlMemoryPool::TakeBlock(std::size_t size)
{
    if (size == StandardBlockSize) {
        BlockPrefix* block = nullptr;
        ThreadStore* mine = MineNow();
        if (mine && mine->blocks.count != 0) {
            block = mine->blocks.Pop();
        } else {
            SharedStore& shared = Shared();
            std::lock_guard<std::mutex> hold(shared.lock);
            if (shared.blocks.count != 0)
                block = shared.blocks.Pop();
        }
        if (block) {
            HVX_POOL_UNPOISON(PayloadOf(block), size);
            return PayloadOf(block);
        }
    }
    if (size > SIZE_MAX - sizeof(BlockPrefix))
        throw std::bad_alloc();
    BlockPrefix* block = new (new char[sizeof(BlockPrefix) + size]) BlockPrefix{size, nullptr};
    if (ThreadStore* mine = Mine())
        ++mine->made;
    return PayloadOf(block);
}

void XmlMemoryPool::GiveBackBlocks(char* newest, const char* end) noexcept
{
    // Standard blocks are collected (poisoned: kept memory reads as freed),
    // larger ones go at once.
    BlockList kept{};
    for (char* payload = newest; payload != end;) {
        char* previous = PreviousBlock(payload);
        BlockPrefix* block = PrefixOf(payload);
        if (block->size == StandardBlockSize) {
            HVX_POOL_POISON(payload, block->size);
            kept.Push(block);
        } else {
            Destroy(block);
        }
        payload = previous;
    }
    const std::size_t used = kept.count;
    ThreadStore* mine = Mine();
    if (mine && mine->state == kUnarmed)
        ArmThreadStore();
    BlockList excess{};
    {
        // Under the lock, so that a session that ends meanwhile finds the
        // blocks kept or sees them freed.
        SharedStore& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        if (mine)
            TakeStale(*mine, shared.generation.load(std::memory_order_relaxed), excess);
        if (shared.users != 0) {
            if (mine && mine->state == kArmed) {
                while (kept.count != 0 && mine->blocks.count < ThreadCacheBlocks)
                    mine->blocks.Push(kept.Pop());
            }
            shared.NoteDocument(used, Clock::now());
            KeepShared(shared, kept);
            // A smaller size frees what the store holds beyond it.
            while (shared.blocks.count > shared.target)
                excess.Push(shared.blocks.Pop());
        }
    }
    DestroyAll(kept);
    DestroyAll(excess);
}

void XmlMemoryPool::ReleaseBlockCache()
{
    BlockList released{};
    {
        SharedStore& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        shared.Empty(released);
    }
    DestroyAll(released);
    MineNow();
}

XmlMemoryPool::BlockCacheCounts XmlMemoryPool::BlockCacheState()
{
    const ThreadStore* mine = MineNow();
    SharedStore& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    return BlockCacheCounts{mine ? mine->blocks.count : 0, shared.blocks.count, shared.target,
                            mine ? mine->made : 0};
}
