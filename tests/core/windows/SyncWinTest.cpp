// Windows kernel events and mutexes: what the POSIX build has no counterpart
// for, and the cases where a lock is shared with, or left by, someone else.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../hvxLockTestSupport.h"
#include "hvxProbeProcess.h"
#include "hvxSync.h"

namespace {

std::string UniqueName(const char* what)
{
    return std::string("hvxCoreTest-") + what + "-" + std::to_string(GetCurrentProcessId());
}

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

using hvx::test::TryLockElsewhere;

// Collects what the library writes with OutputDebugString while it lives.
class DebugOutput {
public:
    DebugOutput()
    {
        s_text.clear();
        m_handler = AddVectoredExceptionHandler(1, &DebugOutput::Handler);
    }
    ~DebugOutput() { RemoveVectoredExceptionHandler(m_handler); }
    std::string Text() const { return s_text; }

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info)
    {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        if (record->NumberParameters >= 2) {
            if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
                s_text += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
            } else if (record->ExceptionCode == 0x4001000A) {  // the wide form
                const wchar_t* text = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
                for (; *text; ++text)
                    s_text += static_cast<char>(*text < 0x80 ? *text : '?');
            }
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    PVOID m_handler;
    static std::string s_text;
};
std::string DebugOutput::s_text;

// ---------------------------------------------------------------- events

TEST(SignalledObjectWinTest, PulseLeavesTheEventReset)
{
    SignalledObject event;
    event.Set();
    event.Pulse();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitForCompletionWithTimeout(0));
    event.Set();
    EXPECT_TRUE(event.WaitForCompletionWithTimeout(0));
    EXPECT_TRUE(event.WaitForCompletionWithTimeout(-1)) << "-1 waits for ever, and the event is set";
}

TEST(SignalledObjectWinTest, WaitForAllReturnsOnlyOnceEveryEventIsSet)
{
    SignalledObject first;
    SignalledObject second;
    std::atomic<bool> secondSet{false};
    std::thread setter([&] {
        first.Set();
        // Long enough for a wait that ends on the first event alone to show.
        Sleep(100);
        secondSet = true;
        second.Set();
    });
    std::vector<SignalledObject*> both = {&first, &second};
    SignalledObject::WaitFor(both);
    EXPECT_TRUE(secondSet.load());
    setter.join();
    EXPECT_TRUE(first.IsSet());
    EXPECT_TRUE(second.IsSet());
}

// Runs the static wait on a thread; true when it ended within ms. A wait
// still running afterwards is released by setting every event.
bool WaitForAllEnds(std::vector<SignalledObject*>& objects, int ms)
{
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        SignalledObject::WaitFor(objects);
        done = true;
    });
    for (int i = 0; i < ms / 10 && !done; ++i)
        Sleep(10);
    const bool ended = done;
    if (!ended) {
        for (SignalledObject* object : objects)
            object->Set();
    }
    waiter.join();
    return ended;
}

TEST(SignalledObjectWinTest, WaitForAllTakesUpTo64EventsAndReturnsAtOnceForMore)
{
    std::vector<std::unique_ptr<SignalledObject>> owned;
    std::vector<SignalledObject*> events;
    for (int i = 0; i < MAXIMUM_WAIT_OBJECTS + 1; ++i) {
        owned.push_back(std::make_unique<SignalledObject>());
        events.push_back(owned.back().get());
    }

    std::vector<SignalledObject*> none;
    EXPECT_TRUE(WaitForAllEnds(none, 5000));
    // None of the 65 is set: a real wait would not end.
    EXPECT_TRUE(WaitForAllEnds(events, 5000));
    for (SignalledObject* event : events)
        EXPECT_FALSE(event->IsSet());

    // 64 is still a real wait: it ends on the last event set, not before.
    events.pop_back();
    for (size_t i = 0; i + 1 < events.size(); ++i)
        events[i]->Set();
    std::atomic<bool> lastSet{false};
    std::thread setter([&] {
        Sleep(100);
        lastSet = true;
        events.back()->Set();
    });
    SignalledObject::WaitFor(events);
    EXPECT_TRUE(lastSet.load()) << "the wait of 64 ended before its 64th event was set";
    setter.join();
}

