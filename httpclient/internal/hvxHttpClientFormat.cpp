#include "hvxHttpClientFormat.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "hvxFormat.h"
#include "hvxString.h"

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    size_t size = 2 * std::char_traits<wchar_t>::length(format) + 1;
    std::vector<wchar_t> buffer;
    // _vsnwprintf reports only "did not fit" (-1), so the buffer doubles;
    // the bound stops a formatter that fails for another reason.
    const size_t limit = size_t(1) << 24;
    va_list args;
    va_start(args, format);
    for (;;) {
        buffer.assign(size, L'\0');
        va_list attempt;
        va_copy(attempt, args);
        const int r = _vsnwprintf(buffer.data(), static_cast<unsigned long>(size), format, attempt);
        va_end(attempt);
        if (r >= 0 && static_cast<size_t>(r) < size)
            break;
        if (size >= limit) {
            va_end(args);
            return std::wstring();
        }
        size = r > 0 ? static_cast<size_t>(r) + 1 : size * 2;
    }
    va_end(args);
    return std::wstring(buffer.data());
}

#if !defined(_WIN32)
std::string ErrnoText(int err)
{
    char buffer[256];
    return std::string(strerror_r(err, buffer, sizeof buffer));
}
#endif
