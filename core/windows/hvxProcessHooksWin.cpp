// Load-time hook of the Windows core library and the reporting and profiling
// entry points, which do nothing in this build.

#include <windows.h>

#include "hvxGuid.h"

// Per-thread notifications are not needed by anything in the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}

#define HVX_CONSOLE_DEFINE(Level)                   \
    void Console::Level(const char*, ...) {}        \
    void Console::Level(const wchar_t*, ...) {}     \
    void Console::Level(const std::string&, ...) {} \
    void Console::Level(const std::wstring&, ...) {}
HVX_CONSOLE_LEVELS(HVX_CONSOLE_DEFINE)
#undef HVX_CONSOLE_DEFINE

bool Console::ApplicationStopRequested()
{
    return false;
}

void Console::StaticInit() {}

void Console::StaticShutdown() {}

ProfilingSystem* ProfilingSystem::Get()
{
    return nullptr;
}

void ProfilingSystem::StaticInit() {}

void ProfilingSystem::StaticInit(const std::string&) {}

void ProfilingSystem::StaticShutdown() {}

void ProfilingSystem::Flush() {}
