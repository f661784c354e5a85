/*
 * Checks the XMLUtilites helpers against parsed and hand-built trees. Lookups compare only the
 * part of a name after its first colon, case-sensitively, and search direct children only. The
 * creation helpers copy a name and a string, integer or double value into a given document and
 * leave the result unlinked. CreateSOAPHeader starts an envelope under the document.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MessageTestSupport.h"
#include "XMLUtilites.h"

namespace {

TEST(XmlUtilities, GetNameIsTheLocalName)
{
    // The local name is everything after the first colon: "a:b:c" gives "b:c", a trailing colon
    // gives an empty name, and a name with no colon is returned whole.
    struct Case {
        const char* name;
        const char* local;
    } cases[] = {
        {"hbt:dbKey", "dbKey"}, {"a:b:c", "b:c"}, {"name", "name"}, {"x:", ""}, {":y", "y"},
    };
    WriteTarget target;
    for (const Case& c : cases) {
        XmlNode<char>* node = XMLUtilites::CreateNode(c.name, std::string(), target.Document());
        EXPECT_EQ(XMLUtilites::GetName(node), c.local) << c.name;
        XmlAttribute<char>* attr = XMLUtilites::CreateAttr(c.name, std::string(), target.Document());
        EXPECT_EQ(XMLUtilites::GetName(attr), c.local) << c.name;
    }
    // A null item gives an empty name.
    EXPECT_EQ(XMLUtilites::GetName(nullptr), "");
}

TEST(XmlUtilities, GetNodeMatchesDirectChildrenByLocalNameOnly)
{
    // The prefixed dbKey comes before the plain one, so getting "first" shows the first match in
    // document order wins; the dbKey inside <c> is a grandchild and is never reached.
    ParsedXml xml("<r><DBKey>upper</DBKey><c><dbKey>grandchild</dbKey></c><hbt:dbKey>first</hbt:dbKey>"
                  "<dbKey>second</dbKey></r>");
    // A wanted name with a prefix is compared whole against local names, so "hbt:dbKey" finds
    // nothing; "dbkey" fails because matching is case-sensitive; "c" is found with empty text.
    struct Case {
        const char* name;
        const char* text;  // null: not found
    } cases[] = {
        {"dbKey", "first"}, {"DBKey", "upper"}, {"dbkey", nullptr}, {"hbt:dbKey", nullptr}, {"c", ""},
        {"missing", nullptr},
    };
    for (const Case& c : cases) {
        XmlNode<char>* found = XMLUtilites::GetNode(c.name, xml.Root());
        if (!c.text) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(TextOf(found), c.text) << c.name;
    }
}

// Names whose tail looks like the wanted name: only the part after the
// first colon counts, for child elements and attributes alike.
TEST(XmlUtilities, LocalNameLookupComparesAfterTheFirstColonOnly)
{
    struct Case {
        const char* name;    // element / attribute name in the document
        const char* wanted;
        bool found;
    } cases[] = {
        {"a:b:key", "key", false}, {"a:b:key", "b:key", true}, {"a:b:key", "a:b:key", false},
        {"xkey", "key", false},    {"x:key", "key", true},     {":key", "key", true},
        {"key:", "key", false},    {"key:", "", true},         {"a:b:", "", false},
        {"key", "key", true},      {"ke", "key", false},       {"b:key", "b:key", false},
        {"p:b:key", "b:key", true}, {"k:ey", "k:ey", false},
    };
    for (const Case& c : cases) {
        // One name builds a child element and an attribute on it, and the wanted name is looked
        // for with GetNode, GetNodes and GetAttr. The empty <z/> first forces the search past a
        // non-matching child. For "p:b:key" the local part is "b:key", so "b:key" matches, while
        // the name "b:key" itself has local part "key".
        const std::string xml = std::string("<r><z/><") + c.name + " " + c.name + "=\"v\">t</" + c.name + "></r>";
        ParsedXml parsed(xml.c_str());
        XmlNode<char>* node = XMLUtilites::GetNode(c.wanted, parsed.Root());
        EXPECT_EQ(node != nullptr, c.found) << c.name << " / " << c.wanted;
        std::vector<const XmlNode<char>*> nodes;
        XMLUtilites::GetNodes(c.wanted, parsed.Root(), nodes);
        EXPECT_EQ(nodes.size(), c.found ? 1u : 0u) << c.name << " / " << c.wanted;
        const XmlNode<char>* element = parsed.Root()->LastNode();
        EXPECT_EQ(XMLUtilites::GetAttr(c.wanted, element) != nullptr, c.found) << c.name << " / " << c.wanted;
    }
}

TEST(XmlUtilities, GetNodeOfDocumentSearchesTopLevelNodes)
{
    ParsedXml xml("<s:Envelope><s:Body/></s:Envelope>");
    // From the document the search covers top-level nodes only, so the Body nested in the envelope
    // is not found.
    EXPECT_EQ(XMLUtilites::GetNode("Envelope", xml.Document()), xml.Root());
    EXPECT_EQ(XMLUtilites::GetNode("Body", xml.Document()), nullptr);
}

TEST(XmlUtilities, GetNodeWithEmptyNameFindsUnnamedChild)
{
    WriteTarget target;
    XmlNode<char>* data = target.Document()->AllocateNode(eXMLEntity_Data);
    target.Element()->AppendNode(XMLUtilites::CreateNode("a", std::string(), target.Document()));
    target.Element()->AppendNode(data);
    // A data node has no name, so an empty wanted name matches it and skips the element "a".
    EXPECT_EQ(XMLUtilites::GetNode("", target.Element()), data);
}

TEST(XmlUtilities, GetNodesAppendsInDocumentOrder)
{
    ParsedXml xml("<r><a:item>1</a:item><other/><item>2</item><b:item>3</b:item></r>");
    // The vector starts with one entry to show GetNodes appends rather than replacing; <other/> is
    // skipped, and prefixed and plain items match alike.
    std::vector<const XmlNode<char>*> found{xml.Root()};
    XMLUtilites::GetNodes("item", xml.Root(), found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], xml.Root());
    EXPECT_EQ(TextOf(found[1]), "1");
    EXPECT_EQ(TextOf(found[2]), "2");
    EXPECT_EQ(TextOf(found[3]), "3");
}

TEST(XmlUtilities, GetAttrByLocalName)
{
    ParsedXml xml("<r Other='0' hbt:isStandard='true' isStandard='second'/>");
    // Two attributes share the local name; the prefixed one comes first, so its value "true" is
    // returned.
    XmlAttribute<char>* attr = XMLUtilites::GetAttr("isStandard", xml.Root());
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(TextOf(attr), "true");
    EXPECT_EQ(XMLUtilites::GetAttr("isstandard", xml.Root()), nullptr);
}

TEST(XmlUtilities, CreateNodeFormsPrintAsExpected)
{
    WriteTarget target;
    XmlDocument<char>* doc = target.Document();
    // String values are kept only up to their first zero byte, as "ab\0cd" printing "ab" shows,
    // and an empty string leaves no value, printing <n/>. Doubles print in exponent form with 17
    // digits after the point, so 0.1 shows its binary rounding as 1.00000000000000006e-01.
    struct Case {
        XmlNode<char>* node;
        const char* xml;
    } cases[] = {
        {XMLUtilites::CreateNode("n", std::string("text"), doc), "<n>text</n>"},
        {XMLUtilites::CreateNode("n", std::string(), doc), "<n/>"},
        {XMLUtilites::CreateNode("n", std::string("ab\0cd", 5), doc), "<n>ab</n>"},
        {XMLUtilites::CreateNode("n", std::string("a<&>\"'"), doc), "<n>a&lt;&amp;&gt;&quot;&apos;</n>"},
        {XMLUtilites::CreateNode("n", -5, doc), "<n>-5</n>"},
        {XMLUtilites::CreateNode("n", 0, doc), "<n>0</n>"},
        {XMLUtilites::CreateNode("n", 0.1, doc), "<n>1.00000000000000006e-01</n>"},
        {XMLUtilites::CreateNode("n", 1.0, doc), "<n>1.00000000000000000e+00</n>"},
        {XMLUtilites::CreateNode("n", -0.25, doc), "<n>-2.50000000000000000e-01</n>"},
        {XMLUtilites::CreateNode("hbt:n", std::string("v"), doc), "<hbt:n>v</hbt:n>"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(c.node->Parent(), nullptr) << "created nodes are not linked";
        EXPECT_EQ(PrintCompact(c.node), c.xml);
    }
    XmlNode<char>* empty = XMLUtilites::CreateNode("n", std::string(), doc);
    EXPECT_EQ(empty->ValueSize(), 0u);
}

TEST(XmlUtilities, CreateAttrFormsPrintAsExpected)
{
    WriteTarget target;
    XmlDocument<char>* doc = target.Document();
    XmlNode<char>* e = target.Element();
    e->AppendAttribute(XMLUtilites::CreateAttr("a", std::string("x"), doc));
    e->AppendAttribute(XMLUtilites::CreateAttr("b", 42, doc));
    e->AppendAttribute(XMLUtilites::CreateAttr("c", 2.0, doc));
    e->AppendAttribute(XMLUtilites::CreateAttr("d", std::string(), doc));
    // Attributes take the same number forms as nodes, and an empty value still prints as an empty
    // quoted value.
    EXPECT_EQ(target.Xml(), "<e a=\"x\" b=\"42\" c=\"2.00000000000000000e+00\" d=\"\"/>");
}

TEST(XmlUtilities, NullDocumentCreatesNothing)
{
    // Each overload returns null when given no document, for nodes and attributes alike.
    EXPECT_EQ(XMLUtilites::CreateNode("n", std::string("v"), nullptr), nullptr);
    EXPECT_EQ(XMLUtilites::CreateNode("n", 1, nullptr), nullptr);
    EXPECT_EQ(XMLUtilites::CreateNode("n", 1.0, nullptr), nullptr);
    EXPECT_EQ(XMLUtilites::CreateAttr("n", std::string("v"), nullptr), nullptr);
    EXPECT_EQ(XMLUtilites::CreateAttr("n", 1, nullptr), nullptr);
    EXPECT_EQ(XMLUtilites::CreateAttr("n", 1.0, nullptr), nullptr);
}

TEST(XmlUtilities, SoapEnvelopeStart)
{
    XmlDocument<char> doc;
    // The envelope is linked under the document after an XML declaration with version and UTF-8
    // encoding; its four namespace attributes print in a fixed order, the last built from
    // kServiceLayerBaseNamespaceURI followed by "headers".
    XmlNode<char>* envelope = XMLUtilites::CreateSOAPHeader(&doc, "urn:base-types");
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->Parent(), &doc);
    EXPECT_EQ(PrintCompact(&doc),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<soapenv:Envelope xmlns:hbt=\"urn:base-types\""
                          " xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""
                          " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"") +
                  kServiceLayerBaseNamespaceURI + "headers\"/>");
}

}  // namespace
