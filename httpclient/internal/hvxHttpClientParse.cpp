// Strict readers of the answer's status line, header lines, body length and
// authentication challenges.

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "hvxHttpClientFormat.h"
#include "hvxHttpClientSystem.h"

namespace {

// Failure texts for the `error` argument. The header-reading ones all contain "failed: ", which
// the failure summary after the parsing loop searches for to quote only the detail after it.
const char kDisallowed[] =
    "Attempt to read HTTP response headers failed: encountered disallowed space, tab, carriage return or line feed";
const char kNonNumeric[] = "Attempt to read HTTP response status code failed: non-numeric character encountered";
const char kLfExpected[] =
    "Attempt to read HTTP response headers failed: expected line feed (LF) after carriage return (CR)";
const char kColon[] = "Attempt to read HTTP response headers failed: unexpected colon";
const char kStatusLineTooLong[] = "Attempt to read HTTP response status line failed: longer than %zu bytes";
const char kHeaderBlockTooLong[] = "Attempt to read HTTP response headers failed: header block longer than %zu bytes";

const char kUnexpectedSpace[] = "Error parsing WWW-Authenticate field value: unexpected space";
const char kExpectedSpace[] = "Error parsing WWW-Authenticate field value: expected space";
const char kUnexpectedEnd[] = "Error parsing WWW-Authenticate field value: unexpected end of field value";

inline bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// Bytes that may not stand where a token such as the protocol, the code or a header name must
// begin.
inline bool IsLineByte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A plain decimal number, saturating at the largest value; false for
// anything else (an empty text, a sign, blanks, other characters).
bool ReadDecimal(const std::string& text, unsigned long long& value)
{
    if (text.empty())
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // A digit is added only when value * 10 + digit still fits, else the result pins at the
        // maximum. With digit 6, 1844674407370955161 is over (max - 6) / 10 = 1844674407370955160
        // and saturates; with digit 5 the bound is 1844674407370955161, so it yields exactly the
        // maximum.
        value = value > (~0ULL - digit) / 10 ? ~0ULL : value * 10 + digit;
    }
    return true;
}

}  // namespace

