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

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hvxIniFile.h"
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
    return 2;
}