// Events of one program's second run sit at the same heap addresses as the
// first run's; a name made from the address would make them one event.
TEST(SignalledObjectWinTest, EventsAreNotSharedWithAnotherProcess)
{
    hvx::test::ProbeProcess holder("events", L"");
    ASSERT_TRUE(holder.Started());
    ASSERT_EQ("ready", holder.ReadLine());

    hvx::test::ProbeProcess reader("eventsset", L"");
    ASSERT_TRUE(reader.Started());
    EXPECT_EQ("0", reader.ReadLine()) << "events made by another process are set";
    EXPECT_EQ(0u, reader.Wait());
    EXPECT_EQ(0u, holder.Wait());

    SignalledObject mine;
    EXPECT_FALSE(mine.IsSet());
}

// ---------------------------------------------------------------- mutexes

TEST(MutexWinTest, AbandonedMutexIsTakenOverAndLogged)
{
    const struct {
        const char* label;
        bool useTryLock;
    } cases[] = {{"TryLock", true}, {"Lock", false}};
    for (const auto& c : cases) {
        Mutex mutex;
        std::thread([&] { mutex.Lock(); }).join();  // ends while holding it

        DebugOutput log;
        if (c.useTryLock)
            EXPECT_TRUE(mutex.TryLock()) << c.label;
        else
            mutex.Lock();
        EXPECT_NE(std::string::npos, log.Text().find("abandoned")) << c.label << ": " << log.Text();
        EXPECT_FALSE(TryLockElsewhere(mutex)) << c.label << ": this thread owns it now";
        mutex.Release();
        EXPECT_TRUE(TryLockElsewhere(mutex)) << c.label;
    }
}

TEST(GlobalMutexWinTest, EmptyNameMakesLocksOfTheirOwn)
{
    GlobalMutex first(L"");
    GlobalMutex second(L"");
    first.Lock();
    EXPECT_TRUE(TryLockElsewhere(second));
    EXPECT_FALSE(TryLockElsewhere(first));
    first.Release();
}

TEST(GlobalMutexWinTest, RefusedNameStillLocksThisProcess)
{
    DebugOutput log;
    GlobalMutex mutex(L"no\\such\\folder");
    EXPECT_NE(std::string::npos, log.Text().find("refused")) << log.Text();
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.Release();
    mutex.Release();
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

TEST(GlobalMutexWinTest, TwoObjectsOfOneNameAreOneLock)
{
    const std::wstring name = Wide(UniqueName("pair"));
    GlobalMutex first(name);
    GlobalMutex second(name);
    first.Lock();
    EXPECT_FALSE(TryLockElsewhere(second));
    first.Release();
    EXPECT_TRUE(TryLockElsewhere(second));
}

TEST(GlobalMutexWinTest, ExcludesAnotherProcess)
{
    const std::string name = UniqueName("process");
    GlobalMutex mutex(Wide(name));
    mutex.Lock();
    {
        hvx::test::ProbeProcess probe("trylock", L"", name);
        ASSERT_TRUE(probe.Started());
        EXPECT_EQ(1u, probe.Wait()) << "taken while this process holds it";
    }
    mutex.Release();
    hvx::test::ProbeProcess probe("trylock", L"", name);
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(0u, probe.Wait()) << "free once released";
}

TEST(GlobalMutexWinTest, MutexLeftByAnEndedProcessIsTakenOver)
{
    const std::string name = UniqueName("left");
    GlobalMutex mutex(Wide(name));
    {
        hvx::test::ProbeProcess probe("hold", L"", name);
        ASSERT_TRUE(probe.Started());
        ASSERT_EQ(0u, probe.Wait());
    }
    DebugOutput log;
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_NE(std::string::npos, log.Text().find("abandoned"));
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.Release();
}

TEST(MutexWinTest, ReleaseByAnotherThreadChangesNothing)
{
    // Mutex ownership is the owning thread's: a stranger's Release changes nothing.
    Mutex mutex;
    mutex.Lock();
    std::thread([&] { mutex.Release(); }).join();
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.Release();
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

}  // namespace
