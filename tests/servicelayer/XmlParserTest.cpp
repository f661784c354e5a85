/*
 * Checks how XmlDocument<char> parses a table of inputs. Each input must give a shape string from
 * ParseToShape or an "error: " reason, and it is run both with an end pointer and as
 * zero-terminated text, in the in-place and the non-destructive mode. Each case also checks that
 * the in-place parse writes nothing outside its range, using guard bytes on both sides. Further
 * tests cover every prefix of a sample answer, the element depth limit, parsing twice into one
 * document, null input, the end pointer after an error, and an input large enough to span heap
 * blocks. The last test checks that printing a parsed tree and parsing the printed text again
 * gives the same text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "XmlTestTree.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

using hvx::test::Mode;
using hvx::test::ParseToShape;

namespace {

// Builds a string of exactly n bytes so that embedded zero bytes are kept; converting the plain
// literal would stop at the first zero. For example, S("<a>\0</a>", 8) keeps all 8 bytes, where
// the literal alone would give "<a>".
std::string S(const char* text, std::size_t n)
{
    return std::string(text, n);
}

// One parser input and its expected results. The two optional fields are null when they equal
// inPlace, and the tests then fall back to inPlace.
struct ParseCase {
    const char* label;
    std::string input;
    std::string inPlace;                // shape, or "error: <reason>"
    const char* nonDestructive = nullptr;  // when it differs from inPlace
    const char* unbounded = nullptr;       // when the zero-terminated run differs (both modes)
};

// Prints only the label, so gtest shows a readable name in failure messages instead of the raw
// input bytes, which may hold zeros or a byte-order mark.
std::ostream& operator<<(std::ostream& os, const ParseCase& c)
{
    return os << c.label;
}

// In rows with a fourth field, the non-destructive run keeps references such as &amp; unreplaced
// in values, while the in-place run replaces them or rejects them.
const ParseCase kCases[] = {
    // Elements, text and the element's value.
    {"EmptyElement", "<a/>", "a"},
    {"ClosingNameNotCompared", "<a>x</b>", "a=x{#x}"},
    {"WhitespaceOnlyTextBuildsNothing", "<a>  </a>", "a"},
    {"TextKeepsItsWhitespace", "<a> x </a>", "a= x {# x }"},
    {"ValueIsFirstTextAfterChildElement", "<a><b/>x</a>", "a=x{b,#x}"},
    {"TextBeforeChildElement", "<a>x<b/></a>", "a=x{#x,b}"},
    {"TextAroundChildElement", "<a>x<b/>y</a>", "a=x{#x,b,#y}"},
    {"WhitespaceBetweenChildren", "<a>\r\n\t<b/> <c></c>\n</a>", "a{b,c}"},
    {"TwoTopLevelElements", "<a/><b/>", "a,b"},
    {"SurroundingWhitespace", "\r\n\t <a/>\r\n", "a"},
    {"Nested", "<s:Envelope xmlns:s=\"u\"><s:Body><r>v</r></s:Body></s:Envelope>",
     "s:Envelope[xmlns:s=u]{s:Body{r=v{#v}}}"},
    {"NameTakesOddBytes", "<a<b=\"/>", "a<b=\"", nullptr, nullptr},
    {"CommentSplitsText", "<a>x<!--c-->y</a>", "a=x{#x,#y}"},
    {"EmptyDocument", "", ""},
    {"WhitespaceDocument", " \n", ""},

    // Attributes.
    {"AttributesBothQuotes", "<a b='1' c=\"2\"/>", "a[b=1;c=2]"},
    {"AttributeSpacing", "<a b = '1' ></a>", "a[b=1]"},
    {"AttributesWithoutSeparator", "<a b='1'c='2'/>", "a[b=1;c=2]"},
    {"DuplicateAttributesKept", "<a b='1' b=\"2\"/>", "a[b=1;b=2]"},
    {"LessThanInAttribute", "<a b='<'/>", "a[b=<]"},
    {"OtherQuoteInsideValue", "<a b='\"' c=\"'\"/>", "a[b=\";c=']"},
    {"EmptyAttributeValue", "<a b=''/>", "a[b=]"},
    {"UnquotedValue", "<a b=c/>", "error: expected ' or \""},
    {"AttributeWithoutEquals", "<a b>", "error: expected ="},
    {"AttributeNameAtEnd", "<a b", "error: expected ="},
    {"QuoteMissingAtEnd", "<a b=", "error: expected ' or \""},
    {"UnclosedValue", "<a b='1", "error: expected matching ' or \""},
    {"WrongClosingQuote", "<a b='1\"/>", "error: expected matching ' or \""},
    {"EndAfterAttribute", "<a b='1'", "error: unexpected end of data"},
    {"EqualsWithoutName", "<a =1/>", "error: expected >"},

    // References.
    {"NamedReferencesInText", "<a>&lt;&gt;&amp;&quot;&apos;</a>", "a=<>&\"'{#<>&\"'}",
     "a=&lt;&gt;&amp;&quot;&apos;{#&lt;&gt;&amp;&quot;&apos;}"},
    {"NumericReferencesInAttribute", "<a b=\"&#65;&#x42;\"/>", "a[b=AB]", "a[b=&#65;&#x42;]"},
    {"ReferencesInSingleQuotes", "<a b='x&apos;y&amp;'/>", "a[b=x'y&]", "a[b=x&apos;y&amp;]"},
    {"ReferenceThenChild", "<a>&amp;<b/></a>", "a=&{#&,b}", "a=&amp;{#&amp;,b}"},
    {"TextAfterReference", "<a>1 &lt; 2 and more</a>", "a=1 < 2 and more{#1 < 2 and more}",
     "a=1 &lt; 2 and more{#1 &lt; 2 and more}"},
    {"UpperCaseXIsNotHex", "<a>&#X42;</a>", "error: expected ;", "a=&#X42;{#&#X42;}"},
    {"LetterEndsDecimal", "<a>&#6A;</a>", "error: expected ;", "a=&#6A;{#&#6A;}"},
    {"HexWithoutSemicolon", "<a b='&#x42'/>", "error: expected ;", "a[b=&#x42]"},
    {"UnknownNameStays", "<a>&copy;</a>", "a=&copy;{#&copy;}"},
    {"LoneAmpersand", "<a>a & b &</a>", "a=a & b &{#a & b &}"},
    {"CutReferenceStays", "<a b='&am'/>", "a[b=&am]"},
    {"EmptyNumericWritesZero", "<a>&#;</a>", "a=\\x00{#\\x00}", "a=&#;{#&#;}"},
    {"HighestCodePoint", "<a>&#x10FFFF;</a>", "a=\\xF4\\x8F\\xBF\\xBF{#\\xF4\\x8F\\xBF\\xBF}",
     "a=&#x10FFFF;{#&#x10FFFF;}"},
    {"TwoAndThreeByteCodes", "<a>&#233;&#x20AC;&#xD800;</a>",
     "a=\\xC3\\xA9\\xE2\\x82\\xAC\\xED\\xA0\\x80{#\\xC3\\xA9\\xE2\\x82\\xAC\\xED\\xA0\\x80}",
     "a=&#233;&#x20AC;&#xD800;{#&#233;&#x20AC;&#xD800;}"},
    {"AboveHighestCodePoint", "<a>&#x110000;</a>", "error: invalid numeric character entity",
     "a=&#x110000;{#&#x110000;}"},
    // These wrapped to 'A' once the digits overflowed the code.
    {"HugeHexDoesNotWrap", "<a>&#x10000000000000041;</a>", "error: invalid numeric character entity",
     "a=&#x10000000000000041;{#&#x10000000000000041;}"},
    {"HugeDecimalDoesNotWrap", "<a b='&#18446744073709551681;'/>", "error: invalid numeric character entity",
     "a[b=&#18446744073709551681;]"},
    {"ValueSkipsTextStartingWithZero", "<a>&#0;<b/>y</a>", "a=y{#\\x00,b,#y}", "a=&#0;{#&#0;,b,#y}"},

    // Declaration, processing instructions, comments, CDATA, DOCTYPE.
    {"Declaration", "<?xml version='1.0' encoding='UTF-8'?><a/>", "a"},
    {"DeclarationAnyCase", "<?XmL x?><a/>", "a"},
    {"ProcessingInstruction", "<?pi some data?><a><?t?></a>", "a"},
    {"PIWithoutTarget", "<?\?>", "error: expected PI target"},
    {"UnclosedPI", "<?pi x", "error: unexpected end of data"},
    {"DeclarationCutShort", "<?xml", "error: unexpected end of data"},
    {"Comments", "<!-- c --><a><!----></a><!--x-->", "a"},
    {"UnclosedComment", "<!-- c ->", "error: unexpected end of data"},
    {"CData", "<a><![CDATA[1<2]]></a>", "a{!1<2}"},
    {"CDataEndsAtFirstTerminator", "<a><![CDATA[x]]]>y</a>", "a=y{!x],#y}"},
    {"EmptyCData", "<a><![CDATA[]]></a>", "a{!}"},
    {"UnclosedCData", "<a><![CDATA[x]]</a>", "error: unexpected end of data"},
    {"Doctype", "<!DOCTYPE d [<!ENTITY e '>'>]><d/>", "d"},
    {"DoctypeUnmatchedBracket", "<!DOCTYPE d ]>", "error: unmatched square brackets"},
    {"DoctypeUnclosed", "<!DOCTYPE d [ >", "error: unexpected end of data"},
    {"OtherBangConstruct", "<!ELEMENT x><!DOCTYPE><a/>", "a"},
    {"OtherBangUnclosed", "<!x", "error: unexpected end of data"},

    // Byte-order mark.
    {"ByteOrderMark", "\xEF\xBB\xBF<a/>", "a"},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF", ""},
    {"ByteOrderMarkCut", "\xEF\xBB", "error: expected <"},

    // Structure errors and truncation.
    {"TextAtTopLevel", "x<a/>", "error: expected <"},
    {"EmptyName", "<>", "error: expected element name"},
    {"LessThanAtEnd", "<", "error: expected element name"},
    {"LessThanAtEndOfContents", "<a><", "error: expected element name"},
    {"ClosingTagAtTopLevel", "</a>", "error: expected element name"},
    {"SlashWithoutGreater", "<a/x", "error: expected >"},
    {"SlashAtEnd", "<a/", "error: expected >"},
    {"BadTagEnd", "<a b='1'?>", "error: expected >"},
    {"ClosingTagUnclosed", "<a>x</a", "error: expected >"},
    {"ClosingTagJunk", "<a></a x>", "error: expected >"},
    {"EndInsideText", "<a>abc", "error: unexpected end of data"},
    {"EndAfterStartTag", "<a>", "error: unexpected end of data"},
    {"EndInsideName", "<abc", "error: unexpected end of data"},
    {"EndInsideReference", "<a>&amp", "error: unexpected end of data"},

    // Zero bytes: with the bound they are bytes like others inside constructs,
    // without it they are the end of the text.
    {"ZeroInContents", S("<a>\0</a>", 8), "error: unexpected end of data", nullptr, "error: unexpected end of data"},
    {"ZeroAfterText", S("<a>x\0</a>", 9), "error: unexpected end of data", nullptr,
     "error: unexpected end of data"},
    {"ZeroAtTopLevel", S("<a/>\0", 5), "error: expected <", nullptr, "a"},
    {"ZeroInComment", S("<!--\0--><a/>", 12), "a", nullptr, "error: unexpected end of data"},
    {"ZeroInCData", S("<a><![CDATA[\0]]></a>", 20), "a{!\\x00}", nullptr, "error: unexpected end of data"},
    {"ZeroInAttributeValue", S("<a b='\0'/>", 10), "error: expected matching ' or \"", nullptr,
     "error: expected matching ' or \""},
    {"ZeroAfterName", S("<a\0/>", 5), "error: expected >", nullptr, "error: unexpected end of data"},
    {"ZeroInDoctype", S("<!DOCTYPE d [\0]><a/>", 20), "a", nullptr, "error: unexpected end of data"},
};

// Parameterized over kCases; every TEST_P below runs once per row.
class XmlParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParseCases, BoundedBothModes)
{
    const ParseCase& c = GetParam();
    // Falls back to the in-place expectation when the row gives no separate non-destructive one.
    const std::string nd = c.nonDestructive ? c.nonDestructive : c.inPlace;
    EXPECT_EQ(ParseToShape(c.input, Mode::InPlace, true), c.inPlace);
    EXPECT_EQ(ParseToShape(c.input, Mode::NonDestructive, true), nd);
}

// Passing false makes ParseToShape read the text up to its first zero byte instead of up to an end
// pointer.
TEST_P(XmlParseCases, ZeroTerminatedBothModes)
{
    const ParseCase& c = GetParam();
    std::string inPlace = c.inPlace;
    std::string nd = c.nonDestructive ? c.nonDestructive : c.inPlace;
    // An unbounded expectation replaces both mode expectations, because a zero byte ends the text
    // the same way in both modes.
    if (c.unbounded) {
        inPlace = nd = c.unbounded;
    } else if (c.input.find('\0') != std::string::npos) {
        // A row with a zero byte but no unbounded field has nothing to compare against once the
        // text stops early, so it is skipped.
        GTEST_SKIP() << "zero byte ends the unbounded text; no separate expectation";
    }
    EXPECT_EQ(ParseToShape(c.input, Mode::InPlace, false), inPlace);
    EXPECT_EQ(ParseToShape(c.input, Mode::NonDestructive, false), nd);
}

// The in-place parse writes only inside [text, end), also when it fails.
TEST_P(XmlParseCases, InPlaceWritesOnlyInsideTheBound)
{
    const ParseCase& c = GetParam();
    // 32 guard bytes of 0x5A sit on each side of the input. For "<a/>" (4 bytes) the buffer is 68
    // bytes, the text runs from offset 32 to 36, and offsets 0–31 and 36–67 must stay 0x5A.
    const std::size_t guard = 32;
    std::vector<char> buffer(c.input.size() + 2 * guard, '\x5A');
    std::memcpy(buffer.data() + guard, c.input.data(), c.input.size());
    char* text = buffer.data() + guard;
    auto doc = std::make_unique<XmlDocument<char>>();
    // Error rows throw; the exception is dropped because the guard bytes must hold for failed
    // parses too.
    try {
        doc->Parse(text, text + c.input.size());
    } catch (const std::runtime_error&) {
    }
    // One loop checks both guards: index i before the text, and guard + size + i after its end.
    for (std::size_t i = 0; i < guard; ++i) {
        EXPECT_EQ(buffer[i], '\x5A') << "before the text, offset " << i;
        EXPECT_EQ(buffer[guard + c.input.size() + i], '\x5A') << "after the end, offset " << i;
    }
}

// The row label becomes the test name, so labels must be unique and valid gtest names.
INSTANTIATE_TEST_SUITE_P(Xml, XmlParseCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

// Sample answer with a byte-order mark, a declaration, namespaces, a comment, CDATA, both quote
// styles and references, so that prefixes cut through each kind of construct.
const char kSmallAnswer[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body><GetTablesResponse xmlns=\"urn:x\"><!-- answer -->"
    "<tables><table id='1' name=\"A &amp; B\"><![CDATA[x<y]]></table>"
    "<n>&#72;i &lt;there&gt;</n></tables></GetTablesResponse></s:Body></s:Envelope>";

// Every proper prefix of a valid answer that cuts into its root element is a
// parse error in both modes, reads and writes nothing beyond its end, and the
// non-destructive run leaves the bytes alone (checked inside Run).
TEST(XmlParseTruncation, EveryPrefixOfAnAnswerFails)
{
    const std::string answer = kSmallAnswer;
    // Offset of the root start tag. Prefixes longer than this cut into the root and must fail;
    // shorter ones may parse to nothing or fail, for example when they end inside the declaration.
    const std::size_t rootStart = answer.find("<s:Envelope");
    // Confirms that the full answer parses with s:Envelope as its first node, so any error found
    // in the loop comes from the truncation.
    ASSERT_EQ(ParseToShape(answer, Mode::InPlace, true).rfind("s:Envelope[", 0), 0u);
    // n stops below the full size, so only proper prefixes are tried, starting with the empty one.
    for (std::size_t n = 0; n < answer.size(); ++n) {
        const std::string prefix = answer.substr(0, n);
        for (Mode mode : {Mode::InPlace, Mode::NonDestructive}) {
            const std::string result = ParseToShape(prefix, mode, true);
            if (n > rootStart)
                EXPECT_EQ(result.rfind("error: ", 0), 0u) << "length " << n << ": " << result;
            else
                EXPECT_TRUE(result.empty() || result.rfind("error: ", 0) == 0) << "length " << n << ": " << result;
        }
    }
}

TEST(XmlParseDepth, NestingUpToTheLimitParses)
{
    // Nests MaxElementDepth elements with text x in the innermost one, which is the deepest
    // nesting the parser must accept.
    std::string text;
    const unsigned depth = XmlDocument<char>::MaxElementDepth;
    for (unsigned i = 0; i < depth; ++i)
        text += "<e>";
    text += "x";
    for (unsigned i = 0; i < depth; ++i)
        text += "</e>";
    auto doc = std::make_unique<XmlDocument<char>>();
    doc->Parse(&text[0], &text[0] + text.size());
    unsigned levels = 0;
    // Follows first children down from the root. The loop stops at the innermost element's text
    // node, since its type is not element, so levels counts only the elements.
    for (const XmlNode<char>* n = doc->FirstNode(); n && n->Type() == eXMLEntity_Element; n = n->FirstNode())
        ++levels;
    EXPECT_EQ(levels, depth);
}

TEST(XmlParseDepth, DeeperNestingIsAParseErrorNotACrash)
{
    // Tries one level over the limit and a million levels. Only start tags are written, so the
    // depth error must be raised before the parser reaches the end of the data.
    for (std::size_t depth : {std::size_t(XmlDocument<char>::MaxElementDepth) + 1, std::size_t(1000000)}) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "<e>";
        for (Mode mode : {Mode::InPlace, Mode::NonDestructive})
            EXPECT_EQ(ParseToShape(text, mode, true), "error: elements nested too deeply") << depth;
    }
}

TEST(XmlParse, ParsingAgainReplacesTheTree)
{
    std::string first = "<a><b/></a>";
    std::string second = "<c/>";
    auto doc = std::make_unique<XmlDocument<char>>();
    // The first parse is in place and zero-terminated; the second is non-destructive with an end
    // pointer, so one document sees both modes.
    doc->Parse(&first[0]);
    XmlNode<char>* oldRoot = doc->FirstNode();
    ASSERT_NE(oldRoot, nullptr);
    // The second parse must replace the earlier tree.
    doc->ParseNonDestructive(second.c_str(), second.c_str() + second.size());
    EXPECT_EQ(hvx::test::Shape(doc.get(), false), "c");
    // The old root is detached from the document, not left linked as a child.
    EXPECT_EQ(oldRoot->Parent(), nullptr);
    // After this non-destructive parse EndOfInput is expected to be null, whatever the earlier
    // in-place parse set.
    EXPECT_EQ(doc->EndOfInput(), nullptr);
}

// Null text in either mode yields an empty document instead of an exception.
TEST(XmlParse, MissingTextIsAnEmptyDocument)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    doc->Parse(nullptr, nullptr);
    EXPECT_EQ(doc->FirstNode(), nullptr);
    doc->ParseNonDestructive(nullptr);
    EXPECT_EQ(doc->FirstNode(), nullptr);
}

// "<a>" ends inside the element, so Parse throws, yet EndOfInput must still hold the end pointer
// that was passed in.
TEST(XmlParse, EndOfInputStaysSetAfterAnError)
{
    std::string text = "<a>";
    auto doc = std::make_unique<XmlDocument<char>>();
    EXPECT_THROW(doc->Parse(&text[0], &text[0] + text.size()), std::runtime_error);
    EXPECT_EQ(doc->EndOfInput(), &text[0] + text.size());
}

TEST(XmlParse, LargeAnswerSpillsIntoHeapBlocks)
{
    std::string text = "<list>";
    // 5000 items with an attribute and a value "v<i>" each, well beyond what a single block holds.
    for (int i = 0; i < 5000; ++i)
        text += "<item id=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</item>";
    text += "</list>";
    auto doc = std::make_unique<XmlDocument<char>>();
    doc->Parse(&text[0], &text[0] + text.size());
    int count = 0;
    // Assumes the list element parsed; its children are visited in order and each value must match
    // its index.
    for (const XmlNode<char>* n = doc->FirstNode()->FirstNode(); n; n = n->NextSibling()) {
        const std::string expected = "v" + std::to_string(count);
        EXPECT_EQ(std::string(n->Value(), n->ValueSize()), expected);
        // Every node must report the document itself as its pool, including nodes placed in later
        // heap blocks; the cast relies on XmlDocument deriving from XmlMemoryPool.
        EXPECT_EQ(n->Pool(), static_cast<XmlMemoryPool*>(doc.get()));
        ++count;
    }
    EXPECT_EQ(count, 5000);
}

// print(parse(x)) is a fixed point after one round.
struct RoundTripCase {
    const char* input;
    const char* printed;
};

TEST(XmlRoundTrip, PrintOfParseIsStable)
{
    // Printing drops the declaration, comments, DOCTYPE and whitespace-only text, and writes
    // numeric references as named ones. A value holding a double quote keeps its single quotes.
    const RoundTripCase cases[] = {
        {"<?xml version='1.0'?>\n<a>\n  <b c='1' d=\"x'y\">t &amp; u</b>\n  <e/>\n</a>",
         "<a><b c=\"1\" d=\"x'y\">t &amp; u</b><e/></a>"},
        {"<a b='\"&apos;'/>", "<a b='\"&apos;'/>"},
        {"<a>x<!--c-->y</a>", "<a>xy</a>"},
        {"<a><![CDATA[1<2]]></a>", "<a><![CDATA[1<2]]></a>"},
        {"<a>  </a>", "<a/>"},
        {"<a><b/>x<c>&#x3C;&#62;</c></a>", "<a><b/>x<c>&lt;&gt;</c></a>"},
        {"<!DOCTYPE d [<!ENTITY e '>'>]><d>&quot;</d><f/>", "<d>&quot;</d><f/>"},
        {"<s:E xmlns:s='u'><s:B>\xC3\xA9</s:B></s:E>", "<s:E xmlns:s=\"u\"><s:B>\xC3\xA9</s:B></s:E>"},
    };
    for (const RoundTripCase& c : cases) {
        // Parsed from a copy, because the in-place parse writes into its buffer.
        std::string text = c.input;
        auto doc = std::make_unique<XmlDocument<char>>();
        doc->Parse(&text[0], &text[0] + text.size());
        std::string once;
        PrintXmlNode(once, doc.get());
        EXPECT_EQ(once, c.printed) << c.input;

        // The printed text is copied before the second parse, so the in-place parse does not alter
        // once, which is still needed for the comparison.
        std::string copy = once;
        auto again = std::make_unique<XmlDocument<char>>();
        again->Parse(&copy[0], &copy[0] + copy.size());
        std::string twice;
        PrintXmlNode(twice, again.get());
        EXPECT_EQ(twice, once) << c.input;
    }
}

}  // namespace
