#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "hvxCoreExport.h"

// Base that forbids the compiler-supplied copy operations.
class NoCopy {
protected:
    NoCopy() = default;
    ~NoCopy() = default;

public:
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
};

template <class T>
class SmartPtr;

// Intrusive reference count for objects used from one thread at a time.
class HVXCORE_API SmartPtrTarget : public NoCopy {
public:
    SmartPtrTarget() = default;
    virtual ~SmartPtrTarget();

private:
    template <class T>
    friend class SmartPtr;

    void Claim() { ++m_refCount; }
    // g++ 12 loses track of the count once two pointers to one object are
    // released in a row after inlining and reports the second decrement as a
    // use after free; the object is deleted only at zero, so the read is fine.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    void Release()
    {
        if (m_refCount-- == 1)
            delete this;
    }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

    long m_refCount = 0;
};

// Intrusive reference count whose changes are atomic: objects may be shared
// between threads, exactly one of them deletes the object.
class HVXCORE_API SmartPtrTarget_ts : public NoCopy {
public:
    SmartPtrTarget_ts() = default;
    virtual ~SmartPtrTarget_ts();

private:
    template <class T>
    friend class SmartPtr;

    void Claim() { m_refCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_refCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }

    // 32 bits, as on Windows: a derived class's first int fills the rest of
    // the word, which keeps the many small value objects of an answer within
    // the allocator's fast size classes.
    std::atomic<int32_t> m_refCount{0};
};

template <class T>
class SmartPtr {
public:
    SmartPtr() = default;
    SmartPtr(T* p) : m_p(p) { Claim(); }  // NOLINT: implicit by design
    SmartPtr(const SmartPtr& other) : m_p(other.m_p) { Claim(); }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    SmartPtr(const SmartPtr<U>& other) : m_p(other.Get())  // NOLINT: implicit by design
    {
        Claim();
    }
    ~SmartPtr() { Release(); }

    // Claim before release, so self-assignment never drops the count to zero.
    SmartPtr& operator=(const SmartPtr& other)
    {
        T* p = other.m_p;
        if (p)
            RefBase(p)->Claim();
        Release();
        m_p = p;
        return *this;
    }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    friend bool operator==(const SmartPtr& a, const SmartPtr& b) { return a.m_p == b.m_p; }
    friend bool operator!=(const SmartPtr& a, const SmartPtr& b) { return a.m_p != b.m_p; }

private:
    // Picks whichever count base T derives from; Claim/Release are private
    // to the bases, SmartPtr is their friend.
    static auto RefBase(T* p)
    {
        if constexpr (std::is_base_of<SmartPtrTarget_ts, T>::value)
            return static_cast<SmartPtrTarget_ts*>(p);
        else
            return static_cast<SmartPtrTarget*>(p);
    }
    void Claim()
    {
        if (m_p)
            RefBase(m_p)->Claim();
    }
    void Release()
    {
        if (m_p)
            RefBase(m_p)->Release();
    }

    T* m_p = nullptr;
};

namespace std {
template <class T>
struct hash<SmartPtr<T>> {
    size_t operator()(const SmartPtr<T>& p) const noexcept { return std::hash<T*>()(p.Get()); }
};
}  // namespace std

// Per-process counter of small integer identities.
class HVXCORE_API ClassID {
public:
    ClassID() : m_id(s_incrementalClassID++) {}
    ClassID(const ClassID&) = default;
    ClassID& operator=(const ClassID&) = default;
    ClassID& operator=(ClassID&&) = default;
    operator unsigned int() const { return m_id; }  // NOLINT: implicit by design

private:
    unsigned int m_id;
    static unsigned int s_incrementalClassID;
};
