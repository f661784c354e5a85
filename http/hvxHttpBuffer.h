#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "SmartPtr.h"
#include "hvxHttpExport.h"
#include "hvxSync.h"

// Storage policy of a body buffer: plain blocks, not wiped when they are
// released or replaced. A block grows in place where the allocator can: a
// large one is remapped rather than copied, so growing a big body does not
// need the old and the new block in memory at once.
struct InsecureBuffer {
    static uint8_t* AllocateBlock(size_t size)
    {
        void* block = std::malloc(size);
        if (!block)
            throw std::bad_alloc();
        return static_cast<uint8_t*>(block);
    }
    // The block with its first bytes kept; throws std::bad_alloc, leaving
    // the block as it was, when the size cannot be had.
    static uint8_t* ResizeBlock(uint8_t* block, size_t size)
    {
        void* grown = std::realloc(block, size);
        if (!grown)
            throw std::bad_alloc();
        return static_cast<uint8_t*>(grown);
    }
    static void FreeBlock(uint8_t* block) { std::free(block); }
};

// Reference-counted growing byte block with a read cursor and a completion
// event. Everything is defined here: on Linux every library using it compiles
// it in, on Windows hvxHttp.dll carries the one instance and exports it.
template <class Storage>
class HVXHTTP_API Buffer : public SmartPtrTarget_ts {
public:
    static SmartPtr<Buffer> CreateOne() { return SmartPtr<Buffer>(new Buffer()); }

    ~Buffer() override { Storage::FreeBlock(m_storage); }

    // Fresh empty block; the completion event keeps its state.
    void Reset()
    {
        uint8_t* fresh = Storage::AllocateBlock(kInitialCapacity);
        Storage::FreeBlock(m_storage);
        m_storage = fresh;
        m_capacity = kInitialCapacity;
        m_size = 0;
        m_cursor = 0;
    }

    // Empty again for another body, keeping its block; the completion event
    // is cleared. Only for a buffer nobody else is reading.
    void Rewind()
    {
        m_size = 0;
        m_cursor = 0;
        m_completion.Reset();
    }

    // Room for n more bytes after the committed ones. Throws std::bad_alloc,
    // leaving the buffer as it was, when that much cannot be had.
    void Allocate(size_t n) { Allocate(n, std::numeric_limits<size_t>::max()); }
    // As Allocate(n), but a growing block stops at most bytes, or at the
    // committed size plus n when that is more: a reader with a limit takes
    // no more memory than the limit.
    void Allocate(size_t n, size_t most)
    {
        if (m_capacity - m_size >= n)
            return;
        // Checked before any arithmetic: a wrapped size would allocate a
        // block far smaller than what the caller goes on to write.
        if (n > std::numeric_limits<size_t>::max() - m_capacity)
            throw std::bad_alloc();
        const size_t needed = m_capacity + n;
        const size_t grown = GrownCapacity(m_capacity);
        size_t capacity = grown > needed ? grown : needed;
        if (capacity > most)
            capacity = most > m_size + n ? most : m_size + n;

        m_storage = Storage::ResizeBlock(m_storage, capacity);
        m_capacity = capacity;
    }

    // Counts n bytes the caller wrote at WriteSegmentPtr(); never beyond the block.
    void Commit(size_t n) { m_size += n < m_capacity - m_size ? n : m_capacity - m_size; }
    void CommitAndComplete(size_t n)
    {
        Commit(n);
        Complete();
    }
    void Complete() { m_completion.Set(); }
    bool IsComplete() { return m_completion.IsSet(); }
    void WaitForCompletion()
    {
        // A pulse or a spurious wake-up returns from one wait without the body being whole.
        while (!m_completion.IsSet())
            m_completion.WaitFor();
    }
    void WaitAndCallbackOnCompletion(void (*callback)())
    {
        WaitForCompletion();
        if (callback)
            callback();
    }

    // Copies up to n bytes from the cursor; returns how many, 0 when all were read.
    size_t ReadBytes(size_t n, uint8_t* dst)
    {
        const size_t left = m_size - m_cursor;
        const size_t count = n < left ? n : left;
        if (count) {
            std::memcpy(dst, m_storage + m_cursor, count);
            m_cursor += count;
        }
        return count;
    }
    void ResetReadCursor() { m_cursor = 0; }

    uint8_t* BufferPtr() { return m_storage; }
    size_t BufferSize() { return m_size; }
    size_t BufferCapacitySize() { return m_capacity; }
    uint8_t* WriteSegmentPtr() { return m_storage + m_size; }
    uint8_t* BufferEnd() { return m_storage + m_size; }
    size_t WriteSegmentSize() { return m_capacity - m_size; }

protected:
    Buffer() : m_storage(Storage::AllocateBlock(kInitialCapacity)) {}

    // Appends n bytes, growing the block as needed.
    void Append(const void* data, size_t n)
    {
        if (n == 0)
            return;
        Allocate(n);
        std::memcpy(m_storage + m_size, data, n);
        m_size += n;
    }

private:
    static constexpr size_t kInitialCapacity = 15;

    // capacity * 7 / 5 without the intermediate product overflowing;
    // saturates, the allocation then fails as out of memory.
    static size_t GrownCapacity(size_t capacity)
    {
        const size_t extra = capacity / 5 * 2 + capacity % 5 * 2 / 5;
        if (extra > std::numeric_limits<size_t>::max() - capacity)
            return std::numeric_limits<size_t>::max();
        return capacity + extra;
    }

    uint8_t* m_storage;
    size_t m_capacity = kInitialCapacity;
    size_t m_size = 0;
    size_t m_cursor = 0;
    SignalledObject m_completion;
};

#if defined(_WIN32)
extern template class Buffer<InsecureBuffer>;
#endif

// Body of an HTTP message.
class HVXHTTP_API HttpMessageBuffer : public Buffer<InsecureBuffer> {
public:
    static SmartPtr<HttpMessageBuffer> CreateOne() { return SmartPtr<HttpMessageBuffer>(new HttpMessageBuffer()); }

    // Appends n bytes; the producer calls Complete() once the body is whole.
    void SetMessage(const char* data, size_t n) { Append(data, n); }
    // n counts bytes, not characters: the raw memory of the wide text is appended.
    void SetMessage(const wchar_t* data, size_t n) { Append(data, n); }

protected:
    HttpMessageBuffer() = default;
};
