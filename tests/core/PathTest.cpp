/*
 * Exercises the path and process helpers: variable expansion and folder creation in EnsureFilePath
 * and EnsureFolderPath, generated file names, file deletion, sleeping, thread ids, environment
 * variables and the recursive file search. TempFolder gives each test its own folder, which its
 * destructor removes. ScopedEnv and ScopedUmask change process-wide state for the length of a
 * scope. Many checks confirm that a failed call leaves its in/out argument exactly as passed.
 * Blocks under !_WIN32 rely on POSIX calls, umask modes and /proc.
 */
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <stdlib.h>
#else
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hvxPath.h"
#include "hvxString.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // On any failure m_path stays empty, which tests check before use and which makes the
    // destructor skip removal.
    TempFolder()
    {
#if defined(_WIN32)
        // The process id plus a per-process counter keeps folder names distinct between processes
        // and between TempFolders in one run.
        static std::atomic<int> serial{0};
        const fs::path folder = fs::temp_directory_path() /
                                ("hvxPathTest." + std::to_string(_getpid()) + "." + std::to_string(++serial));
        std::error_code ec;
        if (fs::create_directory(folder, ec))
            m_path = folder.string();
#else
        // mkdtemp rewrites the XXXXXX in place and creates the folder with mode 0700, so the
        // string must be writable.
        std::string pattern = (fs::temp_directory_path() / "hvxPathTest.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
#endif
    }
    // remove_all takes an error_code so cleanup never throws from a destructor.
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

#if defined(_WIN32)
// _putenv_s changes the process environment, which the library reads; an
// empty value removes the variable.
class ScopedEnv {
public:
    // A null value is passed as an empty string, which removes the variable.
    ScopedEnv(const char* name, const char* value) : m_name(name) { _putenv_s(name, value ? value : ""); }
    // The destructor always removes the variable rather than restoring any earlier value.
    ~ScopedEnv() { _putenv_s(m_name.c_str(), ""); }

private:
    std::string m_name;
};
#else
class ScopedEnv {
public:
    // A null value means the variable must be absent during the test, not merely empty.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() { unsetenv(m_name.c_str()); }

private:
    std::string m_name;
};

class ScopedUmask {
public:
    // umask returns the previous mask, which is kept so the destructor can put it back.
    explicit ScopedUmask(mode_t mask) : m_old(umask(mask)) {}
    ~ScopedUmask() { umask(m_old); }

private:
    mode_t m_old;
};

// stat follows symbolic links, so a link to a folder also counts.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    // Masks to the permission, setuid, setgid and sticky bits so results compare with octal
    // literals such as 0755; 0 means stat failed.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
#endif

// Paths in these tests are UTF-8 on both systems.
void Touch(const std::string& path)
{
    // u8path reads the text as UTF-8 on both systems; the temporary stream is flushed and closed
    // at the end of the statement.
    std::ofstream(fs::u8path(path)) << "x";
}

}  // namespace

// "$NAME" expansion, POSIX folder modes and /proc belong to the Linux build;
// the Windows path completion and file names are tested in windows/.
#if !defined(_WIN32)

// --- variable expansion, seen through EnsureFilePath ---

struct ExpansionCase {
    // Used as the generated test name, so it must be a valid gtest identifier.
    const char* name;
    const char* input;     // below the temporary folder
    const char* expected;  // below the temporary folder
};

// Makes gtest print only the input path in failure messages instead of raw bytes.
void PrintTo(const ExpansionCase& c, std::ostream* os)
{
    *os << c.input;
}

// The ScopedEnv members are built before each test and removed after it, so every expansion case
// sees the same environment.
class PathExpansionTest : public ::testing::TestWithParam<ExpansionCase> {
protected:
    ScopedEnv m_set{"HVXT_SET", "set"};
    ScopedEnv m_unset{"HVXT_UNSET", nullptr};
    // Its value is itself a variable reference, to show that a value is not expanded a second
    // time.
    ScopedEnv m_outer{"HVXT_OUTER", "$HVXT_SET"};
    ScopedEnv m_dollar{"HVXT_DOLLAR", "a$b"};
    // The value is longer than its reference, so a scan that did not resume past the inserted text
    // would go wrong.
    ScopedEnv m_long{"HVXT_L", "a-much-longer-value"};
    // Set but empty, as distinct from HVXT_UNSET, which is absent.
    ScopedEnv m_empty{"HVXT_EMPTY", ""};
};

