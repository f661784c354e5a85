/*
 * These tests check the conversions of the HTTP verb, MIME type and status enums against expected
 * tables. For every row, the integer value is cast to the enum and must convert to the expected
 * narrow and wide text. Verbs must also parse back from their names regardless of case, and
 * statuses must map to and from their numeric codes. Names and codes with no row, and enum values
 * outside every table, must land on each enum's catch-all row.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hvxHttpEnums.h"

namespace {

// value is the enum's integer, text the exact expected string, and code the numeric HTTP status.
// Verbs and MIME types leave code at 0 because nothing reads it for them.
struct ExpectedRow {
    int value;
    const char* text;
    int code;
};

// Texts exactly as the peers and the outcome records see them, odd spellings included.
const std::vector<ExpectedRow> kVerbs = {
    {0, "Unparsed", 0},   {1, "Unknown", 0},    {2, "Invalid", 0},     {3, "OPTIONS", 0},
    {4, "GET", 0},        {5, "HEAD", 0},       {6, "POST", 0},        {7, "PUT", 0},
    {8, "DELETE", 0},     {9, "TRACE", 0},      {10, "CONNECT", 0},    {11, "TRACK", 0},
    {12, "MOVE", 0},      {13, "COPY", 0},      {14, "PROPFIND", 0},   {15, "PROPPATCH", 0},
    {16, "MKCOL", 0},     {17, "LOCK", 0},      {18, "UNLOCK", 0},     {19, "SEARCH", 0},
    {20, "HVXPARAMS", 0}, {21, "HVXMAP", 0},    {22, "HVXREVERT", 0},
};

// MIME types are checked only from enum to text; these tests parse no MIME name back.
const std::vector<ExpectedRow> kMimeTypes = {
    {0, "text/plain", 0},
    {1, "text/html", 0},
    {2, "text/xml", 0},
    {3, "text/javascript", 0},
    {4, "text/css", 0},
    {5, "application/json", 0},
    {6, "application/octet-stream", 0},
    {7, "image/bmp", 0},
    {8, "image/gif", 0},
    {9, "image/x-icon", 0},
    {10, "image/jpeg", 0},
    {11, "image/png", 0},
    {12, "image/tiff", 0},
    {13, "image/svg+xml", 0},
    {14, "application/x-font-otf", 0},
    {15, "application/x-font-ttf", 0},
    {16, "application/x-font-woff", 0},
    {17, "application/x-font-woff2", 0},
    {18, "application/x-font-pcf", 0},
    {19, "application/font-tdpfr", 0},
    {20, "application/x-font-snf", 0},
};

// The code column is checked in both directions. The Unknown row has code 0, so FromValue(0) must
// give Unknown and no real status may use 0.
const std::vector<ExpectedRow> kStatuses = {
    {0, "Unknown", 0},
    {1, "Continue", 100},
    {2, "Switching Protocols", 101},
    {3, "Processing", 102},
    {4, "OK", 200},
    {5, "Created", 201},
    {6, "Accepted", 202},
    {7, "Non-Authorative Information", 203},
    {8, "No Content", 204},
    {9, "Reset Content", 205},
    {10, "Partial Content", 206},
    {11, "Multi-Status", 207},
    {12, "Already Reported", 208},
    {13, "IM Used", 226},
    {14, "Multiple Choices", 300},
    {15, "Moved Permanently", 301},
    {16, "Found", 302},
    {17, "See Other", 303},
    {18, "Not Modified", 304},
    {19, "Use Proxy", 305},
    {20, "Switch Proxy", 306},
    {21, "Temporary Redirect", 307},
    {22, "Permanent Redirect", 308},
    {23, "Bad Request", 400},
    {24, "Unauthorized", 401},
    {25, "Payment Required", 402},
    {26, "Forbidden", 403},
    {27, "Not Found", 404},
    {28, "Method Not Allowed", 405},
    {29, "Not Acceptable", 406},
    {30, "Proxy Authentication Required", 407},
    {31, "Request Timeout", 408},
    {32, "Conflict", 409},
    {33, "Gone", 410},
    {34, "Length Required", 411},
    {35, "Precondition Failed", 412},
    {36, "Payload Too Large", 413},
    {37, "URI Too Long", 414},
    {38, "Unsupported Media Type", 415},
    {39, "Range Not Satisfiable", 416},
    {40, "Expectation Failed", 417},
    {41, "I'm a Teapot", 418},
    {42, "Authentication Timeout", 419},
    {43, "Misdirected Request", 421},
    {44, "Unprocessable Entity", 422},
    {45, "Locked", 423},
    {46, "Failed Dependency", 424},
    {47, "Upgrade Required", 426},
    {48, "Precondition Required", 428},
    {49, "Too Many Requests", 429},
    {50, "Request Header Fields Too Large", 431},
    {51, "Unavailable For Legal Reasons", 451},
    {52, "Internal Server Error", 500},
    {53, "Not Implemented", 501},
    {54, "Bad Gateway", 502},
    {55, "Service Unavailable", 503},
    {56, "Gateway Timeout", 504},
    {57, "HTTP Version Not Supported", 505},
    {58, "Variant Also Negotiates", 506},
    {59, "Insufficient Storage", 507},
    {60, "Loop Detected", 508},
    {61, "Not Extended", 510},
    {62, "Network Authentication Required", 511},
};

// Each byte is zero-extended to a wchar_t. That equals the wide text only for ASCII, which every
// row is.
std::wstring Widen(const char* text)
{
    std::wstring result;
    for (; *text; ++text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return result;
}

// Mixed case of a text: lower-case every other letter.
std::string MixCase(const char* text)
{
    std::string result(text);
    // Lower-casing positions 0, 2, 4 and so on turns "GET" into "gEt" and "HVXPARAMS" into
    // "hVxPaRaMs", so the parse must ignore case.
    for (size_t i = 0; i < result.size(); i += 2)
        result[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(result[i])));
    return result;
}

TEST(HttpEnums, VerbRowsRoundTrip)
{
    // The rows Unparsed, Unknown and Invalid take part as well, so parsing the text "Invalid" must
    // give value 2 rather than the Unknown fallback.
    for (const ExpectedRow& row : kVerbs) {
        SCOPED_TRACE(row.text);
        const auto verb = static_cast<eHttpVerb>(row.value);
        EXPECT_STREQ(eHttpVerb_ToString(verb), row.text);
        EXPECT_EQ(std::wstring(eHttpVerb_ToWString(verb)), Widen(row.text));
        EXPECT_EQ(eHttpVerb_FromCustomVerbName(row.text), verb);
        EXPECT_EQ(eHttpVerb_FromCustomVerbName(MixCase(row.text).c_str()), verb);
    }
}

TEST(HttpEnums, VerbNameWithoutRowIsUnknown)
{
    // Only whole names match. The empty name, prefixes, longer names and names with leading or
    // trailing spaces all give Unknown.
    for (const char* name : {"", "PATCH", "GETX", "GE", " GET", "HVXMAP "})
        EXPECT_EQ(eHttpVerb_FromCustomVerbName(name), eHttpVerb_Unknown) << '"' << name << '"';
    // A null name is answered with Unknown.
    EXPECT_EQ(eHttpVerb_FromCustomVerbName(nullptr), eHttpVerb_Unknown);
    EXPECT_EQ(eHttpVerb_FromCustomVerbName("hvxRevert"), eHttpVerb_HVXREVERT);
    EXPECT_EQ(eHttpVerb_FromCustomVerbName("post"), eHttpVerb_POST);
}

TEST(HttpEnums, MimeRowsRoundTrip)
{
    for (const ExpectedRow& row : kMimeTypes) {
        SCOPED_TRACE(row.text);
        const auto type = static_cast<eHttpMimeType>(row.value);
        EXPECT_STREQ(eHttpMimeType_ToString(type), row.text);
        EXPECT_EQ(std::wstring(eHttpMimeType_ToWString(type)), Widen(row.text));
    }
}

TEST(HttpEnums, StatusRowsRoundTrip)
{
    for (const ExpectedRow& row : kStatuses) {
        SCOPED_TRACE(row.text);
        const auto status = static_cast<eHttpStatusCode>(row.value);
        EXPECT_STREQ(eHttpStatusCode_ToString(status), row.text);
        EXPECT_EQ(std::wstring(eHttpStatusCode_ToWString(status)), Widen(row.text));
        EXPECT_EQ(eHttpStatusCode_ToValue(status), row.code);
        EXPECT_EQ(eHttpStatusCode_FromValue(row.code), status);
    }
}

TEST(HttpEnums, StatusCodeWithoutRowIsUnknown)
{
    // Every code in the table is below 1000, so indexing by code stays in range. Code 0 is marked
    // through the Unknown row and is covered by the round-trip test.
    std::vector<bool> hasRow(1000, false);
    for (const ExpectedRow& row : kStatuses)
        hasRow[row.code] = true;
    // Every code of the look-up range and its borders, not only a few samples.
    for (int code = 0; code < 1000; ++code) {
        // A code with a row is skipped here, since the round-trip test already checks which status
        // it maps to.
        if (!hasRow[code]) {
            EXPECT_EQ(eHttpStatusCode_FromValue(code), eHttpStatusCode_Unknown) << code;
        }
    }
    // These codes lie outside 0 to 999: negatives, the extremes of int, and values just past the
    // table's edges.
    for (int code : {-5, -1, 99, 512, 1 << 20, INT32_MIN, INT32_MAX})
        EXPECT_EQ(eHttpStatusCode_FromValue(code), eHttpStatusCode_Unknown) << code;
}

TEST(HttpEnums, OutOfRangeValuesReadTheCatchAllRow)
{
    // 63 is one past the last status row, 62, and is out of range for verbs and MIME types too.
    // Each enum then reads its own catch-all: Unknown for verbs and statuses, octet-stream for
    // MIME types, and 0 from ToValue.
    for (int value : {-1, 63, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(value);
        EXPECT_STREQ(eHttpVerb_ToString(static_cast<eHttpVerb>(value)), "Unknown");
        EXPECT_STREQ(eHttpVerb_ToWString(static_cast<eHttpVerb>(value)), L"Unknown");
        EXPECT_STREQ(eHttpMimeType_ToString(static_cast<eHttpMimeType>(value)), "application/octet-stream");
        EXPECT_STREQ(eHttpMimeType_ToWString(static_cast<eHttpMimeType>(value)), L"application/octet-stream");
        EXPECT_STREQ(eHttpStatusCode_ToString(static_cast<eHttpStatusCode>(value)), "Unknown");
        EXPECT_STREQ(eHttpStatusCode_ToWString(static_cast<eHttpStatusCode>(value)), L"Unknown");
        EXPECT_EQ(eHttpStatusCode_ToValue(static_cast<eHttpStatusCode>(value)), 0);
    }
}

}  // namespace
