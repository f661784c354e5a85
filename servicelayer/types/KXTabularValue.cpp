#include "KXTabularValue.h"
#include "KXContainedTypes.h"

#include <algorithm>
#include <stdexcept>

#include "hvxMessage.h"

const std::string TabularColumn::TypeStrings::LOCAL = "Local";
const std::string TabularColumn::TypeStrings::TARGETATTRIBUTE = "TargetAttribute";
const std::string TabularColumn::TypeStrings::TARGETRECORD = "TargetRecord";
const std::string TabularColumn::TypeStrings::TARGETTABULARCOLUMN = "TargetTabularColumn";

ContainedDataValueFactory* TabularDataCell::s_factory = nullptr;
TypedDataValueFactory<TabularDataType>* TabularDataType::s_factory = nullptr;

namespace {

// Element names of table cells, in registration order.
const ContainedTypeRow kCellTypes[] = {
    {"Logical", AttributeTypes::LOGICAL_TYPE_STRING},
    {"ShortText", AttributeTypes::SHORT_TEXT_TYPE_STRING},
    {"Integer", AttributeTypes::INTEGER_TYPE_STRING},
    {"Range", AttributeTypes::RANGE_TYPE_STRING},
    {"Point", AttributeTypes::POINT_TYPE_STRING},
    {"LongText", AttributeTypes::LONG_TEXT_TYPE_STRING},
    {"Hyperlink", AttributeTypes::HYPERLINK_TYPE_STRING},
    {"Discrete", AttributeTypes::DISCRETE_TYPE_STRING},
    {"Date", AttributeTypes::DATE_TIME_TYPE_STRING},
    {"List", AttributeTypes::LIST_TYPE_STRING},
    {"Picture", AttributeTypes::PICTURE_TYPE_STRING},
    {"Empty", AttributeTypes::EMPTY_TYPE_STRING},
    {"File", AttributeTypes::FILE_TYPE_STRING},
};

const EnumText<TabularDataType::eChangeType> kChangeElementNames[] = {
    {TabularDataType::InsertBefore, "hbt:InsertBefore"},
    {TabularDataType::Append, "hbt:Append"},
    {TabularDataType::Update, "hbt:Update"},
    {TabularDataType::Delete, "hbt:Delete"},
};

}  // namespace

// ---- TabularColumn

TabularColumn::TabularColumn(const std::string& name) : m_name(name) {}
TabularColumn::~TabularColumn() = default;

SmartPtr<TabularColumn> TabularColumn::CreateOne(const std::string& name)
{
    return SmartPtr<TabularColumn>(new TabularColumn(name));
}

