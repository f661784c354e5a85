/*
 * Checks every byte-indexed table of XMLLUT against an independent statement of the bytes each
 * table must give, covering all 256 bytes rather than samples, and also checks the entity-type
 * name lookups and the text and length of XmlErrorHandler's exception. The nine scan tables share
 * one parameterized test fed by the ScanTableCase list, so a new scan table needs only one more
 * entry there. The other tables each hold a different kind of value, so each has its own test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

#include "hvxXMLLUT.h"

namespace {

// Every scan table against the bytes that must stop it; all others continue.
struct ScanTableCase {
    // Used both in failure messages and as the generated test name, so it must stay a valid
    // identifier.
    const char* name;
    const unsigned char* table;
    // The bytes for which the table must hold 0; it may contain the zero byte, which is why it is
    // a std::string.
    std::string stops;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ScanTableCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmlLutScanTables : public ::testing::TestWithParam<ScanTableCase> {};

TEST_P(XmlLutScanTables, StopsExactlyAtItsBytes)
{
    const ScanTableCase& c = GetParam();
    for (int b = 0; b < 256; ++b) {
        // The char cast lets bytes 128..255 be found too; the zero byte is matched because stops
        // keeps it as an embedded character.
        const bool stops = c.stops.find(static_cast<char>(b)) != std::string::npos;
        // For NodeNameLUT, byte 62 ('>') must give 0 and byte 97 ('a') must give 1.
        EXPECT_EQ(c.table[b], stops ? 0 : 1) << c.name << " byte " << b;
    }
}

// Built as a one-character string because a literal holding the zero byte would end there when
// concatenated; kZero + kWs then keeps all five bytes.
const std::string kZero(1, '\0');
const std::string kWs = "\t\n\r ";

INSTANTIATE_TEST_SUITE_P(
    All, XmlLutScanTables,
    ::testing::Values(ScanTableCase{"NodeNameLUT", XMLLUT::NodeNameLUT, kZero + kWs + "/>?"},
                      ScanTableCase{"AttrNameLUT", XMLLUT::AttrNameLUT, kZero + kWs + "!/<=>?"},
                      ScanTableCase{"TextLUT", XMLLUT::TextLUT, kZero + "<"},
                      ScanTableCase{"TextPureNonWideLUT", XMLLUT::TextPureNonWideLUT, kZero + "&<"},
                      ScanTableCase{"TestPureWideLUT", XMLLUT::TestPureWideLUT, kZero + kWs + "&<"},
                      ScanTableCase{"AttrDataSingleQutoeLUT", XMLLUT::AttrDataSingleQutoeLUT, kZero + "'"},
                      ScanTableCase{"AttrDataSingleQuitePureLUT", XMLLUT::AttrDataSingleQuitePureLUT, kZero + "&'"},
                      ScanTableCase{"AttrDataQuoteLUT", XMLLUT::AttrDataQuoteLUT, kZero + "\""},
                      ScanTableCase{"AtrDataQuotePureLUT", XMLLUT::AtrDataQuotePureLUT, kZero + "\"&"}),
    [](const ::testing::TestParamInfo<ScanTableCase>& info) { return std::string(info.param.name); });

TEST(XmlLut, WhitespaceIsOnlyTabNewlineReturnSpace)
{
    for (int b = 0; b < 256; ++b) {
        // The bytes for tab, line feed, carriage return and space; every other byte, including 0,
        // must give 0.
        const bool ws = b == 9 || b == 10 || b == 13 || b == 32;
        EXPECT_EQ(XMLLUT::WhitespaceLUT[b], ws ? 1 : 0) << b;
    }
}

TEST(XmlLut, NumericDigitsGiveHexValues)
{
    for (int b = 0; b < 256; ++b) {
        // 255 marks a byte that is no hexadecimal digit in either case.
        int expected = 255;
        if (b >= '0' && b <= '9')
            expected = b - '0';
        else if (b >= 'a' && b <= 'f')
            expected = b - 'a' + 10;
        else if (b >= 'A' && b <= 'F')
            expected = b - 'A' + 10;
        EXPECT_EQ(XMLLUT::NumericDigitsLUT[b], expected) << b;
    }
    // Spot checks at the edge of the lower-case range: 'f' is 15, and the next letter 'g' is
    // already 255.
    EXPECT_EQ(XMLLUT::NumericDigitsLUT['f'], 15);
    EXPECT_EQ(XMLLUT::NumericDigitsLUT['g'], 255);
}

TEST(XmlLut, UpperCaseMapsOnlyAsciiLetters)
{
    for (int b = 0; b < 256; ++b) {
        // Subtracting 32 maps 'a' (97) to 'A' (65); bytes 128..255 and everything outside a–z must
        // come back unchanged.
        const int expected = (b >= 'a' && b <= 'z') ? b - 32 : b;
        EXPECT_EQ(XMLLUT::UpperCaseLUT[b], expected) << b;
    }
}

TEST(XmlLut, EntityTypeNames)
{
    const struct {
        eXMLEntityType kind;
        const char* narrow;
        const wchar_t* wide;
    } cases[] = {
        {eXMLEntity_Document, "Document Node", L"Document Node"},
        {eXMLEntity_Element, "Element Node", L"Element Node"},
        {eXMLEntity_Data, "Data Node", L"Data Node"},
        {eXMLEntity_CDATA, "CDATA", L"CDATA"},
        {eXMLEntity_Comment, "Comment Node", L"Comment Node"},
        {eXMLEntity_Declaration, "Declare Node", L"Declare Node"},
        {eXMLEntity_DOCTYPE, "DOCTYPE", L"DOCTYPE"},
        {eXMLEntity_PI, "PI Node", L"PI Node"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eXMLEntityType_ToString(c.kind), c.narrow);
        EXPECT_EQ(eXMLEntityType_ToWString(c.kind), c.wide);
    }
    // The name lookups index their tables by the enum's integer value, so these pin two positions
    // of that order.
    EXPECT_EQ(static_cast<int>(eXMLEntity_CDATA), 3);
    EXPECT_EQ(static_cast<int>(eXMLEntity_PI), 7);
}

TEST(XmlErrorHandler, ThrowsRuntimeErrorWithPrefixedText)
{
    try {
        // Passes a null second argument, which the handler ignores.
        XmlErrorHandler("expected <", nullptr);
        // Reached only if the handler returns instead of throwing.
        FAIL() << "returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed parsing 'text/xml' with error: expected <");
    }
}

TEST(XmlErrorHandler, LongReasonIsCutTo1023Characters)
{
    // Long enough that the prefix plus the reason overflows the handler's 1024-byte buffer.
    const std::string reason(2000, 'r');
    try {
        XmlErrorHandler(reason.c_str(), nullptr);
        FAIL() << "returned";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        // The buffer holds 1023 characters plus the terminating zero, so the text is cut there.
        EXPECT_EQ(text.size(), 1023u);
        // rfind with position 0 only matches at the start, so this checks the prefix is intact and
        // the reason follows it.
        EXPECT_EQ(text.rfind("Failed parsing 'text/xml' with error: rrr", 0), 0u);
    }
}

}  // namespace
