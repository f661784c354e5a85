// Crash dumps, the module list and the empty hooks of the Windows build. The
// crashes happen in hvxCoreProbe.exe ("crash" mode).

#include <gtest/gtest.h>

#include <windows.h>
#include <dbghelp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hvxGuid.h"
#include "hvxProbeProcess.h"
#include "hvxString.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::IsFolderW;
using hvx::test::ProbeProcess;
using hvx::test::TempFolderW;

const DWORD kNoDumpCode = 0xE0000001;
// "MDMP", the first four bytes of a minidump.
const ULONG32 kMinidumpSignature = 0x504d444d;

struct DumpFile {
    std::wstring name;
    std::string bytes;
};

// The files of a dump folder.
std::vector<DumpFile> DumpsIn(const std::wstring& folder)
{
    std::vector<DumpFile> dumps;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return dumps;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        DumpFile dump{entry.cFileName, std::string()};
        const HANDLE file = CreateFileW((folder + L"\\" + entry.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[65536];
        DWORD read = 0;
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            dump.bytes.append(buffer, read);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        dumps.push_back(dump);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return dumps;
}

// What a minidump says about itself: its type and the exception it holds.
struct DumpFacts {
    bool valid = false;
    unsigned long long type = 0;
    DWORD exceptionCode = 0;
    DWORD exceptionThread = 0;
};

DumpFacts ReadFacts(const std::string& bytes)
{
    DumpFacts facts;
    MINIDUMP_HEADER header;
    if (bytes.size() < sizeof(header))
        return facts;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.Signature != kMinidumpSignature)
        return facts;
    facts.valid = true;
    facts.type = header.Flags;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY directory;
        const size_t at = header.StreamDirectoryRva + i * sizeof(directory);
        if (at + sizeof(directory) > bytes.size())
            break;
        std::memcpy(&directory, bytes.data() + at, sizeof(directory));
        MINIDUMP_EXCEPTION_STREAM exception;
        if (directory.StreamType == ExceptionStream && directory.Location.Rva + sizeof(exception) <= bytes.size()) {
            std::memcpy(&exception, bytes.data() + directory.Location.Rva, sizeof(exception));
            facts.exceptionCode = exception.ExceptionRecord.ExceptionCode;
            facts.exceptionThread = exception.ThreadId;
        }
    }
    return facts;
}

// "CrashDump_YYYY.MM.DD.hh.mm.ss.dmp" within the interval, in UTC.
bool NamedForTheTime(const std::wstring& name, const SYSTEMTIME& before, const SYSTEMTIME& after)
{
    SYSTEMTIME stamp{};
    if (name.size() != 33 || name.compare(0, 10, L"CrashDump_") != 0 || name.compare(29, 4, L".dmp") != 0 ||
        swscanf(name.c_str() + 10, L"%4hu.%2hu.%2hu.%2hu.%2hu.%2hu", &stamp.wYear, &stamp.wMonth, &stamp.wDay,
                &stamp.wHour, &stamp.wMinute, &stamp.wSecond) != 6)
        return false;
    FILETIME start;
    FILETIME end;
    FILETIME at;
    SystemTimeToFileTime(&before, &start);
    SystemTimeToFileTime(&after, &end);
    if (!SystemTimeToFileTime(&stamp, &at))
        return false;
    // The name has whole seconds.
    ULARGE_INTEGER first{{start.dwLowDateTime, start.dwHighDateTime}};
    ULARGE_INTEGER last{{end.dwLowDateTime, end.dwHighDateTime}};
    ULARGE_INTEGER named{{at.dwLowDateTime, at.dwHighDateTime}};
    first.QuadPart -= first.QuadPart % 10000000ull;
    return named.QuadPart >= first.QuadPart && named.QuadPart <= last.QuadPart;
}

const unsigned long kSmallType = MiniDumpNormal | MiniDumpWithThreadInfo;
// What a host sets for more: not the whole memory, whose dump takes minutes
// under Wine; the type is handed on the same way.
const unsigned long kMoreType = MiniDumpWithFullMemoryInfo | MiniDumpWithHandleData | MiniDumpWithThreadInfo;