// Reads the status line and the header block one byte at a time through the states 0 to 12 of
// `at`. It returns true only at the blank line that ends the block, with the state set to
// eHeadersRead and the next unread byte the body's first. begun turns true at the first byte, and
// statusRead once the code has ended with a space. why, error and reason tell a caller how it
// failed.
bool HttpRequest::ReadResponseHeaders(bool& begun, unsigned int& status, bool& statusRead, HeaderFailure& why,
                                      std::string& error)
{
    ConnectionStream& stream = m_connection.Stream();
    std::string name;
    std::string value;
    std::string start;
    // A blank was seen since the last value byte; it becomes one space only if another value byte
    // follows.
    bool pending = false;
    int at = 0;
    const char* failure = nullptr;
    // Bytes of the status line and headers read so far, counted as one running total.
    size_t count = 0;
    status = 0;
    statusCode = 0;
    protocol.clear();
    why = eRuleBroken;
    // The status line and the header block as a whole arrive within the
    // receive time-out of the request's writing, not only each piece of them.
    const int receiveMs = m_connection.ReceiveTimeout();
    // A negative receive time-out means no deadline at all. Otherwise the deadline counts from
    // answerFrom, which a resent request sets earlier than its own writing time.
    stream.SetReadDeadline(receiveMs < 0 ? kNoDeadline : answerFrom + receiveMs);
    // Clears the deadline on every return path, success or failure.
    struct DeadlineEnd {
        ConnectionStream& stream;
        ~DeadlineEnd() { stream.SetReadDeadline(kNoDeadline); }
    } deadlineEnd{stream};

    while (!failure) {
        unsigned char c;
        if (!stream.ReadByte(c, error)) {
            why = eReadFailed;
            const ConnectionStream::Failure kind = stream.LastFailure();
            // Without a first byte the server never answered; with one, the answer stopped
            // part-way.
            if (kind == ConnectionStream::eTimedOut)
                reason = begun ? FormatString("the answer's status line and headers did not arrive within %d ms",
                                              receiveMs)
                               : FormatString("no answer within %d ms", receiveMs);
            else if (kind == ConnectionStream::ePeerClosed)
                reason = FormatString(begun ? "the server %s the connection before the answer's headers were complete"
                                            : "the server %s the connection without answering",
                                      stream.LastFailureWasReset() ? "reset" : "closed");
            else
                reason = FormatString("receiving the answer from %s failed: %s", m_connection.Peer().c_str(),
                                      error.c_str());
            state = eError;
            return false;
        }
        // Keeps the answer's first bytes for the "not HTTP" text below.
        if (start.size() < kShownStart)
            start.push_back(static_cast<char>(c));
        // Before state 7 the byte belongs to the status line.
        ++count;
        // While still on the status line (states 0 to 6) the smaller status-line limit applies;
        // after it, the count, which still includes the status line, is held to the header-block
        // limit.
        if ((at < 7 && count > HttpClient::kMaxStatusLineSize) || count > HttpClient::kMaxHeaderBlockSize) {
            error = at < 7 ? FormatString(kStatusLineTooLong, HttpClient::kMaxStatusLineSize)
                           : FormatString(kHeaderBlockTooLong, HttpClient::kMaxHeaderBlockSize);
            reason = at < 7 ? StatusLineTooLongReason() : HeaderBlockTooLongReason();
            why = eTooLong;
            // Whatever digits were read so far become the status code, even on failure.
            statusCode = status;
            state = eError;
            return false;
        }
        switch (at) {
        case 0:  // status line start
            begun = true;
            // A leading blank or line break is refused, so an answer that opens with CRLF is not
            // HTTP.
            if (IsLineByte(c))
                failure = kDisallowed;
            else
                protocol.assign(1, static_cast<char>(c)), at = 1;
            break;
        case 1:  // protocol word
            // The protocol word ends at exactly one space; a second space then fails in state 2.
            if (c == ' ')
                at = 2;
            else if (IsLineByte(c))
                failure = kDisallowed;
            else
                protocol.push_back(static_cast<char>(c));
            break;
        case 2:  // before the code
            if (IsLineByte(c))
                failure = kDisallowed;
            else if (isdigit(c))
                status = c - '0', at = 3;
            else
                failure = kNonNumeric;
            break;
        case 3:  // in the code
            // The code must end with a space: "HTTP/1.1 200\r\n" fails here with kDisallowed and
            // statusRead still false.
            if (c == ' ')
                statusRead = true, at = 4;
            else if (IsLineByte(c))
                failure = kDisallowed;
            else if (isdigit(c))
                status = status * 10 + (c - '0');
            else
                failure = kNonNumeric;
            break;
        case 4:  // after the code
            // A CR right after the code's space means an empty reason phrase; any other byte
            // except LF starts the phrase.
            if (c == '\r')
                at = 6;
            else if (c == '\n')
                failure = kDisallowed;
            else
                at = 5;
            break;
        case 5:  // reason phrase, not kept
            // Only CR ends the phrase, so a bare LF inside it is dropped like any other phrase
            // byte.
            if (c == '\r')
                at = 6;
            break;
        case 6:  // status line CR
            if (c == '\n')
                at = 7;
            else
                failure = kLfExpected;
            break;
        case 7:  // first header line
            // A CR here is the blank line of an answer with no headers at all. A leading blank is
            // refused, since there is no earlier header to continue.
            if (c == '\r')
                at = 8;
            else if (IsLineByte(c))
                failure = kDisallowed;
            else if (c == ':')
                failure = kColon;
            else
                name.assign(1, static_cast<char>(c)), at = 9;
            break;
        case 8:  // blank line CR
            // The byte after the CR must be LF. Returning straight after it leaves the body unread
            // in the stream.
            if (c != '\n') {
                failure = kLfExpected;
                break;
            }
            state = eHeadersRead;
            answerBegun = true;
            statusCode = status;
            return true;
        case 9:  // header name
            // Everything before the first colon is the name, so "Name : v" fails on the space.
            if (c == ':') {
                value.clear();
                pending = false;
                at = 10;
            } else if (IsLineByte(c)) {
                failure = kDisallowed;
            } else {
                name.push_back(static_cast<char>(c));
            }
            break;
        case 10:  // header value: blanks fold to one space, none at the ends
            if (c == '\r') {
                at = 11;
            } else if (IsBlank(c)) {
                // Blanks right after the colon are dropped, because value is still empty when the
                // next byte comes.
                pending = true;
            } else if (c == '\n') {
                failure = kDisallowed;
            } else {
                if (pending && !value.empty())
                    value.push_back(' ');
                value.push_back(static_cast<char>(c));
                pending = false;
            }
            break;
        case 11:  // header line CR
            if (c == '\n')
                at = 12;
            else
                failure = kLfExpected;
            break;
        case 12:  // next line: a new header, a continuation or the end
            // A header is stored only here, once the next line shows it is not continued. For
            // example, "X: a\r\n  b\r\n" gives X the value "a b".
            if (c == '\r') {
                responseHeaders->emplace(name, value);
                // Goes back to state 8 to expect the LF of the blank line.
                at = 8;
            } else if (IsBlank(c)) {
                pending = true;
                at = 10;
            } else if (c == '\n') {
                failure = kDisallowed;
            } else if (c == ':') {
                failure = kColon;
            } else {
                responseHeaders->emplace(name, value);
                name.assign(1, static_cast<char>(c));
                value.clear();
                pending = false;
                at = 9;
            }
            break;
        }
    }
    error = failure;
    // Once a full status code was read, the answer counts as HTTP that broke the header rules;
    // before that, it is reported as not HTTP at all.
    if (statusRead) {
        // The detail is the parser's text after its "failed: ".
        const char* detail = strstr(failure, "failed: ");
        // The 8 skips the length of "failed: ".
        reason = FormatString("the answer's header lines break the HTTP rules (%s)", detail ? detail + 8 : failure);
    } else {
        // Tops up the shown start to kShownStart bytes with what the stream holds next.
        start += stream.Peek(kShownStart - start.size());
        reason = FormatString("the answer is not HTTP: it began \"%s\"", PrintableBytes(start).c_str());
    }
    statusCode = status;
    state = eError;
    return false;
}

