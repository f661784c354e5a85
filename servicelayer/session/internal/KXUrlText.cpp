#include "KXUrlText.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace hvx::internal {

namespace {

// A scheme name: a letter, then letters, digits, '+', '-' or '.'.
bool IsSchemeName(const std::string& text, size_t end)
{
    if (end == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 1; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

UrlUserPart FindUrlUserPart(const std::string& url)
{
    // A "://" after what is no scheme name (a password's, or one further on
    // in a query) ends no scheme.
    const size_t schemeEnd = url.find("://");
    size_t start = 0;
    if (schemeEnd != std::string::npos && IsSchemeName(url, schemeEnd))
        start = schemeEnd + 3;
    else if (url.compare(0, 2, "//") == 0)
        start = 2;
    const size_t at = url.rfind('@');
    return {start, at != std::string::npos && at >= start ? at : std::string::npos};
}

std::string HideUrlCredentials(std::string url)
{
    const UrlUserPart user = FindUrlUserPart(url);
    if (user.at != std::string::npos)
        url.replace(user.start, user.at - user.start, "***");
    return url;
}

std::string HideUrlQueryValues(const std::string& url)
{
    const UrlUserPart user = FindUrlUserPart(url);
    // Spans of the URL as given, in order; replaced from the back so that
    // the earlier ones keep their places.
    std::vector<std::pair<size_t, size_t>> hidden;
    size_t shown = user.start;
    if (user.at != std::string::npos) {
        hidden.emplace_back(user.start, user.at);
        shown = user.at + 1;
    }
    // A '#' of the user part may be a password's: the fragment starts at
    // the first one after it.
    const size_t fragment = url.find('#', shown);
    const size_t queryEnd = std::min(fragment, url.size());
    // The query may start inside the user part: its first pairs are hidden there.
    size_t at = url.find_first_of("?#", user.start);
    while (at < queryEnd) {
        const size_t equals = url.find_first_of("=&;#", at + 1);
        if (equals >= queryEnd)
            break;
        if (url[equals] != '=') {
            at = equals;
            continue;
        }
        const size_t end = std::min(url.find_first_of("&;#", equals + 1), queryEnd);
        const size_t begin = std::max(equals + 1, shown);
        if (begin < end)
            hidden.emplace_back(begin, end);
        at = end;
    }
    // A fragment is not made of pairs: it is hidden whole.
    if (fragment != std::string::npos && fragment + 1 < url.size())
        hidden.emplace_back(fragment + 1, url.size());
    std::string quoted = url;
    for (auto span = hidden.rbegin(); span != hidden.rend(); ++span)
        quoted.replace(span->first, span->second - span->first, "***");
    return quoted;
}

}  // namespace hvx::internal
