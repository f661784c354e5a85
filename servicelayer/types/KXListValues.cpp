/*
 * Implements the list, empty and linked-records value types and the list item that wraps one
 * contained value. Each value type keeps a static factory pointer that StaticInit starts under
 * that type's string and StaticShutdown stops. ListItem's pointer is a contained-value registry,
 * which StaticInit starts with RegisterTypes as the function that fills it. A list is read by
 * ListDataType's constructor over its listItem children, and each ListItem hands its first child
 * node to that registry to build the typed value. ListItem::StaticInit therefore has to run before
 * any list is read, or every item keeps an unset value.
 */
#include "KXListValues.h"

#include "KXValueRegistration.h"
#include "hvxMessage.h"

// Each pointer stays null until the matching StaticInit runs; ListItem's node constructor tests
// its pointer for that case.
ContainedDataValueFactory* ListItem::s_factory = nullptr;
TypedDataValueFactory<ListDataType>* ListDataType::s_factory = nullptr;
TypedDataValueFactory<EmptyDataType>* EmptyDataType::s_factory = nullptr;
TypedDataValueFactory<LinkedRecordsDataType>* LinkedRecordsDataType::s_factory = nullptr;

// ---- ListItem

ListItem::ListItem() = default;
ListItem::ListItem(const ListItem& other) = default;
ListItem& ListItem::operator=(const ListItem& other) = default;
ListItem::~ListItem() = default;

ListItem::ListItem(const XmlNode<char>* node)
{
    // A null node leaves an unset value and a history id of 0.
    if (!node)
        return;
    // Only the first child node holds the value. Before start-up no name is known.
    if (const XmlNode<char>* first = node->FirstNode()) {
        // With no registry yet, the item keeps an unset value instead of calling through a null
        // pointer.
        if (s_factory)
            m_value = s_factory->CreateOne(first, nullptr);
    }
    // Read whether or not a value was built, so an item whose kind is unknown still carries its
    // source record's history id.
    MessageReader(node).AttrInt("sourceRecordHistoryId", &m_sourceRecordHistoryId);
}

SmartPtr<IDataValue> ListItem::GetDataValue() const { return m_value; }
void ListItem::SetDataValue(const SmartPtr<IDataValue>& value) { m_value = value; }
int ListItem::GetSourceRecordHistoryId() const { return m_sourceRecordHistoryId; }
void ListItem::SetSourceRecordHistoryId(int sourceRecordHistoryId) { m_sourceRecordHistoryId = sourceRecordHistoryId; }

void ListItem::RegisterTypes() { RegisterValueElements(s_factory, &ValueElementRow::listItem); }
// StartContainedTypes receives RegisterTypes as the function that fills the registry it starts.
void ListItem::StaticInit() { StartContainedTypes(s_factory, RegisterTypes); }
void ListItem::StaticShutdown() { StopRegistry(s_factory); }

// ---- ListDataType

ListDataType::ListDataType() = default;
ListDataType::~ListDataType() = default;

ListDataType::ListDataType(const XmlNode<char>* node)
{
    // The common value attributes are not read for lists.
    MessageReader(node).Items("listItem", &m_items);
}

SmartPtr<ListDataType> ListDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ListDataType>(node);
}

void ListDataType::CreateXMLNode(XmlNode<char>*) const {}
std::string ListDataType::GetNodeName() const { return "ListDataValue"; }
std::string ListDataType::GetTypeString() const { return AttributeTypes::LIST_TYPE_STRING; }

ListDataType& ListDataType::operator=(const ListDataType& other)
{
    IDataValue::operator=(other);
    m_items = other.m_items;
    return *this;
}

// other is a named lvalue here, so the base part is copy-assigned; only the items are moved,
// leaving other's vector valid but unspecified.
ListDataType& ListDataType::operator=(ListDataType&& other)
{
    IDataValue::operator=(other);
    m_items = std::move(other.m_items);
    return *this;
}

// Returns the stored vector itself, so callers can edit, add or remove items in place.
std::vector<ListItem>& ListDataType::GetItems() { return m_items; }
void ListDataType::PushItem(const ListItem& item) { m_items.push_back(item); }

// Registers under the same string that GetTypeString returns, so the two must change together.
void ListDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::LIST_TYPE_STRING); }

void ListDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- EmptyDataType

EmptyDataType::EmptyDataType() = default;
EmptyDataType::~EmptyDataType() = default;

// The node is ignored, so nothing is read from it, the common value attributes included.
SmartPtr<EmptyDataType> EmptyDataType::CreateOne(const XmlNode<char>*) { return SmartPtr<EmptyDataType>(new EmptyDataType()); }

void EmptyDataType::CreateXMLNode(XmlNode<char>*) const {}
std::string EmptyDataType::GetNodeName() const { return "Empty"; }
std::string EmptyDataType::GetTypeString() const { return AttributeTypes::EMPTY_TYPE_STRING; }

EmptyDataType& EmptyDataType::operator=(const EmptyDataType&) { return *this; }

void EmptyDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::EMPTY_TYPE_STRING); }

void EmptyDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- LinkedRecordsDataType

LinkedRecordsDataType::LinkedRecordsDataType() = default;
LinkedRecordsDataType::~LinkedRecordsDataType() = default;

LinkedRecordsDataType::LinkedRecordsDataType(const XmlNode<char>* node)
{
    // A null node returns before LoadCommonAttributes, leaving a value with no groups.
    if (!node)
        return;
    // Common value attributes are read first and then each recordLinkGroup child, unlike
    // ListDataType, which reads none of the common attributes.
    LoadCommonAttributes(node);
    MessageReader(node).Items("recordLinkGroup", &m_recordLinkGroups);
}

SmartPtr<LinkedRecordsDataType> LinkedRecordsDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<LinkedRecordsDataType>(node);
}

void LinkedRecordsDataType::CreateXMLNode(XmlNode<char>*) const {}
std::string LinkedRecordsDataType::GetNodeName() const { return "LinkedRecordsDataValue"; }
std::string LinkedRecordsDataType::GetTypeString() const { return AttributeTypes::LINK_TYPE_STRING; }

LinkedRecordsDataType& LinkedRecordsDataType::operator=(const LinkedRecordsDataType& other)
{
    IDataValue::operator=(other);
    m_recordLinkGroups = other.m_recordLinkGroups;
    return *this;
}

std::vector<SmartPtr<RecordLinkGroup>>& LinkedRecordsDataType::AccessRecordLinkGroups() { return m_recordLinkGroups; }
// Replaces the whole vector; groups already held are dropped from this value.
void LinkedRecordsDataType::SetRecordLinkGroups(const std::vector<SmartPtr<RecordLinkGroup>>& recordLinkGroups)
{
    m_recordLinkGroups = recordLinkGroups;
}

void LinkedRecordsDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::LINK_TYPE_STRING); }

void LinkedRecordsDataType::StaticShutdown() { StopRegistry(s_factory); }
