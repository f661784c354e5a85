/*
 * Reads, builds and writes a table-shaped attribute value. TabularDataType owns the columns, the
 * rows, an optional summary row and, for updates, lists of changed rows. Each TabularDataRow built
 * here holds one TabularDataCell per column in column order, and each cell pairs a value with a
 * held reference to its column. Parsing runs table to row to cell: columns are read first so rows
 * can be matched against them, and cell values come from a factory that
 * TabularDataCell::StaticInit must set up beforehand. Writing sends either every row or only the
 * rows pushed as changes, grouped by change type.
 */
#include "KXTabularValue.h"

#include <stdexcept>

#include "KXValueRegistration.h"
#include "hvxMessage.h"

namespace {

// Column kinds and their texts; any other text is Unknown.
const EnumText<TabularColumn::eColType> kColumnTypeTexts[] = {
    {TabularColumn::Local, "Local"},
    {TabularColumn::TargetAttribute, "TargetAttribute"},
    {TabularColumn::TargetRecord, "TargetRecord"},
    {TabularColumn::TargetTabularColumn, "TargetTabularColumn"},
};

// Element of a row pushed for update, by its change type.
const EnumText<TabularDataType::eChangeType> kChangeElementNames[] = {
    {TabularDataType::InsertBefore, "hbt:InsertBefore"},
    {TabularDataType::Append, "hbt:Append"},
    {TabularDataType::Update, "hbt:Update"},
    {TabularDataType::Delete, "hbt:Delete"},
};

}  // namespace

// Built from the same table the parser uses, so these texts and ParseType agree; kColumnTypeTexts
// is defined earlier in this file, so it is initialised before these lines run.
const std::string TabularColumn::TypeStrings::LOCAL = EnumToText(kColumnTypeTexts, Local);
const std::string TabularColumn::TypeStrings::TARGETATTRIBUTE = EnumToText(kColumnTypeTexts, TargetAttribute);
const std::string TabularColumn::TypeStrings::TARGETRECORD = EnumToText(kColumnTypeTexts, TargetRecord);
const std::string TabularColumn::TypeStrings::TARGETTABULARCOLUMN = EnumToText(kColumnTypeTexts, TargetTabularColumn);

// Both stay null until their StaticInit runs; while the cell factory is null, every cell parsed
// from XML comes back null and its row falls back to an empty cell.
ContainedDataValueFactory* TabularDataCell::s_factory = nullptr;
TypedDataValueFactory<TabularDataType>* TabularDataType::s_factory = nullptr;

// ---- TabularColumn

TabularColumn::TabularColumn(const std::string& name) : m_name(name) {}
TabularColumn::~TabularColumn() = default;

SmartPtr<TabularColumn> TabularColumn::CreateOne(const std::string& name)
{
    return SmartPtr<TabularColumn>(new TabularColumn(name));
}

SmartPtr<TabularColumn> TabularColumn::CreateOne(const XmlNode<char>* node)
{
    // A null node gives a null column, which AddColumn then skips.
    if (!node)
        return SmartPtr<TabularColumn>();
    // The column's name is the element's own text.
    MessageReader r(node);
    std::string name;
    r.OwnText(&name);
    SmartPtr<TabularColumn> column(new TabularColumn(name));
    // Unlike a column made by name, which starts as Local, a type text not in kColumnTypeTexts
    // gives Unknown here.
    r.AttrEnum("columnType", &column->m_type, kColumnTypeTexts, Unknown);
    return column;
}

TabularColumn& TabularColumn::operator=(const TabularColumn& other)
{
    m_name = other.m_name;
    m_type = other.m_type;
    return *this;
}

std::string TabularColumn::GetName() const { return m_name; }
TabularColumn::eColType TabularColumn::GetType() const { return m_type; }
void TabularColumn::SetType(eColType type) { m_type = type; }

// For example "TargetRecord" gives TargetRecord (2), while "targetrecord" gives Unknown (4).
TabularColumn::eColType TabularColumn::ParseType(const std::string& text)
{
    return EnumFromText(kColumnTypeTexts, text, Unknown);
}

// ---- TabularDataCell

TabularDataCell::TabularDataCell(SmartPtr<IDataValue> data, const TabularColumn* column)
    : m_column(const_cast<TabularColumn*>(column)), m_data(data)
{
}
TabularDataCell::~TabularDataCell() = default;

SmartPtr<TabularDataCell> TabularDataCell::CreateOne(SmartPtr<IDataValue> data, const TabularColumn* column)
{
    return SmartPtr<TabularDataCell>(new TabularDataCell(data, column));
}

