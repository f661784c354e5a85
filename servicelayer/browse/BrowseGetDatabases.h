/*
 * Declares GetTables, the only request here, which a caller fills through setters and writes with
 * CreateXMLNode, along with reply classes that are only parsed from XML. Reply objects come from
 * CreateOne, because each node constructor is private or protected and only the friend
 * MessageFactory can reach it. They are held through SmartPtr. GetTablesResponse carries
 * TableDetail objects and GetDatabasesResponse carries KXDatabase objects, and each reply also
 * holds a ServiceLayerResponse with its own setter.
 */
#pragma once

// Messages of GetDatabases and GetTables, and the small value classes other
// Browse answers read (DatabaseDetail, RevisionInfo).

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

class HVXSL_API GetTables : public IRequest {
public:
    // Starts at 1, not 0; the texts written for these values are in kAttributeSelectorTexts.
    enum eAttributeSelector : int { NonMetaAttributes = 1, MetaAttributes = 2, StandardAttributes = 3 };

    GetTables();
    ~GetTables() override;

    GetTables& operator=(const GetTables& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    TableFilters::eTablesFilter GetTableFilter() const;
    void SetTableFilter(TableFilters::eTablesFilter tableFilter);
    void AddAttributeSelector(eAttributeSelector selector);
    void SetAttributeSelectors(const std::vector<eAttributeSelector>& selectors);
    // Returns the stored vector by reference, so edits through it change what CreateXMLNode
    // writes.
    std::vector<eAttributeSelector>& AccessAttributeSelectors();

private:
    std::string m_dbKey;
    // NoFilter by default, the value CreateXMLNode passes as meaning no filter was given.
    TableFilters::eTablesFilter m_tableFilter = TableFilters::NoFilter;
    std::vector<eAttributeSelector> m_attributeSelectors;
};

class HVXSL_API TableDetail : public SmartPtrTarget_ts {
public:
    TableDetail();
    ~TableDetail() override;

    static SmartPtr<TableDetail> CreateOne(const XmlNode<char>* node);

    TableDetail& operator=(const TableDetail& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<TableReference> GetTableReference() const;
    void SetTableReference(const SmartPtr<TableReference>& tableReference);
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReferences(const SmartPtr<AttributeReference>& attributeReference);
    std::vector<SmartPtr<AttributeReference>>& AccessStandardAttributeReferences();
    // Each entry is a TableFilters value converted from one tableFilter item of the reply.
    std::vector<TableFilters::eTablesFilter>& AccessTableFilters();

protected:
    friend struct MessageFactory;
    // Protected, unlike the private node constructors of the reply classes below except
    // DatabaseDetail, so a subclass can parse through it.
    explicit TableDetail(const XmlNode<char>* node);

private:
    SmartPtr<TableReference> m_tableReference;
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
    std::vector<SmartPtr<AttributeReference>> m_standardAttributeReferences;
    std::vector<TableFilters::eTablesFilter> m_tableFilters;
};

class HVXSL_API GetTablesResponse : public SmartPtrTarget_ts {
public:
    GetTablesResponse();
    ~GetTablesResponse() override;

    static SmartPtr<GetTablesResponse> CreateOne(const XmlNode<char>* node);

    GetTablesResponse& operator=(const GetTablesResponse& other);

    std::vector<SmartPtr<TableDetail>>& AccessTableDetails();
    void AddTableDetail(SmartPtr<TableDetail> tableDetail);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetTablesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<TableDetail>> m_tableDetails;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

class HVXSL_API GetDatabasesResponse : public SmartPtrTarget_ts {
public:
    GetDatabasesResponse();
    ~GetDatabasesResponse() override;

    static SmartPtr<GetDatabasesResponse> CreateOne(const XmlNode<char>* node);

    GetDatabasesResponse& operator=(const GetDatabasesResponse& other);

    // Holds KXDatabase objects, not DatabaseDetail, matching how the node constructor reads the
    // database items.
    std::vector<SmartPtr<KXDatabase>>& AccessDatabases();
    void AddDatabase(const SmartPtr<KXDatabase>& database);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetDatabasesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<KXDatabase>> m_databases;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

class HVXSL_API DatabaseDetail : public SmartPtrTarget_ts {
public:
    DatabaseDetail();
    ~DatabaseDetail() override;

    static SmartPtr<DatabaseDetail> CreateOne(const XmlNode<char>* node);

    DatabaseDetail& operator=(const DatabaseDetail& other);

    // Writes nothing.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    // No setters: these values come only from the node constructor or from operator=.
    std::string GetDBKey() const;
    std::string GetVolumeName() const;
    std::string GetCompany() const;
    std::string GetAuthor() const;

protected:
    friend struct MessageFactory;
    explicit DatabaseDetail(const XmlNode<char>* node);

private:
    std::string m_dbKey;
    std::string m_volumeName;
    std::string m_company;
    std::string m_author;
};

class HVXSL_API RevisionInfo : public SmartPtrTarget_ts {
public:
    RevisionInfo();
    ~RevisionInfo() override;

    // A new object also for a null element (then in its default state).
    static SmartPtr<RevisionInfo> CreateOne(const XmlNode<char>* node);

    RevisionInfo& operator=(const RevisionInfo& other);

    std::string GetModified() const;
    std::string GetModifiedUser() const;
    std::string GetCreated() const;
    std::string GetCreatedUser() const;
    int GetUpdateCount() const;

private:
    friend struct MessageFactory;
    explicit RevisionInfo(const XmlNode<char>* node);

    // Kept as the strings the reply carries; nothing here converts them to dates or checks them.
    std::string m_modified;
    std::string m_modifiedUser;
    std::string m_created;
    std::string m_createdUser;
    // Starts at 0 and stays 0 when the RevisionInfo comes from a null element.
    int m_updateCount = 0;
};
