// Windows build of the events and locks: kernel events and mutexes, and
// critical sections. A handle that could not be created stays null, and every
// operation on it then fails at once.

#include "hvxSync.h"

#include <windows.h>

// ---------------------------------------------------------------- event

struct SignalledObject::Block {
    HANDLE event;
};

// Unnamed: a name made from the object's address could meet another
// process's event of the same address in the session namespace.
SignalledObject::SignalledObject() : m_block(new Block)
{
    m_block->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

SignalledObject::~SignalledObject()
{
    if (!m_block)
        return;
    if (m_block->event)
        CloseHandle(m_block->event);
    delete m_block;
}

void SignalledObject::Set()
{
    if (m_block->event)
        SetEvent(m_block->event);
}

void SignalledObject::Reset()
{
    if (m_block->event)
        ResetEvent(m_block->event);
}

void SignalledObject::Pulse()
{
    if (m_block->event)
        PulseEvent(m_block->event);
}

bool SignalledObject::IsSet()
{
    return m_block->event && WaitForSingleObject(m_block->event, 0) == WAIT_OBJECT_0;
}

void SignalledObject::WaitFor()
{
    if (m_block->event)
        WaitForSingleObject(m_block->event, INFINITE);
}

// -1 becomes INFINITE.
bool SignalledObject::WaitForCompletionWithTimeout(int milliseconds)
{
    return m_block->event &&
           WaitForSingleObject(m_block->event, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

void SignalledObject::WaitFor(std::vector<SignalledObject*>& objects)
{
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS)
        return;
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    for (SignalledObject* object : objects)
        handles[count++] = object ? object->m_block->event : nullptr;
    // A null handle makes the system call fail at once.
    WaitForMultipleObjects(count, handles, TRUE, INFINITE);
}

// ---------------------------------------------------------------- Mutex, GlobalMutex

struct hvxMutexBlock {
    HANDLE mutex = nullptr;

    // An abandoned mutex is owned by the waiter all the same; it is taken,
    // so that the caller releases it, and the abandonment is logged.
    bool Wait(DWORD milliseconds) const
    {
        if (!mutex)
            return false;
        const DWORD result = WaitForSingleObject(mutex, milliseconds);
        if (result == WAIT_ABANDONED) {
            OutputDebugStringW(L"hvxCore: took over a mutex abandoned by a thread that ended while holding it\n");
            return true;
        }
        return result == WAIT_OBJECT_0;
    }
    void Release() const
    {
        if (mutex)
            ReleaseMutex(mutex);
    }
};

namespace {

void DestroyMutexBlock(hvxMutexBlock* block)
{
    if (!block)
        return;
    if (block->mutex)
        CloseHandle(block->mutex);
    delete block;
}

}  // namespace

Mutex::Mutex() : m_block(new hvxMutexBlock)
{
    m_block->mutex = CreateMutexW(nullptr, FALSE, nullptr);
}

Mutex::~Mutex()
{
    DestroyMutexBlock(m_block);
}

void Mutex::Lock()
{
    m_block->Wait(INFINITE);
}

bool Mutex::TryLock()
{
    return m_block->Wait(0);
}

void Mutex::Release()
{
    m_block->Release();
}

// An empty name makes an unnamed mutex: "Global\" alone would be one lock
// shared with every unrelated process that does the same.
GlobalMutex::GlobalMutex(const std::wstring& name) : m_block(new hvxMutexBlock)
{
    if (!name.empty()) {
        const std::wstring fullName = L"Global\\" + name;
        m_block->mutex = CreateMutexW(nullptr, FALSE, fullName.c_str());
        if (!m_block->mutex)
            OutputDebugStringW(L"hvxCore: machine-wide mutex refused by the system; it locks this process only\n");
    }
    // Without the named mutex, still exclude this process's threads rather
    // than let Lock return without a lock.
    if (!m_block->mutex)
        m_block->mutex = CreateMutexW(nullptr, FALSE, nullptr);
}

GlobalMutex::~GlobalMutex()
{
    DestroyMutexBlock(m_block);
}

void GlobalMutex::Lock()
{
    m_block->Wait(INFINITE);
}

bool GlobalMutex::TryLock()
{
    return m_block->Wait(0);
}

void GlobalMutex::Release()
{
    m_block->Release();
}

// ---------------------------------------------------------------- critical sections

namespace {

const DWORD kSectionSpinCount = 1024;
// A contended token spins far longer before its thread sleeps.
const DWORD kTokenSpinCount = 0xFFFFFFFF;

}  // namespace

struct CriticalSection::Block {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : m_block(new Block)
{
    InitializeCriticalSectionAndSpinCount(&m_block->section, kSectionSpinCount);
}

CriticalSection::~CriticalSection()
{
    if (!m_block)
        return;
    DeleteCriticalSection(&m_block->section);
    delete m_block;
}

void CriticalSection::Lock()
{
    EnterCriticalSection(&m_block->section);
}

bool CriticalSection::TryLock()
{
    return TryEnterCriticalSection(&m_block->section) != FALSE;
}

void CriticalSection::Release()
{
    LeaveCriticalSection(&m_block->section);
}

struct CriticalToken::Block {
    CRITICAL_SECTION section;
};

CriticalToken::CriticalToken() : m_block(new Block)
{
    InitializeCriticalSectionAndSpinCount(&m_block->section, kTokenSpinCount);
}

CriticalToken::~CriticalToken()
{
    if (!m_block)
        return;
    DeleteCriticalSection(&m_block->section);
    delete m_block;
}

void CriticalToken::Lock()
{
    EnterCriticalSection(&m_block->section);
}

bool CriticalToken::TryLock()
{
    return TryEnterCriticalSection(&m_block->section) != FALSE;
}

void CriticalToken::Release()
{
    LeaveCriticalSection(&m_block->section);
}
