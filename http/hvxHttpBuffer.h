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
// event. Everything is defined in this header: on Linux every library using
// it compiles it in, on Windows hvxHttp.dll carries the one instance and
// exports it. The members are defined after the class, not inline in it: the
// Windows compiler exports no inline member of a class template instance, and
// a caller that imports the instance emits none of its own at -O0.
template <class Storage>
class HVXHTTP_API Buffer : public SmartPtrTarget_ts {
public:
    static SmartPtr<Buffer> CreateOne();

    ~Buffer() override;

    // Fresh empty block; the completion event keeps its state.
    void Reset();

    // Empty again for another body, keeping its block; the completion event
    // is cleared. Only for a buffer nobody else is reading.
    void Rewind();

    // Room for n more bytes after the committed ones. Throws std::bad_alloc,
    // leaving the buffer as it was, when that much cannot be had.
    void Allocate(size_t n);
    // As Allocate(n), but a growing block stops at most bytes, or at the
    // committed size plus n when that is more: a reader with a limit takes
    // no more memory than the limit.
    void Allocate(size_t n, size_t most);

    // Counts n bytes the caller wrote at WriteSegmentPtr(); never beyond the block.
    void Commit(size_t n);
    void CommitAndComplete(size_t n);
    void Complete();
    bool IsComplete();
    void WaitForCompletion();
    void WaitAndCallbackOnCompletion(void (*callback)());

    // Copies up to n bytes from the cursor; returns how many, 0 when all were read.
    size_t ReadBytes(size_t n, uint8_t* dst);
    void ResetReadCursor();

    uint8_t* BufferPtr();
    size_t BufferSize();
    size_t BufferCapacitySize();
    uint8_t* WriteSegmentPtr();
    uint8_t* BufferEnd();
    size_t WriteSegmentSize();

protected:
    Buffer();

    // Appends n bytes, growing the block as needed.
    void Append(const void* data, size_t n);

private:
    static constexpr size_t kInitialCapacity = 15;
    // No object is larger, so no allocator hands out a larger block.
    static constexpr size_t kLargestBlock = static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max());

    static size_t GrownCapacity(size_t capacity);

    uint8_t* m_storage;
    size_t m_capacity = kInitialCapacity;
    size_t m_size = 0;
    size_t m_cursor = 0;
    SignalledObject m_completion;
};

template <class Storage>
SmartPtr<Buffer<Storage>> Buffer<Storage>::CreateOne()
{
    return SmartPtr<Buffer>(new Buffer());
}

template <class Storage>
Buffer<Storage>::Buffer() : m_storage(Storage::AllocateBlock(kInitialCapacity))
{
}

template <class Storage>
Buffer<Storage>::~Buffer()
{
    Storage::FreeBlock(m_storage);
}

template <class Storage>
void Buffer<Storage>::Reset()
{
    uint8_t* fresh = Storage::AllocateBlock(kInitialCapacity);
    Storage::FreeBlock(m_storage);
    m_storage = fresh;
    m_capacity = kInitialCapacity;
    m_size = 0;
    m_cursor = 0;
}

template <class Storage>
void Buffer<Storage>::Rewind()
{
    m_size = 0;
    m_cursor = 0;
    m_completion.Reset();
}

template <class Storage>
void Buffer<Storage>::Allocate(size_t n)
{
    Allocate(n, std::numeric_limits<size_t>::max());
}

template <class Storage>
void Buffer<Storage>::Allocate(size_t n, size_t most)
{
    if (m_capacity - m_size >= n)
        return;
    // Checked before any arithmetic: a wrapped size would allocate a block
    // far smaller than what the caller goes on to write.
    if (n > kLargestBlock - m_size)
        throw std::bad_alloc();
    // What the block must hold, not the old capacity plus n: a rewound block
    // is mostly free room, and counting it again would ask for nearly twice
    // the memory of the body.
    const size_t needed = m_size + n;
    const size_t grown = GrownCapacity(m_capacity);
    size_t capacity = grown > needed ? grown : needed;
    if (capacity > most)
        capacity = most > needed ? most : needed;

    m_storage = Storage::ResizeBlock(m_storage, capacity);
    m_capacity = capacity;
}

template <class Storage>
void Buffer<Storage>::Commit(size_t n)
{
    m_size += n < m_capacity - m_size ? n : m_capacity - m_size;
}

template <class Storage>
void Buffer<Storage>::CommitAndComplete(size_t n)
{
    Commit(n);
    Complete();
}

template <class Storage>
void Buffer<Storage>::Complete()
{
    m_completion.Set();
}

template <class Storage>
bool Buffer<Storage>::IsComplete()
{
    return m_completion.IsSet();
}

template <class Storage>
void Buffer<Storage>::WaitForCompletion()
{
    // A pulse or a spurious wake-up returns from one wait without the body being whole.
    while (!m_completion.IsSet())
        m_completion.WaitFor();
}

template <class Storage>
void Buffer<Storage>::WaitAndCallbackOnCompletion(void (*callback)())
{
    WaitForCompletion();
    if (callback)
        callback();
}

template <class Storage>
size_t Buffer<Storage>::ReadBytes(size_t n, uint8_t* dst)
{
    const size_t left = m_size - m_cursor;
    const size_t count = n < left ? n : left;
    if (count) {
        std::memcpy(dst, m_storage + m_cursor, count);
        m_cursor += count;
    }
    return count;
}

template <class Storage>
void Buffer<Storage>::ResetReadCursor()
{
    m_cursor = 0;
}

template <class Storage>
uint8_t* Buffer<Storage>::BufferPtr()
{
    return m_storage;
}

template <class Storage>
size_t Buffer<Storage>::BufferSize()
{
    return m_size;
}

template <class Storage>
size_t Buffer<Storage>::BufferCapacitySize()
{
    return m_capacity;
}

template <class Storage>
uint8_t* Buffer<Storage>::WriteSegmentPtr()
{
    return m_storage + m_size;
}

template <class Storage>
uint8_t* Buffer<Storage>::BufferEnd()
{
    return m_storage + m_size;
}

template <class Storage>
size_t Buffer<Storage>::WriteSegmentSize()
{
    return m_capacity - m_size;
}

template <class Storage>
void Buffer<Storage>::Append(const void* data, size_t n)
{
    if (n == 0)
        return;
    Allocate(n);
    std::memcpy(m_storage + m_size, data, n);
    m_size += n;
}

// capacity * 7 / 5 without the intermediate product overflowing; held at
// the largest block.
template <class Storage>
size_t Buffer<Storage>::GrownCapacity(size_t capacity)
{
    const size_t extra = capacity / 5 * 2 + capacity % 5 * 2 / 5;
    if (extra > kLargestBlock - capacity)
        return kLargestBlock;
    return capacity + extra;
}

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
