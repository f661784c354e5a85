/*
 * Maps the verb, MIME type and status enumerations to their narrow and wide texts, and maps status
 * rows to and from numeric HTTP codes. Each enumeration has one constant table whose row position
 * equals the enumerator's value, and static assertions check this at compile time. Every
 * conversion from an enumerator is therefore a direct index, not a search. RowOf does that
 * indexing and sends out-of-range values to a fallback row. The reverse look-ups are a linear
 * case-insensitive scan for verb names and a precomputed code-to-row index for status codes.
 */
#include "hvxHttpEnums.h"

#include <strings.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// One table row holds the enumerator's value, which is also its position, and its text in both
// widths. For status rows it also holds the numeric HTTP code; in the other tables that field is
// 0.
struct TextRow {
    int32_t value;
    const char* text;
    const wchar_t* wtext;
    int code;
};

// Wide text is the narrow literal widened by the compiler, so the two never drift apart.
#define HVX_ROW(value, text) {value, text, L"" text, 0}
// Status rows keep the numeric code that eHttpStatusCode_ToValue returns and that the reverse
// index is built from.
#define HVX_STATUS_ROW(value, code, text) {value, text, L"" text, code}

// Rows 0 to 2 take part in name look-ups like any other row, so a name such as "invalid" gives
// eHttpVerb_Invalid.
constexpr TextRow s_verbRows[] = {
    HVX_ROW(eHttpVerb_Unparsed, "Unparsed"),   HVX_ROW(eHttpVerb_Unknown, "Unknown"),
    HVX_ROW(eHttpVerb_Invalid, "Invalid"),     HVX_ROW(eHttpVerb_OPTIONS, "OPTIONS"),
    HVX_ROW(eHttpVerb_GET, "GET"),             HVX_ROW(eHttpVerb_HEAD, "HEAD"),
    HVX_ROW(eHttpVerb_POST, "POST"),           HVX_ROW(eHttpVerb_PUT, "PUT"),
    HVX_ROW(eHttpVerb_DELETE, "DELETE"),       HVX_ROW(eHttpVerb_TRACE, "TRACE"),
    HVX_ROW(eHttpVerb_CONNECT, "CONNECT"),     HVX_ROW(eHttpVerb_TRACK, "TRACK"),
    HVX_ROW(eHttpVerb_MOVE, "MOVE"),           HVX_ROW(eHttpVerb_COPY, "COPY"),
    HVX_ROW(eHttpVerb_PROPFIND, "PROPFIND"),   HVX_ROW(eHttpVerb_PROPPATCH, "PROPPATCH"),
    HVX_ROW(eHttpVerb_MKCOL, "MKCOL"),         HVX_ROW(eHttpVerb_LOCK, "LOCK"),
    HVX_ROW(eHttpVerb_UNLOCK, "UNLOCK"),       HVX_ROW(eHttpVerb_SEARCH, "SEARCH"),
    HVX_ROW(eHttpVerb_HVXPARAMS, "HVXPARAMS"), HVX_ROW(eHttpVerb_HVXMAP, "HVXMAP"),
    HVX_ROW(eHttpVerb_HVXREVERT, "HVXREVERT"),
};

// Row 6, application/octet-stream, is the fallback for out-of-range MIME values.
constexpr TextRow s_mimeRows[] = {
    HVX_ROW(eHttpMimeType_TextPlain, "text/plain"),
    HVX_ROW(eHttpMimeType_TextHtml, "text/html"),
    HVX_ROW(eHttpMimeType_TextXml, "text/xml"),
    HVX_ROW(eHttpMimeType_TextJavascript, "text/javascript"),
    HVX_ROW(eHttpMimeType_TextCss, "text/css"),
    HVX_ROW(eHttpMimeType_ApplicationJson, "application/json"),
    HVX_ROW(eHttpMimeType_ApplicationOctetStream, "application/octet-stream"),
    HVX_ROW(eHttpMimeType_ImageBmp, "image/bmp"),
    HVX_ROW(eHttpMimeType_ImageGif, "image/gif"),
    HVX_ROW(eHttpMimeType_ImageIcon, "image/x-icon"),
    HVX_ROW(eHttpMimeType_ImageJpeg, "image/jpeg"),
    HVX_ROW(eHttpMimeType_ImagePng, "image/png"),
    HVX_ROW(eHttpMimeType_ImageTiff, "image/tiff"),
    HVX_ROW(eHttpMimeType_ImageSvg, "image/svg+xml"),
    HVX_ROW(eHttpMimeType_FontOtf, "application/x-font-otf"),
    HVX_ROW(eHttpMimeType_FontTtf, "application/x-font-ttf"),
    HVX_ROW(eHttpMimeType_FontWoff, "application/x-font-woff"),
    HVX_ROW(eHttpMimeType_FontWoff2, "application/x-font-woff2"),
    HVX_ROW(eHttpMimeType_FontPcf, "application/x-font-pcf"),
    HVX_ROW(eHttpMimeType_FontTdpfr, "application/font-tdpfr"),
    HVX_ROW(eHttpMimeType_FontSnf, "application/x-font-snf"),
};

