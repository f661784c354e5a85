#include "hvxHttpClientFormat.h"

#include <cmath>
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

std::string FormatByteCount(unsigned long long bytes)
{
    const std::string digits = std::to_string(bytes);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string FormatByteSize(double bytes)
{
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return FormatByteCount(static_cast<unsigned long long>(bytes)) + " bytes";
    size_t unit = 0;
    double value = bytes / 1024;
    while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1024;
        ++unit;
    }
    const double tenths = std::ceil(value * 10 - 1e-9);
    const std::string whole = FormatByteCount(static_cast<unsigned long long>(tenths / 10));
    const int fraction = static_cast<int>(std::fmod(tenths, 10));
    return fraction ? FormatString("%s.%d %s", whole.c_str(), fraction, kUnits[unit])
                    : FormatString("%s %s", whole.c_str(), kUnits[unit]);
}

std::string PrintableBytes(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c >= 0x7F)
            text += FormatString("\\x%02X", c);
        else
            text += byte;
    }
    return text;
}

std::string ShownValue(const std::string& value)
{
    return value.size() <= kShownStart ? PrintableBytes(value)
                                       : PrintableBytes(value.substr(0, kShownStart)) + "...";
}

#if !defined(_WIN32)
std::string ErrnoText(int err)
{
    char buffer[256];
    return std::string(strerror_r(err, buffer, sizeof buffer));
}
#endif
