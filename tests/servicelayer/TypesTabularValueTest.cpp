/*
 * Tests how tabular values are read from answer fragments, written as rows or changes, copied by
 * assignment and looked up by column. A table owns its columns and a list of rows, and each row
 * has one cell slot per column. Reading builds a row for each row element plus a summary row.
 * Writing emits either all plain rows or only the rows pushed for update, depending on whether any
 * update was pushed. The reader cases go through Cells, so every parsed table is also copied and
 * written before its cells are flattened to text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXListValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "MessageTestSupport.h"
#include "hvxtkKXServiceLayer.h"

namespace {

// Cells are read through the registries that start-up fills.
using TypesTabularValue = StartedLibrary;

// Wraps an int in an integer value behind the IDataValue interface, so a cell can take it through
// SetData.
SmartPtr<IDataValue> Integer(int value)
{
    SmartPtr<IntegerDataType> v(new IntegerDataType());
    v->SetValue(value);
    return v;
}

// Wraps a string in a short-text value behind the IDataValue interface for SetData.
SmartPtr<IDataValue> Text(const std::string& value)
{
    SmartPtr<ShortTextDataType> v(new ShortTextDataType());
    v->SetValue(value);
    return v;
}

std::string ShortTextOf(const SmartPtr<TabularDataCell>& cell)
{
    if (!cell || !cell->GetData() || cell->GetData()->GetTypeString() != AttributeTypes::SHORT_TEXT_TYPE_STRING)
        return "<none>";
    return static_cast<ShortTextDataType&>(*cell->GetData()).GetValue();
}

// Two columns "A" and "B".
SmartPtr<TabularDataType> TwoColumns()
{
    // Columns are appended in order, so "A" sits at offset 0 and "B" at offset 1, and the writer
    // cases name cells by those columns.
    SmartPtr<TabularDataType> table = TabularDataType::CreateOne();
    table->AddColumn(TabularColumn::CreateOne("A"));
    table->AddColumn(TabularColumn::CreateOne("B"));
    return table;
}

// Shared columns header for the reader cases: "A" carries the TargetRecord type and "B" has no
// columnType attribute.
const char kColumns[] = "<columns><column columnType='TargetRecord'>A</column><column>B</column></columns>";

// The short text of every cell ("<none>" for no value), a row a line, or
// "no table". Whatever was read can be copied and written.
std::string Cells(const XmlNode<char>* node)
{
    // A null result is reported as "no table"; the cases below expect this when the columns or the
    // summary row are missing.
    SmartPtr<TabularDataType> table = TabularDataType::CreateOne(node);
    if (!table)
        return "no table";
    // Assigning and writing both the copy and the original runs the copy and writer code on every
    // parsed shape; the written text is discarded, so only a throw would fail the case.
    TabularDataType copy;
    copy = *table;
    WrittenXml(copy);
    WrittenXml(*table);
    std::string fields;
    for (const SmartPtr<TabularDataRow>& row : table->GetRows()) {
        // A null pointer in a slot prints "null slot"; no expected string contains it, which shows
        // that reading fills every slot with a cell object.
        for (const SmartPtr<TabularDataCell>& cell : row->GetData())
            fields += (cell ? ShortTextOf(cell) : "null slot") + ",";
        // Each row ends with ";", so one row holding "a" and "b" gives "a,b,;".
        fields += ";";
    }
    return fields;
}

TEST_F(TypesTabularValue, ReadsAnswerFragments)
{
    const std::string start = std::string("<t>") + kColumns;
    const std::string cell = "<TabularDataCell><ShortText>x</ShortText></TabularDataCell>";
    // Each entry is an input, a reader and the expected text. In the last cases a short-text
    // element prefixed with hbt: is still read as "b", while a cell element named
    // ShortTextDataValue yields no value. Three cells under two columns give "x,x,;", and a
    // following empty row still gets two valueless cells.
    RunReaderTable({
        // No summary row, or no columns: no table; no rows: a table without rows.
        {start + "<rows/></t>", Cells, "no table"},
        {"<t><rows/><summaryRow/></t>", Cells, "no table"},
        {start + "<summaryRow/></t>", Cells, ""},
        {start +
             "<rows><row><Cells><TabularDataCell><ShortText>a</ShortText></TabularDataCell>"
             "<TabularDataCell><hbt:ShortText>b</hbt:ShortText></TabularDataCell></Cells></row></rows><summaryRow/></t>",
         Cells, "a,b,;"},
        // Every slot holds a cell, with or without a value.
        {start + "<rows><row><Cells>" + cell + "</Cells></row></rows><summaryRow/></t>", Cells, "x,<none>,;"},
        {start + "<rows><row/></rows><summaryRow/></t>", Cells, "<none>,<none>,;"},
        // An empty cell element, and a cell holding an attribute-value name.
        {start +
             "<rows><row><Cells><TabularDataCell/><TabularDataCell><ShortTextDataValue>x</ShortTextDataValue>"
             "</TabularDataCell></Cells></row></rows><summaryRow/></t>",
         Cells, "<none>,<none>,;"},
        // Cells beyond the columns are ignored.
        {start + "<rows><row><Cells>" + cell + cell + cell + "</Cells></row><row/></rows><summaryRow/></t>", Cells,
         "x,x,;<none>,<none>,;"},
    });
}

TEST_F(TypesTabularValue, ReadsColumnsRowAttributesAndSummary)
{
    // The lower-case "local" column type is not recognised, and the row carries identity 12, a
    // linking value, two linked records (the second empty) and two typed cells. The summary row
    // has a single Empty cell.
    ParsedXml xml(
        "<TabularDataValue><columns><column columnType='TargetAttribute'>A</column><column columnType='local'>B</column>"
        "</columns><rows><row identity='12'><LinkedRecords linkingValue='L1'><LinkedRecord><dbKey>DB</dbKey>"
        "</LinkedRecord><LinkedRecord/></LinkedRecords><Cells><TabularDataCell><Integer>4</Integer></TabularDataCell>"
        "<TabularDataCell><List><listItem><ShortText>i</ShortText></listItem></List></TabularDataCell></Cells></row>"
        "</rows><summaryRow identity='3'><Cells><TabularDataCell><Empty/></TabularDataCell></Cells></summaryRow>"
        "</TabularDataValue>");
    SmartPtr<TabularDataType> table = TabularDataType::CreateOne(xml.Root());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->GetColumns().size(), 2u);
    EXPECT_EQ(table->GetColumns()[0]->GetName(), "A");
    EXPECT_EQ(table->GetColumns()[0]->GetType(), TabularColumn::TargetAttribute);
    // ParseType compares exactly, so "local" yields Unknown rather than Local; see the ParseType
    // cases further down.
    EXPECT_EQ(table->GetColumns()[1]->GetType(), TabularColumn::Unknown);
    // Columns read from an answer are indexed, so cells are found by column.
    EXPECT_EQ(table->GetColumnOffset(table->GetColumns()[1].Get()), 1);

    SmartPtr<TabularDataRow> row = table->GetRows().at(0);
    EXPECT_EQ(row->GetIdentity(), 12);
    EXPECT_EQ(row->GetLinkingVal(), "L1");
    ASSERT_EQ(row->GetLinkedRecords().size(), 2u);
    EXPECT_EQ(row->GetLinkedRecords()[0]->GetDBKey(), "DB");
    // AtCol is called here with the smart pointer, and at the list cell with the raw pointer; both
    // forms find the slot by the column's offset.
    SmartPtr<IDataValue> integer = row->AtCol(table->GetColumns()[0])->GetData();
    ASSERT_TRUE(integer);
    EXPECT_EQ(static_cast<IntegerDataType&>(*integer).GetValue(), 4);
    SmartPtr<IDataValue> list = row->AtCol(table->GetColumns()[1].Get())->GetData();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetTypeString(), AttributeTypes::LIST_TYPE_STRING);
    EXPECT_EQ(static_cast<ListDataType&>(*list).GetItems().size(), 1u);

    SmartPtr<TabularDataRow> summary = table->GetSummary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->GetIdentity(), 3);
    // The summary row is read through the same cell reader, so the Empty element becomes a value
    // of the empty type instead of leaving the slot valueless.
    ASSERT_TRUE(summary->At(0)->GetData());
    EXPECT_EQ(summary->At(0)->GetData()->GetTypeString(), AttributeTypes::EMPTY_TYPE_STRING);
}

TEST_F(TypesTabularValue, MalformedRowIdentityThrows)
{
    ParsedXml xml(std::string("<t>") + kColumns + "<rows><row identity='x'/></rows><summaryRow/></t>");
    // A non-numeric row identity makes the whole read throw invalid_argument rather than returning
    // null.
    EXPECT_THROW(TabularDataType::CreateOne(xml.Root()), std::invalid_argument);
    EXPECT_FALSE(TabularDataType::CreateOne(nullptr));
    // The cast picks the node overload, because CreateOne also takes a column name string.
    EXPECT_FALSE(TabularColumn::CreateOne(static_cast<const XmlNode<char>*>(nullptr)));
    EXPECT_FALSE(TabularDataCell::CreateOne(static_cast<const XmlNode<char>*>(nullptr), nullptr));
}

TEST_F(TypesTabularValue, WritesRowsAndChanges)
{
    // Every case writes a table of the two columns "A" and "B".
    auto table = [](std::function<void(TabularDataType&)> setUp) {
        // Every case builds a fresh two-column table, so rows pushed in one case never reach
        // another.
        return [setUp](XmlNode<char>* e) {
            SmartPtr<TabularDataType> t = TwoColumns();
            setUp(*t);
            t->CreateXMLNode(e);
        };
    };
    // Plain rows are written under Rows, with one Cell for each valued slot, named by its column.
    // Once a row has been pushed for update, only Changes is written. Changes come out as
    // InsertBefore, Append, Delete whatever the push order. Identities 0 and -4 both lack a
    // rowIdentity attribute while 3 keeps one. Out-of-range change types 9 and -1 produce no
    // element.
    RunWriterTable({
        {"empty table", table([](TabularDataType&) {}), "<e><hbt:Rows/></e>"},
        {"two rows without changes", table([](TabularDataType& t) {
             t.PushRow()->At(0)->SetData(Integer(1));
             SmartPtr<TabularDataRow> second = t.PushRow();
             second->SetLinkingVal("lv");
             second->SetIdentity(9);
             second->At(1)->SetData(Text("b"));
         }),
         "<e><hbt:Rows><hbt:Row><hbt:Cells><hbt:Cell hbt:columnName=\"A\"><hbt:Integer>1</hbt:Integer></hbt:Cell>"
         "</hbt:Cells></hbt:Row><hbt:Row hbt:linkingValue=\"lv\" hbt:rowIdentity=\"9\"><hbt:Cells>"
         "<hbt:Cell hbt:columnName=\"B\"><hbt:ShortText>b</hbt:ShortText></hbt:Cell></hbt:Cells></hbt:Row></hbt:Rows></e>"},
        {"only rows pushed for update are written", table([](TabularDataType& t) {
             t.PushRow();
             t.PushRowForUpdate(TabularDataType::Update, 7);
         }),
         "<e><hbt:Changes><hbt:Update hbt:rowIdentity=\"7\"><hbt:Cells/></hbt:Update></hbt:Changes></e>"},
        {"changes in change-type order, identity 0 not written", table([](TabularDataType& t) {
             t.PushRowForUpdate(TabularDataType::Delete, 3);
             t.PushRowForUpdate(TabularDataType::InsertBefore, 0);
             t.PushRowForUpdate(TabularDataType::Append, -4);
         }),
         "<e><hbt:Changes><hbt:InsertBefore><hbt:Cells/></hbt:InsertBefore><hbt:Append><hbt:Cells/></hbt:Append>"
         "<hbt:Delete hbt:rowIdentity=\"3\"><hbt:Cells/></hbt:Delete></hbt:Changes></e>"},
        {"a change type without a name writes nothing", table([](TabularDataType& t) {
             t.PushRowForUpdate(static_cast<TabularDataType::eChangeType>(9), 1);
             t.PushRowForUpdate(static_cast<TabularDataType::eChangeType>(-1), 1);
             t.PushRowForUpdate(TabularDataType::Append, 2);
         }),
         "<e><hbt:Changes><hbt:Append hbt:rowIdentity=\"2\"><hbt:Cells/></hbt:Append></hbt:Changes></e>"},
        {"cells without a value, without a column, or null are skipped", table([](TabularDataType& t) {
             SmartPtr<TabularDataRow> row = t.PushRow();
             row->At(0) = TabularDataCell::CreateOne(Integer(5), nullptr);
             row->At(1) = SmartPtr<TabularDataCell>();
         }),
         "<e><hbt:Rows><hbt:Row><hbt:Cells/></hbt:Row></hbt:Rows></e>"},
        {"cell element names are the value names cut before DataValue", table([](TabularDataType& t) {
             SmartPtr<TabularDataRow> row = t.PushRow();
             SmartPtr<DateTimeDataType> date(new DateTimeDataType());
             date->SetValue("2020-01-01");
             row->At(0)->SetData(date);
             row->At(1)->SetData(SmartPtr<IDataValue>(new EmptyDataType()));
         }),
         "<e><hbt:Rows><hbt:Row><hbt:Cells><hbt:Cell hbt:columnName=\"A\"><hbt:Date>2020-01-01</hbt:Date></hbt:Cell>"
         "<hbt:Cell hbt:columnName=\"B\"><hbt:Empty/></hbt:Cell></hbt:Cells></hbt:Row></hbt:Rows></e>"},
    });
    // The node is created in the document but never appended to it.
    XmlDocument<char> document;
    XmlNode<char>* detached = XMLUtilites::CreateNode("e", std::string(), &document);
    TwoColumns()->CreateXMLNode(detached);
    // Unlike the empty-table case, which wrote an empty Rows element, writing into the unattached
    // node leaves it empty.
    EXPECT_EQ(PrintCompact(detached), "<e/>");
    EXPECT_EQ(TabularDataType().GetImportNodeName(), "TabularDataImportValue");
    EXPECT_EQ(TabularDataType().GetNodeName(), "TabularDataValue");
}

TEST_F(TypesTabularValue, ColumnsAndCellLookUp)
{
    SmartPtr<TabularDataType> table = TwoColumns();
    // The rows exist before column "C" is added, so AddColumn must widen the rows already in the
    // table.
    table->PushRow();
    table->PushRow();
    SmartPtr<TabularColumn> c = TabularColumn::CreateOne("C");
    table->AddColumn(c);
    // A null column is not added; the count stays at three.
    table->AddColumn(SmartPtr<TabularColumn>());
    ASSERT_EQ(table->GetColumns().size(), 3u);
    EXPECT_EQ(table->GetColumnOffset(c.Get()), 2);
    for (const SmartPtr<TabularDataRow>& row : table->GetRows()) {
        ASSERT_EQ(row->Size(), 3u);
        // AtCol and At(2) return the same cell object, which shows lookup by column goes through
        // the column's offset.
        EXPECT_EQ(row->AtCol(c), row->At(2));
    }
    SmartPtr<TabularColumn> stranger = TabularColumn::CreateOne("X");
    // A column that was never added has offset -1; AtCol on it and At past the last slot both
    // throw out_of_range.
    EXPECT_EQ(table->GetColumnOffset(stranger.Get()), -1);
    EXPECT_THROW(table->GetRows()[0]->AtCol(stranger), std::out_of_range);
    EXPECT_THROW(table->GetRows()[0]->At(3), std::out_of_range);
    // A row made for a null table has no slots.
    EXPECT_EQ(TabularDataRow::CreateOne(static_cast<TabularDataType*>(nullptr))->Size(), 0u);

    struct ParseCase {
        const char* text;
        TabularColumn::eColType type;
    };
    // Only the four exact spellings map to a type; other case and the empty string give Unknown.
    const ParseCase parse[] = {{"Local", TabularColumn::Local},
                               {"TargetAttribute", TabularColumn::TargetAttribute},
                               {"TargetRecord", TabularColumn::TargetRecord},
                               {"TargetTabularColumn", TabularColumn::TargetTabularColumn},
                               {"local", TabularColumn::Unknown},
                               {"", TabularColumn::Unknown}};
    for (const ParseCase& p : parse)
        EXPECT_EQ(TabularColumn::ParseType(p.text), p.type) << p.text;
}

TEST_F(TypesTabularValue, CopySharesColumnsAndValuesNotRows)
{
    SmartPtr<TabularDataType> source = TwoColumns();
    source->PushRow()->At(0)->SetData(Integer(1));
    SmartPtr<TabularDataRow> second = source->PushRow();
    second->SetIdentity(4);
    second->SetLinkingVal("l");
    second->At(1)->SetData(Text("t"));

    TabularDataType copy;
    // Assignment shares the column objects and the cell values but gives the copy its own rows and
    // cells, and it rebuilds the column index, so offsets work in the copy.
    copy = *source;
    ASSERT_EQ(copy.GetColumns().size(), 2u);
    EXPECT_EQ(copy.GetColumns()[0], source->GetColumns()[0]);
    EXPECT_EQ(copy.GetColumnOffset(source->GetColumns()[1].Get()), 1);
    ASSERT_EQ(copy.GetRows().size(), 2u);
    EXPECT_NE(copy.GetRows()[1], second);
    EXPECT_EQ(copy.GetRows()[1]->GetIdentity(), 4);
    EXPECT_EQ(copy.GetRows()[1]->GetLinkingVal(), "l");
    EXPECT_EQ(copy.GetRows()[1]->At(1)->GetData(), second->At(1)->GetData());
    EXPECT_NE(copy.GetRows()[1]->At(1), second->At(1));
    EXPECT_EQ(WrittenXml(copy), WrittenXml(*source));

    // Changes are copied as changes, the other rows are left behind.
    SmartPtr<TabularDataType> changed = TwoColumns();
    // With a row pushed for update present, assignment copies only that row, so the copy holds one
    // row and writes the same Changes as the source.
    changed->PushRow();
    changed->PushRowForUpdate(TabularDataType::Delete, 8)->At(0)->SetData(Integer(2));
    copy = *changed;
    EXPECT_EQ(copy.GetRows().size(), 1u);
    EXPECT_EQ(WrittenXml(copy), WrittenXml(*changed));

    // Assigning a table to itself keeps everything.
    const std::string before = WrittenXml(*source);
    // Self-assignment through a reference must leave the rows, the column index and the written
    // XML as they were.
    TabularDataType& self = *source;
    self = *source;
    EXPECT_EQ(source->GetRows().size(), 2u);
    EXPECT_EQ(source->GetColumnOffset(source->GetColumns()[1].Get()), 1);
    EXPECT_EQ(WrittenXml(*source), before);

    // Rows of different widths keep their own cells; values are shared otherwise.
    SmartPtr<TabularDataRow> narrow = TabularDataRow::CreateOne(TabularDataType::CreateOne().Get());
    *narrow = *second;
    // The narrow row belongs to a table with no columns, so it has no slots. Assigning the
    // two-slot row copies the identity but leaves it with zero slots instead of taking the other
    // row's cells.
    EXPECT_EQ(narrow->Size(), 0u);
    EXPECT_EQ(narrow->GetIdentity(), 4);
}

TEST_F(TypesTabularValue, RowsAndCellsOutliveTheirTable)
{
    SmartPtr<TabularDataRow> row;
    SmartPtr<TabularDataCell> cell;
    SmartPtr<TabularDataRow> summary;
    {
        // The parsed XML and the table are destroyed at the end of this block, leaving only the
        // row, cell and summary handed out.
        ParsedXml xml(std::string("<t>") + kColumns +
                      "<rows><row><Cells><TabularDataCell><ShortText>kept</ShortText></TabularDataCell></Cells></row>"
                      "</rows><summaryRow/></t>");
        SmartPtr<TabularDataType> table = TabularDataType::CreateOne(xml.Root());
        ASSERT_TRUE(table);
        row = table->GetRows()[0];
        cell = row->At(0);
        summary = table->GetSummary();
    }
    // Table, columns and answer are gone; what was handed out still works.
    WriteTarget target;
    // The row still writes the column name "A", so it keeps what it needs of its columns after the
    // table is gone. Only the valued cell is written.
    row->CreateXMLNode(target.Element());
    EXPECT_EQ(target.Xml(),
              "<e><hbt:Cells><hbt:Cell hbt:columnName=\"A\"><hbt:ShortText>kept</hbt:ShortText></hbt:Cell></hbt:Cells></e>");
    EXPECT_EQ(ShortTextOf(cell), "kept");
    // A null column is never found, so AtCol throws out_of_range.
    EXPECT_THROW(row->AtCol(static_cast<const TabularColumn*>(nullptr)), std::out_of_range);
    // The summary row got a slot per column even though its element was empty.
    EXPECT_EQ(summary->Size(), 2u);
}

}  // namespace
