/*
 * Builds the XML parser's byte-indexed lookup tables at compile time, and supplies the entity-type
 * name lookups and the parse error handler. Each table is a 256-entry array filled by expanding a
 * constexpr per-byte function over every byte value, so a table's content is changed only by
 * editing its function. Scan tables hold 1 for bytes that let a scan continue and 0 for the zero
 * byte and the bytes that stop it, so a scan loop can run while the entry is nonzero. The name
 * lookups index fixed arrays directly by the enum value, and the error handler turns a reason into
 * a thrown std::runtime_error.
 */
#include "hvxXMLLUT.h"

#include <cstdio>
#include <stdexcept>

namespace {

// The tables are constant data of the library, shared by every process that
// loads it: each entry is a constant expression of its byte, so nothing runs
// at load time. HVX_LUT_256(f) lists f(0), f(1), ... f(255).
#define HVX_LUT_16(f, row)                                                                                 \
    f(row + 0x0), f(row + 0x1), f(row + 0x2), f(row + 0x3), f(row + 0x4), f(row + 0x5), f(row + 0x6),     \
        f(row + 0x7), f(row + 0x8), f(row + 0x9), f(row + 0xA), f(row + 0xB), f(row + 0xC), f(row + 0xD), \
        f(row + 0xE), f(row + 0xF)
// Sixteen rows of sixteen entries: the row starting at 0x20 expands to f(0x20) through f(0x2F), so
// position n of the array always holds f(n).
#define HVX_LUT_256(f)                                                                                     \
    HVX_LUT_16(f, 0x00), HVX_LUT_16(f, 0x10), HVX_LUT_16(f, 0x20), HVX_LUT_16(f, 0x30), HVX_LUT_16(f, 0x40), \
        HVX_LUT_16(f, 0x50), HVX_LUT_16(f, 0x60), HVX_LUT_16(f, 0x70), HVX_LUT_16(f, 0x80), HVX_LUT_16(f, 0x90), \
        HVX_LUT_16(f, 0xA0), HVX_LUT_16(f, 0xB0), HVX_LUT_16(f, 0xC0), HVX_LUT_16(f, 0xD0), HVX_LUT_16(f, 0xE0), \
        HVX_LUT_16(f, 0xF0)

// The loop ends at the list's terminating zero, so byte 0 can never be matched through a list;
// Continues tests it separately.
constexpr bool IsOneOf(int byte, const char* bytes)
{
    for (; *bytes; ++bytes)
        if (static_cast<unsigned char>(*bytes) == byte)
            return true;
    return false;
}

// Scan-table entry: 0 for the zero byte and the bytes that stop the scan, 1 for the rest.
constexpr unsigned char Continues(int byte, const char* stops)
{
    // NodeName('>') gives 0, NodeName('a') gives 1, and NodeName(0) gives 0 whatever the list
    // holds.
    return (byte == 0 || IsOneOf(byte, stops)) ? 0 : 1;
}

constexpr const char kWhitespace[] = "\t\n\r ";

// Opposite sense to the scan tables: 1 marks a whitespace byte, 0 everything else.
constexpr unsigned char Whitespace(int b) { return IsOneOf(b, kWhitespace) ? 1 : 0; }
constexpr unsigned char NodeName(int b) { return Continues(b, "\t\n\r />?"); }
constexpr unsigned char AttrName(int b) { return Continues(b, "\t\n\r !/<=>?"); }
constexpr unsigned char Text(int b) { return Continues(b, "<"); }
constexpr unsigned char TextPureNonWide(int b) { return Continues(b, "&<"); }
// Unlike TextPureNonWide, this scan also stops at whitespace.
constexpr unsigned char TextPureWide(int b) { return Continues(b, "\t\n\r &<"); }
constexpr unsigned char AttrDataSingleQuote(int b) { return Continues(b, "'"); }
constexpr unsigned char AttrDataSingleQuotePure(int b) { return Continues(b, "&'"); }
constexpr unsigned char AttrDataQuote(int b) { return Continues(b, "\""); }
constexpr unsigned char AttrDataQuotePure(int b) { return Continues(b, "\"&"); }

// Hexadecimal digit value; 255 for a byte that is no digit.
constexpr unsigned char DigitValue(int b)
{
    // 'C' and 'c' both give 12, and 'G' gives 255.
    return (b >= '0' && b <= '9')   ? static_cast<unsigned char>(b - '0')
           : (b >= 'A' && b <= 'F') ? static_cast<unsigned char>(b - 'A' + 10)
           : (b >= 'a' && b <= 'f') ? static_cast<unsigned char>(b - 'a' + 10)
                                    : 255;
}

constexpr unsigned char UpperCase(int b)
{
    // 'q' gives 'Q'; bytes outside a–z, including 128..255, map to themselves.
    return static_cast<unsigned char>((b >= 'a' && b <= 'z') ? b - 'a' + 'A' : b);
}

}  // namespace