struct CrashCase {
    const char* name;
    const wchar_t* kind;
    const wchar_t* folder;      // below the temporary folder; "cwd:" for the current folder
    const wchar_t* dumpFolder;  // where the dump is expected, below the temporary folder
    DWORD exitCode;
    unsigned long dumpType;  // 0: no dump
    const char* output;
};

// One program run each, so that the runs (slow under Wine) can go side by side.
const CrashCase kCrashCases[] = {
    {"AccessViolation", L"access", L"dumps", L"dumps\\Dump", EXCEPTION_ACCESS_VIOLATION, kSmallType, "armed\n"},
    // Dumps below the current folder when no folder is set.
    {"NoFolder", L"access", L"cwd:", L"Dump", EXCEPTION_ACCESS_VIOLATION, kSmallType, "armed\n"},
    {"CodeWithoutDump", L"other", L"dumps", L"dumps\\Dump", kNoDumpCode, 0, "armed\n"},
    // The filter it replaced still gets the exception; left to the system, it
    // ends the process all the same.
    {"PreviousFilter", L"chained", L"dumps", L"dumps\\Dump", EXCEPTION_ACCESS_VIOLATION, kSmallType,
     "armed\nprevious\n"},
    // Installed twice, it does not hand the exception on to itself.
    {"InstalledTwice", L"twice", L"dumps", L"dumps\\Dump", EXCEPTION_ACCESS_VIOLATION, kSmallType, "armed\n"},
    // A folder that cannot be made keeps the one set before.
    {"FolderKept", L"keep", L"dumps", L"dumps\\Dump", EXCEPTION_ACCESS_VIOLATION, kSmallType, "armed\n"},
    // The type the host sets.
    {"HostDumpType", L"more", L"dumps", L"dumps\\Dump", EXCEPTION_ACCESS_VIOLATION, kMoreType, "armed\n"},
    {"StackOverflow", L"stack", L"dumps", L"dumps\\Dump", EXCEPTION_STACK_OVERFLOW, kSmallType, "armed\n"},
};

class CrashDumpWinTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashDumpWinTest, FaultsWriteASmallDumpAndEndTheProcess)
{
    const CrashCase& c = GetParam();
    // Wine ends a process whose main thread runs out of stack without calling
    // any filter.
    if (c.exitCode == EXCEPTION_STACK_OVERFLOW && hvx::test::RunningUnderWine())
        GTEST_SKIP() << "no filter for a stack overflow under Wine";

    TempFolderW tmp;
    ASSERT_FALSE(tmp.Path().empty());
    const std::wstring folder =
        std::wstring(c.folder) == L"cwd:" ? L"cwd:" + tmp.Path() : tmp.Path() + L"\\" + c.folder;
    if (std::wstring(c.kind) == L"keep") {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    }
    SYSTEMTIME before;
    SYSTEMTIME after;
    GetSystemTime(&before);
    std::string output;
    DWORD exitCode = 0;
    {
        ProbeProcess probe("crash", std::wstring(c.kind) + L" \"" + folder + L"\"");
        ASSERT_TRUE(probe.Started());
        output = probe.ReadAll();
        exitCode = probe.Wait();
    }
    GetSystemTime(&after);
    EXPECT_EQ(c.exitCode, exitCode);
    EXPECT_EQ(c.output, output);

