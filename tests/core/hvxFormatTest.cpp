// The core formatter behind every FormatString of the toolkit.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "hvxFormat.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

TEST(FormatStringV, FitsTextOfAnyLength)
{
    const std::string longText(5000, 'q');
    struct Case {
        std::string actual;
        std::string expected;
    } cases[] = {
        {Format("%s", ""), ""},
        // Exactly the first buffer less its terminating zero, and one more.
        {Format("%s%s%s%s%s", "abcd", "efgh", "ijkl", "mnop", "qrs"), "abcdefghijklmnopqrs"},
        {Format("%s%s%s%s%s", "abcd", "efgh", "ijkl", "mnop", "qrst"), "abcdefghijklmnopqrst"},
        // Later attempts format the same arguments again.
        {Format("%d-%s-%d", 1, longText.c_str(), 2), "1-" + longText + "-2"},
        // A zero byte ends the text.
        {Format("a%cb", 0), "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The Windows C runtime's "C" locale writes a wide character below 256 as
// that byte instead of failing, so there is no encoding error to provoke.
#if !defined(_WIN32)
TEST(FormatStringV, EncodingErrorGivesEmptyText)
{
    // A wide character the C locale cannot convert fails every attempt.
    const wchar_t unconvertible[] = {static_cast<wchar_t>(0xE9), 0};
    EXPECT_EQ(Format("value %ls", unconvertible), "");
}
#endif

}  // namespace