// Fails on a transfer coding, on a Content-Length that is not a number, on several that disagree,
// or on one over kMaxResponseBody. With no Content-Length it succeeds with present false and
// length 0, and callers then ask BodyEndsWithConnection.
bool HttpRequest::QueryDataAvailable(size_t& length, bool& present, std::string& error)
{
    length = 0;
    present = false;
    // A coded body (chunked above all) has its own framing, which an
    // HTTP/1.0 client does not read: taken as it stands it would be cut or
    // mixed with the next answer.
    const auto codings = responseHeaders->equal_range("Transfer-Encoding");
    for (auto it = codings.first; it != codings.second; ++it) {
        // Each Transfer-Encoding value other than "identity" (any case) fails, "chunked" and
        // "gzip, chunked" among them.
        if (strcasecmp(it->second.c_str(), "identity") == 0)
            continue;
        error = FormatString("Unsupported transfer coding: \"%s\"", it->second.c_str());
        reason = FormatString("the answer uses the transfer coding \"%s\", which this HTTP/1.0 client does not read",
                              ShownValue(it->second).c_str());
        return false;
    }

    // Only a plain decimal number is a length, and several lengths must
    // agree: anything else leaves the end of the body, and so the start of
    // the next answer, in doubt.
    const auto lengths = responseHeaders->equal_range("Content-Length");
    const std::string* first = nullptr;
    unsigned long long value = 0;
    for (auto it = lengths.first; it != lengths.second; ++it) {
        unsigned long long next = 0;
        // A sign, a blank or an empty value fails here. "10" and "010" both read as 10 and so
        // agree.
        if (!ReadDecimal(it->second, next)) {
            error = FormatString("Error parsing value of Content-Length header: \"%s\"", it->second.c_str());
            reason = FormatString("the answer's Content-Length \"%s\" is not a number", ShownValue(it->second).c_str());
            return false;
        }
        if (!first) {
            first = &it->second;
            value = next;
        } else if (next != value) {
            error = FormatString("Content-Length headers disagree: \"%s\" and \"%s\"", first->c_str(),
                                 it->second.c_str());
            reason = FormatString("the answer gives two different Content-Length values (%s and %s)",
                                  ShownValue(*first).c_str(), ShownValue(it->second).c_str());
            return false;
        }
    }
    if (!first)
        return true;
    // present stays true even when the length is over the limit, which tells ReadBodyStart that a
    // length exists.
    present = true;
    if (value > kMaxResponseBody) {
        error = FormatString("Value of Content-Length header exceeds the limit of %zu bytes: \"%s\"",
                             kMaxResponseBody, first->c_str());
        // strtod gives the length as a double for the text even when the integer read saturated.
        reason = BodyOverLimitReason(strtod(first->c_str(), nullptr));
        return false;
    }
    length = static_cast<size_t>(value);
    return true;
}

