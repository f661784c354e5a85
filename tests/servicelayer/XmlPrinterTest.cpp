/*
 * Checks how PrintXmlNode and PrintXmlEscaped turn hand-built XmlDocument trees into text: element
 * forms, attribute quoting, escaping, the other node kinds, and output long enough to cross the
 * printer's blocks. Each test gets a fresh document whose pool holds every node, name and value.
 * Print runs a tree through the string, stream and output-iterator sinks and fails if their texts
 * differ, so each expected string is checked for all three.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

namespace {

// Builds trees by hand, names and values copied into the pool.
class XmlPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { doc = std::make_unique<XmlDocument<char>>(); }

    // Never asks the pool for zero bytes: an empty string still reserves one byte, while the sizes
    // handed to SetName and SetValue stay the real lengths.
    char* Copy(const std::string& s) { return doc->AllocateString(s.data(), s.size() ? s.size() : 1); }

    // With no parent the node goes straight under the document, which is itself a node, so a test
    // can print either the node alone or the whole document.
    XmlNode<char>* Node(eXMLEntityType kind, const std::string& name, const std::string& value,
                        XmlNode<char>* parent = nullptr)
    {
        XmlNode<char>* n = doc->AllocateNode(kind);
        if (!name.empty())
            n->SetName(Copy(name), name.size());
        if (!value.empty())
            n->SetValue(Copy(value), value.size());
        (parent ? parent : static_cast<XmlNode<char>*>(doc.get()))->AppendNode(n);
        return n;
    }
    XmlNode<char>* Element(const std::string& name, const std::string& value = "", XmlNode<char>* parent = nullptr)
    {
        return Node(eXMLEntity_Element, name, value, parent);
    }
    void Attr(XmlNode<char>* node, const std::string& name, const std::string& value)
    {
        XmlAttribute<char>* a = doc->AllocateAttribute();
        a->SetName(Copy(name), name.size());
        a->SetValue(Copy(value), value.size());
        node->AppendAttribute(a);
    }

    // Prints through all three sinks and checks they agree.
    std::string Print(const XmlNode<char>* node)
    {
        std::string viaString;
        // The string and stream sinks take a flag of 1 and the iterator sink none; no expected
        // text in this file has line breaks or indentation, so all three must print compactly.
        PrintXmlNode(viaString, node, 1);
        std::ostringstream viaStream;
        PrintXmlNode(viaStream, node, 1);
        std::ostringstream viaIterator;
        std::ostream_iterator<char> it(viaIterator);
        PrintXmlNode(it, node);
        EXPECT_EQ(viaStream.str(), viaString);
        EXPECT_EQ(viaIterator.str(), viaString);
        return viaString;
    }

    std::unique_ptr<XmlDocument<char>> doc;
};

TEST_F(XmlPrinterTest, DeclarationThenElementWithNothingBetween)
{
    XmlNode<char>* decl = Node(eXMLEntity_Declaration, "", "");
    Attr(decl, "version", "1.0");
    XmlNode<char>* a = Element("a", "x");
    Attr(a, "b", "1");
    EXPECT_EQ(Print(doc.get()), "<?xml version=\"1.0\"?><a b=\"1\">x</a>");
}

TEST_F(XmlPrinterTest, ElementForms)
{
    XmlNode<char>* e = Element("e");
    EXPECT_EQ(Print(e), "<e/>");
    Element("f", "", e);
    EXPECT_EQ(Print(e), "<e><f/></e>");

    XmlNode<char>* both = Element("v", "own value");
    Element("c", "child", both);
    // An element's own value is dropped once it has child nodes: only the child prints, and the
    // same holds when that child is data, whose ampersand is escaped.
    EXPECT_EQ(Print(both), "<v><c>child</c></v>");

    XmlNode<char>* oneData = Element("d", "own");
    Node(eXMLEntity_Data, "", "data & more", oneData);
    EXPECT_EQ(Print(oneData), "<d>data &amp; more</d>");

    XmlNode<char>* mixed = Element("m");
    Node(eXMLEntity_Data, "", "x", mixed);
    Element("b", "", mixed);
    Node(eXMLEntity_Data, "", "y", mixed);
    EXPECT_EQ(Print(mixed), "<m>x<b/>y</m>");
}

TEST_F(XmlPrinterTest, AttributeQuoting)
{
    // Double quotes are the default; a value holding a double quote is wrapped in single quotes
    // instead, and only then is the apostrophe escaped as &apos;. <, > and & are escaped in either
    // form.
    const struct {
        const char* value;
        const char* printed;
    } cases[] = {
        {"plain", " b=\"plain\""},
        {"say \"hi\"", " b='say \"hi\"'"},
        {"it's", " b=\"it's\""},
        {"\"it's\"", " b='\"it&apos;s\"'"},
        {"a<b>&c", " b=\"a&lt;b&gt;&amp;c\""},
        {"", " b=\"\""},
    };
    for (const auto& c : cases) {
        XmlNode<char>* e = Element("e");
        Attr(e, "b", c.value);
        EXPECT_EQ(Print(e), std::string("<e") + c.printed + "/>") << c.value;
    }
}

TEST_F(XmlPrinterTest, AttributeWithoutNameOrValueIsStillPrinted)
{
    XmlNode<char>* e = Element("e");
    e->AppendAttribute(doc->AllocateAttribute());
    EXPECT_EQ(Print(e), "<e =\"\"/>");
}

TEST_F(XmlPrinterTest, TextEscaping)
{
    EXPECT_EQ(Print(Element("t", "1 < 2 & 3 > 2")), "<t>1 &lt; 2 &amp; 3 &gt; 2</t>");
    EXPECT_EQ(Print(Element("q", "\"x' ")), "<q>&quot;x&apos; </q>");
    // An embedded zero byte passes through as a byte, since sizes bound the value; the expected
    // string is built with its length of 10 for the same reason.
    EXPECT_EQ(Print(Element("z", std::string("a\0b", 3))), std::string("<z>a\0b</z>", 10));
}

TEST_F(XmlPrinterTest, OtherNodeKinds)
{
    // CDATA, comment, DOCTYPE and processing-instruction values print unescaped, so <, & and >
    // appear as given; only data nodes escape.
    EXPECT_EQ(Print(Node(eXMLEntity_CDATA, "", "a<b")), "<![CDATA[a<b]]>");
    EXPECT_EQ(Print(Node(eXMLEntity_Comment, "", " c&d ")), "<!-- c&d -->");
    EXPECT_EQ(Print(Node(eXMLEntity_DOCTYPE, "", "d [<!ENTITY e '>'>]")), "<!DOCTYPE d [<!ENTITY e '>'>]>");
    EXPECT_EQ(Print(Node(eXMLEntity_PI, "target", "x<y")), "<?target x<y?>");
    EXPECT_EQ(Print(Node(eXMLEntity_Data, "", "<&>")), "&lt;&amp;&gt;");
    EXPECT_EQ(Print(Node(static_cast<eXMLEntityType>(9), "n", "v")), "");
}

TEST_F(XmlPrinterTest, EscapedHelperHonoursTheExemptByte)
{
    const std::string text = "<\"'&>";
    std::string out;
    // The last argument names one byte to leave as it is: with an apostrophe it passes through,
    // with 0 all five characters are escaped.
    PrintXmlEscaped(std::back_inserter(out), text.data(), text.data() + text.size(), '\'');
    EXPECT_EQ(out, "&lt;&quot;'&amp;&gt;");
    out.clear();
    PrintXmlEscaped(std::back_inserter(out), text.data(), text.data() + text.size(), 0);
    EXPECT_EQ(out, "&lt;&quot;&apos;&amp;&gt;");
}

// Output longer than the printer's block buffer, with references straddling
// the block boundaries, comes out whole and in order.
TEST_F(XmlPrinterTest, LongOutputCrossesBufferBlocks)
{
    std::string value;
    std::string expected;
    // Of 5000 steps, 715 (every seventh, 0 to 4998) add an ampersand and the rest add "ab", so
    // value is 9285 bytes and its escaped form 12145; three children give over 36000 bytes, with
    // five-byte &amp; references falling across block ends.
    for (int i = 0; i < 5000; ++i) {
        value += (i % 7 == 0) ? "&" : "ab";
        expected += (i % 7 == 0) ? "&amp;" : "ab";
    }
    XmlNode<char>* root = Element("r");
    for (int i = 0; i < 3; ++i)
        Element("v", value, root);
    std::string all = "<r>";
    for (int i = 0; i < 3; ++i)
        all += "<v>" + expected + "</v>";
    all += "</r>";
    EXPECT_EQ(Print(root), all);
}

}  // namespace
