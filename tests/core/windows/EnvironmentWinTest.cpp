// Environment variables and the command line of the Windows build.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "hvxIniFile.h"
#include "hvxPath.h"
#include "hvxProbeProcess.h"
#include "hvxWinTestSupport.h"

namespace {

using hvx::test::ScopedVariableW;

// Reads through the Win32 API directly, so tests see what the process environment really holds.
// Both a missing variable and a value of 256 or more characters (where the call returns the
// required size) give an empty string.
std::wstring SystemValue(const wchar_t* name)
{
    wchar_t buffer[256];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 256);
    return length < 256 ? std::wstring(buffer, length) : std::wstring();
}

// With the create flag false, a new variable is refused, but an existing one is overwritten, as
// the "2" write shows.
TEST(EnvironmentVariableWinTest, SetRespectsTheCreateFlag)
{
    ScopedVariableW gone(L"HVXW_NEW", nullptr);
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXW_NEW", "1", false));
    EXPECT_FALSE(EnvironmentVariable::ExistsA("HVXW_NEW"));
    std::string value = "kept";
    // On failure, the output argument is left untouched.
    EXPECT_FALSE(EnvironmentVariable::GetStringA("HVXW_NEW", &value));
    EXPECT_EQ("kept", value);

    EXPECT_TRUE(EnvironmentVariable::SetStringA("HVXW_NEW", "1", true));
    EXPECT_EQ(L"1", SystemValue(L"HVXW_NEW"));
    EXPECT_TRUE(EnvironmentVariable::SetStringW(L"HVXW_NEW", L"2", false));
    EXPECT_TRUE(EnvironmentVariable::GetStringA("HVXW_NEW", &value));
    EXPECT_EQ("2", value);
    EXPECT_TRUE(EnvironmentVariable::DeleteA("HVXW_NEW"));
    EXPECT_FALSE(EnvironmentVariable::ExistsW(L"HVXW_NEW"));
}

// A variable set to the empty string counts as existing, and reading it replaces what the output
// held.
TEST(EnvironmentVariableWinTest, EmptyValueExists)
{
    ScopedVariableW empty(L"HVXW_EMPTY", L"");
    EXPECT_TRUE(EnvironmentVariable::ExistsA("HVXW_EMPTY"));
    std::string value = "x";
    EXPECT_TRUE(EnvironmentVariable::GetStringA("HVXW_EMPTY", &value));
    EXPECT_EQ("", value);
    std::wstring wide = L"x";
    EXPECT_TRUE(EnvironmentVariable::GetStringW(L"HVXW_EMPTY", &wide));
    EXPECT_EQ(L"", wide);
}

TEST(EnvironmentVariableWinTest, RefusedArguments)
{
    ScopedVariableW v(L"HVXW_V", L"v");
    std::string value;
    std::vector<std::string> values;
    // Refused arguments are an empty name, a null output, an empty value or list, a non-UTF-8
    // value, and an over-long value.
    EXPECT_FALSE(EnvironmentVariable::GetStringA("", &value));
    EXPECT_FALSE(EnvironmentVariable::GetStringA("HVXW_V", nullptr));
    EXPECT_FALSE(EnvironmentVariable::GetArrayA("", &values));
    EXPECT_FALSE(EnvironmentVariable::GetArrayA("HVXW_V", nullptr));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("", "v", true));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXW_V", "", true));
    // 32767 characters is the longest value accepted; one more character is refused.
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXW_V", std::string(32768, 'x'), true));
    EXPECT_TRUE(EnvironmentVariable::SetStringA("HVXW_V", std::string(32767, 'x'), true));
    EXPECT_FALSE(EnvironmentVariable::SetArrayA("HVXW_V", {}, true));
    EXPECT_FALSE(EnvironmentVariable::SetStringA("HVXW_V", "\xff", true)) << "not UTF-8";
    EXPECT_FALSE(EnvironmentVariable::DeleteA(""));
}

