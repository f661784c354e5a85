#include "KXUrlText.h"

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
    const size_t slash = url.find('/', start);
    const size_t query = slash == std::string::npos ? std::string::npos : url.find_first_of("?#", slash);
    const size_t at = url.rfind('@', query);
    return {start, at != std::string::npos && at >= start ? at : std::string::npos};
}

std::string HideUrlCredentials(std::string url)
{
    const UrlUserPart user = FindUrlUserPart(url);
    if (user.at != std::string::npos)
        url.replace(user.start, user.at - user.start, "***");
    return url;
}

std::string HideUrlQueryValues(std::string url)
{
    const UrlUserPart user = FindUrlUserPart(url);
    size_t at = url.find_first_of("?#", user.at != std::string::npos ? user.at + 1 : user.start);
    while (at != std::string::npos) {
        const size_t equals = url.find_first_of("=&;#", at + 1);
        if (equals == std::string::npos)
            break;
        if (url[equals] != '=') {
            at = equals;
            continue;
        }
        const size_t end = url.find_first_of("&;#", equals + 1);
        const size_t length = (end == std::string::npos ? url.size() : end) - equals - 1;
        if (length != 0)
            url.replace(equals + 1, length, "***");
        at = url.find_first_of("&;#", equals + 1);
    }
    return url;
}

}  // namespace hvx::internal
