/*
 * Tests the string helpers. It covers wide formatting through swprintf_s and _vsnwprintf, narrow
 * sprintf_s, and conversion between UTF-8 and wide strings. It also covers the random token makers
 * and the case-insensitive hash and compare functors for std::string keys. Behaviour that differs
 * between the Windows C library and other systems sits behind _WIN32 checks. Each table of cases
 * carries a label, or prints its input, so a failing row can be identified.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "hvxString.h"

namespace {

// Formats into a fixed 64-character buffer. A negative result turns into the text "<failed>", so a
// failure shows as a mismatched string rather than a crash.
template <class... Args>
std::wstring WideFormat(const wchar_t* format, Args... args)
{
    wchar_t buffer[64];
    const int n = swprintf_s(buffer, 64, format, args...);
    if (n < 0)
        return L"<failed>";
    // Uses the returned count rather than the terminating zero to size the result.
    return std::wstring(buffer, static_cast<size_t>(n));
}

// Variadic wrapper so the tests can reach the va_list form, _vsnwprintf.
int CallVsnwprintf(wchar_t* buffer, unsigned long size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = _vsnwprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

struct WideCase {
    const char* label;
    std::wstring actual;
    std::wstring expected;
};

TEST(WideFormatTest, PlainSIsAWideStringAndEverythingElseIsLeftAlone)
{
    // In these wide formats a plain %s takes a wide string and %hs a narrow one. Precision applies
    // before width: "%5.2s" of "abcdef" keeps "ab" and pads it to five as "   ab".
    const WideCase cases[] = {
        {"%s=%d", WideFormat(L"%s=%d", L"abc", 5), L"abc=5"},
        {"%hs narrow", WideFormat(L"%hs", "narrow"), L"narrow"},
        {"%ls wide", WideFormat(L"%ls", L"wide"), L"wide"},
#if !defined(_WIN32)
        // The Windows C library reads %S in a wide format as a narrow string.
        {"%S wide", WideFormat(L"%S", L"wide"), L"wide"},
#endif
        {"%c%s", WideFormat(L"%c%s", L'x', L"yz"), L"xyz"},
        {"%5.2s", WideFormat(L"%5.2s", L"abcdef"), L"   ab"},
        {"%-6s|", WideFormat(L"%-6s|", L"ab"), L"ab    |"},
        {"%*s", WideFormat(L"%*s", 4, L"ab"), L"  ab"},
        {"100%% sure", WideFormat(L"100%% sure"), L"100% sure"},
        {"%%s is text", WideFormat(L"%%s"), L"%s"},
        {"%d%%%s", WideFormat(L"%d%%%s", 7, L"x"), L"7%x"},
        {"%lld %s", WideFormat(L"%lld %s", 1099511627776LL, L"x"), L"1099511627776 x"},
        {"%zu%s", WideFormat(L"%zu%s", static_cast<size_t>(3), L"x"), L"3x"},
        {"%.1f%s", WideFormat(L"%.1f%s", 1.5, L"x"), L"1.5x"},
        {"%x%s%X", WideFormat(L"%x%s%X", 255u, L"-", 255u), L"ff-FF"},
        {"non-ASCII", WideFormat(L"<%s>", L"\u00e9\U0001F600"), L"<\u00e9\U0001F600>"},
        {"%s%hs%s", WideFormat(L"%s%hs%s", L"a", "b", L"c"), L"abc"},
        {"empty", WideFormat(L""), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.label;
}

TEST(WideFormatTest, ArgumentListFormMatches)
{
    wchar_t buffer[32];
    // "path/12" is seven characters; the count excludes the terminating zero.
    EXPECT_EQ(CallVsnwprintf(buffer, 32, L"%s/%d", L"path", 12), 7);
    EXPECT_EQ(std::wstring(buffer), L"path/12");
}

TEST(WideFormatTest, TextThatDoesNotFitGivesMinusOne)
{
    wchar_t buffer[4];
    // Six characters plus the terminator cannot fit in four, so both forms return -1. Three
    // characters plus the terminator fit exactly, and the next check returns 3.
    EXPECT_EQ(swprintf_s(buffer, 4, L"%s", L"abcdef"), -1);
    EXPECT_EQ(CallVsnwprintf(buffer, 4, L"%s", L"abcdef"), -1);
    EXPECT_EQ(swprintf_s(buffer, 4, L"%s", L"abc"), 3);
    EXPECT_EQ(std::wstring(buffer), L"abc");
}

// Cutting to size is the Linux stand-in's; the Windows C library's
// sprintf_s refuses text that does not fit.
#if !defined(_WIN32)
TEST(NarrowFormatTest, CutsToSizeAndReturnsTheFullLength)
{
    char buffer[4];
    // The return value is the full length, 6, while the buffer holds only the first three
    // characters and the terminator.
    EXPECT_EQ(sprintf_s(buffer, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(buffer, "abc");

    char big[64];
    // "x=-3 2.50" is nine characters, which fits, so the full length and the text both come back.
    EXPECT_EQ(sprintf_s(big, sizeof(big), "%s=%d %.2f", "x", -3, 2.5), 9);
    EXPECT_STREQ(big, "x=-3 2.50");
}

#endif  // !_WIN32

TEST(UTFConversionTest, RoundTripsValidText)
{
    // Each row must convert in both directions. The last row checks that an embedded zero survives
    // because both strings are built with an explicit length.
    const struct {
        std::string narrow;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xc3\xa9t\xc3\xa9", L"\u00e9t\u00e9"},
        {"\xe2\x82\xac", L"\u20ac"},
        {"\xf0\x9f\x98\x80!", L"\U0001F600!"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertString_UTF8_to_Wide(c.narrow), c.wide) << c.narrow;
        EXPECT_EQ(ConvertString_Wide_to_UTF8(c.wide), c.narrow) << c.narrow;
    }
}

// The Windows build converts through the system, which puts U+FFFD in place
// of invalid input, and its code-page conversions convert (windows/).
#if !defined(_WIN32)
TEST(UTFConversionTest, InvalidInputIsDroppedAndTheRestConverted)
{
    const struct {
        std::string narrow;
        std::wstring wide;
    } toWide[] = {
        {"a\xff" "b", L"ab"},
        {"a\xc3", L"a"},
        {"\x80x", L"x"},
        {"a\xed\xa0\x80" "b", L"ab"},  // encoded surrogate
    };
    for (const auto& c : toWide)
        EXPECT_EQ(ConvertString_UTF8_to_Wide(c.narrow), c.wide);

    const struct {
        std::wstring wide;
        std::string narrow;
    } toNarrow[] = {
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", "ab"},
        {std::wstring(L"a") + wchar_t(0x110000) + L"b", "ab"},
    };
    for (const auto& c : toNarrow)
        EXPECT_EQ(ConvertString_Wide_to_UTF8(c.wide), c.narrow);
}

TEST(UTFConversionTest, CodePageConversionsAreEmptyOnThisSystem)
{
    // Off Windows each of these conversions returns an empty string whatever the input.
    EXPECT_EQ(ConvertString_UTF8_to_UTF16("abc"), L"");
    EXPECT_EQ(ConvertString_UTF16_to_UTF8(L"abc"), "");
    EXPECT_EQ(ConvertString_ASCII_to_UTF8("abc"), L"");
    EXPECT_EQ(ConvertString_LATIN1_to_UTF8("abc"), L"");
}

#endif  // !_WIN32

// Sixty-two characters in ASCII order, so a set of the token's characters starts at '0' and ends
// at 'z'.
const std::string kTokenAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

TEST(MakeTokenTest, LengthAndAlphabet)
{
    // Length 0 must give an empty token, and every character of either form must come from the
    // alphabet.
    for (unsigned long length : {0ul, 1ul, 16ul, 100ul}) {
        const std::string token = MakeTokenA(length);
        EXPECT_EQ(token.size(), length);
        EXPECT_EQ(token.find_first_not_of(kTokenAlphabet), std::string::npos) << token;

        const std::wstring wide = MakeTokenW(length);
        EXPECT_EQ(wide.size(), length);
        // Each wide character is narrowed before the lookup, so only single-byte values can match.
        for (wchar_t c : wide)
            EXPECT_NE(kTokenAlphabet.find(static_cast<char>(c)), std::string::npos);
    }
    // Two random 16-character tokens are expected to differ; a repeat would mean the generator
    // gave the same sequence twice.
    EXPECT_NE(MakeTokenA(16), MakeTokenA(16));
    EXPECT_NE(MakeTokenW(16), MakeTokenW(16));
}

TEST(MakeTokenTest, DrawsFromTheWholeAlphabet)
{
    // 5000 draws miss one of 62 characters with a chance of about 1e-33.
    const std::string token = MakeTokenA(5000);
    // If all 62 characters appear, the set's size equals the alphabet's.
    const std::set<char> seen(token.begin(), token.end());
    EXPECT_EQ(seen.size(), kTokenAlphabet.size());
    EXPECT_EQ(*seen.begin(), '0');
    EXPECT_EQ(*seen.rbegin(), 'z');
}

// Pins exact hash values, so any change to the algorithm fails here. Upper and lower case of an
// ASCII key must give the same value.
TEST(StringAHashITest, KnownValues)
{
    const struct {
        std::string key;
        uint64_t hash;
    } cases[] = {
        {"", 0x811c9dc5ull},
        {"a", 0x811d69050c5d7eull},
        {"A", 0x811d69050c5d7eull},
        {"Content-Type", 0x7b156d6e35bfb921ull},
        {"content-type", 0x7b156d6e35bfb921ull},
        {"abcdefghi", 0xd0fa3397dc4b0466ull},
        {"abcdefghij", 0x829e6d7f8c1544ceull},
        {"The quick brown fox jumps over the lazy dog", 0x3ed79732d7a06c34ull},
        // Bytes of 0x80 and above are read as negative and widened with their sign.
        {"\xc3\xa9t\xc3\xa9", 0x61d44e12bebb7c97ull},
        {"\xff", 0xff7ee296faf3a2e0ull},
    };
    StringAHashI hash;
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint64_t>(hash(c.key)), c.hash) << c.key;
}

TEST(StringAHashITest, LongKeysAreSampled)
{
    StringAHashI hash;
    // Ten characters are sampled every second position: the last one is skipped.
    EXPECT_EQ(hash("abcdefghij"), hash("abcdefghiX"));
    // Changing the first character changes the hash, so the sampling includes it.
    EXPECT_NE(hash("abcdefghij"), hash("Xbcdefghij"));
    // At nine characters the last character still changes the hash.
    EXPECT_NE(hash("abcdefghi"), hash("abcdefghX"));
}

// Letters are folded only in the ASCII range. The two-byte encodings of the lower and upper
// accented letter differ, so they compare unequal.
TEST(StringACompareITest, FoldsOnlyAsciiLetters)
{
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {"Content-Type", "CONTENT-type", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"a", "b", false},
        {"\xc3\xa9", "\xc3\x89", false},  // é and É: not ASCII
        {"WWW-Authenticate", "www-authenticate", true},
    };
    StringACompareI equal;
    StringAHashI hash;
    for (const auto& c : cases) {
        EXPECT_EQ(equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // Keys that compare equal must also hash equal, or an unordered container could place them
        // in different buckets.
        if (c.equal) {
            EXPECT_EQ(hash(c.a), hash(c.b)) << c.a;
        }
    }
}

TEST(StringACompareITest, KeysAHashTableWithoutRegardToCase)
{
    // With both functors, keys differing only in case name one entry: "CONTENT-LENGTH" overwrites
    // the value stored under "Content-Length", leaving two entries.
    std::unordered_map<std::string, int, StringAHashI, StringACompareI> table;
    table["Content-Length"] = 1;
    table["Host"] = 2;
    table["CONTENT-LENGTH"] = 3;
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("content-length"), 3);
    EXPECT_EQ(table.count("hOsT"), 1u);
    EXPECT_EQ(table.count("Hosts"), 0u);
}

}  // namespace
