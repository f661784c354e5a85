/*
 * Tests the synchronization primitives. These are the spin lock, both as raw Atomic_ functions on
 * a long word and as the AtomicLock class, and the SignalledObject event with its set, reset,
 * pulse and wait calls. Five recursive lock types are checked through one typed suite. On POSIX,
 * GlobalMutex is also checked across a fork through the shared-memory record it creates, including
 * its file mode, its fallback for unusable names, UTF-8 names and an existing token object.
 * ProcessId makes every lock and record name unique to the test process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "hvxLockTestSupport.h"
#include "hvxSync.h"

namespace {

#if defined(_WIN32)
// Process id from the C runtime, used to keep lock names apart between processes.
int ProcessId()
{
    return _getpid();
}
#else
int ProcessId()
{
    return static_cast<int>(getpid());
}
#endif

// ---------------------------------------------------------------- spin lock

TEST(AtomicLockTest, WordStates)
{
    // The word is 0 when free and 1 when held; a failed try leaves it at 1.
    long volatile word = 0;
    EXPECT_TRUE(Atomic_TryLock(&word));
    EXPECT_EQ(word, 1);
    EXPECT_FALSE(Atomic_TryLock(&word));
    EXPECT_EQ(word, 1);
    word = 0;
    Atomic_Lock(&word);
    EXPECT_EQ(word, 1);

    AtomicLock lock;
    // Releasing a free lock leaves it free, as the TryLock that follows shows.
    lock.Release();  // free stays free
    EXPECT_TRUE(lock.TryLock());
    EXPECT_FALSE(lock.TryLock());
    // The copy starts in the held state it copied, so it cannot be taken.
    AtomicLock copy(lock);  // takes the current state
    EXPECT_FALSE(copy.TryLock());
    lock.Release();
    EXPECT_TRUE(lock.TryLock());
    lock.Release();
}

TEST(AtomicLockTest, ExcludesOtherThreads)
{
    AtomicLock lock;
    long volatile word = 0;
    long counter = 0;
    long wordCounter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.Lock();
                ++counter;
                lock.Release();
                Atomic_Lock(&word);
                ++wordCounter;
                // Frees the word with a sequentially consistent store, so the increment is visible
                // before another thread's Atomic_Lock can succeed.
                __atomic_store_n(&word, 0L, __ATOMIC_SEQ_CST);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Four threads times 20000 increments; any overlap inside either lock would lose counts.
    EXPECT_EQ(counter, 80000);
    EXPECT_EQ(wordCounter, 80000);
}

// ---------------------------------------------------------------- event

TEST(SignalledObjectTest, StateChanges)
{
    SignalledObject event;
    EXPECT_FALSE(event.IsSet());
    // Pulsing an event that is not set leaves it not set.
    event.Pulse();
    EXPECT_FALSE(event.IsSet()) << "a pulse never sets";
    event.Set();
    EXPECT_TRUE(event.IsSet());
    event.Set();
    EXPECT_TRUE(event.IsSet());
    event.Pulse();
#if defined(_WIN32)
    EXPECT_FALSE(event.IsSet()) << "a pulse leaves the kernel event reset";
    event.Set();
#else
    EXPECT_TRUE(event.IsSet()) << "a pulse never resets";
#endif
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(SignalledObjectTest, WaitsWithoutAnotherThread)
{
    // Each row gives the label, whether the event is set first, the time-out in milliseconds, and
    // the expected result of the wait.
    const struct {
        const char* label;
        bool set;
        int milliseconds;
        bool result;
    } cases[] = {
        {"not set, 0 ms", false, 0, false},
        {"not set, 30 ms", false, 30, false},
        {"not set, 1500 ms carries into the seconds", false, 1500, false},
        {"set, 0 ms", true, 0, true},
        {"set, long time-out returns at once", true, 600000, true},
    };
    for (const auto& c : cases) {
        SignalledObject event;
        if (c.set)
            event.Set();
        EXPECT_EQ(event.WaitForCompletionWithTimeout(c.milliseconds), c.result) << c.label;
        // A wait never changes the state: a set event stays set after releasing a waiter.
        EXPECT_EQ(event.IsSet(), c.set) << c.label;
    }

    SignalledObject event;
    event.Set();
    event.WaitFor();  // returns at once
    event.Reset();
    // After Reset, a timed wait runs out and returns false.
    EXPECT_FALSE(event.WaitForCompletionWithTimeout(20)) << "reset after set";
}

TEST(SignalledObjectTest, SetFromAnotherThreadReleasesTimedWaiters)
{
    SignalledObject event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t) {
        waiters.emplace_back([&] {
            if (event.WaitForCompletionWithTimeout(60000))
                ++released;
        });
    }
    // Gives the waiters time to start waiting. A waiter that starts after Set still returns true
    // at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 4);
    // Releasing every waiter leaves the event set.
    EXPECT_TRUE(event.IsSet());
}

TEST(SignalledObjectTest, SetFromAnotherThreadReleasesEndlessWaiters)
{
    SignalledObject event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t) {
        waiters.emplace_back([&] {
            event.WaitFor();
            ++released;
        });
    }
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    for (auto& t : waiters)
        t.join();
    setter.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(SignalledObjectTest, ResetEventTimesOutWhileAnotherThreadWaits)
{
    SignalledObject event;
    event.Set();
    event.Reset();
    bool result = true;
    // The wait runs on another thread while the event is reset, so it must time out.
    std::thread waiter([&] { result = event.WaitForCompletionWithTimeout(50); });
    waiter.join();
    EXPECT_FALSE(result);
}

// Pulses until the waiter has returned: a pulse only wakes threads already waiting.
template <class Wait>
void PulseUntilReturned(SignalledObject& event, Wait wait)
{
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        wait();
        returned = true;
    });
    // Pulses every millisecond, stopping after 10000 tries or as soon as the waiter has returned.
    for (int i = 0; i < 10000 && !returned.load(); ++i) {
        event.Pulse();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
}

TEST(SignalledObjectTest, PulseReleasesWaitersWithoutSetting)
{
    SignalledObject event;
    PulseUntilReturned(event, [&] { event.WaitFor(); });
    EXPECT_FALSE(event.IsSet());

    bool result = false;
    PulseUntilReturned(event, [&] { result = event.WaitForCompletionWithTimeout(60000); });
    // The timed wait reports true when a pulse wakes it, even though the event was never set.
    EXPECT_TRUE(result) << "woken before the deadline";
    EXPECT_FALSE(event.IsSet());
}

// ---------------------------------------------------------------- recursive locks

template <class Lock>
struct LockMaker {
    // Default construction for every lock type except GlobalMutex, which needs a name.
    static std::unique_ptr<Lock> Make() { return std::make_unique<Lock>(); }
};
template <>
struct LockMaker<GlobalMutex> {
    static std::unique_ptr<GlobalMutex> Make()
    {
        // The process id in the name keeps different test processes from sharing this lock.
        return std::make_unique<GlobalMutex>(L"hvxCoreTest-threads-" + std::to_wstring(ProcessId()));
    }
};

// An empty name gives a lock local to the object.
struct UnnamedGlobalMutex : GlobalMutex {
    UnnamedGlobalMutex() : GlobalMutex(L"") {}
};

template <class Lock>
class RecursiveLockTest : public ::testing::Test {};

using RecursiveLocks = ::testing::Types<CriticalSection, CriticalToken, Mutex, GlobalMutex, UnnamedGlobalMutex>;
TYPED_TEST_SUITE(RecursiveLockTest, RecursiveLocks);

using hvx::test::TryLockElsewhere;

// Lock, TryLock and Lock take three levels. After two releases the lock is still held against
// other threads, and only the third release frees it.
TYPED_TEST(RecursiveLockTest, HolderReleasesAsOftenAsItLocked)
{
    auto lock = LockMaker<TypeParam>::Make();
    lock->Lock();
    EXPECT_TRUE(lock->TryLock()) << "the holder may lock again";
    lock->Lock();
    EXPECT_FALSE(TryLockElsewhere(*lock));
    lock->Release();
    lock->Release();
    EXPECT_FALSE(TryLockElsewhere(*lock));
    lock->Release();
    EXPECT_TRUE(TryLockElsewhere(*lock));
}

TYPED_TEST(RecursiveLockTest, ExcludesOtherThreads)
{
    auto lock = LockMaker<TypeParam>::Make();
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each iteration locks twice and releases twice; the counter must reach 4 * 5000.
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                lock->Lock();
                lock->Lock();
                ++counter;
                lock->Release();
                lock->Release();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 20000);
}

// ---------------------------------------------------------------- machine-wide mutex

// The POSIX shared-memory record and fork(); the Windows kernel mutex is
// tested across processes in windows/.
#if !defined(_WIN32)

const char kToken[] = "/hvxCoreMutexUnsafeOpsToken";

// The name under which GlobalMutex's shared-memory record appears.
std::string SharedName(const std::string& name)
{
    return "/hvxCoreMutex-" + name;
}

std::string UniqueName(const char* what)
{
    return std::string("hvxCoreTest-") + what + "-" + std::to_string(ProcessId());
}

// Widens byte by byte, so only ASCII text converts correctly; the names passed here are ASCII.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

bool SharedObjectExists(const std::string& name)
{
    struct stat info;
    // On Linux, POSIX shared-memory objects appear as files under /dev/shm.
    return stat(("/dev/shm" + SharedName(name)).c_str(), &info) == 0;
}

// The user count of a record, read the way another process would see it; -1 when absent.
int SharedUserCount(const std::string& name)
{
    // Opened read-only and mapped read-only, so reading the count does not write to the record.
    const int fd = shm_open(SharedName(name).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return -1;
    struct stat info;
    int count = -1;
    // Only a 48-byte record is read, with the count as a 32-bit value at byte 40; any other size
    // gives -1.
    if (fstat(fd, &info) == 0 && info.st_size == 48) {
        void* p = mmap(nullptr, 48, PROT_READ, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            count = *reinterpret_cast<const int32_t*>(static_cast<const char*>(p) + 40);
            munmap(p, 48);
        }
    }
    close(fd);
    return count;
}

char ReadByte(int fd)
{
    char c = 0;
    // Returns 0 on end of file or error, which never matches the characters the tests expect.
    return read(fd, &c, 1) == 1 ? c : 0;
}

void WriteByte(int fd, char c)
{
    ASSERT_EQ(write(fd, &c, 1), 1);
}

TEST(GlobalMutexTest, ExcludesAnotherProcess)
{
    const std::string name = UniqueName("fork");
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);

    auto mutex = std::make_unique<GlobalMutex>(Wide(name));
    // The parent's own mutex is the record's first user.
    EXPECT_EQ(SharedUserCount(name), 1);
    mutex->Lock();
    // The parent holds two levels, so the child must wait for two releases.
    mutex->Lock();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports back through the pipes and its exit code. Bit 1 means it took the lock too
    // early, bit 2 a failed write, and bit 4 that the parent's first release wrongly freed the
    // lock.
    if (child == 0) {
        // Child: report failures through the exit code, never through gtest.
        int failures = 0;
        {
            GlobalMutex mine(Wide(name));
            if (mine.TryLock())
                failures |= 1;
            char c = 'r';
            if (write(toParent[1], &c, 1) != 1)
                failures |= 2;
            // The parent releases once: still held, one level remains.
            if (ReadByte(toChild[0]) != 'h' || mine.TryLock())
                failures |= 4;
            c = 'c';
            if (write(toParent[1], &c, 1) != 1)
                failures |= 2;
            mine.Lock();  // blocks until the parent has released fully
            c = 'l';
            if (write(toParent[1], &c, 1) != 1)
                failures |= 2;
            mine.Release();
        }
        // _exit ends the child without running destructors or gtest's exit handling.
        _exit(failures);
    }

    // 'r' means the child has opened the same record and failed to take the lock; the count then
    // shows two users.
    ASSERT_EQ(ReadByte(toParent[0]), 'r');
    EXPECT_EQ(SharedUserCount(name), 2);
    mutex->Release();
    // 'h' tells the child that one release has happened, so its TryLock must still fail.
    WriteByte(toChild[1], 'h');
    ASSERT_EQ(ReadByte(toParent[0]), 'c');
    mutex->Release();
    // 'l' arrives only after the second release has let the child's blocking Lock through.
    EXPECT_EQ(ReadByte(toParent[0]), 'l');

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's mutex left the record when its scope closed, so one user remains.
    EXPECT_EQ(SharedUserCount(name), 1);

    EXPECT_TRUE(mutex->TryLock()) << "free again after the child released it";
    mutex->Release();
    mutex.reset();
    // Destroying the last user unlinks the record from /dev/shm.
    EXPECT_FALSE(SharedObjectExists(name)) << "the last user removes the record";
    EXPECT_FALSE(SharedObjectExists("../hvxCoreMutexUnsafeOpsToken"));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

TEST(GlobalMutexTest, RecordIsOpenOnlyToItsOwner)
{
    const std::string name = UniqueName("mode");
    GlobalMutex mutex(Wide(name));
    struct stat info;
    ASSERT_EQ(stat(("/dev/shm" + SharedName(name)).c_str(), &info), 0);
    // Only the owner may read and write the record.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(GlobalMutexTest, UnusableNameFallsBackToALocalLock)
{
    // A second '/' makes the shared-memory name invalid, so nothing can be opened.
    GlobalMutex mutex(L"no/such/dir");
    mutex.Lock();
    mutex.Lock();
    // Even without a record the lock stays recursive and still excludes other threads.
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.Release();
    mutex.Release();
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

TEST(GlobalMutexTest, NonAsciiNameIsUsedAsUTF8)
{
    const std::string suffix = std::to_string(ProcessId());
    const std::wstring name = L"hvxCoreTest-\u00e9\u20ac-" + Wide(suffix);
    GlobalMutex mutex(name);
    // The record's name is the wide name encoded as UTF-8.
    EXPECT_TRUE(SharedObjectExists("hvxCoreTest-\xc3\xa9\xe2\x82\xac-" + suffix));
}

TEST(GlobalMutexTest, StaleTokenDelaysThenIsTakenOver)
{
    // Creates the token object beforehand, with owner-only access, before any mutex exists.
    const int fd = shm_open(kToken, O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    close(fd);

    const std::string name = UniqueName("stale");
    {
        GlobalMutex mutex(Wide(name));
        EXPECT_EQ(SharedUserCount(name), 1);
        struct stat info;
        // Constructing the mutex removed the token and still produced a working record with one
        // user.
        EXPECT_NE(stat((std::string("/dev/shm") + kToken).c_str(), &info), 0) << "token removed";
        EXPECT_TRUE(mutex.TryLock());
        mutex.Release();
    }
    // Leaving the scope removes the record as usual.
    EXPECT_FALSE(SharedObjectExists(name));
}

#endif  // !_WIN32

}  // namespace
