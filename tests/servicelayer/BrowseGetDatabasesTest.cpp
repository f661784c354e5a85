// The GetDatabases/GetTables messages and their detail classes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrowseGetDatabases.h"
#include "MessageTestSupport.h"

namespace {

// A writer case body: a GetTables request filled by `setUp`.
std::function<void(XmlNode<char>*)> Request(std::function<void(GetTables&)> setUp)
{
    // The writer copies `setUp` by value, so it can run after `Request` returns. Each call builds
    // a fresh request, so no state passes from one table row to the next.
    return [setUp](XmlNode<char>* e) {
        GetTables request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// A default request writes only an empty dbKey. The filter element is left out until a filter is
// set, and attribute selectors are written only when there are some.
TEST(BrowseGetTables, Writer)
{
    // Each row gives a case name, a writer that runs on an element `e`, and the compact XML
    // expected afterwards.
    RunWriterTable({
        {"empty key still written", Request([](GetTables&) {}), "<e><brow:dbKey/></e>"},
        {"filter omitted at NoFilter, written by its text",
         Request([](GetTables& r) { r.SetTableFilter(TableFilters::MaterialsTablesOnly); }),
         "<e><brow:dbKey/><brow:tableFilter>MaterialsTablesOnly</brow:tableFilter></e>"},
        {"filter outside the table is written empty",
         Request([](GetTables& r) { r.SetTableFilter(static_cast<TableFilters::eTablesFilter>(99)); }),
         "<e><brow:dbKey/><brow:tableFilter/></e>"},
        {"selectors in order, 0 empty",
         Request([](GetTables& r) {
             // The selectors come out in the order they were set. The value 0 has no text, so it
             // gives an empty attributeSelector instead of being dropped, and the item count still
             // matches.
             r.SetDBKey("K");
             r.SetAttributeSelectors({GetTables::StandardAttributes, static_cast<GetTables::eAttributeSelector>(0),
                                      GetTables::MetaAttributes});
         }),
         "<e><brow:dbKey>K</brow:dbKey><brow:attributeSelectors><brow:attributeSelector>StandardAttributes"
         "</brow:attributeSelector><brow:attributeSelector/><brow:attributeSelector>MetaAttributes"
         "</brow:attributeSelector></brow:attributeSelectors></e>"},
    });

    // Not under a document: nothing is written.
    XmlDocument<char> document;
    // The element is only created, never appended to the document, so it has no parent when the
    // writer runs.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    // The check passes even with a selector set, so the writer adds nothing at all, not just the
    // empty parts.
    Request([](GetTables& r) { r.AddAttributeSelector(GetTables::NonMetaAttributes); })(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// Table names ("-" for no reference) and filters of every detail, as one text.
std::string TablesAndFilters(const XmlNode<char>* node)
{
    // Details are printed in document order. A detail without a nested table reference shows as
    // "-", and its filters follow as numbers.
    SmartPtr<GetTablesResponse> response = GetTablesResponse::CreateOne(node);
    std::string fields;
    for (const auto& detail : response->AccessTableDetails()) {
        fields += detail->GetTableReference() ? detail->GetTableReference()->GetTableName() : "-";
        for (TableFilters::eTablesFilter filter : detail->AccessTableFilters())
            fields += "," + std::to_string(filter);
        // Each detail ends with ";", so a response with no details prints as an empty string.
        fields += ";";
    }
    return fields;
}

// Names must match exactly, apart from a namespace prefix: x:tableDetails is read, but
// TableDetails is not. A table outside tableDetails is ignored, and a tableFilter read outside a
// tableFilters container is ignored too. A filter with unknown text, or with no text, reads as 0.
TEST(BrowseGetTables, ResponseReader)
{
    // This fills the table that maps filter texts to enum values, which the reader looks names up
    // in.
    TableFilters::StaticInit();
    RunReaderTable({
        {"<r><x:tableDetails><table><table><tableName>A</tableName></table></table><table/></x:tableDetails></r>",
         TablesAndFilters, "A;-;"},
        {"<r><TableDetails><table/></TableDetails></r>", TablesAndFilters, ""},
        {"<r><table/><tableDetails/></r>", TablesAndFilters, ""},
        {"<r><tableDetails><table><tableFilters><tableFilter>MobileUseTypesTablesOnly</tableFilter>"
         "<tableFilter>Nonsense</tableFilter><tableFilter/></tableFilters></table></tableDetails></r>",
         TablesAndFilters, "-,18,0,0;"},
        {"<r><tableDetails><table><tableFilter>PartsTablesOnly</tableFilter></table></tableDetails></r>",
         TablesAndFilters, "-;"},
    });
    // A null node gives a null response, not an empty one.
    EXPECT_FALSE(GetTablesResponse::CreateOne(nullptr));
}

TEST(BrowseGetTables, TableDetailReadsAttributesAndWritesBack)
{
    // The outer table is the detail and the nested table is its reference. The empty attribute
    // still counts as an entry, and standard attribute references are kept in a separate list.
    ParsedXml xml("<table><table><tableName>T</tableName><dbKey>K</dbKey></table>"
                  "<attributeReferences><attribute><dbKey>K</dbKey></attribute><attribute/></attributeReferences>"
                  "<standardAttributeReferences><attribute/></standardAttributeReferences></table>");
    SmartPtr<TableDetail> detail = TableDetail::CreateOne(xml.Root());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->AccessAttributeReferences().size(), 2u);
    EXPECT_EQ(detail->AccessStandardAttributeReferences().size(), 1u);

    // The copy is made by assignment, not construction, so it is the assignment operator that is
    // checked here.
    TableDetail copy;
    copy = *detail;
    // The check compares the smart pointers themselves, so the copy is expected to share the
    // source's reference objects rather than duplicate them.
    EXPECT_TRUE(copy.GetTableReference() == detail->GetTableReference());
    EXPECT_TRUE(copy.AccessAttributeReferences()[0] == detail->AccessAttributeReferences()[0]);

    const std::string written = WrittenXml(copy);
    // A reverse search that starts at position 0 is a starts-with check.
    EXPECT_EQ(written.rfind("<e><hbt:table>", 0), 0u) << written;
    EXPECT_NE(written.find("<hbt:attributeReferences><hbt:attribute>"), std::string::npos) << written;
    // Standard attribute references are read but never written back.
    EXPECT_EQ(written.find("standard"), std::string::npos) << written;

    // A null entry writes no empty item into the request.
    TableDetail sparse;
    // The empty smart pointer is stored, but the writer skips it, which leaves only the empty
    // container.
    sparse.AddAttributeReferences(SmartPtr<AttributeReference>());
    EXPECT_EQ(WrittenXml(sparse), "<e><hbt:attributeReferences/></e>");
}

TEST(BrowseGetDatabases, DatabasesAndDetails)
{
    ParsedXml answer("<r><databaseDetails><database><dbKey>A</dbKey><volumeName>Alpha</volumeName></database>"
                     "<database/></databaseDetails></r>");
    // An empty database element still becomes a detail, with empty fields.
    SmartPtr<GetDatabasesResponse> response = GetDatabasesResponse::CreateOne(answer.Root());
    ASSERT_TRUE(response);
    ASSERT_EQ(response->AccessDatabases().size(), 2u);
    // GetName returns the volumeName text.
    EXPECT_EQ(response->AccessDatabases()[0]->GetName(), "Alpha");
    EXPECT_EQ(response->AccessDatabases()[1]->GetDBKey(), "");

    ParsedXml db("<d><dbKey>K</dbKey><volumeName>V</volumeName><company>C</company><author>W</author></d>");
    SmartPtr<DatabaseDetail> detail = DatabaseDetail::CreateOne(db.Root());
    // The four getters are joined into one comparison, so a getter wired to the wrong element
    // shows up as a wrong letter.
    EXPECT_EQ(detail->GetDBKey() + detail->GetVolumeName() + detail->GetCompany() + detail->GetAuthor(), "KVCW");
}

std::string Revision(const XmlNode<char>* node)
{
    // Unlike the response readers, this gives an object even for a null node, and the final check
    // relies on that because `*info` is dereferenced.
    SmartPtr<RevisionInfo> info = RevisionInfo::CreateOne(node);
    RevisionInfo copy;
    copy = *info;
    // A missing text reads as empty and a missing updateCount as 0, as the "<i/>" row shows.
    return copy.GetCreated() + "|" + std::to_string(copy.GetUpdateCount()) + "|" + copy.GetModified();
}

TEST(BrowseGetDatabases, RevisionInfo)
{
    // In "12abc" the leading digits are read and the rest is ignored, which gives 12.
    RunReaderTable({
        {"<i><created>2020</created><updateCount>42</updateCount></i>", Revision, "2020|42|"},
        {"<i><updateCount>12abc</updateCount><modified>m</modified></i>", Revision, "|12|m"},
        {"<i/>", Revision, "|0|"},
    });
    // Text with no leading digits, or no text at all, fails as an invalid argument. A value past
    // the range of the count, here 12345678901, fails as out of range.
    RunReadErrorTable({
        {"<i><updateCount>abc</updateCount></i>", Revision, ReadError::InvalidArgument},
        {"<i><updateCount/></i>", Revision, ReadError::InvalidArgument},
        {"<i><updateCount>12345678901</updateCount></i>", Revision, ReadError::OutOfRange},
    });
    // Made also for a null element.
    EXPECT_EQ(Revision(nullptr), "|0|");
}

}  // namespace
