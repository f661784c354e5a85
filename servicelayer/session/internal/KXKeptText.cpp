/*
 * Hands out and takes back the memory that copies of call bodies live in, and prints a parsed body
 * back as text. A copy of at least 16 KiB takes the smallest cached block that fits without too
 * much slack, or else comes from malloc. A dropped block goes back to the cache only while some
 * session holds the caches, and only within the cache's limits of four blocks and 64 MiB.
 * HoldCallCaches and LetGoCallCaches count the sessions, and the last one to let go frees the
 * whole cache. s_heldBytes counts the capacity of live copies for State.
 */
#include "KXKeptText.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "hvxXmlCacheUse.h"
#include "hvxXmlPrinter.h"

namespace hvx::internal {

namespace {

// Copies shorter than this come and go through malloc: they are too small
// for the allocator to give their memory back between calls.
const std::size_t kCachedFrom = 16 * 1024;
// The cache holds a few blocks, never more than this in all.
const std::size_t kCachedBlocks = 4;
// 64 MiB, the most all cached blocks may hold together.
const std::size_t kCachedBytes = std::size_t(64) << 20;
// A cached block much larger than the copy is left for a larger one.
const std::size_t kMostSlack = 8;

struct CachedBlock {
    char* data;
    std::size_t capacity;
};

std::mutex s_cacheLock;
CachedBlock s_cache[kCachedBlocks];
std::size_t s_cacheCount = 0;
std::size_t s_cacheBytes = 0;
std::size_t s_cacheUsers = 0;  // sessions alive; with none, nothing is cached
std::atomic<std::size_t> s_heldBytes{0};

// Takes the smallest cached block whose capacity is at least size and at most eight times size.
// For a 20 KiB copy, a 100 KiB block qualifies (102400 / 8 = 12800 ≤ 20480), but a 200 KiB block
// does not (25600 > 20480). The block's full capacity is reported, so it later goes back whole.
char* TakeBlock(std::size_t size, std::size_t& capacity)
{
    if (size >= kCachedFrom) {
        std::lock_guard<std::mutex> lock(s_cacheLock);
        std::size_t best = kCachedBlocks;
        for (std::size_t i = 0; i < s_cacheCount; ++i) {
            const std::size_t have = s_cache[i].capacity;
            if (have >= size && have / kMostSlack <= size &&
                (best == kCachedBlocks || have < s_cache[best].capacity))
                best = i;
        }
        if (best != kCachedBlocks) {
            char* data = s_cache[best].data;
            capacity = s_cache[best].capacity;
            s_cacheBytes -= capacity;
            // The last entry fills the gap, because the order of cached blocks does not matter.
            s_cache[best] = s_cache[--s_cacheCount];
            return data;
        }
    }
    // An empty copy still gets one byte, so a non-null block marks the copy as held. Its capacity
    // stays 0, so it is freed and never cached.
    char* data = static_cast<char*>(std::malloc(size ? size : 1));
    if (!data)
        throw std::bad_alloc();
    capacity = size;
    return data;
}

void GiveBack(char* data, std::size_t capacity)
{
    if (capacity >= kCachedFrom) {
        std::lock_guard<std::mutex> lock(s_cacheLock);
        // With no session alive, or with the cache full in count or bytes, the block is freed
        // rather than evicting another one.
        if (s_cacheUsers != 0 && s_cacheCount < kCachedBlocks && s_cacheBytes + capacity <= kCachedBytes) {
            s_cache[s_cacheCount++] = CachedBlock{data, capacity};
            s_cacheBytes += capacity;
            return;
        }
    }
    std::free(data);
}

void AppendToString(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
}

}  // namespace

KeptBytes::KeptBytes(const void* data, std::size_t size) : m_size(size)
{
    m_data = TakeBlock(size, m_capacity);
    // Counts capacity rather than size, to match what Drop subtracts.
    s_heldBytes.fetch_add(m_capacity, std::memory_order_relaxed);
    if (size)
        std::memcpy(m_data, data, size);
}

KeptBytes::~KeptBytes() { Drop(); }

// Leaves the source with no block, so its destructor gives nothing back.
KeptBytes::KeptBytes(KeptBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

KeptBytes& KeptBytes::operator=(KeptBytes&& other) noexcept
{
    // Without this check, a self-move would give the block back and then keep a pointer to it.
    if (this != &other) {
        Drop();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void KeptBytes::Drop()
{
    if (m_data) {
        s_heldBytes.fetch_sub(m_capacity, std::memory_order_relaxed);
        GiveBack(m_data, m_capacity);
    }
    m_data = nullptr;
    m_size = m_capacity = 0;
}

KeptBytes::Counts KeptBytes::State()
{
    // The lock keeps s_cacheBytes steady while it is read. s_heldBytes changes without the lock,
    // so the two values need not match at any one moment.
    std::lock_guard<std::mutex> lock(s_cacheLock);
    return Counts{s_heldBytes.load(std::memory_order_relaxed), s_cacheBytes};
}

void HoldCallCaches()
{
    {
        std::lock_guard<std::mutex> lock(s_cacheLock);
        ++s_cacheUsers;
    }
    HoldXmlBlockCache();
}

void LetGoCallCaches()
{
    // The blocks are copied out under the lock and freed after it is released, so free never runs
    // while the lock is held.
    CachedBlock released[kCachedBlocks];
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(s_cacheLock);
        // Only the last session to let go empties the cache; earlier ones just lower the count.
        if (--s_cacheUsers == 0) {
            count = s_cacheCount;
            std::copy(s_cache, s_cache + count, released);
            s_cacheCount = 0;
            s_cacheBytes = 0;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        std::free(released[i].data);
    LetGoXmlBlockCache();
}

std::string ParseAndPrint(char* text, std::size_t size, XmlDocument<char>& document)
{
    std::string printed;
    // A null text gives an empty string and leaves the document untouched.
    if (!text)
        return printed;
    document.Parse(text, text + size);
    // The printed tree is about as long as the text it came from.
    printed.reserve(size + size / 16);
    PrintXmlTree(AppendToString, &printed, &document);
    return printed;
}

}  // namespace hvx::internal