TEST_P(PathExpansionTest, ExpandsAndCreatesFolders)
{
    TempFolder tmp;
    ASSERT_FALSE(tmp.Path().empty());
    std::string path = tmp.Path() + "/" + GetParam().input;
    const std::string expected = tmp.Path() + "/" + GetParam().expected;
    // EnsureFilePath rewrites the path in place with variables expanded and creates the parent
    // folder, which the last check confirms.
    ASSERT_TRUE(EnsureFilePath(path)) << GetParam().input;
    EXPECT_EQ(expected, path);
    EXPECT_TRUE(IsFolder(fs::path(expected).parent_path().string()));
}

// From the rows: a name runs until a character such as '.', '-', '/' or '$'; an unset or longer
// unknown name expands to nothing; a '$' with no name after it disappears, so "$$HVXT_SET" gives
// "set".
INSTANTIATE_TEST_SUITE_P(
    Cases, PathExpansionTest,
    ::testing::Values(ExpansionCase{"SetVariable", "$HVXT_SET/f.log", "set/f.log"},
                      ExpansionCase{"UnsetVariable", "$HVXT_UNSET/f.log", "/f.log"},
                      ExpansionCase{"EmptyValue", "a$HVXT_EMPTY/f.log", "a/f.log"},
                      ExpansionCase{"NameEndsAtDot", "x/$HVXT_SET.d/f.log", "x/set.d/f.log"},
                      ExpansionCase{"LongerNameIsUnset", "$HVXT_SETtail/f.log", "/f.log"},
                      ExpansionCase{"DollarBeforeSlash", "lone$/f.log", "lone/f.log"},
                      ExpansionCase{"DoubleDollar", "$$HVXT_SET/f.log", "set/f.log"},
                      ExpansionCase{"DollarAlone", "$/f.log", "/f.log"},
                      // A value is inserted as it is, never expanded again.
                      ExpansionCase{"ValueNamesVariable", "$HVXT_OUTER/f.log", "$HVXT_SET/f.log"},
                      ExpansionCase{"ValueHoldsDollar", "$HVXT_DOLLAR/f.log", "a$b/f.log"},
                      ExpansionCase{"DollarValueThenVariable", "$HVXT_DOLLAR$HVXT_SET/f.log", "a$bset/f.log"},
                      // The scan resumes right after each inserted value.
                      ExpansionCase{"LongValueThenVariable", "$HVXT_L/$HVXT_SET/f.log",
                                    "a-much-longer-value/set/f.log"},
                      ExpansionCase{"SeveralInOnePath", "$HVXT_SET$HVXT_L/$HVXT_SET-$HVXT_SET.log",
                                    "seta-much-longer-value/set-set.log"},
                      ExpansionCase{"NoVariables", "no/vars/here.log", "no/vars/here.log"}),
    [](const ::testing::TestParamInfo<ExpansionCase>& info) { return std::string(info.param.name); });

// Expands a variable that holds the temporary folder and expects both missing folders to be
// created.
TEST(EnsureFilePathTest, CreatesEveryFolderOfTheFolderPart)
{
    TempFolder tmp;
    ScopedEnv home("HVXT_HOME", tmp.Path().c_str());
    std::string path = "$HVXT_HOME/logs/a/b.log";
    ASSERT_TRUE(EnsureFilePath(path));
    EXPECT_EQ(tmp.Path() + "/logs/a/b.log", path);
    EXPECT_TRUE(IsFolder(tmp.Path() + "/logs"));
    EXPECT_TRUE(IsFolder(tmp.Path() + "/logs/a"));
    // Only folders are created; the file itself is left for the caller.
    EXPECT_FALSE(fs::exists(tmp.Path() + "/logs/a/b.log"));
    // A second call finds everything in place.
    path = "$HVXT_HOME//logs///a/b.log";
    // Repeated slashes and folders that already exist still succeed.
    EXPECT_TRUE(EnsureFilePath(path));
}