// The name says nothing about the function: each table is paired with the function on its own line
// here.
const unsigned char XMLLUT::WhitespaceLUT[256] = {HVX_LUT_256(Whitespace)};
const unsigned char XMLLUT::NodeNameLUT[256] = {HVX_LUT_256(NodeName)};
const unsigned char XMLLUT::AttrNameLUT[256] = {HVX_LUT_256(AttrName)};
const unsigned char XMLLUT::TextLUT[256] = {HVX_LUT_256(Text)};
const unsigned char XMLLUT::TextPureNonWideLUT[256] = {HVX_LUT_256(TextPureNonWide)};
const unsigned char XMLLUT::TestPureWideLUT[256] = {HVX_LUT_256(TextPureWide)};
const unsigned char XMLLUT::AttrDataSingleQutoeLUT[256] = {HVX_LUT_256(AttrDataSingleQuote)};
const unsigned char XMLLUT::AttrDataSingleQuitePureLUT[256] = {HVX_LUT_256(AttrDataSingleQuotePure)};
const unsigned char XMLLUT::AttrDataQuoteLUT[256] = {HVX_LUT_256(AttrDataQuote)};
const unsigned char XMLLUT::AtrDataQuotePureLUT[256] = {HVX_LUT_256(AttrDataQuotePure)};
const unsigned char XMLLUT::NumericDigitsLUT[256] = {HVX_LUT_256(DigitValue)};
const unsigned char XMLLUT::UpperCaseLUT[256] = {HVX_LUT_256(UpperCase)};

#undef HVX_LUT_256
#undef HVX_LUT_16

namespace {

// Position i names the eXMLEntityType with value i, so this order must follow the enum.
const char* const kEntityTypeNames[8] = {
    "Document Node", "Element Node", "Data Node", "CDATA",
    "Comment Node", "Declare Node", "DOCTYPE", "PI Node",
};

// Filled when the library is loaded.
const std::string s_entityTypeNamesA[8] = {
    kEntityTypeNames[0], kEntityTypeNames[1], kEntityTypeNames[2], kEntityTypeNames[3],
    kEntityTypeNames[4], kEntityTypeNames[5], kEntityTypeNames[6], kEntityTypeNames[7],
};
// Spelled out rather than widened from kEntityTypeNames, so this list must be kept in the same
// order by hand.
const std::wstring s_entityTypeNamesW[8] = {
    L"Document Node", L"Element Node", L"Data Node", L"CDATA",
    L"Comment Node", L"Declare Node", L"DOCTYPE", L"PI Node",
};

}  // namespace

std::string eXMLEntityType_ToString(eXMLEntityType kind)
{
    // Indexes the array directly, so kind must lie in 0..7.
    return s_entityTypeNamesA[kind];
}

std::wstring eXMLEntityType_ToWString(eXMLEntityType kind)
{
    return s_entityTypeNamesW[kind];
}

// A null reason yields the prefix followed by an empty reason.
void XmlErrorHandler(const char* what, void* /*where*/)
{
    // Holds at most 1023 characters of text plus the terminating zero.
    char message[1024];
    // snprintf cuts a long reason to size; the Windows C library's sprintf_s
    // would refuse it.
    snprintf(message, sizeof(message), "Failed parsing 'text/xml' with error: %s", what ? what : "");
    // std::runtime_error keeps its own copy of the text, so the stack buffer may go away once this
    // throws.
    throw std::runtime_error(message);
}
