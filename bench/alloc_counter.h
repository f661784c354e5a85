#pragma once

// Counts the calling thread's calls of the global operator new (from the
// shared libraries too), so a benchmark can report allocations per call. A
// plain thread-local count: an atomic one would add its own cost to every
// allocation of the road it measures. Include in exactly one source file of
// a benchmark binary.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace hvx::bench {

inline thread_local unsigned long long t_allocations = 0;

inline unsigned long long Allocations() { return t_allocations; }

inline void* CountedAllocate(std::size_t size)
{
    ++t_allocations;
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
