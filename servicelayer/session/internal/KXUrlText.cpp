#include "KXUrlText.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "hvxString.h"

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

// The query token "wsdl", in any letter case.
bool IsWsdlToken(const std::string& url, size_t begin, size_t end)
{
    return end - begin == 4 && StringACompareI()(url.substr(begin, 4), "wsdl");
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

std::string HideUrlQueryValues(const std::string& url)
{
    const UrlUserPart user = FindUrlUserPart(url);
    const size_t n = url.size();
    // Spans of the URL as given, in order, each to be quoted as "***". The
    // pieces are found in the URL as given, so one whose start the user part
    // hid is hidden past the '@' too.
    std::vector<std::pair<size_t, size_t>> hidden;
    size_t shown = user.start;
    if (user.at != std::string::npos) {
        hidden.emplace_back(user.start, user.at);
        shown = user.at + 1;
    }
    const auto hide = [&](size_t begin, size_t end) {
        begin = std::max(begin, shown);
        if (begin < end)
            hidden.emplace_back(begin, end);
    };
    // A password may hold '?' and '#': the query and the fragment may start
    // inside the user part, and then all after it is theirs.
    const size_t fragment = std::min(url.find('#', user.start), n);
    const size_t query = std::min(url.find('?', user.start), fragment);
    // Path parameters (";jsessionid=..."): their values may be session keys.
    for (size_t at = user.start; at < query; ++at) {
        if (url[at] != ';')
            continue;
        size_t end = at + 1;
        while (end < query && url[end] != '=' && url[end] != ';' && url[end] != '/')
            ++end;
        if (end < query && url[end] == '=') {
            const size_t value = end + 1;
            for (end = value; end < query && url[end] != ';' && url[end] != '/'; ++end) {
            }
            hide(value, end);
        }
        at = end - 1;
    }
    // The query's elements, between '&' and ';': a value, or a token without
    // "=" (which may be a key), is hidden; "wsdl" is what the service asks
    // for by name and stays.
    for (size_t at = query; at < fragment;) {
        const size_t begin = at + 1;
        size_t equals = std::string::npos;
        size_t end = begin;
        for (; end < fragment && url[end] != '&' && url[end] != ';'; ++end) {
            if (url[end] == '=' && equals == std::string::npos)
                equals = end;
        }
        if (equals != std::string::npos)
            hide(equals + 1, end);
        else if (!IsWsdlToken(url, begin, end))
            hide(begin, end);
        at = end;
    }
    // A fragment is not made of pairs: it is hidden whole.
    if (fragment + 1 < n)
        hide(fragment + 1, n);

    std::string quoted;
    quoted.reserve(n);
    size_t from = 0;
    for (const auto& span : hidden) {
        quoted.append(url, from, span.first - from);
        quoted += "***";
        from = span.second;
    }
    quoted.append(url, from, std::string::npos);
    return quoted;
}

}  // namespace hvx::internal
