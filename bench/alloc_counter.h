#pragma once

// Counts every call of the global operator new of the process (the shared
// libraries' included), so a benchmark can report allocations per call.
// Include in exactly one source file of a benchmark binary.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace hvx::bench {

inline std::atomic<unsigned long long> g_allocations{0};

inline unsigned long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

inline void* CountedAllocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

}  // namespace hvx::bench

void* operator new(std::size_t size) { return hvx::bench::CountedAllocate(size); }
void* operator new[](std::size_t size) { return hvx::bench::CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return hvx::bench::CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return hvx::bench::CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
