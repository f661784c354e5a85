#include "KXUrlText.h"

namespace hvx::internal {

std::string HideUrlCredentials(std::string url)
{
    // A "://" further on (in a query, say) is no scheme's.
    const size_t schemeEnd = url.find("://");
    const size_t authority = schemeEnd != std::string::npos && url.find('/') == schemeEnd + 1 ? schemeEnd + 3 : 0;
    const size_t at = url.rfind('@', url.find('/', authority));
    if (at != std::string::npos && at >= authority)
        url.replace(authority, at - authority, "***");
    return url;
}

}  // namespace hvx::internal