// Row 0 has code 0 and stays out of the reverse index. Every other code must lie between 100 and
// 511 for MakeStatusIndex to place it. A code repeated in a later row would take over the earlier
// row's index entry.
constexpr TextRow s_statusRows[] = {
    HVX_STATUS_ROW(eHttpStatusCode_Unknown, 0, "Unknown"),
    HVX_STATUS_ROW(eHttpStatusCode_Continue, 100, "Continue"),
    HVX_STATUS_ROW(eHttpStatusCode_SwitchingProtocols, 101, "Switching Protocols"),
    HVX_STATUS_ROW(eHttpStatusCode_Processing, 102, "Processing"),
    HVX_STATUS_ROW(eHttpStatusCode_OK, 200, "OK"),
    HVX_STATUS_ROW(eHttpStatusCode_Created, 201, "Created"),
    HVX_STATUS_ROW(eHttpStatusCode_Accepted, 202, "Accepted"),
    HVX_STATUS_ROW(eHttpStatusCode_NonAuthorativeInformation, 203, "Non-Authorative Information"),
    HVX_STATUS_ROW(eHttpStatusCode_NoContent, 204, "No Content"),
    HVX_STATUS_ROW(eHttpStatusCode_ResetContent, 205, "Reset Content"),
    HVX_STATUS_ROW(eHttpStatusCode_PartialContent, 206, "Partial Content"),
    HVX_STATUS_ROW(eHttpStatusCode_MultiStatus, 207, "Multi-Status"),
    HVX_STATUS_ROW(eHttpStatusCode_AlreadyReported, 208, "Already Reported"),
    HVX_STATUS_ROW(eHttpStatusCode_IMUsed, 226, "IM Used"),
    HVX_STATUS_ROW(eHttpStatusCode_MultipleChoices, 300, "Multiple Choices"),
    HVX_STATUS_ROW(eHttpStatusCode_MovedPermanently, 301, "Moved Permanently"),
    HVX_STATUS_ROW(eHttpStatusCode_Found, 302, "Found"),
    HVX_STATUS_ROW(eHttpStatusCode_SeeOther, 303, "See Other"),
    HVX_STATUS_ROW(eHttpStatusCode_NotModified, 304, "Not Modified"),
    HVX_STATUS_ROW(eHttpStatusCode_UseProxy, 305, "Use Proxy"),
    HVX_STATUS_ROW(eHttpStatusCode_SwitchProxy, 306, "Switch Proxy"),
    HVX_STATUS_ROW(eHttpStatusCode_TemporaryRedirect, 307, "Temporary Redirect"),
    HVX_STATUS_ROW(eHttpStatusCode_PermanentRedirect, 308, "Permanent Redirect"),
    HVX_STATUS_ROW(eHttpStatusCode_BadRequest, 400, "Bad Request"),
    HVX_STATUS_ROW(eHttpStatusCode_Unauthorized, 401, "Unauthorized"),
    HVX_STATUS_ROW(eHttpStatusCode_PaymentRequired, 402, "Payment Required"),
    HVX_STATUS_ROW(eHttpStatusCode_Forbidden, 403, "Forbidden"),
    HVX_STATUS_ROW(eHttpStatusCode_NotFound, 404, "Not Found"),
    HVX_STATUS_ROW(eHttpStatusCode_MethodNotAllowed, 405, "Method Not Allowed"),
    HVX_STATUS_ROW(eHttpStatusCode_NotAcceptable, 406, "Not Acceptable"),
    HVX_STATUS_ROW(eHttpStatusCode_ProxyAuthenticationRequired, 407, "Proxy Authentication Required"),
    HVX_STATUS_ROW(eHttpStatusCode_RequestTimeout, 408, "Request Timeout"),
    HVX_STATUS_ROW(eHttpStatusCode_Conflict, 409, "Conflict"),
    HVX_STATUS_ROW(eHttpStatusCode_Gone, 410, "Gone"),
    HVX_STATUS_ROW(eHttpStatusCode_LengthRequired, 411, "Length Required"),
    HVX_STATUS_ROW(eHttpStatusCode_PreconditionFailed, 412, "Precondition Failed"),
    HVX_STATUS_ROW(eHttpStatusCode_PayloadTooLarge, 413, "Payload Too Large"),
    HVX_STATUS_ROW(eHttpStatusCode_URITooLong, 414, "URI Too Long"),
    HVX_STATUS_ROW(eHttpStatusCode_UnsupportedMediaType, 415, "Unsupported Media Type"),
    HVX_STATUS_ROW(eHttpStatusCode_RangeNotSatisfiable, 416, "Range Not Satisfiable"),
    HVX_STATUS_ROW(eHttpStatusCode_ExpectationFailed, 417, "Expectation Failed"),
    HVX_STATUS_ROW(eHttpStatusCode_ImATeapot, 418, "I'm a Teapot"),
    HVX_STATUS_ROW(eHttpStatusCode_AuthenticationTimeout, 419, "Authentication Timeout"),
    HVX_STATUS_ROW(eHttpStatusCode_MisdirectedRequest, 421, "Misdirected Request"),
    HVX_STATUS_ROW(eHttpStatusCode_UnprocessableEntity, 422, "Unprocessable Entity"),
    HVX_STATUS_ROW(eHttpStatusCode_Locked, 423, "Locked"),
    HVX_STATUS_ROW(eHttpStatusCode_FailedDependency, 424, "Failed Dependency"),
    HVX_STATUS_ROW(eHttpStatusCode_UpgradeRequired, 426, "Upgrade Required"),
    HVX_STATUS_ROW(eHttpStatusCode_PreconditionRequired, 428, "Precondition Required"),
    HVX_STATUS_ROW(eHttpStatusCode_TooManyRequests, 429, "Too Many Requests"),
    HVX_STATUS_ROW(eHttpStatusCode_RequestHeaderFieldsTooLarge, 431, "Request Header Fields Too Large"),
    HVX_STATUS_ROW(eHttpStatusCode_UnavailableForLegalReasons, 451, "Unavailable For Legal Reasons"),
    HVX_STATUS_ROW(eHttpStatusCode_InternalServerError, 500, "Internal Server Error"),
    HVX_STATUS_ROW(eHttpStatusCode_NotImplemented, 501, "Not Implemented"),
    HVX_STATUS_ROW(eHttpStatusCode_BadGateway, 502, "Bad Gateway"),
    HVX_STATUS_ROW(eHttpStatusCode_ServiceUnavailable, 503, "Service Unavailable"),
    HVX_STATUS_ROW(eHttpStatusCode_GatewayTimeout, 504, "Gateway Timeout"),
    HVX_STATUS_ROW(eHttpStatusCode_HTTPVersionNotSupported, 505, "HTTP Version Not Supported"),
    HVX_STATUS_ROW(eHttpStatusCode_VariantAlsoNegotiates, 506, "Variant Also Negotiates"),
    HVX_STATUS_ROW(eHttpStatusCode_InsufficientStorage, 507, "Insufficient Storage"),
    HVX_STATUS_ROW(eHttpStatusCode_LoopDetected, 508, "Loop Detected"),
    HVX_STATUS_ROW(eHttpStatusCode_NotExtended, 510, "Not Extended"),
    HVX_STATUS_ROW(eHttpStatusCode_NetworkAuthenticationRequired, 511, "Network Authentication Required"),
};