// Paths whose folder part is empty, ".", ".." or the root need nothing created and come back
// unchanged.
TEST(EnsureFilePathTest, PlainFileNameCreatesNothing)
{
    for (const char* input : {"b.log", "./b.log", "../b.log", "/b.log"}) {
        std::string path = input;
        EXPECT_TRUE(EnsureFilePath(path)) << input;
        EXPECT_EQ(input, path);
    }
}

TEST(EnsureFilePathTest, LengthLimit)
{
    TempFolder tmp;
    const std::string base = tmp.Path() + "/";
    // The filler makes the total 4095: with a 24-character base, 4071 x's are added.
    std::string fits = base + std::string(4095 - base.size(), 'x');
    ASSERT_EQ(4095u, fits.size());
    EXPECT_TRUE(EnsureFilePath(fits));

    // One character more, 4096, is refused, and the path is not touched.
    const std::string tooLong = base + std::string(4096 - base.size(), 'x');
    std::string path = tooLong;
    EXPECT_FALSE(EnsureFilePath(path));
    EXPECT_EQ(tooLong, path);

    // The limit applies to the expanded text.
    ScopedEnv big("HVXT_BIG", std::string(4096, 'y').c_str());
    // The input is short, but HVXT_BIG alone expands to 4096 characters, so the call fails and the
    // unexpanded text is kept.
    const std::string shortInput = base + "$HVXT_BIG";
    path = shortInput;
    EXPECT_FALSE(EnsureFilePath(path));
    EXPECT_EQ(shortInput, path);
}

// A regular file standing where a folder is needed fails creation, whether it sits in the middle
// of the folder part or at its end.
TEST(EnsureFilePathTest, FileInTheWayFailsAndLeavesPath)
{
    TempFolder tmp;
    Touch(tmp.Path() + "/file");
    const std::vector<std::string> inputs = {
        tmp.Path() + "/file/sub/x.log",  // a file as a middle folder
        tmp.Path() + "/file/x.log",      // a file as the last folder
    };
    for (const std::string& input : inputs) {
        std::string path = input;
        EXPECT_FALSE(EnsureFilePath(path)) << input;
        EXPECT_EQ(input, path);
    }
    std::string folder = tmp.Path() + "/file";
    // EnsureFolderPath on an existing file also fails rather than accepting it.
    EXPECT_FALSE(EnsureFolderPath(folder));
}

TEST(EnsureFolderPathTest, CreatesWholePathAndAcceptsExisting)
{
    TempFolder tmp;
    ScopedEnv base("HVXT_BASE", tmp.Path().c_str());
    std::string path = "$HVXT_BASE/one/two/three";
    ASSERT_TRUE(EnsureFolderPath(path));
    EXPECT_EQ(tmp.Path() + "/one/two/three", path);
    EXPECT_TRUE(IsFolder(path));
    // A trailing slash on a folder that already exists is accepted.
    std::string again = tmp.Path() + "/one/two/three/";
    EXPECT_TRUE(EnsureFolderPath(again));

    // A folder that cannot be made leaves the argument as it was.
    ASSERT_EQ(0, chmod(tmp.Path().c_str(), 0500));
    const std::string blocked = "$HVXT_BASE/blocked/x";
    std::string p = blocked;
    if (geteuid() != 0) {  // root ignores the permission bits
        EXPECT_FALSE(EnsureFolderPath(p));
        EXPECT_EQ(blocked, p);
    }
    // Write permission comes back so TempFolder's destructor can delete the folders made above.
    chmod(tmp.Path().c_str(), 0700);
}

