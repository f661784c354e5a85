#pragma once

// Holds one of the core library's locks (Lock/Release) for a scope.
// Internal to the service layer.

#include "SmartPtr.h"

namespace hvx::internal {

template <class Lock>
class LockHold : public NoCopy {
public:
    explicit LockHold(Lock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~LockHold() { m_lock.Release(); }

private:
    Lock& m_lock;
};

}  // namespace hvx::internal
