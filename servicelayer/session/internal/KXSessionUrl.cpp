#include "KXSessionUrl.h"

#include <cctype>
#include <stdexcept>

#include "KXServiceRows.h"
#include "KXUrlText.h"
#include "hvxHttpUri.h"
#include "hvxString.h"

namespace hvx::internal {

namespace {

const ServiceRow* const kServices[] = {&kBrowseService, &kSearchService, &kDataExportService, &kDataImportService,
                                       &kEngineeringDataService};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The URL without its query and fragment, and without an endpoint path
// (a pasted WSDL address ends with one). A path with nothing left keeps its
// '/': the splitter needs one after the host.
std::string BaseUrl(const std::string& url, size_t hostStart)
{
    std::string base = url.substr(0, url.find_first_of("?#"));
    for (const ServiceRow* service : kServices) {
        const std::string endpoint = ConvertString_Wide_to_UTF8(service->path);
        if (EndsWith(base, endpoint) && base.size() - endpoint.size() >= hostStart) {
            base.resize(base.size() - endpoint.size() + 1);
            if (base.find('/', hostStart) + 1 != base.size())
                base.pop_back();
            break;
        }
    }
    return base;
}

// Why the session cannot work with a URL the splitter takes: its path, as
// the session appends to it, ends with an endpoint path, which the session
// would append once more. Names the URL without it, when a session takes
// that one. Empty when the URL is fine.
std::string EndpointRefusal(const std::string& url, size_t hostStart, const std::string& quoted)
{
    const std::string client = SessionClientUrl(url);
    const size_t pathStart = url.find('/', hostStart);
    for (const ServiceRow* service : kServices) {
        const std::string endpoint = ConvertString_Wide_to_UTF8(service->path);
        if (!EndsWith(client, endpoint) || client.size() - endpoint.size() < pathStart)
            continue;
        std::string text =
            quoted + " ends with the endpoint path \"" + endpoint + "\", which the session appends itself";
        // The endpoint's '/' stays: the root needs it, and a base path's last
        // '/' is the session's to drop.
        const std::string base = client.substr(0, client.size() - endpoint.size() + 1);
        if (SessionUrlRefusal(base).empty())
            text += "; use \"" + HideUrlCredentials(base) + "\"";
        return text;
    }
    return std::string();
}

}  // namespace

std::string SessionClientUrl(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    const size_t pathStart = url.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    if (pathStart == std::string::npos || url.size() <= pathStart + 1 || url.back() != '/')
        return url;
    return url.substr(0, url.size() - 1);
}

std::string SessionUrlRefusal(const std::string& url)
{
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return "the session URL holds a control character or a space";
    // The reason is shown and logged: credentials, and a query's values
    // (which may be keys), written into the URL stay out of it.
    const std::string quoted = "the session URL \"" + HideUrlQueryValues(url) + "\"";
    const size_t schemeEnd = url.find("://");
    std::string scheme = url.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return quoted + " must start with http:// or https://";
    static const char kAuthentication[] =
        "credentials go through the session's authentication (KXSession_SetCredentials, or an authentication "
        "module)";
    const UrlUserPart user = FindUrlUserPart(url);
    if (user.at != std::string::npos) {
        // Past the first '/' an '@' may be the path's or a password's end:
        // the user is told both readings, and how to write the path's.
        if (url.find('@', user.start) < url.find('/', user.start))
            return quoted + " must not carry a user name or password; " + kAuthentication;
        return quoted + " holds an \"@\" after the first \"/\", which reads as the end of a user name and "
                        "password; an \"@\" of the path or query is written %40, and " +
               kAuthentication;
    }
    const size_t hostStart = schemeEnd + 3;
    if (url.find_first_of("?#") != std::string::npos) {
        std::string text = quoted + " must not carry a query or fragment";
        const std::string base = BaseUrl(url, hostStart);
        if (SessionUrlRefusal(base).empty())
            text += "; use \"" + HideUrlCredentials(base) + "\"";
        return text;
    }
    try {
        hvxHttpCookedUriA cooked;
        if (CookQualifiedURI(url, &cooked))
            return EndpointRefusal(url, hostStart, quoted);
    } catch (const std::exception&) {
        // A port text that is no number: told below.
    }
    // Why the splitter refused it.
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos)
        return quoted + " needs a path after the host (for example \"http://host:port/\")";
    const std::string authority = url.substr(hostStart, pathStart - hostStart);
    // A bracketed IPv6 host holds colons of its own: the port follows its "]".
    size_t hostEnd = 0;
    if (!authority.empty() && authority[0] == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string::npos)
            return "the IPv6 host of " + quoted + " lacks its closing \"]\"";
        if (++hostEnd < authority.size() && authority[hostEnd] != ':')
            return quoted + " does not split into scheme, host, port and path";
    }
    const size_t colon = authority.find(':', hostEnd);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        const bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const int number = digits && !port.empty() ? std::stoi(port) : 1;
        if (!digits || number < 1 || number > 65535)
            return "the port of " + quoted + " must be a number from 1 to 65535";
    }
    return quoted + " does not split into scheme, host, port and path";
}

}  // namespace hvx::internal
