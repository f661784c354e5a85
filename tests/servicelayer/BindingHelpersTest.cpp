/*
 * These tests cover the binding helpers: strict text-to-bool conversion, reader functions that
 * fill targets from named children of a parsed XML node, writer functions, the MessageWriter and
 * MessageReader objects, and enum text tables. Children are matched on their local name, with any
 * prefix, case-sensitively, and only one level down. A missing child or a null node leaves targets
 * unchanged, while list readers append. Writer tests build under a fresh WriteTarget element and
 * compare its compact XML with an expected string. A null document or a detached element makes
 * every write a no-op.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "KXTableReference.h"
#include "hvxBinding.h"
#include "hvxMessage.h"

namespace {

// ---- ConvertTo<bool, std::string>

TEST(BindingConvert, BooleanTexts)
{
    // Each accepted spelling paired with the value it must give.
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"t", true},    {"T", true},  {"yes", true},
        {"Yes", true},  {"y", true},    {"1", true},    {"false", false}, {"FALSE", false}, {"f", false},
        {"F", false},   {"no", false},  {"NO", false},  {"n", false},   {"0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ((ConvertTo<bool, std::string>(c.text)), c.value) << c.text;
}

// Every other text throws runtime_error with one fixed message. Surrounding spaces are not
// trimmed, and numbers other than exactly "0" or "1" are rejected.
TEST(BindingConvert, OtherTextsThrow)
{
    const char* bad[] = {"", " true", "true ", "2", "truee", "on", "ja", "01", "-1"};
    for (const char* text : bad) {
        try {
            ConvertTo<bool, std::string>(text);
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "boolean value not parseable") << text;
        }
    }
}

// ---- readers

TEST(BindingReaders, NumberAndFlagReadersTable)
{
    // The outcome a row expects: a value, or which exception type.
    enum class Expect { Value, InvalidArgument, OutOfRange, RuntimeError };
    struct Case {
        const char* xml;
        char kind;  // 'i' int, 'd' double, 'b' bool
        Expect expect;
        // Results of every kind are compared as doubles, with a bool read as 1 or 0.
        double value;
    } cases[] = {
        {"<r><v> 42abc</v></r>", 'i', Expect::Value, 42},
        {"<r><v>-7</v></r>", 'i', Expect::Value, -7},
        {"<r><v/></r>", 'i', Expect::InvalidArgument, 0},
        {"<r><v>abc</v></r>", 'i', Expect::InvalidArgument, 0},
        {"<r><v>99999999999</v></r>", 'i', Expect::OutOfRange, 0},
        {"<r><v>1.5e3</v></r>", 'd', Expect::Value, 1500},
        {"<r><v>-2.50000000000000000e-01</v></r>", 'd', Expect::Value, -0.25},
        {"<r><v/></r>", 'd', Expect::InvalidArgument, 0},
        {"<r><v>1e999</v></r>", 'd', Expect::OutOfRange, 0},
        {"<r><v>Yes</v></r>", 'b', Expect::Value, 1},
        {"<r><v>F</v></r>", 'b', Expect::Value, 0},
        {"<r><v> true</v></r>", 'b', Expect::RuntimeError, 0},
        {"<r><v/></r>", 'b', Expect::RuntimeError, 0},
    };
    for (const Case& c : cases) {
        ParsedXml xml(c.xml);
        auto read = [&]() -> double {
            if (c.kind == 'i') {
                int v = 0;
                ReadChildInt(xml.Root(), &v, "v");
                return v;
            }
            if (c.kind == 'd') {
                double v = 0;
                ReadChildDouble(xml.Root(), &v, "v");
                return v;
            }
            // The bool starts as the opposite of the expected value, so a reader that leaves it
            // untouched fails the check. For "F", which expects 0, v starts true.
            bool v = !c.value;
            ReadChildBool(xml.Root(), &v, "v");
            return v ? 1 : 0;
        };
        switch (c.expect) {
        case Expect::Value:
            EXPECT_EQ(read(), c.value) << c.xml;
            break;
        case Expect::InvalidArgument:
            EXPECT_THROW(read(), std::invalid_argument) << c.xml;
            break;
        case Expect::OutOfRange:
            EXPECT_THROW(read(), std::out_of_range) << c.xml;
            break;
        case Expect::RuntimeError:
            EXPECT_THROW(read(), std::runtime_error) << c.xml;
            break;
        }
    }
}

TEST(BindingReaders, MissingChildOrNullNodeLeavesTargets)
{
    // "V" differs in case and the inner "v" is a grandchild, so neither counts as a child named v.
    ParsedXml xml("<r><V>1</V><x><v>2</v></x></r>");
    for (const XmlNode<char>* node : {xml.Root(), static_cast<const XmlNode<char>*>(nullptr)}) {
        int i = 11;
        double d = 2.5;
        bool b = true;
        std::vector<std::string> texts{"kept"};
        ReadChildInt(node, &i, "v");
        ReadChildDouble(node, &d, "v");
        ReadChildBool(node, &b, "v");
        ReadChildTextList(node, &texts, "v");
        // The container "y" does not exist, so nothing is added.
        ReadContainedTextList(node, &texts, "y", "v");
        EXPECT_EQ(i, 11);
        EXPECT_EQ(d, 2.5);
        EXPECT_TRUE(b);
        EXPECT_EQ(texts, std::vector<std::string>{"kept"});
    }
}

TEST(BindingReaders, ChildObjectReplacesOnlyWhenPresent)
{
    SmartPtr<PartialTableReference> eager(new PartialTableReference());
    // member starts out sharing the eager object, so pointer equality shows whether the reader
    // replaced it.
    SmartPtr<PartialTableReference> member = eager;

    // "Table" differs in case and the inner "table" is a grandchild, so no child matches and
    // member keeps the same object.
    ParsedXml without("<r><Table/><x><table/></x></r>");
    ReadChildObject(without.Root(), &member, "table");
    EXPECT_EQ(member, eager);

    ParsedXml with("<r><hbt:table><hbt:tableName>T</hbt:tableName></hbt:table></r>");
    // hbt:table matches on its local name, and member then points to a newly read object rather
    // than a filled-in eager one.
    ReadChildObject(with.Root(), &member, "table");
    ASSERT_TRUE(member);
    EXPECT_NE(member, eager);
    EXPECT_EQ(member->GetTableName(), "T");
}

TEST(BindingReaders, ChildListAppendsEveryPrefixInOrder)
{
    // Items with any prefix or none match, in document order; "other" and "Item" do not.
    ParsedXml xml("<r><hbt:item><tableName>a</tableName></hbt:item><x:item><tableName>b</tableName></x:item>"
                  "<other><tableName>no</tableName></other><item><tableName>c</tableName></item>"
                  "<Item><tableName>no</tableName></Item></r>");
    // The existing "old" entry stays first, and the matches are appended after it.
    std::vector<SmartPtr<PartialTableReference>> list{PartialTableReference::CreateOneFromTableName("old")};
    ReadChildList(xml.Root(), &list, "item");
    ASSERT_EQ(list.size(), 4u);
    const char* names[] = {"old", "a", "b", "c"};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->GetTableName(), names[i]);
}

TEST(BindingReaders, ContainedListNeedsItsContainer)
{
    // An item counts only as a direct child of the container: top-level items give 0, an empty
    // container gives 0, and an item one level deeper gives 0.
    struct Case {
        const char* xml;
        size_t count;
    } cases[] = {
        {"<r><item/></r>", 0},
        {"<r><items/></r>", 0},
        {"<r><b:items><a:item/><item/></b:items></r>", 2},
        {"<r><items><x><item/></x></items></r>", 0},
    };
    for (const Case& c : cases) {
        ParsedXml xml(c.xml);
        std::vector<SmartPtr<PartialTableReference>> list;
        ReadContainedList(xml.Root(), &list, "items", "item");
        EXPECT_EQ(list.size(), c.count) << c.xml;
        std::vector<std::string> texts;
        // The text-list form follows the same container rule and yields the same counts.
        ReadContainedTextList(xml.Root(), &texts, "items", "item");
        EXPECT_EQ(texts.size(), c.count) << c.xml;
    }
}

TEST(BindingReaders, ListReaderKeepsWhatItReadBeforeAnError)
{
    // The second entry's identity "x" throws, so the entry read first remains and the third is
    // never read.
    ParsedXml xml("<r><item><tableIdentity>1</tableIdentity></item><item><tableIdentity>x</tableIdentity></item>"
                  "<item><tableIdentity>3</tableIdentity></item></r>");
    std::vector<SmartPtr<PartialTableReference>> list;
    EXPECT_THROW(ReadChildList(xml.Root(), &list, "item"), std::invalid_argument);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetTableID(), 1);
}

TEST(BindingReaders, TextListReadsEachText)
{
    ParsedXml xml("<r><s>one</s><a:s/><t>no</t><s>three</s></r>");
    std::vector<std::string> texts{"zero"};
    ReadChildTextList(xml.Root(), &texts, "s");
    // An empty element adds "" rather than being skipped.
    EXPECT_EQ(texts, (std::vector<std::string>{"zero", "one", "", "three"}));
}

// ---- writers

// A value-held list entry, as the child-list writer takes them.
struct PlainEntry {
    std::string text;
    // The text is written even when empty, which gives the empty hbt:v in the child-list case.
    void CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).Always("hbt:v", text); }
};

TEST(BindingWriters, PresenceRulesTable)
{
    // empty writes no content, named writes its table name, and none is null.
    SmartPtr<PartialTableReference> empty(new PartialTableReference());
    SmartPtr<PartialTableReference> named = PartialTableReference::CreateOneFromTableName("T");
    SmartPtr<PartialTableReference> none;
    struct Case {
        const char* what;
        // write receives the target and the three references in the order empty, named, none; each
        // lambda names only the ones it uses.
        void (*write)(WriteTarget&, const SmartPtr<PartialTableReference>&, const SmartPtr<PartialTableReference>&,
                      const SmartPtr<PartialTableReference>&);
        const char* xml;
    } cases[] = {
        {"object null", [](WriteTarget& t, auto&, auto&, auto& n) { WriteChildObject(t.Element(), t.Document(), "hbt:o", &n); },
         "<e/>"},
        {"object writing nothing", [](WriteTarget& t, auto& e, auto&, auto&) { WriteChildObject(t.Element(), t.Document(), "hbt:o", &e); },
         "<e><hbt:o/></e>"},
        {"object", [](WriteTarget& t, auto&, auto& n, auto&) { WriteChildObject(t.Element(), t.Document(), "hbt:o", &n); },
         "<e><hbt:o><hbt:tableName>T</hbt:tableName></hbt:o></e>"},
        {"contained list empty",
         [](WriteTarget& t, auto&, auto&, auto&) {
             WriteContainedList(std::vector<SmartPtr<PartialTableReference>>(), t.Element(), t.Document(), "hbt:c", "hbt:i");
         },
         "<e><hbt:c/></e>"},
        {"contained list",
         [](WriteTarget& t, auto& e, auto& n, auto&) {
             WriteContainedList(std::vector<SmartPtr<PartialTableReference>>{n, e}, t.Element(), t.Document(), "hbt:c", "hbt:i");
         },
         "<e><hbt:c><hbt:i><hbt:tableName>T</hbt:tableName></hbt:i><hbt:i/></hbt:c></e>"},
        {"contained list with null entry",
         [](WriteTarget& t, auto&, auto& n, auto& z) {
             WriteContainedList(std::vector<SmartPtr<PartialTableReference>>{z, n}, t.Element(), t.Document(), "hbt:c", "hbt:i");
         },
         "<e><hbt:c><hbt:i/><hbt:i><hbt:tableName>T</hbt:tableName></hbt:i></hbt:c></e>"},
        {"child list empty",
         [](WriteTarget& t, auto&, auto&, auto&) { WriteChildList(std::vector<PlainEntry>(), t.Element(), t.Document(), "hbt:i"); },
         "<e/>"},
        {"child list",
         [](WriteTarget& t, auto&, auto&, auto&) {
             WriteChildList(std::vector<PlainEntry>{{"1"}, {""}}, t.Element(), t.Document(), "hbt:i");
         },
         "<e><hbt:i><hbt:v>1</hbt:v></hbt:i><hbt:i><hbt:v/></hbt:i></e>"},
        {"text empty", [](WriteTarget& t, auto&, auto&, auto&) { WriteChildText(t.Element(), t.Document(), "hbt:t", ""); },
         "<e><hbt:t/></e>"},
        {"text", [](WriteTarget& t, auto&, auto&, auto&) { WriteChildText(t.Element(), t.Document(), "hbt:t", "a&b"); },
         "<e><hbt:t>a&amp;b</hbt:t></e>"},
        {"bool", [](WriteTarget& t, auto&, auto&, auto&) {
             WriteChildBool(t.Element(), t.Document(), "hbt:b", true);
             WriteChildBool(t.Element(), t.Document(), "hbt:b", false);
         },
         "<e><hbt:b>1</hbt:b><hbt:b>0</hbt:b></e>"},
    };
    // A fresh target per case, so each expected XML covers only that case's writes.
    for (const Case& c : cases) {
        WriteTarget target;
        c.write(target, empty, named, none);
        EXPECT_EQ(target.Xml(), c.xml) << c.what;
    }
}

// With a null document, every writer adds nothing; the same holds for a null element with a valid
// document.
TEST(BindingWriters, NullDocumentWritesNothing)
{
    WriteTarget target;
    SmartPtr<PartialTableReference> named = PartialTableReference::CreateOneFromTableName("T");
    WriteChildObject(target.Element(), nullptr, "hbt:o", &named);
    WriteContainedList(std::vector<SmartPtr<PartialTableReference>>{named}, target.Element(), nullptr, "hbt:c", "hbt:i");
    WriteChildList(std::vector<PlainEntry>{{"1"}}, target.Element(), nullptr, "hbt:i");
    WriteChildText(target.Element(), nullptr, "hbt:t", "x");
    WriteChildBool(target.Element(), nullptr, "hbt:b", true);
    WriteChildObject<PartialTableReference>(nullptr, target.Document(), "hbt:o", &named);
    EXPECT_EQ(target.Xml(), "<e/>");
}

// ---- the writer object's guard and operations

TEST(BindingMessageWriter, WritesOnlyUnderADocument)
{
    WriteTarget target;
    XmlDocument<char>* doc = target.Document();
    // Both nodes belong to the document but are never appended under it, so they stay detached.
    XmlNode<char>* detached = XMLUtilites::CreateNode("d", std::string(), doc);
    XmlNode<char>* detachedChild = XMLUtilites::CreateNode("c", std::string(), doc);
    detached->AppendNode(detachedChild);

    // A null element, a detached root and a child of a detached root all make the writer false,
    // and every chained or nested write through them is ignored.
    for (XmlNode<char>* element : {static_cast<XmlNode<char>*>(nullptr), detached, detachedChild}) {
        MessageWriter w(element);
        EXPECT_FALSE(w);
        w.Always("hbt:a", std::string("x")).Always("hbt:n", 1).Flag("hbt:f", true).Attr("hbt:x", "y");
        w.Child("hbt:c").Always("hbt:inner", std::string("x"));
    }
    // The detached tree still holds only its own child, which shows that nothing was written to
    // it.
    EXPECT_EQ(PrintCompact(detached), "<d><c/></d>");

    MessageWriter onDocument(doc);
    EXPECT_TRUE(onDocument);
    EXPECT_EQ(onDocument.Document(), doc);
}

TEST(BindingMessageWriter, PresenceRulesTable)
{
    enum eColour : int { NotGiven = 0, Red = 1, Blue = 2 };
    // NotGiven maps to an empty text.
    static const EnumText<eColour> colours[] = {{NotGiven, ""}, {Red, "red"}, {Blue, "blue"}};
    struct Case {
        const char* what;
        void (*write)(const MessageWriter&);
        const char* xml;
    } cases[] = {
        {"always text", [](const MessageWriter& w) { w.Always("hbt:t", std::string()); }, "<e><hbt:t/></e>"},
        {"always int", [](const MessageWriter& w) { w.Always("hbt:i", 0); }, "<e><hbt:i>0</hbt:i></e>"},
        {"always double", [](const MessageWriter& w) { w.Always("hbt:d", 0.5); },
         "<e><hbt:d>5.00000000000000000e-01</hbt:d></e>"},
        {"text if not empty", [](const MessageWriter& w) { w.IfNotEmpty("hbt:a", "").IfNotEmpty("hbt:b", "x"); },
         "<e><hbt:b>x</hbt:b></e>"},
        {"identity if not 0", [](const MessageWriter& w) { w.IfNotZero("hbt:a", 0).IfNotZero("hbt:b", -3); },
         "<e><hbt:b>-3</hbt:b></e>"},
        {"optional", [](const MessageWriter& w) { w.IfSet("hbt:a", 1.0, false).IfSet("hbt:b", 7, true); },
         "<e><hbt:b>7</hbt:b></e>"},
        {"flags", [](const MessageWriter& w) { w.Flag("hbt:f", true).Flag("hbt:g", false).Bit("hbt:h", true); },
         "<e><hbt:f>true</hbt:f><hbt:g>false</hbt:g><hbt:h>1</hbt:h></e>"},
        {"enumeration", [](const MessageWriter& w) {
             // EnumIfGiven skips a value equal to its given "not given" value, and Enum of a value
             // outside the table writes an empty element.
             w.Enum("hbt:a", Blue, colours).EnumIfGiven("hbt:b", NotGiven, NotGiven, colours)
                 .EnumIfGiven("hbt:c", Red, NotGiven, colours).Enum("hbt:d", static_cast<eColour>(9), colours);
         },
         "<e><hbt:a>blue</hbt:a><hbt:c>red</hbt:c><hbt:d/></e>"},
        {"text lists", [](const MessageWriter& w) {
             // TextListIfAny drops an empty list, while TextList still writes the empty container.
             w.TextList("hbt:c", "hbt:i", {"a", ""}).TextListIfAny("hbt:d", "hbt:i", {}).TextList("hbt:e", "hbt:i", {});
         },
         "<e><hbt:c><hbt:i>a</hbt:i><hbt:i/></hbt:c><hbt:e/></e>"},
        {"object lists", [](const MessageWriter& w) {
             std::vector<SmartPtr<PartialTableReference>> none;
             std::vector<SmartPtr<PartialTableReference>> one{PartialTableReference::CreateOneFromTableID(4)};
             // ListIfAny drops an empty list, and Items writes each entry under its own element
             // with no container.
             w.List("hbt:a", "hbt:i", none).ListIfAny("hbt:b", "hbt:i", none).ListIfAny("hbt:c", "hbt:i", one)
                 .Items("hbt:j", one);
         },
         "<e><hbt:a/><hbt:c><hbt:i><hbt:tableIdentity>4</hbt:tableIdentity></hbt:i></hbt:c>"
         "<hbt:j><hbt:tableIdentity>4</hbt:tableIdentity></hbt:j></e>"},
        {"nested block with attribute", [](const MessageWriter& w) {
             w.Child("hbt:name").AttrFlag("hbt:isStandard", false).Always("hbt:x", std::string("v"));
             // Child with a value writes that value as the element's text, and the attribute goes
             // on the same element.
             w.Child("hbt:id", 3).Attr("hbt:kind", "k");
         },
         "<e><hbt:name hbt:isStandard=\"false\"><hbt:x>v</hbt:x></hbt:name><hbt:id hbt:kind=\"k\">3</hbt:id></e>"},
    };
    for (const Case& c : cases) {
        WriteTarget target;
        c.write(MessageWriter(target.Element()));
        EXPECT_EQ(target.Xml(), c.xml) << c.what;
    }
}

// ---- the reader object

TEST(BindingMessageReader, ReadsNestedMembersAndAttributes)
{
    enum eColour : int { NotGiven = 0, Red = 1, Blue = 2 };
    // This table has no entry for NotGiven, so only red and blue are known texts.
    static const EnumText<eColour> colours[] = {{Red, "red"}, {Blue, "blue"}};
    ParsedXml xml("<r><x:name std='Y' kind='blue'><x:inner>v</x:inner></x:name><c>red</c><d>Green</d>"
                  "<opt>2.5</opt></r>");
    MessageReader r(xml.Root());
    std::string inner, missingInner = "kept";
    bool standard = false;
    eColour attrKind = NotGiven, c = NotGiven, d = Red, e = Red;
    double opt = 0;
    bool optSet = false;
    int optInt = 0;
    bool optIntSet = false;
    // x:name matches "name" despite its prefix, and std='Y' reads as true.
    r.Child("name").Text("inner", &inner).AttrBool("std", &standard).AttrEnum("kind", &attrKind, colours, NotGiven);
    // A reader for a missing child leaves its targets unchanged.
    r.Child("missing").Text("inner", &missingInner);
    // An unknown text such as "Green" overwrites d with the fallback, while the absent "e" leaves
    // e at Red.
    r.Enum("c", &c, colours, NotGiven).Enum("d", &d, colours, NotGiven).Enum("e", &e, colours, NotGiven);
    // The present "opt" sets both value and flag; the absent "none" leaves the flag false.
    r.Optional("opt", &opt, &optSet).Optional("none", &optInt, &optIntSet);
    EXPECT_EQ(inner, "v");
    EXPECT_EQ(missingInner, "kept");
    EXPECT_TRUE(standard);
    EXPECT_EQ(attrKind, Blue);
    EXPECT_EQ(c, Red);
    EXPECT_EQ(d, NotGiven);
    EXPECT_EQ(e, Red);
    EXPECT_TRUE(optSet);
    EXPECT_EQ(opt, 2.5);
    EXPECT_FALSE(optIntSet);
}

TEST(BindingEnumTables, LookupsStayInsideTheTable)
{
    enum eKind : int { None = 0, One = 1, Two = 2 };
    static const EnumText<eKind> table[] = {{One, "one"}, {Two, "two"}};
    struct Case {
        int value;
        const char* text;
    } cases[] = {{1, "one"}, {2, "two"}, {0, "none"}, {3, "none"}, {-1, "none"}, {1 << 30, "none"}};
    for (const Case& c : cases)
        EXPECT_STREQ(EnumToText(table, static_cast<eKind>(c.value), "none"), c.text) << c.value;
    // Without a fallback, an unknown value gives an empty text.
    EXPECT_STREQ(EnumToText(table, static_cast<eKind>(7)), "");
    EXPECT_EQ(EnumFromText(table, "two", None), Two);
    // Text lookup is case-sensitive.
    EXPECT_EQ(EnumFromText(table, "Two", None), None);
    EXPECT_EQ(EnumFromText(table, "", None), None);

    EnumTextMap<eKind> map;
    EXPECT_EQ(map.FromString("one", None), None) << "before StaticInit every text gives the fallback";
    map.StaticInit(table);
    static const EnumText<eKind> again[] = {{Two, "one"}};
    // A second StaticInit with a text already present does not replace the existing entry.
    map.StaticInit(again);
    EXPECT_EQ(map.FromString("one", None), One) << "entries already present stay";
    EXPECT_EQ(map.FromString("three", None), None);
    // After StaticShutdown, lookups give the fallback again, as they did before StaticInit.
    map.StaticShutdown();
    EXPECT_EQ(map.FromString("one", None), None);
}

}  // namespace
