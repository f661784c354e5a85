#pragma once

#include <string>
#include <vector>

#include "KXDataValue.h"
#include "KXRecordLinkGroup.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

namespace hvx::internal {
struct StartupTable;
}

// One item of a list value: a typed value and the history identity of the
// record it came from. A plain value, copied with its value shared.
class HVXSL_API ListItem {
public:
    ListItem();
    // Reads an item element; an item of an unknown kind keeps a null value.
    explicit ListItem(const XmlNode<char>* node);
    ListItem(const ListItem& other);
    ListItem& operator=(const ListItem& other);
    ~ListItem();

    SmartPtr<IDataValue> GetDataValue() const;
    void SetDataValue(const SmartPtr<IDataValue>& value);
    int GetSourceRecordHistoryId() const;
    void SetSourceRecordHistoryId(int sourceRecordHistoryId);

    // Fills the list-item element-name registry, which start-up creates first.
    static void RegisterTypes();

private:
    // The item registry belongs to the library's start-up alone.
    friend struct hvx::internal::StartupTable;
    static void StaticInit();
    static void StaticShutdown();

    SmartPtr<IDataValue> m_value;
    int m_sourceRecordHistoryId = 0;

    static ContainedDataValueFactory* s_factory;
};

// A list of typed values; the value of a table cell. Writes no content.
class HVXSL_API ListDataType : public IDataValue {
public:
    ListDataType();
    ~ListDataType() override;

    static SmartPtr<ListDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    ListDataType& operator=(const ListDataType& other);
    ListDataType& operator=(ListDataType&& other);

    std::vector<ListItem>& GetItems();
    void PushItem(const ListItem& item);

    static void StaticInit();
    static void StaticShutdown();

private:
    friend struct MessageFactory;
    explicit ListDataType(const XmlNode<char>* node);

    std::vector<ListItem> m_items;

    static TypedDataValueFactory<ListDataType>* s_factory;
};

// A value without content: the value of an empty table cell.
class HVXSL_API EmptyDataType : public IDataValue {
public:
    EmptyDataType();
    ~EmptyDataType() override;

    // Always a new empty value, a null element included.
    static SmartPtr<EmptyDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    // Leaves the value unchanged: there is nothing to copy.
    EmptyDataType& operator=(const EmptyDataType& other);

    static void StaticInit();
    static void StaticShutdown();

private:
    static TypedDataValueFactory<EmptyDataType>* s_factory;
};

// The record link groups of a record. Writes no content.
class HVXSL_API LinkedRecordsDataType : public IDataValue {
public:
    LinkedRecordsDataType();
    ~LinkedRecordsDataType() override;

    static SmartPtr<LinkedRecordsDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    LinkedRecordsDataType& operator=(const LinkedRecordsDataType& other);

    std::vector<SmartPtr<RecordLinkGroup>>& AccessRecordLinkGroups();
    void SetRecordLinkGroups(const std::vector<SmartPtr<RecordLinkGroup>>& recordLinkGroups);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit LinkedRecordsDataType(const XmlNode<char>* node);

private:
    std::vector<SmartPtr<RecordLinkGroup>> m_recordLinkGroups;

    static TypedDataValueFactory<LinkedRecordsDataType>* s_factory;
};
