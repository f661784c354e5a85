#pragma once

// One-call string compression through zlib: GZip writes and reads the gzip
// format, Deflate the zlib format. Wide forms compress the raw memory of the
// wide string (4 bytes a character on Linux, 2 on Windows).

#include <string>

#include "hvxCryptoExport.h"

class HVXCRYPTO_API GZip {
public:
    // level 1 to 9. The stream is appended to *out.
    static bool Encode(const std::string& in, std::string* out, int level);
    static bool Encode(const std::wstring& in, std::string* out, int level);
    // Expands the first stream of in: appended to *out for the narrow form;
    // the wide form replaces *out, and only on success.
    static bool Decode(const std::string& in, std::string* out);
    static bool Decode(const std::string& in, std::wstring* out);
};

class HVXCRYPTO_API Deflate {
public:
    static bool Encode(const std::string& in, std::string* out, int level);
    static bool Encode(const std::wstring& in, std::string* out, int level);
    static bool Decode(const std::string& in, std::string* out);
    static bool Decode(const std::string& in, std::wstring* out);
};
