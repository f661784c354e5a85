#include "hvxHttpClientFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hvxString.h"

std::string FormatString(const char* format, ...)
{
    // Start at twice the format's length and grow by the shortfall the
    // formatter reports until the text fits.
    size_t size = 2 * std::char_traits<char>::length(format) + 1;
    std::vector<char> buffer;
    for (;;) {
        buffer.resize(size);
        va_list args;
        va_start(args, format);
        const int r = vsnprintf(buffer.data(), size, format, args);
        va_end(args);
        if (r >= 0 && static_cast<size_t>(r) < size)
            break;
        // A negative result means an encoding error, not a size problem:
        // give back what was formatted rather than growing for ever.
        if (r < 0)
            return std::string();
        size = static_cast<size_t>(r) + 1;
    }
    return std::string(buffer.data());
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    size_t size = 2 * std::char_traits<wchar_t>::length(format) + 1;
    std::vector<wchar_t> buffer;
    // _vsnwprintf reports only "did not fit" (-1), so the buffer doubles;
    // the bound stops a formatter that fails for another reason.
    const size_t limit = size_t(1) << 24;
    for (;;) {
        buffer.assign(size, L'\0');
        va_list args;
        va_start(args, format);
        const int r = _vsnwprintf(buffer.data(), static_cast<unsigned long>(size), format, args);
        va_end(args);
        if (r >= 0 && static_cast<size_t>(r) < size)
            break;
        if (size >= limit)
            return std::wstring();
        size = r > 0 ? static_cast<size_t>(r) + 1 : size * 2;
    }
    return std::wstring(buffer.data());
}
