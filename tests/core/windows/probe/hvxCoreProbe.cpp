// A second process for the Windows core tests. What it does is chosen by the
// variable HVX_PROBE, so that its command line is only what a test gives it:
//   cmdline      prints the command-line table, one "name=value" line per
//                pair in name order, then "find:NAME=value" for each name of
//                HVX_PROBE_FIND (comma-separated) that the table finds
//   trylock      exit code 0 when GlobalMutex HVX_PROBE_NAME could be taken
//                at once, 1 when not
//   hold         takes GlobalMutex HVX_PROBE_NAME and ends without releasing
//   events       makes 64 events and sets them, prints "ready", then waits
//                for its input to close
//   eventsset    makes 64 events and prints how many of them are set
//   argv         writes its arguments, one UTF-8 line each, to the file
//                HVX_PROBE_NAME (complete once it exists), then prints them
//   crash        arguments: kind, dump folder. Installs the crash filter for
//                the folder ("-" for none, "cwd:<folder>" for none with that
//                current folder), prints "armed" and faults as the kind says:
//                access (access violation), other (an exception code that
//                gets no dump), stack (stack overflow), twice (filter
//                installed twice, then access), chained (a filter of its own
//                installed first, which prints "previous" and leaves the
//                exception to the system), more (a dump type beyond the
//                small one, then access), keep (a second folder that cannot
//                be made, then access)

#include <windows.h>
#include <dbghelp.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hvxGuid.h"
#include "hvxIniFile.h"
#include "hvxString.h"
#include "hvxSync.h"

namespace {

std::string Variable(const char* name)
{
    char buffer[1024];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? std::string(buffer, length) : std::string();
}

std::wstring MutexName()
{
    const std::string name = Variable("HVX_PROBE_NAME");
    return std::wstring(name.begin(), name.end());
}

int PrintCommandLine()
{
    CommandLine::StaticInit();
    const CommandLine* table = CommandLine::Get();
    const std::map<std::string, std::string> sorted(table->Begin(), table->End());
    for (const auto& pair : sorted)
        std::printf("%s=%s\n", pair.first.c_str(), pair.second.c_str());

    const CommandLine::SwitchMap lookup(table->Begin(), table->End());
    std::string names = Variable("HVX_PROBE_FIND");
    size_t start = 0;
    while (!names.empty() && start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        const auto found = lookup.find(name);
        if (found != lookup.end())
            std::printf("find:%s=%s\n", name.c_str(), found->second.c_str());
        start = end + 1;
    }
    CommandLine::StaticShutdown();
    return 0;
}

std::wstring WideVariable(const wchar_t* name)
{
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

// The arguments after the program, as the system splits them.
std::vector<std::wstring> Arguments()
{
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; split != nullptr && i < count; ++i)
        arguments.push_back(split[i]);
    LocalFree(split);
    return arguments;
}

int WriteArguments()
{
    std::string text;
    for (const std::wstring& argument : Arguments())
        text += ConvertString_Wide_to_UTF8(argument) + "\n";
    const std::wstring target = WideVariable(L"HVX_PROBE_NAME");
    const std::wstring partial = target + L".partial";
    const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 4;
    std::fputs(text.c_str(), stdout);
    return 0;
}

// Leaves the exception to the system.
LONG WINAPI PreviousFilter(EXCEPTION_POINTERS*)
{
    std::printf("previous\n");
    std::fflush(stdout);
    return EXCEPTION_CONTINUE_SEARCH;
}

int Recurse(int depth);
// Called through a pointer the compiler cannot see through, so the recursion
// is not turned into a loop; the volatile buffer keeps every frame.
int (*volatile g_recurse)(int) = &Recurse;

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return g_recurse(depth + 1) + frame[0];
}

int Crash()
{
    const std::vector<std::wstring> arguments = Arguments();
    if (arguments.size() < 2)
        return 2;
    const std::string kind = ConvertString_Wide_to_UTF8(arguments[0]);
    const std::string folder = ConvertString_Wide_to_UTF8(arguments[1]);
    if (kind == "chained")
        SetUnhandledExceptionFilter(&PreviousFilter);
    if (kind == "more")
        SystemUtils::CrashDump::SetDumpType(MiniDumpWithFullMemoryInfo | MiniDumpWithHandleData |
                                            MiniDumpWithThreadInfo);
    if (folder == "-") {
        SystemUtils::CrashDump::InitializeSystem();
    } else if (folder.compare(0, 4, "cwd:") == 0) {
        SetCurrentDirectoryW(arguments[1].substr(4).c_str());
        SystemUtils::CrashDump::InitializeSystem();
    } else {
        SystemUtils::CrashDump::InitializeSystem(folder.c_str());
    }
    if (kind == "twice")
        SystemUtils::CrashDump::InitializeSystem();
    if (kind == "keep") {
        // A file stands where the second folder would be made.
        const std::string blocked = folder + "\\blocker";
        const HANDLE file = CreateFileA(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
        SystemUtils::CrashDump::InitializeSystem((blocked + "\\sub").c_str());
    }
    std::printf("armed\n");
    std::fflush(stdout);
    if (kind == "other")
        RaiseException(0xE0000001, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    if (kind == "stack")
        return Recurse(0);
    *static_cast<volatile int*>(nullptr) = 1;
    return 5;
}

std::vector<std::unique_ptr<SignalledObject>> MakeEvents()
{
    std::vector<std::unique_ptr<SignalledObject>> events;
    for (int i = 0; i < 64; ++i)
        events.push_back(std::make_unique<SignalledObject>());
    return events;
}

}  // namespace

int main()
{
    // Plain line ends for the test that reads the output.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string mode = Variable("HVX_PROBE");
    if (mode == "cmdline")
        return PrintCommandLine();
    if (mode == "trylock") {
        GlobalMutex mutex(MutexName());
        if (!mutex.TryLock())
            return 1;
        mutex.Release();
        return 0;
    }
    if (mode == "hold") {
        // Left to the system on purpose: the mutex is abandoned when the process ends.
        GlobalMutex* mutex = new GlobalMutex(MutexName());
        mutex->Lock();
        ExitProcess(0);
    }
    if (mode == "events") {
        auto events = MakeEvents();
        for (auto& event : events)
            event->Set();
        std::printf("ready\n");
        std::fflush(stdout);
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        return 0;
    }
    if (mode == "eventsset") {
        auto events = MakeEvents();
        int set = 0;
        for (auto& event : events)
            set += event->IsSet() ? 1 : 0;
        std::printf("%d\n", set);
        return 0;
    }
    if (mode == "argv")
        return WriteArguments();
    if (mode == "crash")
        return Crash();
    return 2;
}
