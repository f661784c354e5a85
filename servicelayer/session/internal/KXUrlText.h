#pragma once

// URLs as the service layer's texts quote them.

#include <cstddef>
#include <string>

namespace hvx::internal {

// Where the user part of a URL lies: from `start`, the start of the
// authority, to `at`, the last '@' after it anywhere in the URL (npos when
// there is none). The authority starts after the scheme's "://" (a "://"
// after what is no scheme name, a letter then letters, digits, '+', '-' or
// '.', is a password's), after the "//" that starts a scheme-relative
// reference, or else at the start of the text. A password may hold '/',
// '?', '#' and '@' as they are, so no '@' can be told apart from a
// password's end: one of the path or query counts as user part too. Hiding
// too much is the safe side.
struct UrlUserPart {
    std::size_t start;
    std::size_t at;
};
UrlUserPart FindUrlUserPart(const std::string& url);

// The URL with its user part replaced by "***", so that no character of a
// password written into a URL reaches an outcome or a log, and with "***"
// also for what may be a key: the value of every "name=value" element of
// its query and every element without "=" ("wsdl", in any letter case,
// stays), the value of every ";name=value" path parameter
// (";jsessionid=***"), and the whole fragment. The query and the fragment start at the first '?' and '#' past
// the authority's start, even inside the user part, as a password may hold
// either: then all after the '@' is theirs and hidden too. The pieces are
// found in the URL as given, so a value whose start the user part hid is
// hidden past the '@' too. Every text that quotes a URL a caller or a
// server gave, or a request path, quotes it through here.
std::string HideUrlQueryValues(const std::string& url);

}  // namespace hvx::internal
