/*
 * Builds the user-facing texts of the HTTP client: byte counts and sizes, printable forms of raw
 * bytes, host and port forms, and the reasons given for limits, lost kept connections, refused
 * log-ons and TLS failures. FormatByteSize rests on FormatByteCount and FormatString, and the
 * reason builders combine these with the client's constants. WalkChallenges splits authentication
 * headers into challenges and parameters for UnansweredSchemesText and, on Windows,
 * ContinuesHandshake. No function keeps state; the only shared data are constant tables.
 */
#include "hvxHttpClientFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "hvxFormat.h"
#include "hvxHttpClient.h"
#include "hvxHttpClientRules.h"
#include "hvxString.h"

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

std::wstring FormatWideString(const wchar_t* format, ...)
{
    // The first try holds twice the format's length plus the terminator: "%s" starts at 5 wide
    // characters.
    size_t size = 2 * std::char_traits<wchar_t>::length(format) + 1;
    std::vector<wchar_t> buffer;
    // _vsnwprintf reports only "did not fit" (-1), so the buffer doubles;
    // the bound stops a formatter that fails for another reason.
    const size_t limit = size_t(1) << 24;
    va_list args;
    va_start(args, format);
    for (;;) {
        buffer.assign(size, L'\0');
        va_list attempt;
        // Each attempt consumes its va_list, so every try formats from a fresh copy and args stays
        // untouched for the next one.
        va_copy(attempt, args);
        const int r = _vsnwprintf(buffer.data(), static_cast<unsigned long>(size), format, attempt);
        va_end(attempt);
        // Success needs the text and its terminator to fit; a result equal to size would have lost
        // the terminator.
        if (r >= 0 && static_cast<size_t>(r) < size)
            break;
        if (size >= limit) {
            va_end(args);
            return std::wstring();
        }
        // A positive r, the length a formatter reports when it counts what it needs, sizes the
        // buffer exactly; -1 doubles it (5, 10, 20, ...) until the limit makes the function return
        // an empty string.
        size = r > 0 ? static_cast<size_t>(r) + 1 : size * 2;
    }
    va_end(args);
    // Built from the C string, so the text ends at the first NUL the formatter wrote.
    return std::wstring(buffer.data());
}

std::string FormatByteCount(unsigned long long bytes)
{
    const std::string digits = std::to_string(bytes);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three:
        // "1234567" gets one at i=1 (6 left) and at i=4 (3 left), giving "1,234,567".
        if (i && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string FormatByteSize(double bytes)
{
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return FormatByteCount(static_cast<unsigned long long>(bytes)) + " bytes";
    size_t unit = 0;
    double value = bytes / 1024;
    // The loop stops at EiB, so a larger value stays in EiB with more whole digits.
    while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1024;
        ++unit;
    }
    // Rounds up to a tenth; the small offset keeps an exact tenth such as 1.5 from rising through
    // floating-point error. Example: 1.04 KiB gives ceil(10.4) = 11 tenths, "1.1 KiB"; exactly 300
    // KiB gives 3000 tenths, "300 KiB".
    const double tenths = std::ceil(value * 10 - 1e-9);
    const std::string whole = FormatByteCount(static_cast<unsigned long long>(tenths / 10));
    // The last tenth is the single decimal; when it is zero the decimal point is left out.
    const int fraction = static_cast<int>(std::fmod(tenths, 10));
    return fraction ? FormatString("%s.%d %s", whole.c_str(), fraction, kUnits[unit])
                    : FormatString("%s %s", whole.c_str(), kUnits[unit]);
}

std::string PrintableBytes(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes) {
        const unsigned char c = static_cast<unsigned char>(byte);
        // Control bytes, DEL and every byte from 0x80 up are escaped, so UTF-8 text shows as a run
        // of \xNN.
        if (c < 0x20 || c >= 0x7F)
            text += FormatString("\\x%02X", c);
        else
            text += byte;
    }
    return text;
}