// Without a caller name, new folders get 0777 minus the umask; with a caller name, every folder
// created gets 0700, including outer ones such as logs and daily.
TEST(EnsureFolderPathTest, FolderModes)
{
    // The mask is set before TempFolder so that 022 applies to the folders made below.
    ScopedUmask mask(022);
    TempFolder tmp;
    std::string shared = tmp.Path() + "/shared/inner";
    ASSERT_TRUE(EnsureFolderPath(shared));
    EXPECT_EQ(0755u, ModeOf(tmp.Path() + "/shared"));
    EXPECT_EQ(0755u, ModeOf(shared));

    std::string logs = tmp.Path() + "/logs/KXVendrel";
    ASSERT_TRUE(EnsureFolderPath(logs, std::string("KXVendrel")));
    EXPECT_EQ(0700u, ModeOf(tmp.Path() + "/logs"));
    EXPECT_EQ(0700u, ModeOf(logs));

    std::string logFile = tmp.Path() + "/daily/KXVendrel/KXVendrel_2026.12.13.log";
    ASSERT_TRUE(EnsureFilePath(logFile, std::string("KXVendrel")));
    EXPECT_EQ(0700u, ModeOf(tmp.Path() + "/daily"));
    EXPECT_EQ(0700u, ModeOf(tmp.Path() + "/daily/KXVendrel"));
}

// A caller name is refused when it is empty, holds a slash, contains "..", contains '$' or holds a
// NUL; both functions then fail, leave the path unchanged and create nothing.
TEST(EnsureFilePathTest, CallerNamesThatAreNotPlainAreRefused)
{
    TempFolder tmp;
    // The last entry is built with an explicit length of 3, because a literal alone would end at
    // the NUL.
    const std::vector<std::string> refused = {
        "", "a/b", "/abs", "..", "../up", "a..b", "x/..", "$HOME", "a$", std::string("a\0b", 3),
    };
    for (const std::string& name : refused) {
        const std::string input = tmp.Path() + "/logs/" + name + "/" + name + ".log";
        std::string path = input;
        EXPECT_FALSE(EnsureFilePath(path, name)) << name;
        EXPECT_EQ(input, path);
        std::string folder = input;
        EXPECT_FALSE(EnsureFolderPath(folder, name)) << name;
        EXPECT_EQ(input, folder);
    }
    // No logs folder exists, so the name check runs before any folder is made.
    EXPECT_FALSE(fs::exists(tmp.Path() + "/logs"));

    // Spaces, single dots and a leading dot are allowed in a caller name.
    for (const std::string name : {"KXVendrel", "my log", "v1.2", ".hidden"}) {
        std::string path = tmp.Path() + "/logs/" + name + "/" + name + ".log";
        EXPECT_TRUE(EnsureFilePath(path, name)) << name;
    }

    // Invalid wide text must not turn into a traversal after conversion.
    std::wstring wpath = ConvertString_UTF8_to_Wide(tmp.Path()) + L"/w/x.log";
    const std::wstring before = wpath;
    // A name holding an unpaired surrogate is refused without touching the path, while a valid
    // non-ASCII name is accepted.
    EXPECT_FALSE(EnsureFilePath(wpath, std::wstring(L".\xD800.")));
    EXPECT_EQ(before, wpath);
    EXPECT_TRUE(EnsureFilePath(wpath, std::wstring(L"Gr\u00FC\u00DFe")));
}

// The wide overloads expand variables and return the result in wide form; the folders appear on
// disk under their UTF-8 names.
TEST(EnsureFilePathTest, WideFormsConvertAndExpand)
{
    TempFolder tmp;
    ScopedEnv base("HVXT_WBASE", tmp.Path().c_str());
    std::wstring path = L"$HVXT_WBASE/\u00FCber/\u65E5\u672C/f.log";
    ASSERT_TRUE(EnsureFilePath(path));
    EXPECT_EQ(ConvertString_UTF8_to_Wide(tmp.Path()) + L"/\u00FCber/\u65E5\u672C/f.log", path);
    EXPECT_TRUE(IsFolder(tmp.Path() + "/\xC3\xBC" "ber/\xE6\x97\xA5\xE6\x9C\xAC"));

    std::wstring folder = L"$HVXT_WBASE/\u00E9t\u00E9";
    ASSERT_TRUE(EnsureFolderPath(folder));
    EXPECT_TRUE(IsFolder(tmp.Path() + "/\xC3\xA9t\xC3\xA9"));

    Touch(tmp.Path() + "/plain");
    std::wstring blocked = L"$HVXT_WBASE/plain/x/y.log";
    EXPECT_FALSE(EnsureFilePath(blocked));
    // On failure, the unexpanded wide text is left as it was.
    EXPECT_EQ(L"$HVXT_WBASE/plain/x/y.log", blocked);
}