    const std::vector<DumpFile> dumps = DumpsIn(tmp.Path() + L"\\" + c.dumpFolder);
    if (c.dumpType == 0) {
        EXPECT_TRUE(dumps.empty());
        EXPECT_FALSE(IsFolderW(tmp.Path() + L"\\" + c.dumpFolder));
        return;
    }
    ASSERT_EQ(1u, dumps.size());
    EXPECT_TRUE(NamedForTheTime(dumps[0].name, before, after)) << ConvertString_Wide_to_UTF8(dumps[0].name);
    const DumpFacts facts = ReadFacts(dumps[0].bytes);
    ASSERT_TRUE(facts.valid);
    EXPECT_EQ(c.dumpType, facts.type);
    EXPECT_EQ(c.exitCode, facts.exceptionCode);
    EXPECT_NE(0u, facts.exceptionThread);
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashDumpWinTest, ::testing::ValuesIn(kCrashCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashDumpSettingsWinTest, SmallDumpsByDefault)
{
    const unsigned long type = SystemUtils::CrashDump::GetDumpType();
    EXPECT_EQ(kSmallType, type);
    EXPECT_EQ(0u, type & (MiniDumpWithFullMemory | MiniDumpWithPrivateReadWriteMemory | MiniDumpWithDataSegs |
                          MiniDumpWithIndirectlyReferencedMemory));
    SystemUtils::CrashDump::SetDumpType(MiniDumpWithDataSegs);
    EXPECT_EQ(static_cast<unsigned long>(MiniDumpWithDataSegs), SystemUtils::CrashDump::GetDumpType());
    SystemUtils::CrashDump::SetDumpType(type);
}

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::wstring(path, length);
}

TEST(ModuleInfoWinTest, ListsTheProcessModulesWithTheirVersions)
{
    std::vector<hvxModuleInfo> modules(1);
    modules[0].moduleName = L"kept";
    PopulateModuleInfo(&modules);
    ASSERT_LT(3u, modules.size());
    EXPECT_EQ(L"kept", modules[0].moduleName);

    auto find = [&modules](const std::wstring& path) {
        return std::find_if(modules.begin(), modules.end(), [&path](const hvxModuleInfo& module) {
            return _wcsicmp(module.modulePath.c_str(), path.c_str()) == 0;
        });
    };
    HMODULE core = nullptr;
    const DWORD byAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    ASSERT_TRUE(GetModuleHandleExW(byAddress, reinterpret_cast<LPCWSTR>(&PopulateModuleInfo), &core));
    for (HMODULE module : {GetModuleHandleW(nullptr), core}) {
        const std::wstring path = ModulePath(module);
        const auto found = find(path);
        ASSERT_TRUE(found != modules.end()) << ConvertString_Wide_to_UTF8(path);
        EXPECT_EQ(path.substr(path.rfind(L'\\') + 1), found->moduleName);
        // The toolkit's files carry no version resource.
        EXPECT_FALSE(found->version.valid);
    }

    // The system's own DLLs do; the numbers are those of the file.
    const std::wstring kernel = ModulePath(GetModuleHandleW(L"kernel32.dll"));
    const auto found = find(kernel);
    ASSERT_TRUE(found != modules.end());
    ASSERT_TRUE(found->version.valid);
    DWORD unused = 0;
    std::vector<BYTE> block(GetFileVersionInfoSizeW(kernel.c_str(), &unused));
    ASSERT_TRUE(GetFileVersionInfoW(kernel.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(found->version.major) << 16 | found->version.minor);
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(found->version.build) << 16 | found->version.revision);

    PopulateModuleInfo(nullptr);
}

TEST(ProcessHooksWinTest, EmptyEntryPoints)
{
    EXPECT_FALSE(Console::ApplicationStopRequested());
    Console::StaticInit();
    Console::Info("%s %d", "text", 1);
    Console::Error(L"%ls", L"text");
    Console::Warning(std::string("%s"), "text");
    Console::Debug(std::wstring(L"plain"));
    Console::StaticShutdown();
    EXPECT_FALSE(Console::ApplicationStopRequested());

    ProfilingSystem::StaticInit();
    ProfilingSystem::StaticInit("profile.txt");
    EXPECT_EQ(nullptr, ProfilingSystem::Get());
    ProfilingSystem::Flush();
    ProfilingSystem::StaticShutdown();
    EXPECT_EQ(nullptr, ProfilingSystem::Get());
}

}  // namespace
