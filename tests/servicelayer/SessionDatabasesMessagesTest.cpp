// The GetDatabases/GetTables messages and their detail classes: writer
// and reader tables.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "BindingTestSupport.h"
#include "BrowseGetDatabases.h"

namespace {

// Each case fills a fresh GetTables and compares the compact XML it writes under the target
// element. An unset key still gives an empty dbKey element, while the tableFilter element appears
// only once a filter is set.
TEST(SessionDatabasesMessagesTest, GetTablesWriter)
{
    struct Case {
        const char* name;
        std::function<void(GetTables&)> fill;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"empty key still written", [](GetTables&) {}, "<e><brow:dbKey/></e>"},
        {"filter 1", [](GetTables& r) { r.SetTableFilter(TableFilters::MaterialsTablesOnly); },
         "<e><brow:dbKey/><brow:tableFilter>MaterialsTablesOnly</brow:tableFilter></e>"},
        {"selectors in order, 0 empty",
         [](GetTables& r) {
             r.SetDBKey("K");
             // A selector cast from 0 is written as an empty attributeSelector element and keeps
             // its place between the two named ones, so the order is kept and no slot is dropped.
             r.SetAttributeSelectors({GetTables::StandardAttributes, static_cast<GetTables::eAttributeSelector>(0),
                                      GetTables::MetaAttributes});
         },
         "<e><brow:dbKey>K</brow:dbKey><brow:attributeSelectors><brow:attributeSelector>StandardAttributes"
         "</brow:attributeSelector><brow:attributeSelector/><brow:attributeSelector>MetaAttributes"
         "</brow:attributeSelector></brow:attributeSelectors></e>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new request for each case keeps settings from one case out of the next.
        GetTables request;
        c.fill(request);
        WriteTarget target;
        request.CreateXMLNode(target.Element());
        EXPECT_EQ(target.Xml(), c.xml);
    }

    // Not under a document: nothing is written.
    XmlDocument<char> document;
    // The node is created with the document but never attached beneath it. CreateXMLNode is
    // expected to add nothing to such a node, so it prints as "<e/>".
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    GetTables().CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(SessionDatabasesMessagesTest, GetTablesResponseReader)
{
    // Runs once before any case, so every filter-name lookup in the cases below happens after it.
    TableFilters::StaticInit();
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::string> tables;       // table name or "-" for no reference
        // Holds one list per detail, with each filter as its int value. "Nonsense" and an empty
        // element both read as 0, while MobileUseTypesTablesOnly reads as 18.
        std::vector<std::vector<int>> filters;
    };
    // The container is matched by local name with any prefix, but case-sensitively. Only table
    // elements inside it become details, and an empty table element still gives a detail that has
    // no reference.
    const std::vector<Case> cases = {
        {"prefixed container read", "<r><x:tableDetails><table><table><tableName>A</tableName></table></table>"
                                    "<table/></x:tableDetails></r>",
         {"A", "-"}, {{}, {}}},
        {"other case not read", "<r><TableDetails><table/></TableDetails></r>", {}, {}},
        {"tables outside the container not read", "<r><table/><tableDetails/></r>", {}, {}},
        {"filters: unknown and empty become 0",
         "<r><tableDetails><table><tableFilters><tableFilter>MobileUseTypesTablesOnly</tableFilter>"
         "<tableFilter>Nonsense</tableFilter><tableFilter/></tableFilters></table></tableDetails></r>",
         {"-"}, {{18, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedXml xml(c.xml);
        SmartPtr<GetTablesResponse> response = GetTablesResponse::CreateOne(xml.Root());
        ASSERT_TRUE(response);
        std::vector<std::string> tables;
        std::vector<std::vector<int>> filters;
        for (const auto& detail : response->AccessTableDetails()) {
            // The "-" marker tells a null table reference apart from a reference whose name is
            // empty.
            tables.push_back(detail->GetTableReference() ? detail->GetTableReference()->GetTableName() : "-");
            filters.emplace_back(detail->AccessTableFilters().begin(), detail->AccessTableFilters().end());
        }
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(filters, c.filters);
    }
    // A null root yields a null pointer here, whereas RevisionInfo::CreateOne(nullptr) below
    // yields an object with defaults.
    EXPECT_FALSE(GetTablesResponse::CreateOne(nullptr));
}

TEST(SessionDatabasesMessagesTest, TableDetailReadsAttributesAndWritesBack)
{
    ParsedXml xml("<table><table><tableName>T</tableName><dbKey>K</dbKey></table>"
                  "<attributeReferences><attribute><dbKey>K</dbKey></attribute><attribute/></attributeReferences>"
                  "<standardAttributeReferences><attribute/></standardAttributeReferences></table>");
    // Both attribute elements, including the empty one, become references, and the standard list
    // is read separately into its own collection.
    SmartPtr<TableDetail> detail = TableDetail::CreateOne(xml.Root());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->AccessAttributeReferences().size(), 2u);
    EXPECT_EQ(detail->AccessStandardAttributeReferences().size(), 1u);

    TableDetail copy;
    copy = *detail;
    // After assignment, the copy's table reference and first attribute reference compare equal to
    // the source's under ==.
    EXPECT_TRUE(copy.GetTableReference() == detail->GetTableReference());
    EXPECT_TRUE(copy.AccessAttributeReferences()[0] == detail->AccessAttributeReferences()[0]);

    WriteTarget target;
    copy.CreateXMLNode(target.Element());
    const std::string written = target.Xml();
    // rfind with position 0 is a starts-with test: the written detail must open with its table
    // reference under the hbt prefix.
    EXPECT_EQ(written.rfind("<e><hbt:table>", 0), 0u) << written;
    EXPECT_NE(written.find("<hbt:attributeReferences><hbt:attribute>"), std::string::npos) << written;
    // Standard attribute references were read in but are not written back, so the text "standard"
    // never appears.
    EXPECT_EQ(written.find("standard"), std::string::npos) << written;
}

TEST(SessionDatabasesMessagesTest, DatabasesAndDetails)
{
    ParsedXml answer("<r><databaseDetails><database><dbKey>A</dbKey><volumeName>Alpha</volumeName></database>"
                     "<database/></databaseDetails></r>");
    // An empty database element still gives a detail, and its key reads back as an empty string.
    SmartPtr<GetDatabasesResponse> response = GetDatabasesResponse::CreateOne(answer.Root());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->AccessDatabases().size(), 2u);
    EXPECT_EQ(response->AccessDatabases()[0]->GetName(), "Alpha");
    EXPECT_EQ(response->AccessDatabases()[1]->GetDBKey(), "");

    ParsedXml db("<d><dbKey>K</dbKey><volumeName>V</volumeName><company>C</company><author>W</author></d>");
    SmartPtr<DatabaseDetail> detail = DatabaseDetail::CreateOne(db.Root());
    // Concatenating the four getters checks in one assert that each reads its own element, in the
    // order K, V, C, W.
    EXPECT_EQ(detail->GetDBKey() + detail->GetVolumeName() + detail->GetCompany() + detail->GetAuthor(), "KVCW");
}

TEST(SessionDatabasesMessagesTest, RevisionInfoUpdateCount)
{
    struct Case {
        std::string text;
        int value;        // when no exception
        int throws;       // 0 none, 1 invalid_argument, 2 out_of_range
    };
    // The outcomes match std::stoi. Leading digits are taken, so "12abc" gives 12; text with no
    // digits throws invalid_argument; 12345678901 exceeds 2147483647, the maximum of a 32-bit int,
    // and throws out_of_range.
    const std::vector<Case> cases = {{"42", 42, 0}, {"12abc", 12, 0}, {"abc", 0, 1}, {"", 0, 1},
                                     {"12345678901", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The created element is kept as text, so its value comes back as the string "2020".
        ParsedXml xml("<i><created>2020</created><updateCount>" + c.text + "</updateCount></i>");
        if (c.throws == 1) {
            EXPECT_THROW(RevisionInfo::CreateOne(xml.Root()), std::invalid_argument);
        } else if (c.throws == 2) {
            EXPECT_THROW(RevisionInfo::CreateOne(xml.Root()), std::out_of_range);
        } else {
            SmartPtr<RevisionInfo> info = RevisionInfo::CreateOne(xml.Root());
            EXPECT_EQ(info->GetUpdateCount(), c.value);
            RevisionInfo copy;
            copy = *info;
            EXPECT_EQ(copy.GetUpdateCount(), c.value);
            EXPECT_EQ(copy.GetCreated(), "2020");
        }
    }
    // A null root still yields an object, with an update count of 0 and an empty modified string.
    SmartPtr<RevisionInfo> empty = RevisionInfo::CreateOne(nullptr);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetUpdateCount(), 0);
    EXPECT_EQ(empty->GetModified(), "");
}

}  // namespace
