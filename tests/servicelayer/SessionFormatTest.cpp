#include <gtest/gtest.h>

#include <string>

#include "hvxSLFormat.h"

namespace {

TEST(SessionFormat, FormatStringGrowsToAnyLength)
{
    const std::string longText(5000, 'q');
    struct Case {
        std::string actual;
        std::string expected;
    } cases[] = {
        {FormatString("[%s]", "shortName"), "[shortName]"},
        {FormatString("%s", longText.c_str()), longText},
        {FormatString("%d-%s-%d", 1, longText.c_str(), 2), "1-" + longText + "-2"},
        {FormatString("%s FAILED", "GetTables"), "GetTables FAILED"},
        {FormatString("%s", ""), ""},
        {FormatString("%c", 'x'), "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The Windows C runtime's "C" locale writes a wide character below 256 as
// that byte instead of failing, so there is no formatter error to provoke.
#if !defined(_WIN32)
TEST(SessionFormat, FormatStringGivesEmptyTextOnFormatterError)
{
    // A wide character that the C locale cannot convert makes vsnprintf fail
    // on every try; the formatter must stop and report nothing.
    const wchar_t unconvertible[] = {static_cast<wchar_t>(0xE9), 0};
    EXPECT_EQ(FormatString("value %ls", unconvertible), "");
}
#endif

TEST(SessionFormat, FormatToFixedBufferCutsAt63Characters)
{
    const std::string longText(100, 'z');
    char buffer[64] = {};
    FormatToFixedBuffer(buffer, "%s", longText.c_str());
    EXPECT_EQ(std::string(buffer), longText.substr(0, 63));

    char number[64] = {};
    FormatToFixedBuffer(number, "%.17e", 0.1);
    EXPECT_STREQ(number, "1.00000000000000006e-01");
}

}  // namespace