#undef HVX_ROW
#undef HVX_STATUS_ROW

// Every look-up indexes by value, so each table must list every row once, in order.
template <size_t N>
constexpr bool RowsInOrder(const TextRow (&rows)[N])
{
    // This checks only that each value matches its position. A table that stops short is caught by
    // the size comparison in the assertions below.
    for (size_t i = 0; i < N; ++i)
        if (rows[i].value != static_cast<int32_t>(i))
            return false;
    return true;
}

// Adding an enumerator without a row, or a row in the wrong place, stops the build here rather
// than shifting every later look-up.
static_assert(RowsInOrder(s_verbRows) && std::size(s_verbRows) == eHttpVerb_Count, "verb table out of order");
static_assert(RowsInOrder(s_mimeRows) && std::size(s_mimeRows) == eHttpMimeType_Count, "MIME table out of order");
static_assert(RowsInOrder(s_statusRows) && std::size(s_statusRows) == eHttpStatusCode_Count,
              "status table out of order");

// Out-of-range values read the fallback row instead of memory past the table.
template <size_t N>
const TextRow& RowOf(const TextRow (&rows)[N], int32_t value, int32_t fallback)
{
    // The fallback must itself be a valid row; every caller passes a fixed enumerator below N.
    // Example: eHttpStatusCode_Count (63) or -1 reads row 0, "Unknown".
    if (value < 0 || static_cast<size_t>(value) >= N)
        value = fallback;
    return rows[value];
}