// GetArrayA appends to the caller's list; GetArrayW replaces it, as on Linux.
TEST(EnvironmentVariableWinTest, ArraysUseSemicolonsNarrowAppendsWideReplaces)
{
    ScopedVariableW list(L"HVXW_LIST", nullptr);
    ASSERT_TRUE(EnvironmentVariable::SetArrayA("HVXW_LIST", {"a", "", "b"}, true));
    // The empty element is written as-is between separators.
    EXPECT_EQ(L"a;;b", SystemValue(L"HVXW_LIST"));

    std::vector<std::string> values = {"old"};
    ASSERT_TRUE(EnvironmentVariable::GetArrayA("HVXW_LIST", &values));
    // When reading back, the empty part is dropped and the new parts are appended after "old".
    EXPECT_EQ((std::vector<std::string>{"old", "a", "b"}), values);

    std::vector<std::wstring> wide = {L"old"};
    ASSERT_TRUE(EnvironmentVariable::SetArrayW(L"HVXW_LIST", {L"\u00e4", L"b;c"}, false));
    ASSERT_TRUE(EnvironmentVariable::GetArrayW(L"HVXW_LIST", &wide));
    // An element holding ';' is split into two when read back, and the earlier contents are
    // replaced.
    EXPECT_EQ((std::vector<std::wstring>{L"\u00e4", L"b", L"c"}), wide);

    std::vector<std::string> none;
    EXPECT_FALSE(EnvironmentVariable::GetArrayA("HVXW_MISSING", &none));
    EXPECT_TRUE(none.empty());
    std::vector<std::wstring> kept = {L"kept"};
    // A missing variable returns false and leaves the wide list as it was.
    EXPECT_FALSE(EnvironmentVariable::GetArrayW(L"HVXW_MISSING", &kept));
    EXPECT_EQ(std::vector<std::wstring>{L"kept"}, kept);
}

// Narrow text is UTF-8 in names and values, not the local code page.
TEST(EnvironmentVariableWinTest, NarrowTextIsUtf8)
{
    ScopedVariableW gone(L"HVXW_\u00c4", nullptr);
    ASSERT_TRUE(EnvironmentVariable::SetStringA("HVXW_\xc3\x84", "\xe2\x82\xac\xf0\x9f\x98\x80", true));
    // The narrow name and value arrive as UTF-16; the four-byte UTF-8 sequence becomes a surrogate
    // pair.
    EXPECT_EQ(L"\u20ac\xD83D\xDE00", SystemValue(L"HVXW_\u00c4"));
    std::string value;
    ASSERT_TRUE(EnvironmentVariable::GetStringA("HVXW_\xc3\x84", &value));
    EXPECT_EQ("\xe2\x82\xac\xf0\x9f\x98\x80", value);
}

// ---------------------------------------------------------------- command line

struct CommandLineCase {
    const wchar_t* arguments;
    // One line per name, sorted by name, followed by the result of looking up the switch given to
    // the probe.
    const char* expected;  // the probe's lines, name order
};

TEST(CommandLineWinTest, SwitchesAndValuesOfTheProcessCommandLine)
{
    // Cases show that a switch with no value is dropped, loose words go under the empty name with
    // the last one kept, quoted spaces are kept and empty arguments are skipped, a repeated switch
    // in another case keeps its first spelling with the later value, and non-ASCII text comes back
    // as UTF-8.
    const CommandLineCase cases[] = {
        {L"", ""},
        {L"/in a.txt /Out b.txt", "Out=b.txt\nin=a.txt\nfind:IN=a.txt\n"},
        {L"/verbose /in a.txt", "in=a.txt\nfind:IN=a.txt\n"},
        {L"x y", "=y\n"},
        {L"/in \"a b.txt\" \"\" /k v", "in=a b.txt\nk=v\nfind:IN=a b.txt\n"},
        {L"/in first /IN second", "in=second\nfind:IN=second\n"},
        {L"/ loose", "=loose\n"},
        {L"/name \u00e9\xD83D\xDE00", "name=\xc3\xa9\xf0\x9f\x98\x80\n"},
    };
    for (const CommandLineCase& c : cases) {
        hvx::test::ProbeProcess probe("cmdline", c.arguments, std::string(), "IN");
        ASSERT_TRUE(probe.Started());
        EXPECT_EQ(c.expected, probe.ReadAll()) << ConvertString_Wide_to_UTF8(c.arguments);
        // The probe must also exit cleanly for each command line.
        EXPECT_EQ(0u, probe.Wait());
    }
}

}  // namespace
