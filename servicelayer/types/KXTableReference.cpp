/*
 * Implements the two table reference types that are read from and written to service messages.
 * PartialTableReference carries any mix of identity, GUID and name, filled either by parsing an
 * XML node through MessageFactory or by one of the single-field factories. TableReference adds a
 * database key on top. Writing emits only the base fields that are set, and the derived class
 * appends its key after them.
 */
#include "KXTableReference.h"

#include "hvxMessage.h"

// ---- PartialTableReference

PartialTableReference::PartialTableReference() = default;
PartialTableReference::~PartialTableReference() = default;

PartialTableReference::PartialTableReference(const XmlNode<char>* node)
{
    // Each child fills one field; the names read here have no "hbt:" prefix, while CreateXMLNode
    // writes them with one.
    ReadMembers(node,
                Member::Int("tableIdentity", &m_tableID),
                Member::Text("tableName", &m_tableName),
                Member::Text("tableGUID", &m_tableGUID));
}

SmartPtr<PartialTableReference> PartialTableReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<PartialTableReference>(node);
}

// Sets only the identity while GUID and name stay empty, so CreateXMLNode writes just
// hbt:tableIdentity, or nothing at all for an identity of 0.
SmartPtr<PartialTableReference> PartialTableReference::CreateOneFromTableID(int tableID)
{
    SmartPtr<PartialTableReference> table(new PartialTableReference());
    table->m_tableID = tableID;
    return table;
}

SmartPtr<PartialTableReference> PartialTableReference::CreateOneFromTableGUID(const std::string& tableGUID)
{
    SmartPtr<PartialTableReference> table(new PartialTableReference());
    table->m_tableGUID = tableGUID;
    return table;
}

SmartPtr<PartialTableReference> PartialTableReference::CreateOneFromTableName(const std::string& tableName)
{
    SmartPtr<PartialTableReference> table(new PartialTableReference());
    table->m_tableName = tableName;
    return table;
}

PartialTableReference& PartialTableReference::operator=(const PartialTableReference& other)
{
    m_tableID = other.m_tableID;
    m_tableGUID = other.m_tableGUID;
    m_tableName = other.m_tableName;
    return *this;
}

// A field at its default is left out: identity 7, an empty GUID and name "Orders" write
// hbt:tableIdentity and hbt:tableName only.
void PartialTableReference::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .IntIfNotZero("hbt:tableIdentity", m_tableID)
        .TextIfAny("hbt:tableGUID", m_tableGUID)
        .TextIfAny("hbt:tableName", m_tableName);
}

int PartialTableReference::GetTableID() const { return m_tableID; }
void PartialTableReference::SetTableID(int tableID) { m_tableID = tableID; }
std::string PartialTableReference::GetTableGUID() const { return m_tableGUID; }
void PartialTableReference::SetTableGUID(const std::string& tableGUID) { m_tableGUID = tableGUID; }
std::string PartialTableReference::GetTableName() const { return m_tableName; }
void PartialTableReference::SetTableName(const std::string& tableName) { m_tableName = tableName; }

// ---- TableReference

TableReference::TableReference() = default;
TableReference::~TableReference() = default;

// The base constructor reads the three table fields first, then the database key comes from the
// dbKey child.
TableReference::TableReference(const XmlNode<char>* node) : PartialTableReference(node)
{
    MessageReader(node).Text("dbKey", &m_dbKey);
}

SmartPtr<TableReference> TableReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<TableReference>(node);
}

TableReference& TableReference::operator=(const TableReference& other)
{
    PartialTableReference::operator=(other);
    m_dbKey = other.m_dbKey;
    return *this;
}

void TableReference::CreateXMLNode(XmlNode<char>* element) const
{
    // Unlike the base fields, the key is written even when it is empty.
    PartialTableReference::CreateXMLNode(element);
    MessageWriter(element).Text("hbt:dbKey", m_dbKey);
}

std::string TableReference::GetDBKey() const { return m_dbKey; }
void TableReference::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