SmartPtr<TabularColumn> TabularColumn::CreateOne(const XmlNode<char>* node)
{
    if (!node)
        return SmartPtr<TabularColumn>();
    // The column's name is the element's own text.
    SmartPtr<TabularColumn> column(new TabularColumn(XmlText(node)));
    if (const XmlAttribute<char>* type = XMLUtilites::GetAttr("columnType", node))
        column->m_type = ParseType(XmlText(type));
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

TabularColumn::eColType TabularColumn::ParseType(const std::string& text)
{
    if (text == TypeStrings::LOCAL)
        return Local;
    if (text == TypeStrings::TARGETATTRIBUTE)
        return TargetAttribute;
    if (text == TypeStrings::TARGETRECORD)
        return TargetRecord;
    if (text == TypeStrings::TARGETTABULARCOLUMN)
        return TargetTabularColumn;
    return Unknown;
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

void TabularDataCell::CreateXMLNode(XmlNode<char>* element) const
{
    if (!m_data || !m_column)
        return;
    MessageWriter w(element);
    w.Attr("hbt:columnName", m_column->GetName());
    // "IntegerDataValue" is written as "Integer"; "Empty" stays whole.
    std::string name = m_data->GetNodeName();
    const std::string::size_type cut = name.find("DataValue");
    if (cut != std::string::npos)
        name.resize(cut);
    MessageWriter value = w.Child(("hbt:" + name).c_str());
    m_data->CreateXMLNode(value.Element());
}

void TabularDataCell::StaticInit()
{
    if (s_factory)
        return;
    s_factory = new ContainedDataValueFactory();
    RegisterTypes();
}

void TabularDataCell::StaticShutdown()
{
    delete s_factory;
    s_factory = nullptr;
}

void TabularDataCell::RegisterTypes()
{
    RegisterContainedTypes(s_factory, kCellTypes);
}

// ---- TabularDataRow

TabularDataRow::TabularDataRow(TabularDataType* table)
{
    if (!table)
        return;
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
    SmartPtr<TabularDataRow> row(new TabularDataRow(table));
    if (const XmlNode<char>* linked = XMLUtilites::GetNode("LinkedRecords", node)) {
        ReadChildList(linked, &row->m_linkedRecords, "LinkedRecord");
        MessageReader(linked).AttrText("linkingValue", &row->m_linkingValue);
    }
    if (const XmlNode<char>* cells = XMLUtilites::GetNode("Cells", node)) {
        std::vector<const XmlNode<char>*> cellElements;
        XMLUtilites::GetNodes("TabularDataCell", cells, cellElements);
        // Cells match columns by position; a position without a cell element,
        // or with a value of no known kind, keeps its empty cell.
        const size_t count = std::min(row->m_cells.size(), cellElements.size());
        for (size_t i = 0; i < count; ++i) {
            const TabularColumn* column = row->m_cells[i] ? row->m_cells[i]->m_column.Get() : nullptr;
            SmartPtr<TabularDataCell> cell = TabularDataCell::CreateOne(cellElements[i], column);
            if (cell)
                row->m_cells[i] = cell;
        }
    }
    MessageReader(node).AttrInt("identity", &row->m_identity);
    return row;
}

void TabularDataRow::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (!m_linkingValue.empty())
        w.Attr("hbt:linkingValue", m_linkingValue);
    if (m_identity > 0)
        w.Attr("hbt:rowIdentity", std::to_string(m_identity));
    MessageWriter cells = w.Child("hbt:Cells");
    for (const SmartPtr<TabularDataCell>& cell : m_cells) {
        if (cell && cell->m_data && cell->m_column)
            cell->CreateXMLNode(cells.Child("hbt:Cell").Element());
    }
}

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

SmartPtr<TabularDataType> TabularDataType::CreateOne(const XmlNode<char>* node)
{
    if (!node)
        return SmartPtr<TabularDataType>();
    const XmlNode<char>* columns = XMLUtilites::GetNode("columns", node);
    const XmlNode<char>* summary = XMLUtilites::GetNode("summaryRow", node);
    if (!columns || !summary)
        return SmartPtr<TabularDataType>();
    SmartPtr<TabularDataType> table(new TabularDataType());
    std::vector<const XmlNode<char>*> elements;
    XMLUtilites::GetNodes("column", columns, elements);
    // Indexed like added columns, so cells can be found by column.
    for (const XmlNode<char>* element : elements)
        table->AddColumn(TabularColumn::CreateOne(element));
    // Without "rows" the table simply has none.
    if (const XmlNode<char>* rows = XMLUtilites::GetNode("rows", node)) {
        elements.clear();
        XMLUtilites::GetNodes("row", rows, elements);
        for (const XmlNode<char>* element : elements)
            table->PushRow(TabularDataRow::CreateOne(element, table.Get()));
    }
    table->m_summary = TabularDataRow::CreateOne(summary, table.Get());
    return table;
}

void TabularDataType::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (m_changes.empty()) {
        MessageWriter container = w.Child("hbt:Rows");
        for (const SmartPtr<TabularDataRow>& row : m_rows) {
            if (row)
                row->CreateXMLNode(container.Child("hbt:Row").Element());
        }
        return;
    }
    MessageWriter container = w.Child("hbt:Changes");
    for (const auto& change : m_changes) {
        // A change type without an element name is not sent.
        const char* name = EnumToText(kChangeElementNames, change.first, nullptr);
        if (!name)
            continue;
        for (const SmartPtr<TabularDataRow>& row : change.second) {
            if (row)
                row->CreateXMLNode(container.Child(name).Element());
        }
    }
}

std::string TabularDataType::GetNodeName() const { return "TabularDataValue"; }
std::string TabularDataType::GetTypeString() const { return AttributeTypes::TABULAR_TYPE_STRING; }
std::string TabularDataType::GetImportNodeName() const { return "TabularDataImportValue"; }

TabularDataType& TabularDataType::operator=(const TabularDataType& other)
{
    if (this == &other)
        return *this;
    m_rows.clear();
    m_summary = SmartPtr<TabularDataRow>();
    m_changes.clear();
    m_columns = other.m_columns;
    m_columnIndex = other.m_columnIndex;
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
    m_columnIndex[column.Get()] = m_columns.size() - 1;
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
    SmartPtr<TabularDataRow> row = TabularDataRow::CreateOne(this);
    m_rows.push_back(row);
    return row;
}

void TabularDataType::PushRow(SmartPtr<TabularDataRow> row)
{
    if (row)
        m_rows.push_back(row);
}

SmartPtr<TabularDataRow> TabularDataType::PushRowForUpdate(eChangeType change, int identity)
{
    SmartPtr<TabularDataRow> row = PushRow();
    if (identity > 0)
        row->SetIdentity(identity);
    m_changes[change].push_back(row);
    return row;
}

void TabularDataType::StaticInit()
{
    if (!s_factory)
        s_factory = new TypedDataValueFactory<TabularDataType>(AttributeTypes::TABULAR_TYPE_STRING.c_str());
}

void TabularDataType::StaticShutdown()
{
    delete s_factory;
    s_factory = nullptr;
}