// --- file names ---

TEST(GenerateFileNameTest, Parts)
{
    // The running program's file name, taken from the /proc link to its executable.
    const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
    const std::string d = "[0-9]";
    // Six digit groups of 4, 2, 2, 2, 2 and 2 separated by '-' and one space, matching a time
    // stamp of fixed width.
    const std::string stamp = d + d + d + d + "-" + d + d + "-" + d + d + " " + d + d + "-" + d + d + "-" + d + d;
    struct Case {
        const char* prefix;
        bool withProgram;
        bool withTime;
        std::string pattern;  // shell wildcard
    };
    // Parts are joined with dots and the extension follows the last dot; an empty prefix leaves no
    // leading dot only when another part follows it, so a bare empty prefix gives ".txt".
    const Case cases[] = {
        {"log", false, false, "log.txt"},
        {"", false, false, ".txt"},
        {"log", true, false, "log." + program + ".txt"},
        {"", true, false, program + ".txt"},
        {"log", false, true, "log." + stamp + ".txt"},
        {"", false, true, stamp + ".txt"},
        {"log", true, true, "log." + program + "." + stamp + ".txt"},
    };
    for (const Case& c : cases) {
        const std::string name = GenerateFileNameA(c.prefix, "txt", c.withProgram, c.withTime);
        // fnmatch returns 0 on a match.
        EXPECT_EQ(0, fnmatch(c.pattern.c_str(), name.c_str(), 0)) << name << " !~ " << c.pattern;
    }
    // The wide form keeps non-ASCII prefix and extension text unchanged.
    EXPECT_EQ(L"\u00FCber.t\u00E9xt", GenerateFileNameW(L"\u00FCber", L"t\u00E9xt", false, false));
    EXPECT_EQ(ConvertString_UTF8_to_Wide("p." + program + ".e"), GenerateFileNameW(L"p", L"e", true, false));
}

#endif  // !_WIN32

// --- files, sleeping, threads ---

TEST(DeleteFileTest, RemovesOnlyWhatExists)
{
    TempFolder tmp;
    const std::string narrow = tmp.Path() + "/a.txt";
    const std::string wideUtf8 = tmp.Path() + "/\xC3\xA4.txt";
    Touch(narrow);
    Touch(wideUtf8);
    // Deleting returns true only when a file was actually removed; a second call on the same path
    // returns false.
    EXPECT_TRUE(hvxDeleteFileA(narrow.c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(narrow)));
    EXPECT_FALSE(hvxDeleteFileA(narrow.c_str()));
    const std::wstring wide = ConvertString_UTF8_to_Wide(wideUtf8);
    EXPECT_TRUE(hvxDeleteFileW(wide.c_str()));
    EXPECT_FALSE(fs::exists(fs::u8path(wideUtf8)));
    EXPECT_FALSE(hvxDeleteFileW(wide.c_str()));
    // A null path returns false in both forms.
    EXPECT_FALSE(hvxDeleteFileA(nullptr));
    EXPECT_FALSE(hvxDeleteFileW(nullptr));
}