// These are the bounds of the reverse index: 412 entries, one per code from 100 to 511 inclusive.
constexpr int kFirstStatusValue = 100;
constexpr int kLastStatusValue = 511;

// Row of every code from 100 to 511, 0 where the code has no row.
constexpr std::array<uint8_t, kLastStatusValue - kFirstStatusValue + 1> MakeStatusIndex()
{
    // The index starts as all zeros, so a code that no row claims maps to row 0,
    // eHttpStatusCode_Unknown. A uint8_t entry is wide enough because row numbers stop at 62.
    std::array<uint8_t, kLastStatusValue - kFirstStatusValue + 1> index{};
    // The loop starts at row 1 because row 0's code, 0, lies below kFirstStatusValue and would
    // index before the array. Example: NotFound, row 27 with code 404, writes 27 into index[304].
    for (size_t row = 1; row < std::size(s_statusRows); ++row)
        index[s_statusRows[row].code - kFirstStatusValue] = static_cast<uint8_t>(row);
    return index;
}

// The index is built at compile time, so no run-time initialisation is involved.
constexpr auto s_statusIndex = MakeStatusIndex();

}  // namespace

const char* eHttpVerb_ToString(eHttpVerb verb)
{
    // Values outside 0 to 22 give "Unknown".
    return RowOf(s_verbRows, verb, eHttpVerb_Unknown).text;
}

// The wide text is the same literal widened, so it matches eHttpVerb_ToString's text for the same
// value.
const wchar_t* eHttpVerb_ToWString(eHttpVerb verb)
{
    return RowOf(s_verbRows, verb, eHttpVerb_Unknown).wtext;
}

eHttpVerb eHttpVerb_FromCustomVerbName(const char* name)
{
    // The scan covers all 23 rows in order and returns the first whole-name match, so "Get" gives
    // 4. A null name skips the scan.
    if (name)
        for (const TextRow& row : s_verbRows)
            if (strcasecmp(name, row.text) == 0)
                return static_cast<eHttpVerb>(row.value);
    return eHttpVerb_Unknown;
}

const char* eHttpMimeType_ToString(eHttpMimeType type)
{
    return RowOf(s_mimeRows, type, eHttpMimeType_ApplicationOctetStream).text;
}

const wchar_t* eHttpMimeType_ToWString(eHttpMimeType type)
{
    return RowOf(s_mimeRows, type, eHttpMimeType_ApplicationOctetStream).wtext;
}

const char* eHttpStatusCode_ToString(eHttpStatusCode code)
{
    return RowOf(s_statusRows, code, eHttpStatusCode_Unknown).text;
}

const wchar_t* eHttpStatusCode_ToWString(eHttpStatusCode code)
{
    return RowOf(s_statusRows, code, eHttpStatusCode_Unknown).wtext;
}

int eHttpStatusCode_ToValue(eHttpStatusCode code)
{
    // This reads the code column: eHttpStatusCode_OK (4) gives 200, and Unknown or any
    // out-of-range value gives 0.
    return RowOf(s_statusRows, code, eHttpStatusCode_Unknown).code;
}

eHttpStatusCode eHttpStatusCode_FromValue(int value)
{
    // Codes outside 100 to 511 have no index entry, so 99 and 600 return Unknown here. A code like
    // 420 passes this check, but its entry is 0, which is also Unknown.
    if (value < kFirstStatusValue || value > kLastStatusValue)
        return eHttpStatusCode_Unknown;
    // Example: 418 reads index[318], which holds 41, eHttpStatusCode_ImATeapot.
    return static_cast<eHttpStatusCode>(s_statusIndex[value - kFirstStatusValue]);
}
