#include "KXUrlText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hvx::internal {

UrlUserPart FindUrlUserPart(const std::string& url)
{
    // A "://" further on (in a query, say) is no scheme's.
    const size_t schemeEnd = url.find("://");
    size_t start = 0;
    if (schemeEnd != std::string::npos && url.find('/') == schemeEnd + 1)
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
    // The query may start inside the user part: its first pairs are hidden there.
    size_t at = url.find_first_of("?#", user.start);
    while (at != std::string::npos) {
        const size_t equals = url.find_first_of("=&;#", at + 1);
        if (equals == std::string::npos)
            break;
        if (url[equals] != '=') {
            at = equals;
            continue;
        }
        const size_t end = std::min(url.find_first_of("&;#", equals + 1), url.size());
        const size_t begin = std::max(equals + 1, shown);
        if (begin < end)
            hidden.emplace_back(begin, end);
        at = end < url.size() ? end : std::string::npos;
    }
    std::string quoted = url;
    for (auto span = hidden.rbegin(); span != hidden.rend(); ++span)
        quoted.replace(span->first, span->second - span->first, "***");
    return quoted;
}

}  // namespace hvx::internal
