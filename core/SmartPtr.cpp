/*
 * Defines the out-of-line destructors of both count bases, starts the class identity counter at
 * zero, and builds a spin lock on a long word (0 free, 1 held) that is taken by compare-exchange
 * and yields the time slice while busy.
 */
#include "SmartPtr.h"

#include "hvxSync.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

SmartPtrTarget::~SmartPtrTarget() = default;
SmartPtrTarget_ts::~SmartPtrTarget_ts() = default;

unsigned int ClassID::s_incrementalClassID = 0;

// ---------------------------------------------------------------- spin lock

namespace {

// Gives up the rest of the time slice so the holder can run.
void YieldToHolder()
{
#if defined(_WIN32)
    Sleep(0);
#else
    sched_yield();
#endif
}

}  // namespace

void Atomic_Lock(long volatile* word)
{
    while (!Atomic_TryLock(word))
        YieldToHolder();
}

bool Atomic_TryLock(long volatile* word)
{
    long expected = 0;
    // Succeeds only when the word held 0, then stores 1; a failed try leaves the word unchanged.
    return __atomic_compare_exchange_n(word, &expected, 1L, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

void AtomicLock::Lock()
{
    Atomic_Lock(&m_word);
}

bool AtomicLock::TryLock()
{
    return Atomic_TryLock(&m_word);
}

void AtomicLock::Release()
{
    long expected = 1;
    __atomic_compare_exchange_n(&m_word, &expected, 0L, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
