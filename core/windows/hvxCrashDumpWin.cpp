// Windows build of the crash dumps and the module list.

#include "hvxGuid.h"

#include <windows.h>
#include <dbghelp.h>
#include <tlhelp32.h>

#include <cwchar>
#include <string>
#include <vector>

#include "hvxPath.h"
#include "hvxString.h"

namespace {

// Hardware and runtime faults that get a dump.
const DWORD kDumpedCodes[] = {
    EXCEPTION_ACCESS_VIOLATION,    EXCEPTION_IN_PAGE_ERROR,       EXCEPTION_INVALID_HANDLE,
    EXCEPTION_ILLEGAL_INSTRUCTION, EXCEPTION_NONCONTINUABLE_EXCEPTION, EXCEPTION_INVALID_DISPOSITION,
    EXCEPTION_GUARD_PAGE,          EXCEPTION_DATATYPE_MISALIGNMENT, EXCEPTION_BREAKPOINT,
    EXCEPTION_SINGLE_STEP,         EXCEPTION_STACK_OVERFLOW,
};
// Array bounds, the floating-point faults, integer division and overflow,
// privileged instruction.
const DWORD kFirstDumpedFault = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
const DWORD kLastDumpedFault = EXCEPTION_PRIV_INSTRUCTION;

// Stacks and thread information, no heap: see SetDumpType.
const unsigned long kDefaultDumpType = MiniDumpNormal | MiniDumpWithThreadInfo;

// A dump that takes longer is given up rather than leaving the process hanging.
const DWORD kDumpWaitMilliseconds = 10 * 60 * 1000;

// Set by InitializeSystem, read by the filter; UTF-8 with a closing backslash
// when set.
std::string g_dumpFolder;
unsigned long g_dumpType = kDefaultDumpType;
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

bool IsDumpedCode(DWORD code)
{
    if (code >= kFirstDumpedFault && code <= kLastDumpedFault)
        return true;
    for (const DWORD dumped : kDumpedCodes) {
        if (code == dumped)
            return true;
    }
    return false;
}

struct DumpRequest {
    EXCEPTION_POINTERS* exception;
    DWORD threadId;
};

// Folder\Dump\CrashDump_<UTC time>.dmp; CREATE_NEW, so a second crash within
// the same second keeps the first dump.
void WriteDumpFile(const DumpRequest& request)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t stamp[64];
    swprintf(stamp, 64, L"%04d.%02d.%02d.%02d.%02d.%02d.dmp", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    std::wstring name = ConvertString_UTF8_to_Wide(g_dumpFolder) + L"Dump\\CrashDump_" + stamp;
    if (!EnsureFilePath(name))
        return;
    Console::Info(" log: '%ls'", name.c_str());

    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = request.threadId;
    exception.ExceptionPointers = request.exception;
    exception.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, static_cast<MINIDUMP_TYPE>(g_dumpType),
                      &exception, nullptr, nullptr);
    CloseHandle(file);
}

DWORD WINAPI DumpThread(void* pending)
{
    // Copied at once: the crashing thread stops waiting after a while.
    const DumpRequest request = *static_cast<const DumpRequest*>(pending);
    WriteDumpFile(request);
    return 0;
}

// After a stack overflow the faulting thread has no stack left to write a
// dump with: a thread of its own writes it then.
void WriteDump(EXCEPTION_POINTERS* exception)
{
    DumpRequest request{exception, GetCurrentThreadId()};
    const HANDLE thread = exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW
                              ? CreateThread(nullptr, 0, &DumpThread, &request, 0, nullptr)
                              : nullptr;
    if (thread == nullptr) {
        WriteDumpFile(request);
        return;
    }
    WaitForSingleObject(thread, kDumpWaitMilliseconds);
    CloseHandle(thread);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception)
{
    if (exception != nullptr && exception->ExceptionRecord != nullptr &&
        IsDumpedCode(exception->ExceptionRecord->ExceptionCode))
        WriteDump(exception);
    // The filter it replaced (a host's, or the C runtime's) has its say; when
    // it leaves the exception to the system, the process ends without the
    // system's own error report.
    const LONG answer = g_previousFilter != nullptr ? g_previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
    return answer == EXCEPTION_CONTINUE_SEARCH ? EXCEPTION_EXECUTE_HANDLER : answer;
}

void ReadFileVersion(const std::wstring& path, hvxVersionInfo* version)
{
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE)
        return;
    version->major = HIWORD(fixed->dwFileVersionMS);
    version->minor = LOWORD(fixed->dwFileVersionMS);
    version->build = HIWORD(fixed->dwFileVersionLS);
    version->revision = LOWORD(fixed->dwFileVersionLS);
    version->valid = true;
}

template <size_t N>
std::wstring FixedText(const wchar_t (&text)[N])
{
    return std::wstring(text, wcsnlen(text, N));
}

}  // namespace

void SystemUtils::CrashDump::InitializeSystem()
{
    InitializeSystem(nullptr);
}

void SystemUtils::CrashDump::InitializeSystem(const char* dumpFolder)
{
    if (dumpFolder != nullptr && dumpFolder[0] != '\0') {
        std::string folder = dumpFolder;
        if (EnsureFolderPath(folder)) {
            if (folder.back() != '\\')
                folder += '\\';
            g_dumpFolder = folder;
        }
    }
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&CrashFilter);
    // Installed again: the filter it replaced stays the one to hand on to.
    if (previous != &CrashFilter)
        g_previousFilter = previous;
}

void SystemUtils::CrashDump::SetDumpType(unsigned long minidumpType)
{
    g_dumpType = minidumpType;
}

unsigned long SystemUtils::CrashDump::GetDumpType()
{
    return g_dumpType;
}

void PopulateModuleInfo(std::vector<hvxModuleInfo>* modules)
{
    if (modules == nullptr)
        return;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    MODULEENTRY32W entry;
    entry.dwSize = sizeof(entry);
    if (Module32FirstW(snapshot, &entry)) {
        do {
            hvxModuleInfo module;
            module.moduleName = FixedText(entry.szModule);
            module.modulePath = FixedText(entry.szExePath);
            ReadFileVersion(module.modulePath, &module.version);
            modules->push_back(module);
        } while (Module32NextW(snapshot, &entry));
    }
    CloseHandle(snapshot);
}
