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

}  // namespace hvx::internal
