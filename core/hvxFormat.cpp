#include "hvxFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A negative count from vsnprintf is an encoding or overflow error on this
// C library, not a short buffer; a few larger tries serve formatters that
// report truncation that way, then the text is given up.
constexpr int kMaxNegativeRetries = 4;

}  // namespace

std::string FormatStringV(const char* format, va_list args)
{
    if (!format)
        return std::string();
    size_t size = 2 * std::strlen(format);
    std::vector<char> buffer;
    int negativeTries = 0;
    for (;;) {
        buffer.assign(size ? size : 1, '\0');
        // vsnprintf consumes the list it is given: every try formats from a fresh copy.
        va_list attempt;
        va_copy(attempt, args);
        const int written = std::vsnprintf(buffer.data(), size, format, attempt);
        va_end(attempt);
        if (written >= 0 && static_cast<size_t>(written) < size)
            break;
        if (written < 0) {
            if (++negativeTries > kMaxNegativeRetries)
                return std::string();
            size = size ? size * 2 : 64;
        } else {
            size = static_cast<size_t>(written) + 1;
        }
    }
    return std::string(buffer.data());
}
