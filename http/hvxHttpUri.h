#pragma once

#include <cstdint>
#include <string>

#include "hvxHttpExport.h"

// An absolute URL cut into what a client connects to.
struct hvxHttpCookedUriA {
    std::string scheme;  // as written
    std::string host;    // without port; an IPv6 address in brackets
    std::string path;    // from the first '/' after host and port, query included; empty for "/"
    uint16_t port = 0;
    bool secure = false;  // HTTPS scheme
};

struct hvxHttpCookedUriW {
    std::wstring scheme;
    std::wstring host;
    std::wstring path;
    uint16_t port = 0;
    bool secure = false;
};

// Splits an HTTP or HTTPS URL of the form scheme "://" host [":" port] "/" [path].
// An IPv6 address is written in brackets and keeps them in host ("[::1]").
// Returns false, leaving out untouched, for a malformed URL, one with user
// information ('@' before the path), or a port outside 1-65535 or not all
// digits; a port text without digits throws std::invalid_argument, one
// beyond int std::out_of_range.
HVXHTTP_API bool CookQualifiedURI(const std::string& url, hvxHttpCookedUriA* out);
HVXHTTP_API bool CookQualifiedURI(const std::wstring& url, hvxHttpCookedUriW* out);
// The same for any scheme; an unknown scheme without a port gives port 0.
HVXHTTP_API bool CookQualifiedURI_Loose(const std::string& url, hvxHttpCookedUriA* out);
HVXHTTP_API bool CookQualifiedURI_Loose(const std::wstring& url, hvxHttpCookedUriW* out);

// Percent-encodes every byte but ASCII letters and digits.
HVXHTTP_API std::string UriEncode(const std::string& text);
// Decodes %XX sequences; anything else, '+' included, is copied.
HVXHTTP_API std::string UriDecode(const std::string& text);
