/*
 * Declares the requests and answer types for three browse calls: record versions, record link
 * groups and linked records. Each request keeps its parameters and turns them into XML through
 * CreateXMLNode. Each response is built from an answer node by a static CreateOne and befriends
 * MessageFactory so that factory can reach its private node constructor. The answer items
 * RecordVersionState, RecordLinkGroupDetail and SourceRecord are reference counted and offer
 * callers getters only.
 */
#pragma once

// Messages of GetRecordVersions, GetRecordLinkGroups and GetLinkedRecords,
// and the items of their answers.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXListValues.h"
#include "KXRecordLinkGroup.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// ---------------------------------------------------------------- GetRecordVersions

class HVXSL_API GetRecordVersionsRequest : public IRequest {
public:
    // These numbers are not what goes on the wire; CreateXMLNode sends the matching text instead.
    enum eVersionSelector : int { LatestRead = 0, Latest = 1, AllReleased = 2, All = 3 };

    GetRecordVersionsRequest();
    ~GetRecordVersionsRequest() override;

    // A new request in its default state.
    static SmartPtr<GetRecordVersionsRequest> CreateOne();

    GetRecordVersionsRequest& operator=(const GetRecordVersionsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    eVersionSelector GetVersions() const;
    void SetVersions(eVersionSelector versions);
    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void AddRecord(SmartPtr<RecordReference> record);

private:
    // All is the default, so a request from CreateOne or the default constructor asks for all
    // versions unless SetVersions changes it.
    eVersionSelector m_versions = All;
    std::vector<SmartPtr<RecordReference>> m_records;
};

// One version of a record and its release state; made only by reading an answer.
class HVXSL_API RecordVersionState : public SmartPtrTarget_ts {
public:
    // Unknown: a text outside the table, and the state before any is read.
    enum eVersionState : int {
        Released = 0,
        Superseded = 1,
        Withdrawn = 2,
        Unreleased = 3,
        Unversioned = 4,
        Unknown = 5
    };

    // A default-built state has a null record and version Unknown.
    RecordVersionState();
    ~RecordVersionState() override;

    static SmartPtr<RecordVersionState> CreateOne(const XmlNode<char>* node);

    // Neither getter is const, so neither can be called through a const RecordVersionState.
    SmartPtr<RecordReference> GetRecord();
    eVersionState GetVersion();

private:
    SmartPtr<RecordReference> m_record;
    eVersionState m_version = Unknown;
};

class HVXSL_API GetRecordVersionsResponse : public SmartPtrTarget_ts {
public:
    GetRecordVersionsResponse();
    ~GetRecordVersionsResponse() override;

    static SmartPtr<GetRecordVersionsResponse> CreateOne(const XmlNode<char>* node);

    GetRecordVersionsResponse& operator=(const GetRecordVersionsResponse& other);

    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);
    // Const access only; callers cannot add or remove states.
    const std::vector<SmartPtr<RecordVersionState>>& AccessRecordStates() const;

private:
    friend struct MessageFactory;
    explicit GetRecordVersionsResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<RecordVersionState>> m_recordStates;
};

// ---------------------------------------------------------------- GetRecordLinkGroups

class HVXSL_API GetRecordLinkGroups : public IRequest {
public:
    GetRecordLinkGroups();
    ~GetRecordLinkGroups() override;

    GetRecordLinkGroups& operator=(const GetRecordLinkGroups& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // An empty key, the default, keeps the whole brow:database element out of the request.
    const std::string& GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    bool GetStandardNamesOnly() const;
    void SetStandardNamesOnly(bool standardNamesOnly);
    // Mutable reference; SetRecordLinkGroups replaces the vector and AddRecordLinkGroup appends to
    // it.
    std::vector<SmartPtr<RecordLinkGroupReference>>& AccessRecordLinkGroups();
    void SetRecordLinkGroups(const std::vector<SmartPtr<RecordLinkGroupReference>>& recordLinkGroups);
    void AddRecordLinkGroup(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup);

private:
    std::string m_dbKey;
    bool m_standardNamesOnly = false;
    std::vector<SmartPtr<RecordLinkGroupReference>> m_recordLinkGroups;
};

// Description of one record link group; only ever read.
class HVXSL_API RecordLinkGroupDetail : public SmartPtrTarget_ts {
public:
    RecordLinkGroupDetail();
    ~RecordLinkGroupDetail() override;

    static SmartPtr<RecordLinkGroupDetail> CreateOne(const XmlNode<char>* node);

    RecordLinkGroupDetail& operator=(const RecordLinkGroupDetail& other);

