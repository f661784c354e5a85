#pragma once

// Lock probing shared by the lock tests of both builds.

#include <thread>

namespace hvx::test {

// True when another thread could take the lock at once (it is released again).
template <class Lock>
bool TryLockElsewhere(Lock& lock)
{
    bool got = false;
    std::thread other([&] {
        got = lock.TryLock();
        if (got)
            lock.Release();
    });
    other.join();
    return got;
}

}  // namespace hvx::test