SmartPtr<TabularDataCell> TabularDataCell::CreateOne(const XmlNode<char>* node, const TabularColumn* column)
{
    // Both a node and the registered value factory are needed; if either is missing, the cell is
    // null.
    if (!node || !s_factory)
        return SmartPtr<TabularDataCell>();
    // Only the first child node holds the value.
    const XmlNode<char>* first = node->FirstNode();
    if (!first)
        return SmartPtr<TabularDataCell>();
    SmartPtr<IDataValue> data = s_factory->CreateOne(first, nullptr);
    if (!data)
        return SmartPtr<TabularDataCell>();
    return CreateOne(data, column);
}

SmartPtr<IDataValue> TabularDataCell::GetData() const { return m_data; }
void TabularDataCell::SetData(SmartPtr<IDataValue> data) { m_data = data; }

// Writes the column's name as an attribute and the value as a child element whose name is derived
// from the value's node name.
void TabularDataCell::CreateXMLNode(XmlNode<char>* element) const
{
    if (!m_data || !m_column)
        return;
    MessageWriter w(element);
    w.AttrText("hbt:columnName", m_column->GetName());
    // "IntegerDataValue" is written as "Integer"; "Empty" stays whole.
    std::string name = m_data->GetNodeName();
    // For "ShortTextDataValue", find returns 9, so resize(9) leaves "ShortText" and the child
    // becomes hbt:ShortText; only the first "DataValue" is cut.
    const std::string::size_type cut = name.find("DataValue");
    if (cut != std::string::npos)
        name.resize(cut);
    w.ObjectAlways(("hbt:" + name).c_str(), m_data);
}

// Registers the value kinds a cell may hold; this must run before any TabularDataCell::CreateOne
// from XML, or every parsed cell is null.
void TabularDataCell::StaticInit() { StartContainedTypes(s_factory, RegisterTypes); }

void TabularDataCell::StaticShutdown() { StopRegistry(s_factory); }

void TabularDataCell::RegisterTypes() { RegisterValueElements(s_factory, &ValueElementRow::cell); }

// ---- TabularDataRow

TabularDataRow::TabularDataRow(TabularDataType* table)
{
    // A null table gives a row with no cells; the XML path relies on this so that it can add its
    // own cells.
    if (!table)
        return;
    // Adds one empty cell for each column present now; AddColumn later pushes a further cell into
    // each row already in the table.
    for (const SmartPtr<TabularColumn>& column : table->GetColumns())
        PushCell(TabularDataCell::CreateOne(SmartPtr<IDataValue>(), column.Get()));
}
TabularDataRow::~TabularDataRow() = default;

SmartPtr<TabularDataRow> TabularDataRow::CreateOne(TabularDataType* table)
{
    return SmartPtr<TabularDataRow>(new TabularDataRow(table));
}

SmartPtr<TabularDataRow> TabularDataRow::CreateOne(const XmlNode<char>* node, TabularDataType* table)
{
    if (!node)
        return SmartPtr<TabularDataRow>();
    // Cells are made here, one per column, instead of by the constructor.
    SmartPtr<TabularDataRow> row(new TabularDataRow(nullptr));
    MessageReader r(node);
    // Linked records come from the LinkedRecords child, and the linking value is read on the same
    // chained reader.
    r.Child("LinkedRecords")
        .Items("LinkedRecord", &row->m_linkedRecords)
        .AttrText("linkingValue", &row->m_linkingValue);
    // Cells match columns by position; a position without a cell element, or
    // with a value of no known kind, holds an empty cell, and cell elements
    // beyond the columns are ignored.
    static const std::vector<SmartPtr<TabularColumn>> kNoColumns;
    // With a null table the loop below runs zero times and the row has no cells.
    const std::vector<SmartPtr<TabularColumn>>& columns = table ? table->GetColumns() : kNoColumns;
    std::vector<SmartPtr<TabularDataCell>>& cells = row->m_cells;
    cells.reserve(columns.size());
    // element walks the TabularDataCell siblings under Cells, one step per column. With 3 columns
    // and 2 cell elements, cells 0 and 1 are parsed and cell 2 is empty.
    const XmlNode<char>* element = XmlFindChild(XmlFindChild(node, "Cells"), "TabularDataCell");
    for (const SmartPtr<TabularColumn>& column : columns) {
        SmartPtr<TabularDataCell> cell;
        if (element) {
            cell = TabularDataCell::CreateOne(element, column.Get());
            // sizeof counts the terminator, so subtracting 1 passes the name's 15 characters.
            element = XmlFindNextSibling(element, "TabularDataCell", sizeof("TabularDataCell") - 1);
        }
        // A cell that failed to parse still takes its position, so a row read this way has exactly
        // one cell per column.
        cells.push_back(cell ? cell : TabularDataCell::CreateOne(SmartPtr<IDataValue>(), column.Get()));
    }
    // Read from "identity" here, while CreateXMLNode writes it as "hbt:rowIdentity".
    r.AttrInt("identity", &row->m_identity);
    return row;
}

