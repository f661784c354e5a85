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

// The endpoint path ("/Browse.svc") the text ends with, in any letter case
// (the servers ignore it in these paths), when it starts at `from` or
// later; empty when there is none.
std::string EndingEndpoint(const std::string& text, size_t from)
{
    for (const ServiceRow* service : kServices) {
        const std::string endpoint = ConvertString_Wide_to_UTF8(service->path);
        if (text.size() >= endpoint.size() && text.size() - endpoint.size() >= from &&
            StringACompareI()(text.substr(text.size() - endpoint.size()), endpoint))
            return endpoint;
    }
    return std::string();
}

// Where the authority starts: after the scheme's "://", or at the start.
size_t HostStart(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    return schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
}

// Why the session cannot work with the URL, empty when it can. A refusal
// that a URL without the query or the endpoint path may mend sets
// `instead` to that URL (when `instead` is not null); whether a session
// takes it is for the caller to check, with this function again, which
// never goes deeper.
std::string Refusal(const std::string& url, std::string* instead)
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
        if (instead)
            *instead = SessionBaseUrl(url);
        return quoted + " must not carry a query or fragment";
    }
    try {
        hvxHttpCookedUriA cooked;
        if (CookQualifiedURI(url, &cooked)) {
            // The session appends the endpoint paths to what SessionClientUrl
            // leaves: one pasted there would be appended once more.
            const std::string client = SessionClientUrl(url);
            const std::string endpoint = EndingEndpoint(client, url.find('/', hostStart));
            if (endpoint.empty())
                return std::string();
            // The endpoint's '/' stays: the root needs it, and a base path's
            // last '/' is the session's to drop.
            if (instead)
                *instead = client.substr(0, client.size() - endpoint.size() + 1);
            return quoted + " ends with the endpoint path \"" + endpoint + "\", which the session appends itself";
        }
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

}  // namespace

std::string SessionClientUrl(const std::string& url)
{
    const size_t pathStart = url.find('/', HostStart(url));
    if (pathStart == std::string::npos || url.size() <= pathStart + 1 || url.back() != '/')
        return url;
    return url.substr(0, url.size() - 1);
}

std::string SessionBaseUrl(const std::string& url)
{
    const size_t hostStart = HostStart(url);
    std::string base = url.substr(0, url.find_first_of("?#", hostStart));
    const std::string endpoint = EndingEndpoint(base, hostStart);
    if (!endpoint.empty()) {
        base.resize(base.size() - endpoint.size() + 1);
        // A path with nothing left keeps its '/': the splitter needs one
        // after the host.
        if (base.find('/', hostStart) + 1 != base.size())
            base.pop_back();
    }
    return base;
}

std::string SessionUrlRefusal(const std::string& url, std::string* instead)
{
    std::string other;
    std::string text = Refusal(url, &other);
    if (instead)
        instead->clear();
    if (other.empty() || !Refusal(other, nullptr).empty())
        return text;
    if (instead)
        *instead = other;
    return text + "; use \"" + HideUrlQueryValues(other) + "\"";
}

}  // namespace hvx::internal
