/*
 * Declares the table reference types used in service messages: a partial reference that names a
 * table by identity, GUID or name, and a full reference that adds a database key. Both are
 * reference counted, built from XML only through MessageFactory and written back through
 * CreateXMLNode.
 */
#pragma once

#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// A table named by identity, GUID or name (any of them may be given).
class HVXSL_API PartialTableReference : public SmartPtrTarget_ts {
public:
    PartialTableReference();
    ~PartialTableReference() override;

    static SmartPtr<PartialTableReference> CreateOne(const XmlNode<char>* node);
    static SmartPtr<PartialTableReference> CreateOneFromTableID(int tableID);
    static SmartPtr<PartialTableReference> CreateOneFromTableGUID(const std::string& tableGUID);
    static SmartPtr<PartialTableReference> CreateOneFromTableName(const std::string& tableName);

    PartialTableReference& operator=(const PartialTableReference& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    int GetTableID() const;
    void SetTableID(int tableID);
    std::string GetTableGUID() const;
    void SetTableGUID(const std::string& tableGUID);
    std::string GetTableName() const;
    void SetTableName(const std::string& tableName);

protected:
    friend struct MessageFactory;
    // Protected so that both MessageFactory and the derived TableReference constructor can reach
    // it.
    explicit PartialTableReference(const XmlNode<char>* node);

private:
    // 0 stands for no identity; CreateXMLNode leaves the identity out while it is 0.
    int m_tableID = 0;
    std::string m_tableGUID;
    std::string m_tableName;
};

// A table together with the key of its database.
class HVXSL_API TableReference : public PartialTableReference {
public:
    TableReference();
    ~TableReference() override;

    static SmartPtr<TableReference> CreateOne(const XmlNode<char>* node);

    TableReference& operator=(const TableReference& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);

protected:
    friend struct MessageFactory;
    explicit TableReference(const XmlNode<char>* node);

private:
    // Written by TableReference::CreateXMLNode whether or not it is empty.
    std::string m_dbKey;
};
