#pragma once

// printf-style formatting into strings for the log and error texts of the
// HTTP client.

#include <string>

// The client's own name for the core formatter (FormatStringV).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide formatting with the Windows meaning of "%s" (a wide string).
std::wstring FormatWideString(const wchar_t* format, ...);

#if !defined(_WIN32)
// The C library's text for an errno value.
std::string ErrnoText(int err);
#endif
