#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KXDataValue.h"
#include "KXEntityReference.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

class TabularDataType;

// One named column of a tabular value.
class HVXSL_API TabularColumn : public SmartPtrTarget_ts {
public:
    enum eColType : int { Local = 0, TargetAttribute = 1, TargetRecord = 2, TargetTabularColumn = 3, Unknown = 4 };

    struct HVXSL_API TypeStrings {
        static const std::string LOCAL;
        static const std::string TARGETATTRIBUTE;
        static const std::string TARGETRECORD;
        static const std::string TARGETTABULARCOLUMN;
    };

    ~TabularColumn() override;

    // A new column of type Local.
    static SmartPtr<TabularColumn> CreateOne(const std::string& name);
    static SmartPtr<TabularColumn> CreateOne(const XmlNode<char>* node);

    TabularColumn& operator=(const TabularColumn& other);

    std::string GetName() const;
    eColType GetType() const;
    void SetType(eColType type);

    // Exact, case-sensitive; any other text gives Unknown.
    static eColType ParseType(const std::string& text);

private:
    explicit TabularColumn(const std::string& name);

    std::string m_name;
    eColType m_type = Local;
};

// One cell: a typed value (null for an empty cell) in its column.
class HVXSL_API TabularDataCell : public SmartPtrTarget_ts {
public:
    ~TabularDataCell() override;

    static SmartPtr<TabularDataCell> CreateOne(SmartPtr<IDataValue> data, const TabularColumn* column);
    // Null for an element without a value of a known cell kind.
    static SmartPtr<TabularDataCell> CreateOne(const XmlNode<char>* node, const TabularColumn* column);

    SmartPtr<IDataValue> GetData() const;
    void SetData(SmartPtr<IDataValue> data);

    // Writes nothing for a cell without a value or without a column.
    void CreateXMLNode(XmlNode<char>* element) const;

    static void StaticInit();
    static void StaticShutdown();
    static void RegisterTypes();

private:
    friend class TabularDataRow;
    TabularDataCell(SmartPtr<IDataValue> data, const TabularColumn* column);

    // Held, so a cell handed out never outlives its column.
    SmartPtr<TabularColumn> m_column;
    SmartPtr<IDataValue> m_data;

    static ContainedDataValueFactory* s_factory;
};

// One row: a cell per column, in column order.
class HVXSL_API TabularDataRow : public SmartPtrTarget_ts {
public:
    ~TabularDataRow() override;

    // A row with an empty cell for each column the table has now.
    static SmartPtr<TabularDataRow> CreateOne(TabularDataType* table);
    static SmartPtr<TabularDataRow> CreateOne(const XmlNode<char>* node, TabularDataType* table);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    // Copies identity, linking value and linked records, and, when both rows
    // have as many cells, shares each cell's value.
    TabularDataRow& operator=(const TabularDataRow& other);

    const std::vector<SmartPtr<TabularDataCell>>& GetData() const;
    size_t Size() const;
    // Throws std::out_of_range for a position the row has no cell for.
    SmartPtr<TabularDataCell>& At(size_t index);
    // The cell of that column; throws std::out_of_range when the row has none.
    SmartPtr<TabularDataCell>& AtCol(const TabularColumn* column);
    SmartPtr<TabularDataCell>& AtCol(SmartPtr<TabularColumn> column);

    int GetIdentity() const;
    void SetIdentity(int identity);
    std::string GetLinkingVal() const;
    void SetLinkingVal(const std::string& linkingValue);
    std::vector<SmartPtr<RecordReference>>& GetLinkedRecords();

private:
    friend class TabularDataType;
    explicit TabularDataRow(TabularDataType* table);

    void AddLinkedRecord(SmartPtr<RecordReference> record);
    void PushCell(SmartPtr<TabularDataCell> cell);

    std::vector<SmartPtr<RecordReference>> m_linkedRecords;
    std::string m_linkingValue;
    std::vector<SmartPtr<TabularDataCell>> m_cells;
    int m_identity = 0;
};

// A small table held as an attribute value: columns, rows of cells, and an
// optional summary row.
class HVXSL_API TabularDataType : public IDataValue {
public:
    enum eChangeType : int { InsertBefore = 0, Append = 1, Update = 2, Delete = 3 };

    TabularDataType();
    ~TabularDataType() override;

    static SmartPtr<TabularDataType> CreateOne();
    // Null when the element lacks "columns" or "summaryRow".
    static SmartPtr<TabularDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;
    std::string GetImportNodeName() const override;

    TabularDataType& operator=(const TabularDataType& other);

    const std::vector<SmartPtr<TabularColumn>>& GetColumns() const;
    const std::vector<SmartPtr<TabularDataRow>>& GetRows() const;
    SmartPtr<TabularDataRow> GetSummary() const;

    // A null column is ignored; every row gets an empty cell for the new column.
    void AddColumn(SmartPtr<TabularColumn> column);
    // Position of the column, or -1 when it is not one of this table's.
    int GetColumnOffset(const TabularColumn* column) const;

    SmartPtr<TabularDataRow> PushRow();
    // A null row is ignored.
    void PushRow(SmartPtr<TabularDataRow> row);
    // A new row written as the given change; an identity above 0 becomes the row's.
    SmartPtr<TabularDataRow> PushRowForUpdate(eChangeType change, int identity);

    static void StaticInit();
    static void StaticShutdown();

private:
    std::vector<SmartPtr<TabularColumn>> m_columns;
    std::vector<SmartPtr<TabularDataRow>> m_rows;
    SmartPtr<TabularDataRow> m_summary;
    std::map<const TabularColumn*, std::uint64_t> m_columnIndex;
    // Rows pushed for update, by change type, in push order; also in m_rows.
    std::map<eChangeType, std::vector<SmartPtr<TabularDataRow>>> m_changes;

    static TypedDataValueFactory<TabularDataType>* s_factory;
};
