// POSIX build of the events and locks; the Windows build is windows/hvxSyncWin.cpp.

#include "hvxSync.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "hvxString.h"

// ---------------------------------------------------------------- event

struct SignalledObject::Block {
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    bool set;
    // Bumped by every Set and Pulse, so a waiter can tell a real wake-up
    // from a spurious one.
    unsigned long long wakeups;
};

SignalledObject::SignalledObject() : m_block(new Block)
{
    pthread_cond_init(&m_block->condition, nullptr);
    pthread_mutex_init(&m_block->mutex, nullptr);
    m_block->set = false;
    m_block->wakeups = 0;
}

SignalledObject::~SignalledObject()
{
    if (!m_block)
        return;
    pthread_cond_destroy(&m_block->condition);
    pthread_mutex_destroy(&m_block->mutex);
    delete m_block;
}

void SignalledObject::Set()
{
    pthread_mutex_lock(&m_block->mutex);
    m_block->set = true;
    ++m_block->wakeups;
    pthread_mutex_unlock(&m_block->mutex);
    pthread_cond_broadcast(&m_block->condition);
}

void SignalledObject::Reset()
{
    pthread_mutex_lock(&m_block->mutex);
    m_block->set = false;
    pthread_mutex_unlock(&m_block->mutex);
}

void SignalledObject::Pulse()
{
    pthread_mutex_lock(&m_block->mutex);
    ++m_block->wakeups;
    pthread_mutex_unlock(&m_block->mutex);
    pthread_cond_broadcast(&m_block->condition);
}

bool SignalledObject::IsSet()
{
    pthread_mutex_lock(&m_block->mutex);
    const bool set = m_block->set;
    pthread_mutex_unlock(&m_block->mutex);
    return set;
}

void SignalledObject::WaitFor()
{
    pthread_mutex_lock(&m_block->mutex);
    const unsigned long long seen = m_block->wakeups;
    while (!m_block->set && m_block->wakeups == seen)
        pthread_cond_wait(&m_block->condition, &m_block->mutex);
    pthread_mutex_unlock(&m_block->mutex);
}

bool SignalledObject::WaitForCompletionWithTimeout(int milliseconds)
{
    pthread_mutex_lock(&m_block->mutex);
    if (m_block->set) {
        pthread_mutex_unlock(&m_block->mutex);
        return true;
    }

    timeval now;
    gettimeofday(&now, nullptr);
    timespec deadline;
    deadline.tv_sec = now.tv_sec + milliseconds / 1000;
    long long nanoseconds = static_cast<long long>(milliseconds % 1000) * 1000000LL +
                            static_cast<long long>(now.tv_usec) * 1000LL;
    deadline.tv_sec += nanoseconds / 1000000000LL;
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);

    const unsigned long long seen = m_block->wakeups;
    while (!m_block->set && m_block->wakeups == seen) {
        if (pthread_cond_timedwait(&m_block->condition, &m_block->mutex, &deadline) != 0)
            break;  // timed out or failed
    }
    const bool woken = m_block->set || m_block->wakeups != seen;
    pthread_mutex_unlock(&m_block->mutex);
    return woken;
}

// ---------------------------------------------------------------- recursive locks

namespace {

void InitRecursive(pthread_mutex_t* mutex, bool processShared)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (processShared)
        pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// The process-local recursive lock behind CriticalSection and CriticalToken.
struct LocalRecursiveLock {
    LocalRecursiveLock() { InitRecursive(&mutex, false); }
    ~LocalRecursiveLock() { pthread_mutex_destroy(&mutex); }
    LocalRecursiveLock(const LocalRecursiveLock&) = delete;
    LocalRecursiveLock& operator=(const LocalRecursiveLock&) = delete;

    pthread_mutex_t mutex;
};

}  // namespace

// Lock, TryLock and Release of a lock class over the recursive pthread mutex
// that `mutex` names inside its members.
#define HVX_RECURSIVE_LOCK_MEMBERS(Class, mutex)                           \
    void Class::Lock() { pthread_mutex_lock(mutex); }                      \
    bool Class::TryLock() { return pthread_mutex_trylock(mutex) == 0; }    \
    void Class::Release() { pthread_mutex_unlock(mutex); }

struct CriticalSection::Block : LocalRecursiveLock {};
CriticalSection::CriticalSection() : m_block(new Block) {}
CriticalSection::~CriticalSection() { delete m_block; }
HVX_RECURSIVE_LOCK_MEMBERS(CriticalSection, &m_block->mutex)

struct CriticalToken::Block : LocalRecursiveLock {};
CriticalToken::CriticalToken() : m_block(new Block) {}
CriticalToken::~CriticalToken() { delete m_block; }
HVX_RECURSIVE_LOCK_MEMBERS(CriticalToken, &m_block->mutex)

