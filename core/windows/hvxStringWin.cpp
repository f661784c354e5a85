// Windows build of the text conversions: through the system's code pages, so
// UTF-16 surrogate pairs convert as one character.

#include "hvxString.h"

#include <climits>

#include <windows.h>

namespace {

const UINT kCodePageAscii = 20127;
const UINT kCodePageLatin1 = 28591;

// Asks for the length of the result, then converts into a buffer of exactly
// that length; empty text for empty or invalid input.
std::wstring ToWide(UINT codePage, DWORD flags, const std::string& text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, flags, text.data(), size, &out[0], length) != length)
        return std::wstring();
    return out;
}

std::string ToNarrow(UINT codePage, DWORD flags, const std::wstring& text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string out(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), size, &out[0], length, nullptr, nullptr) != length)
        return std::string();
    return out;
}

}  // namespace

std::wstring ConvertString_UTF8_to_Wide(const std::string& text)
{
    return ToWide(CP_UTF8, 0, text);
}

std::string ConvertString_Wide_to_UTF8(const std::wstring& text)
{
    return ToNarrow(CP_UTF8, 0, text);
}

std::wstring ConvertString_UTF8_to_UTF16(const std::string& text)
{
    return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text);
}

std::string ConvertString_UTF16_to_UTF8(const std::wstring& text)
{
    return ToNarrow(CP_UTF8, WC_ERR_INVALID_CHARS, text);
}

// The system's ASCII table folds bytes above 0x7F onto ASCII letters instead
// of reporting them, so they are refused here.
std::wstring ConvertString_ASCII_to_UTF8(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return std::wstring();
    }
    return ToWide(kCodePageAscii, MB_ERR_INVALID_CHARS, text);
}

std::wstring ConvertString_LATIN1_to_UTF8(const std::string& text)
{
    return ToWide(kCodePageLatin1, 0, text);
}
