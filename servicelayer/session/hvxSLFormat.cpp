/*
 * Each function packs its variable arguments into a va_list, hands it to a formatter, and ends the
 * list before returning.
 */
#include "hvxSLFormat.h"

#include <cstdarg>
#include <cstdio>

#include "hvxFormat.h"

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

void FormatToFixedBuffer(char (&buffer)[64], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The reference parameter keeps the array type, so sizeof yields 64 rather than a pointer's
    // size.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
}