bool HttpRequest::BodyIsChunked() const
{
    // The last coding of a chunked body is "chunked".
    static const char kChunked[] = "chunked";
    // The length of "chunked" without its terminating zero, 7.
    const size_t n = sizeof kChunked - 1;
    const auto codings = responseHeaders->equal_range("Transfer-Encoding");
    for (auto it = codings.first; it != codings.second; ++it) {
        const std::string& value = it->second;
        // The value's last 7 bytes are compared without regard to case, so "gzip, chunked" is
        // chunked and "chunked, gzip" is not.
        if (value.size() >= n && strcasecmp(value.c_str() + value.size() - n, kChunked) == 0)
            return true;
    }
    return false;
}

bool HttpRequest::AnswerHasBody() const
{
    // Answers to HEAD, and those with status 1xx, 204 or 304, carry no body whatever their headers
    // say.
    return !headRequest && !(statusCode >= 100 && statusCode < 200) && statusCode != 204 && statusCode != 304;
}

bool HttpRequest::BodyEndsWithConnection() const
{
    // A Content-Length of any value frames the body, so the connection's end does not.
    if (!AnswerHasBody() || responseHeaders->find("Content-Length") != responseHeaders->end())
        return false;
    // An HTTP/1.0 answer without a length runs to the end of the connection
    // unless the server said it keeps the connection.
    const auto range = responseHeaders->equal_range("Connection");
    for (auto it = range.first; it != range.second; ++it)
        if (strcasecmp(it->second.c_str(), "keep-alive") == 0)
            return false;
    return true;
}

bool HttpRequest::KeepsConnection() const
{
    // HTTP/1.0 keeps a connection only when the server says so; HTTP/1.1
    // keeps it unless the server says otherwise.
    bool keepAlive = false;
    bool close = false;
    const auto range = responseHeaders->equal_range("Connection");
    for (auto it = range.first; it != range.second; ++it) {
        keepAlive = keepAlive || strcasecmp(it->second.c_str(), "keep-alive") == 0;
        close = close || strcasecmp(it->second.c_str(), "close") == 0;
    }
    // "close" wins over "keep-alive" when both appear.
    if (close)
        return false;
    // The protocol must be exactly "HTTP/1.1"; any other word keeps the connection only on
    // "keep-alive".
    return keepAlive || protocol == "HTTP/1.1";
}

bool HttpRequest::QueryAuthSchemes(ChallengeTable& table, std::string& error)
{
    for (const auto& header : *responseHeaders) {
        // The header names are matched without regard to case as the block is walked, rather than
        // by a lookup on the exact name.
        if (strcasecmp(header.first.c_str(), "WWW-Authenticate") != 0)
            continue;
        std::string scheme;
        AuthParameters parameters;
        // The first malformed challenge stops the walk, leaving in the table the schemes already
        // added.
        if (!ParseAuthenticateValue(header.second, scheme, parameters, error)) {
            state = eError;
            return false;
        }
        // A second challenge of the same scheme replaces the first one's parameters.
        table[scheme] = std::move(parameters);
    }
    return true;
}

