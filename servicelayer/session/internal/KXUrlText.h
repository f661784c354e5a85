#pragma once

// URLs as the service layer's texts quote them.

#include <cstddef>
#include <string>

namespace hvx::internal {

// Where the user part of a URL lies: from `start`, the start of the
// authority, to `at`, its last '@' (npos when the URL has none). The
// authority starts after the scheme's "://", after the "//" that starts a
// scheme-relative reference, or else at the start of the text. A password
// may hold '/', '?' or '#' as they are and a query may hold '@', so the user
// part runs to the last '@' before the query: the first '?' or '#' after
// the first '/' (one before it is taken for the password's). A path holding
// '@' counts as user part: hiding too much is the safe side.
struct UrlUserPart {
    std::size_t start;
    std::size_t at;
};
UrlUserPart FindUrlUserPart(const std::string& url);

// The URL with its user part replaced by "***": a password written into a
// URL reaches no outcome and no log. Every text that quotes a URL quotes it
// through here.
std::string HideUrlCredentials(std::string url);

// The URL with the value of every "name=value" pair of its query and
// fragment replaced by "***" ("?wsdl" stays): a key passed in a query is a
// secret as much as a password. For URLs the caller gave, which no request
// carried; it hides no user part.
std::string HideUrlQueryValues(std::string url);

}  // namespace hvx::internal