// Writes the linking value only when it is not empty and the identity only when it is above 0.
// Cells without a value or a column are skipped, so positions are not kept, and each written cell
// names its column through its columnName attribute.
void TabularDataRow::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (!m_linkingValue.empty())
        w.AttrText("hbt:linkingValue", m_linkingValue);
    if (m_identity > 0)
        w.AttrInt("hbt:rowIdentity", m_identity);
    MessageWriter cells = w.Child("hbt:Cells");
    for (const SmartPtr<TabularDataCell>& cell : m_cells) {
        if (cell && cell->m_data && cell->m_column)
            cell->CreateXMLNode(cells.Child("hbt:Cell").Element());
    }
}

// The cells and their columns stay this row's own; when the cell counts differ, every cell keeps
// its old value. Null cells on either side are skipped.
TabularDataRow& TabularDataRow::operator=(const TabularDataRow& other)
{
    m_linkedRecords = other.m_linkedRecords;
    m_linkingValue = other.m_linkingValue;
    m_identity = other.m_identity;
    if (m_cells.size() == other.m_cells.size()) {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (m_cells[i] && other.m_cells[i])
                m_cells[i]->SetData(other.m_cells[i]->GetData());
        }
    }
    return *this;
}

const std::vector<SmartPtr<TabularDataCell>>& TabularDataRow::GetData() const { return m_cells; }
size_t TabularDataRow::Size() const { return m_cells.size(); }
SmartPtr<TabularDataCell>& TabularDataRow::At(size_t index) { return m_cells.at(index); }

// Matches by object, not by name: a different TabularColumn with the same name is not found, and a
// null column always throws.
SmartPtr<TabularDataCell>& TabularDataRow::AtCol(const TabularColumn* column)
{
    // The row's own cells know their columns, so no table is needed here.
    for (SmartPtr<TabularDataCell>& cell : m_cells) {
        if (cell && column && cell->m_column.Get() == column)
            return cell;
    }
    throw std::out_of_range("column not in row");
}

SmartPtr<TabularDataCell>& TabularDataRow::AtCol(SmartPtr<TabularColumn> column) { return AtCol(column.Get()); }

int TabularDataRow::GetIdentity() const { return m_identity; }
void TabularDataRow::SetIdentity(int identity) { m_identity = identity; }
std::string TabularDataRow::GetLinkingVal() const { return m_linkingValue; }
void TabularDataRow::SetLinkingVal(const std::string& linkingValue) { m_linkingValue = linkingValue; }
std::vector<SmartPtr<RecordReference>>& TabularDataRow::GetLinkedRecords() { return m_linkedRecords; }
void TabularDataRow::AddLinkedRecord(SmartPtr<RecordReference> record) { m_linkedRecords.push_back(record); }
void TabularDataRow::PushCell(SmartPtr<TabularDataCell> cell) { m_cells.push_back(cell); }

// ---- TabularDataType

TabularDataType::TabularDataType() = default;
TabularDataType::~TabularDataType() = default;

SmartPtr<TabularDataType> TabularDataType::CreateOne() { return SmartPtr<TabularDataType>(new TabularDataType()); }

// Columns are read before rows, because each row matches its cell elements to the table's columns
// by position; the summary row is read last against the same columns.
SmartPtr<TabularDataType> TabularDataType::CreateOne(const XmlNode<char>* node)
{
    MessageReader r(node);
    const MessageReader columns = r.Child("columns");
    const MessageReader summary = r.Child("summaryRow");
    if (!columns || !summary)
        return SmartPtr<TabularDataType>();
    SmartPtr<TabularDataType> table(new TabularDataType());
    // Raw pointer for the lambdas; table keeps the object alive for the whole parse.
    TabularDataType* owner = table.Get();
    // Indexed like added columns, so cells can be found by column.
    owner->m_columns.reserve(columns.Node()->ParsedChildCount());
    columns.ForEach("column", [owner](const MessageReader& column) {
        // AddColumn also fills m_columnIndex, and since no rows exist yet, no empty cells are
        // pushed.
        owner->AddColumn(TabularColumn::CreateOne(column.Node()));
    });
    // Without "rows" the table simply has none.
    const MessageReader rows = r.Child("rows");
    if (rows)
        owner->m_rows.reserve(rows.Node()->ParsedChildCount());
    rows.ForEach("row", [owner](const MessageReader& row) {
        owner->PushRow(TabularDataRow::CreateOne(row.Node(), owner));
    });
    // The summary is stored in m_summary only, not in m_rows.
    table->m_summary = TabularDataRow::CreateOne(summary.Node(), owner);
    return table;
}