// Reads "Scheme name=value name=\"quoted\"..." with exactly one space before each parameter and
// none elsewhere; commas get no special meaning. For example, `Basic realm="x"` gives scheme
// "Basic" and realm "x". A bare "Basic" succeeds with no parameters, while "Basic " fails as an
// unexpected end.
bool ParseAuthenticateValue(const std::string& value, std::string& scheme, AuthParameters& parameters,
                            std::string& error)
{
    error.clear();
    const size_t n = value.size();
    if (n == 0) {
        error = kUnexpectedEnd;
        return false;
    }
    if (value[0] == ' ') {
        error = kUnexpectedSpace;
        return false;
    }
    scheme.assign(1, value[0]);
    std::string name;
    std::string text;
    int at = 1;
    size_t i = 1;
    while (i < n) {
        const char c = value[i];
        switch (at) {
        case 1:  // scheme
        case 8:  // after a value
            // States 1 and 8 share the separator handling: a space after the scheme or after a
            // finished value starts the next name.
            if (c != ' ') {
                if (at == 8) {
                    error = kExpectedSpace;
                    return false;
                }
                scheme.push_back(c);
                break;
            }
            // Moves onto the byte after the space; the ++i at the loop's end then steps past that
            // first name byte.
            if (++i == n) {
                error = kUnexpectedEnd;
                return false;
            }
            if (value[i] == ' ') {
                error = kUnexpectedSpace;
                return false;
            }
            name.assign(1, value[i]);
            text.clear();
            at = 3;
            break;
        case 3:  // parameter name
            if (c == '=') {
                if (++i == n) {
                    error = kUnexpectedEnd;
                    return false;
                }
                at = 4;
                // i already points at the value's first byte, so the loop's own increment is
                // skipped.
                continue;  // the byte after '=' starts the value
            }
            if (c == ' ') {
                error = kUnexpectedSpace;
                return false;
            }
            name.push_back(c);
            break;
        case 4:  // value start
            if (c == '"') {
                // With `realm=""`, i lands on the closing quote, and state 5 stores an empty
                // value.
                if (++i == n) {
                    error = kUnexpectedEnd;
                    return false;
                }
                at = 5;
                continue;  // the byte after the quote is inside the value
            }
            text.assign(1, c);
            at = 6;
            break;
        case 5:  // quoted value
            if (c == '"') {
                // After the closing quote only a space or the end may follow (state 8).
                parameters[name] = text;
                at = 8;
            } else if (c == '\\') {
                // A backslash takes the next byte as it is, so \" puts a quote in the value.
                if (++i == n) {
                    error = kUnexpectedEnd;
                    return false;
                }
                text.push_back(value[i]);
            } else {
                text.push_back(c);
            }
            break;
        case 6:  // plain value
            if (c == ' ') {
                parameters[name] = text;
                at = 8;
                // The space is left in place so that state 8 reads it as the separator.
                continue;  // the space is the separator state 8 expects
            }
            text.push_back(c);
            break;
        }
        ++i;
    }
    // Ending inside a name, after '=', or inside quotes is an unexpected end.
    if (at == 3 || at == 4 || at == 5) {
        error = kUnexpectedEnd;
        return false;
    }
    // A plain value runs to the end of the text, and is stored only here.
    if (at == 6)
        parameters[name] = text;
    return true;
}

void HttpClientSystem::SelectAuthScheme()
{
    // Only a challenge keyed exactly "Basic" is chosen. An empty choice is what SendRequest
    // reports as no selectable scheme.
    m_chosenScheme = m_challenges.find("Basic") != m_challenges.end() ? "Basic" : "";
}

std::string HttpClientSystem::SupportedSchemesText() const
{
    // Otherwise the scheme names are joined by single spaces, in the table's iteration order.
    if (m_challenges.empty())
        return "none";
    std::string text;
    for (const auto& entry : m_challenges) {
        if (!text.empty())
            text.push_back(' ');
        text += entry.first;
    }
    return text;
}