// ---------------------------------------------------------------- Mutex, GlobalMutex

namespace {

// The record every process maps for one named lock; its layout is shared
// with other builds on the machine.
struct SharedMutexBlock {
    pthread_mutex_t mutex;
    int32_t users;
    int32_t unused;
};
static_assert(sizeof(pthread_mutex_t) == 40, "shared record layout");
static_assert(sizeof(SharedMutexBlock) == 48, "shared record layout");

const char kTokenName[] = "/hvxCoreMutexUnsafeOpsToken";
const char kSharedPrefix[] = "/hvxCoreMutex-";
const unsigned int kTokenTries = 5;
// Only the user that made a record may open it.
const mode_t kSharedMode = 0600;

// Best effort: the name is unlinked right after, which removes it anyway.
void ShrinkToEmpty(int fd)
{
    if (ftruncate(fd, 0) != 0)
        return;
}

}  // namespace

struct hvxMutexBlock {
    const char* tokenName = kTokenName;
    uint32_t tokenTries = kTokenTries;
    std::string sharedName;
    SharedMutexBlock* shared = nullptr;
    pthread_mutex_t local;
    pthread_mutex_t* active = nullptr;

    // The token serialises creating and removing records between processes.
    // A token left by a dead process is taken over after the last try.
    void TakeToken() const
    {
        for (uint32_t attempt = 0;; ++attempt) {
            const int fd = shm_open(tokenName, O_RDWR | O_CREAT | O_EXCL, 0);
            if (fd >= 0) {
                close(fd);
                return;
            }
            if (attempt >= tokenTries)
                return;
            sleep(1);
        }
    }
    void GiveToken() const { shm_unlink(tokenName); }

    void UseLocal()
    {
        InitRecursive(&local, false);
        active = &local;
    }

    // Maps (or creates) the shared record; false leaves nothing mapped.
    bool OpenShared()
    {
        const int fd = shm_open(sharedName.c_str(), O_RDWR | O_CREAT, kSharedMode);
        if (fd < 0)
            return false;
        struct stat info;
        if (fstat(fd, &info) != 0) {
            close(fd);
            return false;
        }
        const bool exists = info.st_size != 0;
        if (!exists && ftruncate(fd, sizeof(SharedMutexBlock)) != 0) {
            close(fd);
            shm_unlink(sharedName.c_str());
            return false;
        }
        void* mapped = mmap(nullptr, sizeof(SharedMutexBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            if (!exists) {
                // Leave no sized record without an initialised mutex behind.
                ShrinkToEmpty(fd);
                shm_unlink(sharedName.c_str());
            }
            close(fd);
            return false;
        }
        close(fd);
        shared = static_cast<SharedMutexBlock*>(mapped);
        if (exists) {
            ++shared->users;
        } else {
            InitRecursive(&shared->mutex, true);
            shared->users = 1;
        }
        return true;
    }

    void CloseShared()
    {
        if (--shared->users == 0) {
            pthread_mutex_destroy(&shared->mutex);
            munmap(shared, sizeof(SharedMutexBlock));
            const int fd = shm_open(sharedName.c_str(), O_RDWR | O_CREAT, kSharedMode);
            if (fd >= 0) {
                ShrinkToEmpty(fd);
                close(fd);
            }
            shm_unlink(sharedName.c_str());
        } else {
            munmap(shared, sizeof(SharedMutexBlock));
        }
        shared = nullptr;
    }
};

namespace {

void DestroyMutexBlock(hvxMutexBlock* block)
{
    if (block->shared) {
        block->TakeToken();
        block->CloseShared();
        block->GiveToken();
    } else {
        pthread_mutex_destroy(&block->local);
    }
    delete block;
}

}  // namespace

Mutex::Mutex() : m_block(new hvxMutexBlock)
{
    m_block->UseLocal();
}

Mutex::~Mutex()
{
    DestroyMutexBlock(m_block);
}

HVX_RECURSIVE_LOCK_MEMBERS(Mutex, m_block->active)

GlobalMutex::GlobalMutex(const std::wstring& name) : m_block(new hvxMutexBlock)
{
    if (name.empty()) {
        m_block->UseLocal();
        return;
    }
    m_block->sharedName = kSharedPrefix + ConvertString_Wide_to_UTF8(name);
    m_block->TakeToken();
    const bool opened = m_block->OpenShared();
    m_block->GiveToken();
    if (opened) {
        m_block->active = &m_block->shared->mutex;
    } else {
        // No shared memory for the name: still exclude the threads of this
        // process rather than lock through an unmapped record.
        m_block->UseLocal();
    }
}

GlobalMutex::~GlobalMutex()
{
    DestroyMutexBlock(m_block);
}

HVX_RECURSIVE_LOCK_MEMBERS(GlobalMutex, m_block->active)

#undef HVX_RECURSIVE_LOCK_MEMBERS
