#pragma once

// Text formatting and narrow/wide conversion of the core library.
// Narrow text is UTF-8 in std::string; wide text is std::wstring (UTF-32 on
// Linux, UTF-16 on Windows).

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <string>

#if defined(_WIN32)
#include <stdio.h>
#include <string.h>
#else
#include <strings.h>
#endif

#include "hvxCoreExport.h"

#if !defined(_WIN32)
// The Windows C library's bounded formatters, supplied under their Windows
// names so that shared sources format text the same way on both systems.
extern "C" {
// Returns the length the complete text has, also when it was cut to size.
HVXCORE_API int sprintf_s(char* buffer, unsigned long size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// In a wide format a plain "%s" (or "%S") is a wide string, as on Windows;
// "%hs" is a narrow one. Returns -1 when the text did not fit.
HVXCORE_API int swprintf_s(wchar_t* buffer, unsigned long size, const wchar_t* format, ...);
HVXCORE_API int _vsnwprintf(wchar_t* buffer, unsigned long size, const wchar_t* format, va_list args);
}
#endif

// UTF-8 <-> wide text; invalid input (malformed UTF-8, surrogates, code
// points above U+10FFFF) is dropped and the rest converted. The Windows build
// converts through the system, which puts U+FFFD in place of invalid input.
HVXCORE_API std::wstring ConvertString_UTF8_to_Wide(const std::string& text);
HVXCORE_API std::string ConvertString_Wide_to_UTF8(const std::wstring& text);

// Code-page conversions; they convert only in the Windows build and return
// empty text elsewhere. Invalid input (malformed UTF-8, an unpaired
// surrogate, a byte above 0x7F for ASCII) gives empty text. The ASCII and
// Latin-1 forms return wide text despite their names.
HVXCORE_API std::wstring ConvertString_UTF8_to_UTF16(const std::string& text);
HVXCORE_API std::string ConvertString_UTF16_to_UTF8(const std::wstring& text);
HVXCORE_API std::wstring ConvertString_ASCII_to_UTF8(const std::string& text);
HVXCORE_API std::wstring ConvertString_LATIN1_to_UTF8(const std::string& text);

// Random text of `length` characters from [0-9A-Za-z], freshly seeded from
// the system random device; throws std::runtime_error when it cannot be opened.
HVXCORE_API std::string MakeTokenA(unsigned long length);
HVXCORE_API std::wstring MakeTokenW(unsigned long length);

// Hash of narrow text that ignores ASCII letter case. Long keys are sampled
// at about ten positions, so a long key hashes as fast as a short one.
struct StringAHashI {
    size_t operator()(const std::string& key) const
    {
        const uint64_t len = key.size();
        const uint64_t step = len / 10 + 1;
        uint64_t h = 0x811C9DC5ull;
        for (uint64_t p = 0; p < len; p += step) {
            h *= 0x01000193ull;
            // tolower needs a value of unsigned char; the result is then read
            // as a signed byte so stored hash values stay what they were.
            const int lower = std::tolower(static_cast<unsigned char>(key[p]));
            h ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(lower)));
        }
        return static_cast<size_t>(h);
    }
};

// Equality that ignores ASCII letter case; matches StringAHashI.
struct StringACompareI {
    bool operator()(const std::string& a, const std::string& b) const
    {
#if defined(_WIN32)
        return _stricmp(a.c_str(), b.c_str()) == 0;
#else
        return strcasecmp(a.c_str(), b.c_str()) == 0;
#endif
    }
};
