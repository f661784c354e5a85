// Path completion of the Windows build: "%NAME%" references, absolute paths
// and folder creation; file names and file deletion.

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "hvxPath.h"
#include "hvxString.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::IsFileW;
using hvx::test::IsFolderW;
using hvx::test::ScopedVariableW;
using hvx::test::TempFolderW;
using hvx::test::TouchW;

struct ExpansionCase {
    // The input is appended after the base variable's reference, and the expected path is given
    // relative to the temporary folder.
    const wchar_t* input;     // after "%HVXW_BASE%\"
    const wchar_t* expected;  // below the temporary folder
};

class PathCompletionWinTest : public ::testing::Test {
protected:
    TempFolderW m_tmp;
    // Members are built in the order they are declared, so m_tmp already has its path when m_base
    // reads it. They are destroyed in reverse, so the variables are restored before the folder
    // goes.
    ScopedVariableW m_base{L"HVXW_BASE", m_tmp.Path().c_str()};
    ScopedVariableW m_set{L"HVXW_SET", L"set"};
    ScopedVariableW m_unset{L"HVXW_UNSET", nullptr};
    // This value itself holds a reference, so expanding it needs a second pass.
    ScopedVariableW m_outer{L"HVXW_OUTER", L"%HVXW_SET%\\inner"};
    ScopedVariableW m_percent{L"HVXW_PERCENT", L"50%"};
    ScopedVariableW m_empty{L"HVXW_EMPTY", L""};
};

TEST_F(PathCompletionWinTest, ExpandsReferencesAndCreatesTheFolders)
{
    ASSERT_FALSE(m_tmp.Path().empty());
    // Slashes turn into backslashes, and "." and ".." are folded away, as in a\..\b\.\c.txt
    // becoming b\c.txt. An empty variable expands to nothing (x, then y gives xy), and a "%"
    // inside a value stays literal.
    const ExpansionCase cases[] = {
        {L"%HVXW_SET%/logs/a.txt", L"set\\logs\\a.txt"},
        // References inside values are expanded too.
        {L"%HVXW_OUTER%\\f.log", L"set\\inner\\f.log"},
        // An unset variable stays as written and becomes a folder name.
        {L"%HVXW_UNSET%\\a.txt", L"%HVXW_UNSET%\\a.txt"},
        {L"lone%\\a.txt", L"lone%\\a.txt"},
        {L"%%\\a.txt", L"%%\\a.txt"},
        {L"x%HVXW_EMPTY%y\\a.txt", L"xy\\a.txt"},
        {L"%HVXW_PERCENT%\\a.txt", L"50%\\a.txt"},
        {L"a\\..\\b\\.\\c.txt", L"b\\c.txt"},
    };
    for (const ExpansionCase& c : cases) {
        std::wstring path = std::wstring(L"%HVXW_BASE%\\") + c.input;
        const std::wstring expected = m_tmp.Path() + L"\\" + c.expected;
        // EnsureFilePath rewrites the path in place to its full form and creates only the folders
        // above the file.
        ASSERT_TRUE(EnsureFilePath(path)) << ConvertString_Wide_to_UTF8(c.input);
        EXPECT_EQ(expected, path);
        EXPECT_TRUE(IsFolderW(expected.substr(0, expected.rfind(L'\\')))) << ConvertString_Wide_to_UTF8(c.input);
        EXPECT_FALSE(IsFileW(expected)) << "the file itself is not made";
    }
}

TEST_F(PathCompletionWinTest, ExpansionThatNeverEndsFails)
{
    // A self reference, a two-variable cycle and a value that grows with each pass must all fail,
    // and leave the path as it was, for both the file and the folder form.
    ScopedVariableW self(L"HVXW_SELF", L"%HVXW_SELF%");
    ScopedVariableW ping(L"HVXW_PING", L"%HVXW_PONG%");
    ScopedVariableW pong(L"HVXW_PONG", L"%HVXW_PING%");
    ScopedVariableW grow(L"HVXW_GROW", L"x%HVXW_GROW%");
    for (const wchar_t* reference : {L"%HVXW_SELF%", L"%HVXW_PING%", L"%HVXW_GROW%"}) {
        const std::wstring input = m_tmp.Path() + L"\\" + reference + L"\\a.txt";
        std::wstring path = input;
        EXPECT_FALSE(EnsureFilePath(path)) << ConvertString_Wide_to_UTF8(reference);
        EXPECT_EQ(input, path);
        std::wstring folder = input;
        EXPECT_FALSE(EnsureFolderPath(folder));
        EXPECT_EQ(input, folder);
    }
}

TEST_F(PathCompletionWinTest, FolderPathsEndWithABackslash)
{
    std::wstring folder = L"%HVXW_BASE%/one/two";
    ASSERT_TRUE(EnsureFolderPath(folder));
    // A folder result always ends with a backslash, and an existing folder counts as success.
    EXPECT_EQ(m_tmp.Path() + L"\\one\\two\\", folder);
    EXPECT_TRUE(IsFolderW(folder));

    std::wstring again = m_tmp.Path();
    ASSERT_TRUE(EnsureFolderPath(again)) << "an existing folder";
    EXPECT_EQ(m_tmp.Path() + L"\\", again);

    std::string narrow = ConvertString_Wide_to_UTF8(m_tmp.Path()) + "/three";
    ASSERT_TRUE(EnsureFolderPath(narrow));
    EXPECT_EQ(ConvertString_Wide_to_UTF8(m_tmp.Path()) + "\\three\\", narrow);
}

