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

// The URL with its user part replaced by "***": no character of a password
// written into a URL reaches an outcome or a log. Every text that quotes a
// URL quotes it through here.
std::string HideUrlCredentials(std::string url);

// The URL as HideUrlCredentials quotes it, with the value of every
// "name=value" pair of its query replaced by "***" as well ("?wsdl"
// stays), and its fragment, all after the first '#' past the user part:
// a key passed in a query or fragment is a secret as much as a password.
// The pairs are found in the URL as given, so a value whose start the user
// part hid is hidden past the '@' too. For URLs the caller gave, which no
// request carried, and redirect targets.
std::string HideUrlQueryValues(const std::string& url);

}  // namespace hvx::internal
