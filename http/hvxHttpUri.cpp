#include "hvxHttpUri.h"

#include <string>
#include <utility>

namespace {

template <class Char>
Char AsciiUpper(Char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - 'a' + 'A') : c;
}

// Scheme names are ASCII; folding only ASCII letters keeps a look-alike
// letter of another script from passing for one of them.
template <class String>
bool EqualsIgnoreCase(const String& text, const char* upper)
{
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if (upper[i] == '\0' || AsciiUpper(text[i]) != static_cast<typename String::value_type>(upper[i]))
            return false;
    }
    return upper[i] == '\0';
}

template <class String>
String Widen(const char* text)
{
    String result;
    for (; *text; ++text)
        result.push_back(static_cast<typename String::value_type>(*text));
    return result;
}

// The text between the brackets of an IPv6 literal: hexadecimal digits,
// ':' and the '.' of an embedded IPv4 address.
template <class String>
bool IsAddressText(const String& text, size_t from, size_t to)
{
    if (from == to)
        return false;
    for (size_t i = from; i < to; ++i) {
        const auto c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.')
            return false;
    }
    return true;
}

template <class String, class Cooked>
bool CookUri(const String& url, Cooked* out, bool loose)
{
    using Char = typename String::value_type;
    if (!out)
        return false;

    const size_t schemeEnd = url.find_first_of(Widen<String>(":/"));
    if (schemeEnd == String::npos)
        return false;
    String scheme = url.substr(0, schemeEnd);
    const bool secure = EqualsIgnoreCase(scheme, "HTTPS");
    const bool plain = EqualsIgnoreCase(scheme, "HTTP");
    if (!loose && !secure && !plain)
        return false;
    // Anything but "://" after the scheme would make the host start in the wrong place.
    if (url.compare(schemeEnd, 3, Widen<String>("://")) != 0)
        return false;

    const size_t hostStart = schemeEnd + 3;
    const size_t pathStart = url.find(Char('/'), hostStart);
    if (pathStart == String::npos)
        return false;
    // User information ("user:password@") is refused: credentials come from
    // the authentication modules, and a ':' in it would pass for a port.
    if (url.find(Char('@'), hostStart) < pathStart)
        return false;
    // An IPv6 literal keeps its brackets in the host, and only a ':' may
    // follow them. Any other host ends at the first ':' of the authority: a
    // ':' in the path or query is no port.
    size_t hostEnd;
    if (hostStart < pathStart && url[hostStart] == Char('[')) {
        const size_t close = url.find(Char(']'), hostStart);
        if (close >= pathStart || !IsAddressText(url, hostStart + 1, close))
            return false;
        hostEnd = close + 1;
        if (hostEnd != pathStart && url[hostEnd] != Char(':'))
            return false;
    } else {
        hostEnd = url.find(Char(':'), hostStart);
        if (hostEnd > pathStart)
            hostEnd = pathStart;
    }
    const size_t portSep = hostEnd < pathStart ? hostEnd : String::npos;
    String host = url.substr(hostStart, hostEnd - hostStart);

    String portText;
    if (portSep != String::npos)
        portText = url.substr(portSep + 1, pathStart - portSep - 1);
    const bool defaultPort = portText.empty();
    if (defaultPort)
        portText = Widen<String>(secure ? "443" : plain ? "80" : "0");

    String path = url.substr(pathStart);
    if (path.size() == 1)
        path.clear();

    // Throws std::invalid_argument / std::out_of_range for text that is no number.
    const int port = std::stoi(portText);
    // What the conversion would skip (blanks, a sign, anything after the
    // digits) makes no port: "user:12345@host" must not become port 12345.
    if (portText.find_first_not_of(Widen<String>("0123456789")) != String::npos)
        return false;
    // A port that does not fit is refused rather than cut to its low 16 bits,
    // which would connect somewhere else entirely.
    if (!defaultPort && (port < 1 || port > 65535))
        return false;

    out->scheme = std::move(scheme);
    out->host = std::move(host);
    out->port = static_cast<uint16_t>(port);
    out->secure = secure;
    out->path = std::move(path);
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

bool CookQualifiedURI(const std::string& url, hvxHttpCookedUriA* out)
{
    return CookUri(url, out, false);
}

bool CookQualifiedURI(const std::wstring& url, hvxHttpCookedUriW* out)
{
    return CookUri(url, out, false);
}

bool CookQualifiedURI_Loose(const std::string& url, hvxHttpCookedUriA* out)
{
    return CookUri(url, out, true);
}

bool CookQualifiedURI_Loose(const std::wstring& url, hvxHttpCookedUriW* out)
{
    return CookUri(url, out, true);
}

std::string UriEncode(const std::string& text)
{
    static const char s_hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() * 3);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            result.push_back(ch);
        } else {
            result.push_back('%');
            result.push_back(s_hex[c >> 4]);
            result.push_back(s_hex[c & 0x0F]);
        }
    }
    return result;
}

std::string UriDecode(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i + 2 < text.size()) {
        const int high = text[i] == '%' ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            result.push_back(static_cast<char>(high * 16 + low));
            i += 3;
        } else {
            result.push_back(text[i]);
            ++i;
        }
    }
    result.append(text, i, std::string::npos);
    return result;
}