// With no changes, every row is written under hbt:Rows; otherwise only the changed rows are
// written under hbt:Changes. Columns and the summary row are not written by this method.
void TabularDataType::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (m_changes.empty()) {
        w.List("hbt:Rows", "hbt:Row", m_rows);
        return;
    }
    // Walked in ascending change order; a change type without an element
    // name is not sent.
    MessageWriter container = w.Child("hbt:Changes");
    // Example: if one row is pushed as Update and then one as Append, the Append element is
    // written first, since Append is 1 and Update is 2.
    for (const auto& change : m_changes) {
        if (const char* name = EnumToText(kChangeElementNames, change.first, nullptr))
            container.Items(name, change.second);
    }
}

std::string TabularDataType::GetNodeName() const { return "TabularDataValue"; }
std::string TabularDataType::GetTypeString() const { return AttributeTypes::TABULAR_TYPE_STRING; }
std::string TabularDataType::GetImportNodeName() const { return "TabularDataImportValue"; }

TabularDataType& TabularDataType::operator=(const TabularDataType& other)
{
    // Self-assignment returns early; otherwise the clears below would also empty the source.
    if (this == &other)
        return *this;
    m_rows.clear();
    m_summary = SmartPtr<TabularDataRow>();
    m_changes.clear();
    // The column objects themselves are shared, not rebuilt, so m_columnIndex, keyed by column
    // address, stays valid for them.
    m_columns = other.m_columns;
    m_columnIndex = other.m_columnIndex;
    // Changed rows are rebuilt through PushRowForUpdate, so each one lands in both m_rows and
    // m_changes, and source rows that are in no change list are not copied. New rows get a cell
    // per column, so row assignment copies values when the source row has as many cells.
    if (!other.m_changes.empty()) {
        for (const auto& change : other.m_changes) {
            for (const SmartPtr<TabularDataRow>& source : change.second) {
                if (source)
                    *PushRowForUpdate(change.first, source->GetIdentity()) = *source;
            }
        }
    } else {
        for (const SmartPtr<TabularDataRow>& source : other.m_rows) {
            if (source)
                *PushRow() = *source;
        }
    }
    if (other.m_summary) {
        // The summary is made against this table first, so it has cells for these columns before
        // the values are copied in.
        m_summary = TabularDataRow::CreateOne(this);
        *m_summary = *other.m_summary;
    }
    IDataValue::operator=(other);
    return *this;
}

const std::vector<SmartPtr<TabularColumn>>& TabularDataType::GetColumns() const { return m_columns; }
const std::vector<SmartPtr<TabularDataRow>>& TabularDataType::GetRows() const { return m_rows; }
SmartPtr<TabularDataRow> TabularDataType::GetSummary() const { return m_summary; }

void TabularDataType::AddColumn(SmartPtr<TabularColumn> column)
{
    if (!column)
        return;
    m_columns.push_back(column);
    // Each column's index is its position, so the third column added gets 2. Adding the same
    // column twice pushes it twice, and the index keeps the later position.
    m_columnIndex[column.Get()] = m_columns.size() - 1;
    // Keeps every row in m_rows at one cell per column; the summary row is not in m_rows and gets
    // no new cell here.
    for (const SmartPtr<TabularDataRow>& row : m_rows) {
        if (row)
            row->PushCell(TabularDataCell::CreateOne(SmartPtr<IDataValue>(), column.Get()));
    }
}

int TabularDataType::GetColumnOffset(const TabularColumn* column) const
{
    auto found = m_columnIndex.find(column);
    return found == m_columnIndex.end() ? -1 : static_cast<int>(found->second);
}

SmartPtr<TabularDataRow> TabularDataType::PushRow()
{
    // The new row has an empty cell for every current column.
    SmartPtr<TabularDataRow> row = TabularDataRow::CreateOne(this);
    m_rows.push_back(row);
    return row;
}

void TabularDataType::PushRow(SmartPtr<TabularDataRow> row)
{
    // The row is taken as it is; its cells are not checked against the columns.
    if (row)
        m_rows.push_back(row);
}

SmartPtr<TabularDataRow> TabularDataType::PushRowForUpdate(eChangeType change, int identity)
{
    SmartPtr<TabularDataRow> row = PushRow();
    // An identity of 0 or below leaves the row's default of 0, so the row is written without
    // hbt:rowIdentity.
    if (identity > 0)
        row->SetIdentity(identity);
    // The row is also in m_rows through PushRow, so it shows in GetRows as well.
    m_changes[change].push_back(row);
    return row;
}

// Registers the tabular factory under the tabular type string; StaticShutdown stops it.
void TabularDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::TABULAR_TYPE_STRING); }

void TabularDataType::StaticShutdown() { StopRegistry(s_factory); }