TEST_F(PathCompletionWinTest, RelativePathsFollowTheCurrentFolder)
{
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(m_tmp.Path().c_str()));
    std::wstring path = L"rel\\a.txt";
    const bool ok = EnsureFilePath(path);
    // The old folder is restored before asserting, for the same reason as in the search tests.
    SetCurrentDirectoryW(saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m_tmp.Path() + L"\\rel\\a.txt", path);
    EXPECT_TRUE(IsFolderW(m_tmp.Path() + L"\\rel"));
}

TEST_F(PathCompletionWinTest, FileInTheWayFailsAndLeavesThePath)
{
    TouchW(m_tmp.Path() + L"\\file");
    // A file standing where a folder is needed fails both for a direct child and for one deeper,
    // and the path is left as it was.
    for (const std::wstring& input : {m_tmp.Path() + L"\\file\\x.log", m_tmp.Path() + L"\\file\\sub\\x.log"}) {
        std::wstring path = input;
        EXPECT_FALSE(EnsureFilePath(path)) << ConvertString_Wide_to_UTF8(input);
        EXPECT_EQ(input, path);
    }
    std::wstring folder = m_tmp.Path() + L"\\file";
    EXPECT_FALSE(EnsureFolderPath(folder));
}

// Narrow text is UTF-8, not the local code page.
TEST_F(PathCompletionWinTest, NarrowPathsAreUtf8)
{
    const std::string base = ConvertString_Wide_to_UTF8(m_tmp.Path());
    std::string path = base + "\\\xc3\xbc" "ber\\\xe6\x97\xa5\\f.log";
    ASSERT_TRUE(EnsureFilePath(path));
    EXPECT_EQ(base + "\\\xc3\xbc" "ber\\\xe6\x97\xa5\\f.log", path);
    // The folder is checked under its wide name, which shows the narrow text was read as UTF-8.
    EXPECT_TRUE(IsFolderW(m_tmp.Path() + L"\\\u00fcber\\\u65e5"));

    std::string invalid = base + "\\\xff\\f.log";
    const std::string before = invalid;
    // A path that cannot be converted fails and is left byte for byte as it was.
    EXPECT_FALSE(EnsureFilePath(invalid));
    EXPECT_EQ(before, invalid);
}

TEST_F(PathCompletionWinTest, CallerNamesThatAreNotPlainAreRefused)
{
    // Each of these names is refused without touching the path, and none of the calls creates the
    // logs folder.
    for (const std::string name : {"a\\b", "c:x", "%HVXW_SET%", "a/b", "..", "$x", ""}) {
        const std::string input = ConvertString_Wide_to_UTF8(m_tmp.Path()) + "\\logs\\x.log";
        std::string path = input;
        EXPECT_FALSE(EnsureFilePath(path, name)) << name;
        EXPECT_EQ(input, path);
    }
    EXPECT_FALSE(IsFolderW(m_tmp.Path() + L"\\logs"));
    std::wstring path = m_tmp.Path() + L"\\logs\\KXVendrel\\x.log";
    EXPECT_TRUE(EnsureFilePath(path, std::wstring(L"KXVendrel")));
    EXPECT_TRUE(IsFolderW(m_tmp.Path() + L"\\logs\\KXVendrel"));
}

TEST(GenerateFileNameWinTest, Parts)
{
    // An empty base still keeps the dot before the extension. The third argument inserts the
    // running program's file name, and the fourth adds a time stamp that uses hyphens, because
    // Windows file names cannot hold colons.
    EXPECT_EQ(".txt", GenerateFileNameA("", "txt", false, false));
    EXPECT_EQ("trace.log", GenerateFileNameA("trace", "log", false, false));
    EXPECT_EQ("hvxCoreTests.exe.log", GenerateFileNameA("", "log", true, false));
    const std::string name = GenerateFileNameA("trace", "log", true, true);
    EXPECT_TRUE(std::regex_match(name, std::regex("trace\\.hvxCoreTests\\.exe\\.[0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                  "[0-9]{2}-[0-9]{2}-[0-9]{2}\\.log")))
        << name;
    EXPECT_EQ(L"\u00fcber.hvxCoreTests.exe.t\u00e9xt", GenerateFileNameW(L"\u00fcber", L"t\u00e9xt", true, false));
}

TEST(DeleteFileWinTest, NarrowNamesAreUtf8)
{
    TempFolderW tmp;
    const std::wstring wide = tmp.Path() + L"\\\u00e4\u20ac.txt";
    TouchW(wide);
    ASSERT_TRUE(IsFileW(wide));
    EXPECT_TRUE(hvxDeleteFileA(ConvertString_Wide_to_UTF8(wide).c_str()));
    EXPECT_FALSE(IsFileW(wide));
    // Deleting a file that no longer exists returns false.
    EXPECT_FALSE(hvxDeleteFileA(ConvertString_Wide_to_UTF8(wide).c_str()));
}

TEST(ThreadIdWinTest, IsTheSystemsThreadId)
{
    EXPECT_EQ(GetCurrentThreadId(), hvxGetCurrentThreadId());
}

}  // namespace
