/*
 * Hands out fixed-size chunks carved from heap blocks. Each block starts with a 16-byte header
 * whose first pointer links it into m_blocks, the list of every block the pool owns. Its chunks
 * are threaded into m_freeChunks, a singly linked free list that keeps the link in a free chunk's
 * first bytes. AllocateChunk pops from that list, making a new block when it is empty, and
 * ReleaseChunk pushes a chunk back; memory returns to the heap only in FreeBlocks, which the
 * destructor calls. The plain methods take no lock; the _ts forms wrap them in a LockScope on
 * m_lock.
 */
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "hvxGuid.h"

namespace {

// The block header holds the next-block pointer; it is padded so that the
// first chunk keeps the heap's 16-byte alignment.
const size_t kBlockHeader = 16;

// Gives the pointer stored in the first bytes of a block header or a free chunk, for reading or
// writing.
void*& NextOf(void* p)
{
    return *static_cast<void**>(p);
}

}  // namespace

class PoolBase::LockScope {
public:
    explicit LockScope(long volatile* word) : m_word(word) { Atomic_Lock(m_word); }
    ~LockScope()
    {
        // m_lock starts at 0; the word is set back to 0 only when it holds 1.
        long expected = 1;
        __atomic_compare_exchange_n(m_word, &expected, 0L, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    long volatile* m_word;
};

PoolBase::PoolBase(size_t chunkSize, size_t chunksPerBlock, size_t initialBlocks)
    : m_blocks(nullptr), m_blockSize(0), m_chunkSize(0), m_chunksPerBlock(0), m_freeChunks(nullptr), m_lock(0)
{
    const size_t maxSize = std::numeric_limits<size_t>::max();
    // At least 8 bytes, so a free chunk has room for its free-list link.
    if (chunkSize < 8)
        chunkSize = 8;
    // Rounding up adds 7, which would wrap around for a larger size.
    if (chunkSize > maxSize - 7)
        throw std::length_error("PoolBase: chunk size too large");
    // A multiple of 8 keeps every chunk aligned for what fits in the size
    // asked for: a size that is a multiple of 16 stays one.
    m_chunkSize = (chunkSize + 7) & ~static_cast<size_t>(7);
    m_chunksPerBlock = chunksPerBlock == 0 ? 1 : chunksPerBlock;
    // Keeps m_chunkSize * m_chunksPerBlock + kBlockHeader from overflowing.
    if (m_chunksPerBlock > (maxSize - kBlockHeader) / m_chunkSize)
        throw std::length_error("PoolBase: block size too large");
    // For example, chunkSize 20 with 4 per block gives m_chunkSize 24 and m_blockSize 24 * 4 + 16
    // = 112.
    m_blockSize = m_chunkSize * m_chunksPerBlock + kBlockHeader;

    LockScope lock(&m_lock);
    try {
        for (size_t i = 0; i < initialBlocks; ++i)
            AllocateBlock();
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        for (void* block = m_blocks; block != nullptr;) {
            void* next = NextOf(block);
            ::operator delete(block);
            block = next;
        }
        throw;
    }
}

PoolBase::~PoolBase()
{
    FreeBlocks();
}

void PoolBase::FreeBlocks()
{
    LockScope lock(&m_lock);
    void* block = m_blocks;
    while (block != nullptr) {
        void* next = NextOf(block);
        ::operator delete(block);
        block = next;
    }
    // Every chunk handed out before this call is now invalid.
    m_blocks = nullptr;
    m_freeChunks = nullptr;
}

void* PoolBase::AllocateBlock()
{
    char* block = static_cast<char*>(::operator new(m_blockSize));
    NextOf(block) = m_blocks;
    m_blocks = block;
    // Chunks are pushed in address order, so the last chunk of a new block is handed out first.
    for (size_t i = 0; i < m_chunksPerBlock; ++i) {
        void* chunk = block + kBlockHeader + i * m_chunkSize;
        NextOf(chunk) = m_freeChunks;
        m_freeChunks = chunk;
    }
    return block;
}

void* PoolBase::AllocateChunk()
{
    // If operator new throws here, both lists are left unchanged.
    if (m_freeChunks == nullptr)
        AllocateBlock();
    void* chunk = m_freeChunks;
    m_freeChunks = NextOf(chunk);
    return chunk;
}

void PoolBase::ReleaseChunk(void* chunk)
{
    if (chunk == nullptr)
        return;
    // The chunk must come from this pool and must not already be free, because its first bytes are
    // overwritten by the link.
    NextOf(chunk) = m_freeChunks;
    m_freeChunks = chunk;
}

void* PoolBase::AllocateBlock_ts()
{
    LockScope lock(&m_lock);
    return AllocateBlock();
}

void* PoolBase::AllocateChunk_ts()
{
    LockScope lock(&m_lock);
    return AllocateChunk();
}

void PoolBase::ReleaseChunk_ts(void* chunk)
{
    LockScope lock(&m_lock);
    ReleaseChunk(chunk);
}