// Milliseconds that hvxSleep(ms) took.
long long SleptMs(int ms)
{
    // steady_clock is used so changes to the wall clock cannot distort the measurement.
    const auto start = std::chrono::steady_clock::now();
    hvxSleep(ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Zero and negative times must return promptly; 500 ms leaves room for a slow machine.
TEST(SleepTest, NonPositiveTimesReturn)
{
    // A negative time read as an unsigned count would block for over an hour,
    // one read as its size for a second.
    for (int ms : {-1, -1000, INT_MIN, 0})
        EXPECT_LT(SleptMs(ms), 500) << ms;
    // A positive time is slept.
    for (int ms : {1, 30})
        EXPECT_GE(SleptMs(ms), ms);
}

TEST(ThreadIdTest, IdentifiesTheThreadNotTheProcess)
{
    // On Linux this is expected to be a per-thread id, equal to the process id only for the main
    // thread.
    const unsigned long mainId = hvxGetCurrentThreadId();
#if !defined(_WIN32)
    EXPECT_EQ(static_cast<unsigned long>(getpid()), mainId);  // the main thread's id is the pid
#endif
    // Atomics because both worker threads write while the main thread later reads.
    std::atomic<unsigned long> ids[2] = {{0}, {0}};
    std::atomic<int> ready{0};
    auto body = [&](int i) {
        ids[i] = hvxGetCurrentThreadId();
        ++ready;
        while (ready.load() < 2)  // both threads alive at once, so ids cannot be reused
            std::this_thread::yield();
    };
    std::thread a(body, 0), b(body, 1);
    a.join();
    b.join();
    EXPECT_NE(mainId, ids[0].load());
    EXPECT_NE(mainId, ids[1].load());
    // Two threads alive at the same time must get distinct ids.
    EXPECT_NE(ids[0].load(), ids[1].load());
}

// The Windows build reads the system's associations (windows/ShellWinTest.cpp).
#if !defined(_WIN32)
TEST(WindowsOnlyHelpersTest, DoNothingAndReturnFalse)
{
    // Neither output may be written by any of these calls on Linux.
    std::string out = "keep";
    std::wstring wout = L"keep";
    EXPECT_FALSE(hvxShellExecuteA("open", "x.txt", "edit"));
    EXPECT_FALSE(hvxShellExecuteW(L"open", L"x.txt", L"edit"));
    EXPECT_FALSE(hvxMimeTypeToExtensionA("text/plain", &out));
    EXPECT_FALSE(hvxMimeTypeToExtensionW(L"text/plain", &wout));
    EXPECT_FALSE(hvxOpenVerbTemplateFromExtensionA(".txt", &out));
    EXPECT_FALSE(hvxOpenVerbTemplateFromExtensionW(L".txt", &wout));
    EXPECT_FALSE(hvxOpenFileByMimeTypeA("text/plain", "x.txt", true));
    EXPECT_FALSE(hvxOpenFileByMimeTypeW(L"text/plain", L"x.txt", true));
    EXPECT_EQ("keep", out);
    EXPECT_EQ(L"keep", wout);
}
#endif  // !_WIN32

// --- environment ---

TEST(EnvironmentVariableTest, SetRespectsCreateFlag)
{
    // Starts with the variable absent so the create flag is tested from a known state.
    ScopedEnv x("HVXT_X", nullptr);
    EXPECT_FALSE(EnvironmentVariable::ExistsA("HVXT_X"));
    // With create false, setting a missing variable fails and does not create it.
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXT_X", "1", false));
    EXPECT_FALSE(EnvironmentVariable::ExistsA("HVXT_X"));
    EXPECT_TRUE(EnvironmentVariable::SetStringA("HVXT_X", "1", true));
    std::string value;
    EXPECT_TRUE(EnvironmentVariable::GetStringA("HVXT_X", &value));
    EXPECT_EQ("1", value);
    // With create false, an existing variable is overwritten.
    EXPECT_TRUE(EnvironmentVariable::SetStringA("HVXT_X", "2", false));
    EXPECT_TRUE(EnvironmentVariable::GetStringA("HVXT_X", &value));
    EXPECT_EQ("2", value);
    EXPECT_TRUE(EnvironmentVariable::DeleteA("HVXT_X"));
    EXPECT_FALSE(EnvironmentVariable::GetStringA("HVXT_X", &value));
    EXPECT_EQ("2", value);  // untouched on failure
}

// Empty names, null outputs, an empty value, an empty array and a name containing '=' are all
// refused.
TEST(EnvironmentVariableTest, RefusedArguments)
{
    ScopedEnv x("HVXT_Y", "v");
    std::string value;
    std::vector<std::string> values;
    EXPECT_FALSE(EnvironmentVariable::ExistsA(""));
    EXPECT_FALSE(EnvironmentVariable::GetStringA("", &value));
    EXPECT_FALSE(EnvironmentVariable::GetStringA("HVXT_Y", nullptr));
    EXPECT_FALSE(EnvironmentVariable::GetArrayA("HVXT_Y", nullptr));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("", "v", true));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXT_Y", "", true));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXT=Y", "v", true));  // the system refuses '='
    EXPECT_FALSE(EnvironmentVariable::SetArrayA("HVXT_Y", {}, true));
    EXPECT_FALSE(EnvironmentVariable::DeleteA(""));
    EXPECT_FALSE(EnvironmentVariable::GetStringW(L"HVXT_Y", nullptr));
}