std::string ShownValue(const std::string& value)
{
    // The cut is made on raw bytes before escaping, so the shown text can run to four characters
    // per byte plus "...".
    return value.size() <= kShownStart ? PrintableBytes(value)
                                       : PrintableBytes(value.substr(0, kShownStart)) + "...";
}

std::string BareHost(const std::string& host)
{
    // Only a bracket pair at both ends is removed; "[::1" comes back unchanged.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

std::string UrlHost(const std::string& host)
{
    const std::string bare = BareHost(host);
    // Any colon marks an IPv6 literal, which gets brackets; names and IPv4 addresses pass through
    // bare.
    return bare.find(':') != std::string::npos ? "[" + bare + "]" : bare;
}

std::string HostPort(const std::string& host, unsigned int port)
{
    return UrlHost(host) + ":" + std::to_string(port);
}

std::string StatusLineTooLongReason()
{
    return "the answer's status line is longer than " +
           FormatByteSize(static_cast<double>(HttpClient::kMaxStatusLineSize));
}

std::string HeaderBlockTooLongReason()
{
    return "the answer's header block is longer than " +
           FormatByteSize(static_cast<double>(HttpClient::kMaxHeaderBlockSize));
}

std::string BodyOverLimitReason(double size)
{
    const std::string limit = FormatByteSize(static_cast<double>(kMaxResponseBody));
    // 18446744073709551616 is 2^64, the first size no 64-bit count can hold.
    if (size < 0 || size >= 18446744073709551616.0)
        return "the answer's body is over the " + limit + " limit";
    return "the answer's " + FormatByteSize(size) + " body is over the " + limit + " limit";
}

namespace {

std::string BodyProgress(unsigned long long got, bool known, unsigned long long length)
{
    // With a known length: "1,024 of 4,096"; without: "1,024".
    return known ? FormatByteCount(got) + " of " + FormatByteCount(length) : FormatByteCount(got);
}

}  // namespace

std::string BodyStalledReason(unsigned long long got, bool known, unsigned long long length, int windowMs)
{
    return FormatString("the answer stalled after %s bytes: less than %s within %d ms",
                        BodyProgress(got, known, length).c_str(),
                        FormatByteSize(static_cast<double>(kBodyPaceBytes)).c_str(), windowMs);
}

std::string BodyEndedReason(unsigned long long got, bool known, unsigned long long length)
{
    return "the answer ended after " + BodyProgress(got, known, length) + " bytes";
}

std::string KeptLossText(bool reset, bool writing)
{
    // Gives the words that follow "was ", such as "closed by the server before any answer".
    return FormatString("%s by the server %s", reset ? "reset" : "closed",
                        writing ? "while the request was sent" : "before any answer");
}

std::string ResendReasonText(const std::string& loss, bool wentOut)
{
    return "the kept-alive connection was " + loss +
           (wentOut ? "; the request was sent again on a new connection"
                    : "; sending the request again on a new connection failed");
}

namespace {

bool IsTokenChar(char c)
{
    // strchr finds the terminating NUL too: a NUL in a header ends a token.
    return std::isalnum(static_cast<unsigned char>(c)) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c));
}

