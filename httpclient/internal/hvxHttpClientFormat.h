#pragma once

// printf-style formatting into strings for the log and error texts of the
// HTTP client.

#include <cstddef>
#include <string>

// The client's own name for the core formatter (FormatStringV).
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Wide formatting with the Windows meaning of "%s" (a wide string).
std::wstring FormatWideString(const wchar_t* format, ...);

// A count of bytes with a comma every three digits: "1,073,741,824".
std::string FormatByteCount(unsigned long long bytes);

// A size in the largest binary unit it reaches, with at most one decimal,
// rounded up so that a size over a limit never reads as the limit: "300 KiB",
// "1.5 GiB"; under 1 KiB "N bytes".
std::string FormatByteSize(double bytes);

// Bytes shown to a user: what is not printable ASCII as \xNN.
std::string PrintableBytes(const std::string& bytes);

// How much of an answer that is not HTTP, or of a header value, a reason shows.
const size_t kShownStart = 40;

// A header value as a reason shows it: printable, and cut short when long.
std::string ShownValue(const std::string& value);

#if !defined(_WIN32)
// The C library's text for an errno value.
std::string ErrnoText(int err);
#endif
