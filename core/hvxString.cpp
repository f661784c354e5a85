/*
 * Supplies the Linux build of the Windows-named bounded formatters and of the UTF-8/wide
 * conversions, plus random token making for both systems. The wide formatters first rewrite the
 * format with WideFormatFixup, so that a bare %s reads a wide string, and then pass it to
 * vswprintf. Conversions go through Boost.Locale's utf_to_utf with the skip method, which drops
 * invalid sequences; the code-page conversions only return empty text here. MakeToken draws each
 * character uniformly from a 62-character alphabet, using a Mersenne Twister seeded once per call.
 */
#include "hvxString.h"

#include <cstdio>
#include <cwchar>
#include <random>

#if !defined(_WIN32)
#include <boost/locale/encoding_utf.hpp>
#endif

namespace {

// The Windows C library has its own bounded formatters, and the Windows
// build converts text with the system (windows/hvxStringWin.cpp).
#if !defined(_WIN32)

bool IsConversionLetter(wchar_t c)
{
    // A conversion letter ends a directive; 'm' and '%' are included so that "%m" and "%%" close
    // one too.
    switch (c) {
    case L'd': case L'i': case L'o': case L'u': case L'x': case L'X':
    case L'e': case L'E': case L'f': case L'F': case L'g': case L'G':
    case L'a': case L'A': case L'c': case L'C': case L'p': case L'n':
    case L'm': case L'%':
        return true;
    default:
        return false;
    }
}

bool IsLengthModifier(wchar_t c)
{
    return c == L'h' || c == L'j' || c == L'l' || c == L'L' || c == L'z' || c == L't';
}

// Gives a wide format the Windows meaning: a bare %s (or %S) is a wide string.
std::wstring WideFormatFixup(const wchar_t* format)
{
    std::wstring out;
    if (!format)
        return out;
    // inside is true between a '%' and its conversion letter, and previous holds the character
    // before the current one. Traced: "%5s" becomes "%5ls", while "%hs" and "%ls" stay as written.
    // "%%s" also stays, because the second '%' ends the directive.
    bool inside = false;
    wchar_t previous = 0;
    for (const wchar_t* p = format; *p; ++p) {
        const wchar_t c = *p;
        if (!inside) {
            out += c;
            inside = (c == L'%');
        } else if (c == L's' || c == L'S') {
            // An explicit modifier is kept, so "%hs" still names a narrow string.
            if (!IsLengthModifier(previous))
                out += L'l';
            out += c;
            inside = false;
        } else {
            out += c;
            if (IsConversionLetter(c))
                inside = false;
        }
        previous = c;
    }
    return out;
}

#endif  // !_WIN32

const char kTokenAlphabetA[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const wchar_t kTokenAlphabetW[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

template <class String, class Char>
String MakeToken(unsigned long length, const Char* alphabet)
{
    // A new device and generator are made on every call.
    std::random_device device("default");
    std::mt19937 generator(device());
    // The values 0..61 index the 62 characters of each alphabet, before its terminating zero, so
    // both alphabets must keep exactly that length.
    std::uniform_int_distribution<int> pick(0, 61);
    String token;
    token.reserve(length);
    for (unsigned long i = 0; i < length; ++i)
        token += alphabet[pick(generator)];
    return token;
}

}  // namespace

#if !defined(_WIN32)

extern "C" {

int sprintf_s(char* buffer, unsigned long size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most size characters, the terminator included, and returns the full
    // length even when the text was cut.
    const int result = vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

int _vsnwprintf(wchar_t* buffer, unsigned long size, const wchar_t* format, va_list args)
{
    const std::wstring fixed = WideFormatFixup(format);
    // fixed stays alive until vswprintf returns, which gives a negative value when the text did
    // not fit in size.
    return vswprintf(buffer, size, fixed.c_str(), args);
}

int swprintf_s(wchar_t* buffer, unsigned long size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = _vsnwprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

}  // extern "C"

std::wstring ConvertString_UTF8_to_Wide(const std::string& text)
{
    // The skip method drops invalid sequences instead of throwing.
    return boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::skip);
}

std::string ConvertString_Wide_to_UTF8(const std::wstring& text)
{
    return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

std::wstring ConvertString_UTF8_to_UTF16(const std::string&)
{
    return std::wstring();
}

std::string ConvertString_UTF16_to_UTF8(const std::wstring&)
{
    return std::string();
}

std::wstring ConvertString_ASCII_to_UTF8(const std::string&)
{
    return std::wstring();
}

std::wstring ConvertString_LATIN1_to_UTF8(const std::string&)
{
    return std::wstring();
}

#endif  // !_WIN32

std::string MakeTokenA(unsigned long length)
{
    return MakeToken<std::string>(length, kTokenAlphabetA);
}

std::wstring MakeTokenW(unsigned long length)
{
    return MakeToken<std::wstring>(length, kTokenAlphabetW);
}
