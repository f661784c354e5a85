#include "KXCallFailure.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "KXSessionUrl.h"
#include "KXUrlText.h"
#include "hvxHttpClient.h"
#include "hvxSLFormat.h"
#include "hvxString.h"
#include "hvxXmlLookup.h"

namespace hvx::internal {

namespace {

// Length of the UTF-8 sequence at p (at most `left` bytes) and its code
// point; 0 when the bytes are no well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, unsigned long& code)
{
    const unsigned char lead = p[0];
    std::size_t length;
    unsigned long minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsXmlChar(unsigned long code)
{
    if (code < 0x20)
        return code == 0x09 || code == 0x0A || code == 0x0D;
    return code != 0xFFFE && code != 0xFFFF;
}

// Why the text cannot go into an XML document; empty when it can.
std::string TextRefusal(const char* text, std::size_t size)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; at < size;) {
        unsigned long code = 0;
        const std::size_t length = DecodeUtf8(p + at, size - at, code);
        if (length == 0)
            return FormatString("is not well-formed UTF-8 (byte 0x%02X at offset %s)", p[at],
                                std::to_string(at).c_str());
        if (!IsXmlChar(code))
            return FormatString("holds the character U+%04lX, which XML does not allow", code);
        at += length;
    }
    return std::string();
}

std::string NodeName(const XmlNode<char>* node)
{
    return std::string(node->Name(), node->NameSize());
}

std::string Refusal(const XmlNode<char>* node)
{
    // The nearest element names the place; a data node has no name.
    const XmlNode<char>* element = node;
    while (element && element->Type() != eXMLEntity_Element)
        element = element->Parent();
    const std::string where = element ? NodeName(element) : std::string("the document");
    std::string why = TextRefusal(node->Value(), node->ValueSize());
    if (!why.empty())
        return FormatString("the request's text in \"%s\" %s", where.c_str(), why.c_str());
    for (const XmlAttribute<char>* a = node->FirstAttribute(); a; a = a->NextAttribute()) {
        why = TextRefusal(a->Value(), a->ValueSize());
        if (!why.empty()) {
            const std::string name(a->Name(), a->NameSize());
            return FormatString("the request's attribute \"%s\" of \"%s\" %s", name.c_str(), where.c_str(),
                                why.c_str());
        }
    }
    return std::string();
}

std::string StatusText(HttpMessage& message)
{
    const int value = message.StatusCodeValue();
    const eHttpStatusCode row = message.StatusCode();
    const char* phrase = row == eHttpStatusCode_Unknown ? nullptr : eHttpStatusCode_ToString(row);
    if (phrase && *phrase)
        return FormatString("HTTP %d (%s)", value, phrase);
    return FormatString("HTTP %d", value);
}

std::string HeaderValue(HttpMessage& message, const char* name)
{
    const HttpHeaderMap* headers = message.AccessResponseHeaders();
    const auto found = headers->find(name);
    return found == headers->end() ? std::string() : found->second;
}

// A header value as one printable line: control bytes become spaces.
std::string Printable(std::string text, std::size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

// Characters of a body's start that a failure text quotes.
const std::size_t kExcerptCharacters = 200;

// The start of a body as a failure text quotes it: "an empty body" or
// "text/html: \"<html>...\"".
std::string DescribeBody(const char* body, std::size_t size, const std::string& contentType)
{
    if (size == 0)
        return "an empty body";
    // 200 characters of at most 4 bytes each are looked at, no more.
    const std::size_t scanned = size < kExcerptCharacters * 4 ? size : kExcerptCharacters * 4;
    std::string line;
    std::size_t characters = 0;
    bool space = false;
    bool cut = scanned < size;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(body);
    for (std::size_t at = 0; at < scanned;) {
        unsigned long code = 0;
        std::size_t length = DecodeUtf8(p + at, scanned - at, code);
        // A sequence cut by the end of what is looked at ends it.
        if (length == 0 && at + 4 > scanned && p[at] >= 0xC2 && p[at] <= 0xF4)
            break;
        const bool blank = length == 0 || code < 0x20 || code == 0x7F || code == ' ';
        if (length == 0)
            length = 1;
        if (blank) {
            space = !line.empty();
            at += length;
            continue;
        }
        if (characters + (space ? 1 : 0) >= kExcerptCharacters) {
            cut = true;
            break;
        }
        if (space) {
            line.push_back(' ');
            ++characters;
            space = false;
        }
        line.append(reinterpret_cast<const char*>(p + at), length);
        ++characters;
        at += length;
    }
    const std::string type = contentType.empty() ? std::string("no content type") : Printable(contentType, 100);
    return FormatString("%s: \"%s%s\"", type.c_str(), line.c_str(), cut ? "..." : "");
}

// The content coding of an answer ("gzip"), empty for none or "identity".
std::string ContentCoding(HttpMessage& message)
{
    const HttpHeaderMap* headers = message.AccessResponseHeaders();
    std::string coding;
    for (auto range = headers->equal_range("Content-Encoding"); range.first != range.second; ++range.first) {
        if (!StringACompareI()(range.first->second, "identity"))
            coding += (coding.empty() ? "" : ", ") + range.first->second;
    }
    return Printable(coding, 100);
}

// " with " and what the body holds, as DescribeBody quotes it. Coded bytes
// (the client asks for no coding, but a proxy may pass on another client's
// request for one) would quote as noise: the coding is named instead.
std::string WithBody(HttpMessage& message, const char* body, std::size_t size)
{
    const std::string type = HeaderValue(message, "Content-Type");
    const std::string coding = ContentCoding(message);
    if (coding.empty() || size == 0)
        return " with " + DescribeBody(body, size, type);
    return FormatString(" with %s in the content coding \"%s\", which this client did not ask for and cannot read",
                        type.empty() ? "no content type" : Printable(type, 100).c_str(), coding.c_str());
}

// The path a call posted to: the path of the client's address, up to any
// query, followed by the service path; credentials, query values and path
// parameters' values stay out.
std::string PostedPath(const std::wstring& address, const std::wstring& servicePath)
{
    const std::string text = HideUrlQueryValues(ConvertString_Wide_to_UTF8(address));
    const std::size_t host = text.find("://");
    const std::size_t start = text.find('/', host == std::string::npos ? 0 : host + 3);
    std::string path;
    if (start != std::string::npos)
        path = text.substr(start, text.find_first_of("?#", start) - start);
    return Printable(path + ConvertString_Wide_to_UTF8(servicePath), 300);
}

// The status of an answer and, when the call has an address, the method and
// path it answers: "HTTP 404 (Not Found) for POST /svc/Browse.svc". An answer
// handed in may name no method: then only the path is.
std::string StatusAndPlace(HttpMessage& message, const CallPlace& call)
{
    std::string text = StatusText(message);
    if (call.address.empty())
        return text;
    const eHttpVerb verb = message.GetRequestVerb();
    const std::string method =
        verb == eHttpVerb_Unparsed || verb == eHttpVerb_Unknown ? std::string() : message.GetRequestVerbAsString() + " ";
    return text + " for " + method + PostedPath(call.address, call.servicePath);
}

// What a redirect's failure text advises on its target: "; the session
// URL should be \"...\"" with the session URL it amounts to, or "; the
// session URL should point there" for an absolute target the session takes
// as it is; empty when no URL a session takes can be named. A target with
// no scheme is taken as on the server that answered (a path) or with the
// session's scheme (a scheme-relative one), and then named in full, since
// a session takes no URL without a scheme; any other relative one gets no
// advice. A user part, query or fragment is dropped; the session URL is
// what is left, without an endpoint path it ends with, or else the URL the
// session's refusal of what is left names.
std::string RedirectAdvice(const std::string& location, const std::wstring& address)
{
    static const char kPointThere[] = "; the session URL should point there";
    std::string url = location;
    // Neither a scheme nor "//": a path, or relative to one.
    const bool relative = FindUrlUserPart(url).start == 0;
    if (relative && url.compare(0, 1, "/") != 0)
        return std::string();
    const bool schemeRelative = url.compare(0, 2, "//") == 0;
    if (relative || schemeRelative) {
        const std::string session = ConvertString_Wide_to_UTF8(address);
        const std::size_t schemeEnd = session.find("://");
        if (schemeEnd == std::string::npos)
            return std::string();
        url.insert(0, session, 0,
                   schemeRelative ? schemeEnd + 1 : std::min(session.find('/', schemeEnd + 3), session.size()));
    }
    const UrlUserPart user = FindUrlUserPart(url);
    bool extras = false;
    if (user.at != std::string::npos) {
        // Past a '/' the '@' may as well be the path's, and past a '?' or
        // '#' all after it the query's or fragment's: no host is guessed.
        if (url.find_first_of("/?#", user.start) < user.at)
            return std::string();
        url.erase(user.start, user.at + 1 - user.start);
        extras = true;
    }
    const std::size_t query = url.find_first_of("?#", user.start);
    if (query != std::string::npos) {
        url.erase(query);
        extras = true;
    }
    std::string advised = SessionBaseUrl(url);
    if (advised != url) {
        // It ended with an endpoint path.
        if (!SessionUrlRefusal(advised).empty())
            return std::string();
    } else if (SessionUrlRefusal(url, &advised).empty()) {
        // Taken as it is: a target the session would refuse is no place to
        // point it at.
        if (extras)
            return std::string();
        if (!relative && !schemeRelative)
            return kPointThere;
        advised = url;
    }
    if (advised.empty())
        return std::string();
    // Named only when it can be copied whole.
    const std::string quoted = HideUrlQueryValues(advised);
    if (Printable(quoted, 300) != quoted)
        return std::string();
    return "; the session URL should be \"" + quoted + "\"";
}

// The challenges of an answer's "WWW-Authenticate" headers, joined by "; ".
std::string Challenges(HttpMessage& message)
{
    std::string text;
    const HttpHeaderMap* headers = message.AccessResponseHeaders();
    for (auto range = headers->equal_range("WWW-Authenticate"); range.first != range.second; ++range.first)
        text += (text.empty() ? "" : "; ") + Printable(range.first->second, 200);
    return text;
}

}  // namespace

std::string RequestTextRefusal(const XmlDocument<char>& document)
{
    // Iterative walk: a request is shallow, but nothing here should trust that.
    const XmlNode<char>* node = document.FirstNode();
    while (node) {
        std::string why = Refusal(node);
        if (!why.empty())
            return why;
        if (const XmlNode<char>* child = node->FirstNode()) {
            node = child;
            continue;
        }
        while (node && !node->NextSibling())
            node = node->Parent() == &document ? nullptr : node->Parent();
        if (node)
            node = node->NextSibling();
    }
    return std::string();
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string FaultText(const XmlDocument<char>& document)
{
    const XmlNode<char>* node = XmlFindSoapChild(&document, "Envelope");
    if (node)
        node = XmlFindSoapChild(node, "Body");
    if (node)
        node = XmlFindSoapChild(node, "Fault");
    if (node)
        node = node->FirstNode("faultstring");
    return node ? XmlText(node) : std::string();
}

std::string DescribeAnswer(HttpMessage& message, const char* body, std::size_t size, const CallPlace& call)
{
    return StatusAndPlace(message, call) + WithBody(message, body, size);
}

std::string DescribeFailedAnswer(HttpMessage& message, const char* body, std::size_t size, const CallPlace& call,
                                 const char* parseError)
{
    const int status = message.StatusCodeValue();
    if (status == 200 && parseError) {
        // A content coding says why better than the parser can.
        if (size != 0 && !ContentCoding(message).empty())
            return "the answer cannot be read as XML: " + DescribeAnswer(message, body, size, call);
        // The parser's own words, without its prefix naming the content type.
        static const char kPrefix[] = "with error: ";
        const char* reason = std::strstr(parseError, kPrefix);
        return FormatString("the answer cannot be read as XML (%s): %s",
                            reason ? reason + sizeof kPrefix - 1 : parseError,
                            DescribeAnswer(message, body, size, call).c_str());
    }
    std::string text = "the server answered " + StatusAndPlace(message, call);
    const std::string location = HeaderValue(message, "Location");
    if (IsRedirect(status) && !location.empty()) {
        // A SOAP POST is not re-sent on its own: the caller decides where to go.
        // The target is quoted as a session URL is: a redirect may carry a
        // ticket in its query, path or fragment.
        const std::string target = Printable(HideUrlQueryValues(location), 300);
        return text + " and redirects to \"" + target + "\"" + RedirectAdvice(location, call.address) +
               " (redirects are not followed)";
    }
    text += WithBody(message, body, size);
    const std::string challenges = status == 401 ? Challenges(message) : std::string();
    if (challenges.empty())
        return text;
    if (call.credentialsSent)
        return text + FormatString("; it asks for credentials (%s) and refused the ones given", challenges.c_str());
    // Nothing went out (of an answer handed in, nothing tells what its
    // request carried): either none were given, or the server asks only for
    // schemes this client cannot answer, whatever it was given.
    const std::string unanswered = HttpClient::UnansweredSchemes(message);
    if (unanswered.empty())
        return text + FormatString("; it asks for credentials (%s)%s", challenges.c_str(),
                                   call.exchanged ? " and none were given" : "");
    return text + "; it asks for " + unanswered;
}

}  // namespace hvx::internal
