#pragma once

// printf-style formatting from an argument list into a string of any length.

#include <cstdarg>
#include <string>

#include "hvxCoreExport.h"

// Starts with twice the format's length and grows to the reported length
// until the text fits. Text after a zero byte it produces is lost; an
// encoding error, or a negative result that repeats, gives the empty text.
// args is left as given (each attempt formats from a copy).
HVXCORE_API std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