// "A", "A or B", "A, B or C".
std::string Alternatives(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// Schemes a text names at most, and characters of each: a header block may
// be 300 KiB of challenges.
const size_t kNamedSchemes = 8;
const size_t kSchemeNameChars = 40;

// Walks the challenges of the headers named field. A header holds
// challenges and their parameters separated by commas; an element that
// starts with a token not followed by "=" starts a challenge of that
// scheme, any other is a parameter of the challenge before it. Quoted text
// is skipped. visit(scheme, rest, starts) gets each element: the scheme of
// its challenge (empty before the first), the rest (after the scheme's
// name: a token68 or the first parameter; else the whole parameter), and
// whether it starts a challenge; it returns false to end the walk.
template <typename Visit>
void WalkChallenges(const HttpHeaderMap& headers, const char* field, Visit visit)
{
    // Each header of that name is walked in turn, and the scheme starts empty for every header, so
    // parameters ahead of a header's first scheme get an empty scheme.
    for (auto range = headers.equal_range(field); range.first != range.second; ++range.first) {
        const std::string& value = range.first->second;
        const size_t n = value.size();
        std::string scheme;
        size_t at = 0;
        for (;;) {
            // Spaces, tabs and empty elements between commas are skipped before each element.
            while (at < n && (value[at] == ' ' || value[at] == '\t' || value[at] == ','))
                ++at;
            if (at == n)
                break;
            const size_t start = at;
            while (at < n && IsTokenChar(value[at]))
                ++at;
            size_t next = at;
            while (next < n && (value[next] == ' ' || value[next] == '\t'))
                ++next;
            // "Basic realm=x" starts a Basic challenge, its rest "realm=x"; "realm=x" alone is a
            // parameter, since "=" follows its token; an element that opens with a non-token
            // character is a parameter too.
            const bool starts = at > start && !(next < n && value[next] == '=');
            if (starts)
                scheme.assign(value, start, at - start);
            // The rest of the element, up to a comma outside quotes.
            bool quoted = false;
            for (; at < n && (quoted || value[at] != ','); ++at) {
                // A backslash inside quotes skips the next character, which can carry at past n;
                // the min below pulls it back.
                if (quoted && value[at] == '\\')
                    ++at;
                else if (value[at] == '"')
                    quoted = !quoted;
            }
            at = std::min(at, n);
            // A challenge's rest begins after the blanks that follow its scheme name; a
            // parameter's is the whole element. Trailing blanks stay in the rest.
            const size_t restStart = starts ? next : start;
            if (!visit(scheme, value.substr(restStart, at - restStart), starts))
                return;
        }
    }
}

#if defined(_WIN32)
std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    // Blanks are stripped from both ends; an all-blank text becomes empty.
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// Whether a challenge's parameter is stale=true (either in any letter case,
// the value quoted or not).
bool IsStaleTrue(const std::string& parameter)
{
    const size_t equals = parameter.find('=');
    // The name before "=" must match "stale" with letter case ignored, and no "=" at all means not
    // stale.
    if (equals == std::string::npos || !StringACompareI()(Trimmed(parameter.substr(0, equals)), "stale"))
        return false;
    std::string value = Trimmed(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return StringACompareI()(value, "true");
}
#endif

}  // namespace

std::string UnansweredSchemesText(const HttpHeaderMap& headers)
{
    const std::vector<std::string> answered = HttpClient::AnsweredAuthSchemes();
    std::vector<std::string> asked;
    bool more = false;
    bool answerable = false;
    WalkChallenges(headers, "WWW-Authenticate", [&](const std::string& scheme, const std::string&, bool starts) {
        if (!starts)
            return true;
        // As soon as any challenge names a scheme the client answers, the walk ends and the result
        // is empty.
        for (const std::string& own : answered)
            if (StringACompareI()(own, scheme))
                answerable = true;
        if (answerable)
            return false;
        // Names are cut to 40 characters before the duplicate check, so two long names sharing
        // their first 40 count once.
        const std::string name = scheme.substr(0, kSchemeNameChars);
        bool known = false;
        for (const std::string& other : asked)
            known = known || StringACompareI()(other, name);
        // A ninth distinct name is not kept but makes the text end in "others".
        if (!known && asked.size() == kNamedSchemes)
            more = true;
        else if (!known)
            asked.push_back(name);
        return true;
    });
    if (answerable || asked.empty())
        return std::string();
    if (more)
        asked.push_back("others");
    // Example: challenges "NTLM" and "Negotiate" against Basic give "NTLM or Negotiate, which this
    // client cannot answer; it answers Basic".
    return Alternatives(asked) + ", which this client cannot answer; it answers " + Alternatives(answered);
}

#if defined(_WIN32)
bool ContinuesHandshake(const std::string& sent, const HttpHeaderMap& headers, const char* field)
{
    const StringACompareI same;
    // NTLM and Negotiate go through several legs; for Digest only a stale nonce continues the
    // exchange.
    const bool legs = same(sent, "NTLM") || same(sent, "Negotiate");
    if (!legs && !same(sent, "Digest"))
        return false;
    bool continues = false;
    WalkChallenges(headers, field, [&](const std::string& scheme, const std::string& rest, bool starts) {
        // For the multi-leg schemes only a challenge element with data after the name counts; for
        // Digest any parameter of a Digest challenge, including the first one carried on the
        // starting element, may be stale=true. The walk stops at the first match.
        if (same(scheme, sent))
            continues = legs ? starts && !rest.empty() : IsStaleTrue(rest);
        return !continues;
    });
    return continues;
}
#endif

std::string LockedOutReason(bool carried, bool set, const std::string& unanswered, bool proxyAsked)
{
    // The checks run in a fixed order: a proxy's request first, then unanswered schemes, then
    // refused credentials, then credentials set but not sent, then none set.
    if (proxyAsked)
        return std::string("not sent: a proxy asked for credentials of its own (HTTP 407) on an earlier call, ") +
               (carried ? "in answer to the request that carried the server's" : "during the log-on") +
               "; this client does not answer proxies: use a network path without one, then set credentials again";
    if (!unanswered.empty())
        return "not sent: the server asked on an earlier call for " + unanswered;
    if (carried)
        return "not sent: the server refused the credentials on an earlier call; set new credentials";
    // Set, yet not sent: a challenge that could not be read, or a scheme the
    // system could not answer with them.
    if (set)
        return "not sent: the server asked for credentials on an earlier call, and the request it refused carried "
               "none; set credentials again to retry";
    return "not sent: the server asked for credentials on an earlier call, and none are set; set credentials";
}

namespace {

struct TlsAdvice {
    // A single policy bit, tested against the kinds a failed verification reports.
    unsigned int kind;
    const char* text;
};

// What a user can do about each kind of failed check, in the order given.
const TlsAdvice kTlsAdvice[] = {
#if defined(_WIN32)
    {kIgnoreCA, "trust the server's certificate authority (the Windows certificate store)"},
#else
    {kIgnoreCA, "trust the server's certificate authority (SSL_CERT_FILE or the system store)"},
#endif
    {kIgnoreDate, "the server needs a certificate valid today (or this machine's clock is wrong)"},
    {kIgnoreCN, "connect by a name or address the certificate is issued for"},
    {kIgnoreUsage, "the server needs a certificate issued for server authentication"},
};

}  // namespace

std::string TlsVerifyReason(const std::string& peer, const std::string& checks, unsigned int kinds)
{
    std::string reason = "TLS certificate verify failed for " + peer + ": " + checks;
    // Advice is appended for each table entry whose bit is set in kinds, in table order, each
    // after "; ".
    for (const TlsAdvice& advice : kTlsAdvice)
        if (kinds & advice.kind)
            reason += std::string("; ") + advice.text;
    return reason;
}

std::string TlsHandshakeReason(const std::string& peer, const std::string& text, bool notTls)
{
    // Example: "TLS handshake with host:443 failed: <text>", with the plain HTTP hint added only
    // when notTls is set.
    return "TLS handshake with " + peer + " failed: " + text +
           (notTls ? "; the server may speak plain HTTP (use http://)" : "");
}

#if !defined(_WIN32)
std::string ErrnoText(int err)
{
    // The message is built from the pointer strerror_r returns, with this 256-byte buffer
    // available for the text.
    char buffer[256];
    return std::string(strerror_r(err, buffer, sizeof buffer));
}
#endif