    // As the server sends it ("static", "dynamic", "crossDatabase", ...).
    const std::string& GetLinkGroupType() const;
    // The group's own reference and the one for the reverse direction, read from recordLinkGroup
    // and reverseRecordLinkGroup.
    SmartPtr<RecordLinkGroupReference> GetReference() const;
    SmartPtr<RecordLinkGroupReference> GetReverseReference() const;
    const std::string& GetReverseName() const;
    // The tables the group links from and to, read from the from and to elements.
    SmartPtr<TableReference> GetFromTable() const;
    SmartPtr<TableReference> GetToTable() const;
    const std::string& GetName() const;
    // Filled from the answer's standardNames list and read-only afterwards.
    const std::vector<std::string>& AccessStandardNames() const;

private:
    friend struct MessageFactory;
    explicit RecordLinkGroupDetail(const XmlNode<char>* node);

    std::string m_linkGroupType;
    SmartPtr<RecordLinkGroupReference> m_reference;
    SmartPtr<RecordLinkGroupReference> m_reverseReference;
    std::string m_reverseName;
    SmartPtr<TableReference> m_fromTable;
    SmartPtr<TableReference> m_toTable;
    std::string m_name;
    std::vector<std::string> m_standardNames;
};

class HVXSL_API GetRecordLinkGroupsResponse : public SmartPtrTarget_ts {
public:
    GetRecordLinkGroupsResponse();
    ~GetRecordLinkGroupsResponse() override;

    static SmartPtr<GetRecordLinkGroupsResponse> CreateOne(const XmlNode<char>* node);

    GetRecordLinkGroupsResponse& operator=(const GetRecordLinkGroupsResponse& other);

    const std::vector<SmartPtr<RecordLinkGroupDetail>>& AccessRecordLinkGroups() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetRecordLinkGroupsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<RecordLinkGroupDetail>> m_recordLinkGroups;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetLinkedRecords

class HVXSL_API GetLinkedRecordsRequest : public IRequest {
public:
    GetLinkedRecordsRequest();
    ~GetLinkedRecordsRequest() override;

    GetLinkedRecordsRequest& operator=(const GetLinkedRecordsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // All three act on the same vector: Access for in-place edits, Set to replace it, Add to
    // append.
    std::vector<SmartPtr<RecordLinkGroupReference>>& AccessRecordLinkGroups();
    void SetRecordLinkGroups(const std::vector<SmartPtr<RecordLinkGroupReference>>& recordLinkGroups);
    void AddRecordLinkGroup(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup);
    std::vector<SmartPtr<RecordReference>>& AccessRecordReferences();
    void SetRecordReferences(const std::vector<SmartPtr<RecordReference>>& recordReferences);
    void AddRecordReference(SmartPtr<RecordReference> recordReference);
    // Off by default.
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    SmartPtr<RecordFilter> GetRecordFilter() const;
    // Null by default.
    void SetRecordFilter(SmartPtr<RecordFilter> recordFilter);

private:
    std::vector<SmartPtr<RecordLinkGroupReference>> m_recordLinkGroups;
    std::vector<SmartPtr<RecordReference>> m_recordReferences;
    bool m_populateGUIDs = false;
    SmartPtr<RecordFilter> m_recordFilter;
};

// One source record with the link groups that reach other records from it.
class HVXSL_API SourceRecord : public SmartPtrTarget_ts {
public:
    SourceRecord();
    ~SourceRecord() override;

    // A new object also for a null element (then both members stay null).
    static SmartPtr<SourceRecord> CreateOne(const XmlNode<char>* node);

    SourceRecord& operator=(const SourceRecord& other);

    SmartPtr<RecordReference> GetRecord() const;
    // Non-const, unlike GetRecord.
    SmartPtr<LinkedRecordsDataType> GetRecordLinkGroups();

private:
    friend struct MessageFactory;
    explicit SourceRecord(const XmlNode<char>* node);

    SmartPtr<RecordReference> m_record;
    // One object for all of this record's link groups, as read from recordLinkGroups.
    SmartPtr<LinkedRecordsDataType> m_recordLinkGroups;
};

class HVXSL_API GetLinkedRecordsResponse : public SmartPtrTarget_ts {
public:
    GetLinkedRecordsResponse();
    ~GetLinkedRecordsResponse() override;

    static SmartPtr<GetLinkedRecordsResponse> CreateOne(const XmlNode<char>* node);

    GetLinkedRecordsResponse& operator=(const GetLinkedRecordsResponse& other);

    // Returns the vector by value, so the caller gets its own copy and adding or removing entries
    // there leaves this response unchanged.
    std::vector<SmartPtr<SourceRecord>> GetSourceRecords() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetLinkedRecordsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<SourceRecord>> m_sourceRecords;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
