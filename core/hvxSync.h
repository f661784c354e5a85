#pragma once

// Spin lock, events and recursive locks of the core library.

#include <string>
#include <vector>

#include "SmartPtr.h"
#include "hvxCoreExport.h"

// Spin lock over one word: 0 free, 1 held. Not recursive.
HVXCORE_API void Atomic_Lock(long volatile* word);
HVXCORE_API bool Atomic_TryLock(long volatile* word);

class HVXCORE_API AtomicLock {
public:
    AtomicLock() : m_word(0) {}
    AtomicLock(const AtomicLock& other) : m_word(other.m_word) {}
    AtomicLock& operator=(const AtomicLock& other)
    {
        m_word = other.m_word;
        return *this;
    }
    ~AtomicLock() {}

    void Lock();
    bool TryLock();
    // Frees a held lock; a free lock stays free.
    void Release();

private:
    long volatile m_word;
};

// Manual-reset event. Set wakes every waiter and stays set until Reset;
// Pulse wakes the current waiters without setting the event. On Windows
// (an unnamed kernel event) Pulse also leaves the event reset.
class HVXCORE_API SignalledObject : public NoCopy {
public:
    SignalledObject();
    ~SignalledObject();

#if defined(_WIN32)
    // Waits until every event of the list is set at the same time; returns at
    // once for an empty list or more than 64 events.
    static void WaitFor(std::vector<SignalledObject*>& objects);
#endif

    void Set();
    void Reset();
    void Pulse();
    bool IsSet();
    // Returns once the event is set or pulsed.
    void WaitFor();
    // True when the event was set, or pulsed, before the time-out.
    bool WaitForCompletionWithTimeout(int milliseconds);

private:
    struct Block;
    Block* m_block;
};

// Recursive lock inside one process.
class HVXCORE_API CriticalSection : public NoCopy {
public:
    CriticalSection();
    ~CriticalSection();

    void Lock();
    bool TryLock();
    void Release();

private:
    struct Block;
    Block* m_block;
};

// Recursive lock inside one process (same behaviour as CriticalSection here).
class HVXCORE_API CriticalToken : public NoCopy {
public:
    CriticalToken();
    ~CriticalToken();

    void Lock();
    bool TryLock();
    void Release();

private:
    struct Block;
    Block* m_block;
};

struct hvxMutexBlock;

// Unnamed recursive lock inside one process. On Windows a lock left by a
// thread that ended while holding it passes to the next Lock or TryLock,
// which logs the abandonment (OutputDebugString).
class HVXCORE_API Mutex : public NoCopy {
public:
    Mutex();
    ~Mutex();

    void Lock();
    bool TryLock();
    void Release();

private:
    hvxMutexBlock* m_block;
};

// Recursive lock shared by every process on the machine that opens the same
// name (on Windows in the "Global\" namespace); an empty name gives a lock
// local to this object, and so does a name the system refuses.
class HVXCORE_API GlobalMutex : public NoCopy {
public:
    explicit GlobalMutex(const std::wstring& name);
    ~GlobalMutex();

    void Lock();
    bool TryLock();
    void Release();

private:
    hvxMutexBlock* m_block;
};

namespace hvx::internal {

// Holds one of the locks above (Lock, Release) for a scope.
template <class Lock>
class LockHold : public NoCopy {
public:
    explicit LockHold(Lock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~LockHold() { m_lock.Release(); }

private:
    Lock& m_lock;
};

}  // namespace hvx::internal
