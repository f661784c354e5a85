// Text conversion through the system's code pages.

#include <gtest/gtest.h>

#include <string>

#include "hvxString.h"

namespace {

const std::wstring kGrinning = L"\xD83D\xDE00";  // U+1F600 as a surrogate pair

TEST(CodePageConversionTest, Utf8AndUtf16)
{
    // Each row pairs UTF-8 bytes with the UTF-16 they must give, covering one-, two-, three- and
    // four-byte sequences; the last row holds an embedded NUL, so lengths must come from the
    // strings and not from a terminator.
    const struct {
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"abc", L"abc"},
        {"\xc3\xa9t\xc3\xa9", L"\u00e9t\u00e9"},
        {"\xe2\x82\xac", L"\u20ac"},
        {"\xf0\x9f\x98\x80!", kGrinning + L"!"},
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.utf16, ConvertString_UTF8_to_UTF16(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, ConvertString_UTF16_to_UTF8(c.utf16)) << c.utf8;
        // The library's own narrow/wide conversion is the same on valid text.
        EXPECT_EQ(c.utf16, ConvertString_UTF8_to_Wide(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, ConvertString_Wide_to_UTF8(c.utf16)) << c.utf8;
    }
    // Empty input gives empty output, the same value the strict forms return for invalid input.
    EXPECT_EQ(L"", ConvertString_UTF8_to_UTF16(""));
    EXPECT_EQ("", ConvertString_UTF16_to_UTF8(L""));
}

TEST(CodePageConversionTest, InvalidInputGivesEmptyText)
{
    // A lone 0xFF, a sequence cut short, a stray continuation byte, and an encoded surrogate.
    for (const std::string& bad : {std::string("a\xff" "b"), std::string("a\xc3"), std::string("\x80x"),
                                   std::string("a\xed\xa0\x80" "b")})
        EXPECT_EQ(L"", ConvertString_UTF8_to_UTF16(bad)) << bad;

    const std::wstring high(1, wchar_t(0xD83D));
    const std::wstring low(1, wchar_t(0xDE00));
    // A lone high half, a lone low half, and a pair in the wrong order.
    for (const std::wstring& bad : {L"a" + high + L"b", L"a" + low, high, low + high})
        EXPECT_EQ("", ConvertString_UTF16_to_UTF8(bad));
}

TEST(CodePageConversionTest, LenientFormsReplaceInvalidInput)
{
    // Each bad unit becomes U+FFFD, whose UTF-8 form is EF BF BD, and the text around it is kept.
    EXPECT_EQ(L"a\xFFFD" L"b", ConvertString_UTF8_to_Wide("a\xff" "b"));
    EXPECT_EQ("a\xef\xbf\xbd" "b", ConvertString_Wide_to_UTF8(std::wstring(L"a") + wchar_t(0xD800) + L"b"));
}

TEST(CodePageConversionTest, SingleByteCodePages)
{
    EXPECT_EQ(L"abc ~", ConvertString_ASCII_to_UTF8("abc ~"));
    EXPECT_EQ(L"", ConvertString_ASCII_to_UTF8(""));
    // Any byte above 0x7F empties the whole result.
    for (const char* notAscii : {"caf\xe9", "\x80", "a\xff"})
        EXPECT_EQ(L"", ConvertString_ASCII_to_UTF8(notAscii)) << "not folded onto a letter";

    std::string every;
    std::wstring expected;
    // Latin-1 maps byte b to code point b, so the expected text is the same values widened.
    for (int b = 1; b < 256; ++b) {
        every += static_cast<char>(b);
        expected += static_cast<wchar_t>(b);
    }
    EXPECT_EQ(expected, ConvertString_LATIN1_to_UTF8(every));
    EXPECT_EQ(L"caf\u00e9", ConvertString_LATIN1_to_UTF8("caf\xe9"));
}

}  // namespace