// ':' separates items on Linux, ';' on Windows (tested in windows/).
#if !defined(_WIN32)
TEST(EnvironmentVariableTest, Arrays)
{
    // Empty items between or after separators are dropped when splitting.
    ScopedEnv x("HVXT_ARR", "a::b:");
    std::vector<std::string> values = {"old"};
    ASSERT_TRUE(EnvironmentVariable::GetArrayA("HVXT_ARR", &values));
    // GetArrayA appends to the vector, so "old" stays in front.
    EXPECT_EQ((std::vector<std::string>{"old", "a", "b"}), values);

    std::vector<std::wstring> wvalues = {L"old"};
    ASSERT_TRUE(EnvironmentVariable::GetArrayW(L"HVXT_ARR", &wvalues));
    // GetArrayW replaces the contents, so "old" is gone.
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), wvalues);

    ASSERT_TRUE(EnvironmentVariable::SetArrayA("HVXT_ARR", {"x", "y", "z"}, false));
    std::string joined;
    EnvironmentVariable::GetStringA("HVXT_ARR", &joined);
    // SetArrayA joins items with ':' into a single value.
    EXPECT_EQ("x:y:z", joined);

    ASSERT_TRUE(EnvironmentVariable::SetArrayW(L"HVXT_ARR", {L"\u00E4", L"b"}, false));
    std::wstring wjoined;
    ASSERT_TRUE(EnvironmentVariable::GetStringW(L"HVXT_ARR", &wjoined));
    EXPECT_EQ(L"\u00E4:b", wjoined);
    EXPECT_TRUE(EnvironmentVariable::ExistsW(L"HVXT_ARR"));
    EXPECT_TRUE(EnvironmentVariable::DeleteW(L"HVXT_ARR"));
    EXPECT_FALSE(EnvironmentVariable::ExistsW(L"HVXT_ARR"));
    // After DeleteW, setting without create fails again, as for a variable that never existed.
    EXPECT_FALSE(EnvironmentVariable::SetStringW(L"HVXT_ARR", L"v", false));
    EXPECT_TRUE(EnvironmentVariable::SetStringW(L"HVXT_ARR", L"v", true));
}

#endif  // !_WIN32

// --- file search ---

// Symbolic links and the POSIX search; the Windows search is not built yet.
#if !defined(_WIN32)

namespace {

// Records every reported path and checks the name passed alongside it; returning 1 asks the search
// to stop, 0 to continue.
class Collector : public IFoundFileReceiverA {
public:
    explicit Collector(bool stopAtFirst = false) : m_stopAtFirst(stopAtFirst) {}
    int OnFileFound(const std::string& path, const std::string& name) override
    {
        found.push_back(path);
        EXPECT_EQ(name, fs::path(path).filename().string());
        return m_stopAtFirst ? 1 : 0;
    }
    std::vector<std::string> found;

private:
    bool m_stopAtFirst;
};

// root/{a.txt, b.txt, c.log, .h.txt, loop -> root}, root/sub/{s1.txt, s2.txt}, root/sub/deep/d.txt
class FileFindTest : public ::testing::Test {
protected:
    // The loop link points back at root, so following links would never end.
    void SetUp() override
    {
        root = tmp.Path();
        fs::create_directories(root + "/sub/deep");
        for (const char* f : {"/a.txt", "/b.txt", "/c.log", "/.h.txt", "/sub/s1.txt", "/sub/s2.txt",
                              "/sub/deep/d.txt"})
            Touch(root + f);
        fs::create_directory_symlink(root, root + "/loop");
    }
    // Strips the root prefix so expectations can be written as fixed relative paths.
    static std::vector<std::string> Relative(const std::string& root, std::vector<std::string> paths)
    {
        for (std::string& p : paths)
            p = p.substr(root.size());
        return paths;
    }
    // Returns v.size() when s is absent, so an ordering check against a missing entry fails.
    static size_t IndexOf(const std::vector<std::string>& v, const std::string& s)
    {
        return static_cast<size_t>(std::find(v.begin(), v.end(), s) - v.begin());
    }
    TempFolder tmp;
    std::string root;
};

}  // namespace

