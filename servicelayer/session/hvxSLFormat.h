#pragma once

#include <string>

#include "hvxSLExport.h"

// printf-style text of any length; never reports a failure (an encoding
// error from the C formatter gives the empty text).
HVXSL_API std::string FormatString(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// printf-style text into a 64-byte buffer; longer output is cut, the buffer
// always ends with a zero byte.
HVXSL_API void FormatToFixedBuffer(char (&buffer)[64], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