// Depth 0 searches every level, '*' also matches names beginning with a dot, and a folder's files
// are reported before anything from its subfolders.
TEST_F(FileFindTest, DepthFirstFilesBeforeSubFolders)
{
    Collector all;
    // The root passed in is reported back unchanged by SearchRootDirectory.
    FileFindA find(&all, root, "*.txt", 0);
    EXPECT_EQ(root, find.SearchRootDirectory());
    find.Search();
    std::vector<std::string> found = Relative(root, all.found);
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<std::string>{"/.h.txt", "/a.txt", "/b.txt", "/sub/deep/d.txt", "/sub/s1.txt",
                                        "/sub/s2.txt"}),
              sorted);
    EXPECT_LT(IndexOf(found, "/b.txt"), IndexOf(found, "/sub/s1.txt"));
    EXPECT_LT(IndexOf(found, "/sub/s2.txt"), IndexOf(found, "/sub/deep/d.txt"));
}

// Depth 1 reaches one level of subfolders and depth 2 reaches two; '?' matches a single character,
// and matching is case-sensitive.
TEST_F(FileFindTest, MaxDepthLimitsAndLinksAreNotFollowed)
{
    struct Case {
        unsigned int depth;
        const char* pattern;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, "*.txt", {"/.h.txt", "/a.txt", "/b.txt", "/sub/s1.txt", "/sub/s2.txt"}},
        {2, "?.txt", {"/a.txt", "/b.txt", "/sub/deep/d.txt"}},
        {0, "loop", {"/loop"}},  // reported as an entry, never descended
        {0, "*.TXT", {}},
    };
    for (const Case& c : cases) {
        Collector collector;
        FileFindA(&collector, root, c.pattern, c.depth).Search();
        std::vector<std::string> found = Relative(root, collector.found);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(c.expected, found) << c.pattern << " depth " << c.depth;
    }
}

// Returning 1 stops the current folder only, so exactly one file is reported from each of root,
// sub and sub/deep, in that order.
TEST_F(FileFindTest, StopEndsOnlyTheCurrentFolder)
{
    Collector first(true);
    FileFindA(&first, root, "*.txt", 0).Search();
    std::vector<std::string> found = Relative(root, first.found);
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(std::string::npos, found[0].find("/sub"));
    EXPECT_EQ(0u, found[1].find("/sub/s"));
    EXPECT_EQ("/sub/deep/d.txt", found[2]);
}

TEST_F(FileFindTest, WorkingDirAndMissingRoot)
{
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(cwd, FileFindA::WorkingDir());
    Collector collector;
    // The constructor without a root searches the working directory.
    FileFindA here(&collector, "*.nothing-has-this", 1);
    EXPECT_EQ(cwd, here.SearchRootDirectory());
    // A missing root ends the search without reporting anything.
    FileFindA(&collector, root + "/missing", "*", 0).Search();
    EXPECT_TRUE(collector.found.empty());

    // The wide search exists only in the Windows build.
    class WCollector : public IFoundFileReceiverW {
    public:
        int OnFileFound(const std::wstring&, const std::wstring&) override { return ++calls; }
        int calls = 0;
    } wide;
    // On Linux the wide search reports nothing and WorkingDir returns an empty string.
    FileFindW(&wide, ConvertString_UTF8_to_Wide(root), L"*", 0).Search();
    EXPECT_EQ(0, wide.calls);
    EXPECT_TRUE(FileFindW::WorkingDir().empty());
}

#endif  // !_WIN32
