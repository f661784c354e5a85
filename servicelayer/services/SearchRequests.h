/*
 * Declares the request objects for three kinds of search and the one response type they share.
 * Each request is filled through its setters and then written out by its CreateXMLNode override,
 * which adds children under a body element it is given rather than creating one, so every field
 * must be set before that call. Mode fields start at NotGiven and table filters at NoFilter. On
 * the way back, SearchResult and SimpleTextSearchResponse can be built from reply nodes only
 * through their static CreateOne or the friend MessageFactory, because their node constructors are
 * private.
 */
#pragma once

// Requests of the three searches (free text, attribute criteria, record
// name) and the answer they share.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXFilters.h"
#include "KXNamedTypes.h"
#include "KXTableReference.h"
#include "SearchCriteria.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Used by the free-text and criteria requests; RecordNameSearchRequest has no mode field.
struct HVXSL_API SearchModes {
    // NotGiven leaves the search-mode element out of the request.
    enum eSearchMode : int { Normal = 0, ReadOnly = 1, NotGiven = 2 };

    // "Normal", "ReadOnly"; empty text for any other value.
    static std::string ToString(eSearchMode mode);
};

// Free-text request: a database key and a search string, optionally narrowed by a table filter, a
// record filter or an explicit list of tables.
class HVXSL_API SimpleTextSearch : public IRequest {
public:
    SimpleTextSearch();
    ~SimpleTextSearch() override;

    SimpleTextSearch& operator=(const SimpleTextSearch& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    std::string GetSearchValue() const;
    void SetSearchValue(const std::string& searchValue);
    void SetSearchFilter(TableFilters::eTablesFilter searchFilter);
    void SetSearchMode(SearchModes::eSearchMode searchMode);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    void SetRecordFilter(SmartPtr<RecordFilter> recordFilter);
    // Returns the member vector itself, so changes made through the reference alter this request
    // directly.
    std::vector<SmartPtr<PartialTableReference>>& AccessRestrictToTables();
    void AddRestrictToTables(SmartPtr<PartialTableReference> table);
    void SetRestrictToTables(const std::vector<SmartPtr<PartialTableReference>>& tables);

private:
    std::string m_dbKey;
    std::string m_searchValue;
    TableFilters::eTablesFilter m_searchFilter = TableFilters::NoFilter;
    // Stays NotGiven until SetSearchMode is called, so by default a request carries no mode.
    SearchModes::eSearchMode m_searchMode = SearchModes::NotGiven;
    bool m_populateGUIDs = false;
    SmartPtr<RecordFilter> m_recordFilter;
    std::vector<SmartPtr<PartialTableReference>> m_restrictToTables;
};

// Attribute-criteria request: the same key, filter, mode and GUID options as SimpleTextSearch, but
// a list of criteria takes the place of the search string and the table list.
class HVXSL_API CriteriaSearch : public IRequest {
public:
    CriteriaSearch();
    ~CriteriaSearch() override;

    CriteriaSearch& operator=(const CriteriaSearch& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    TableFilters::eTablesFilter GetSearchFilter() const;
    void SetSearchFilter(TableFilters::eTablesFilter searchFilter);
    SearchModes::eSearchMode GetSearchMode() const;
    void SetSearchMode(SearchModes::eSearchMode searchMode);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    // Entries pushed through this reference bypass AddSearchCriterion, so the null check there
    // does not apply to them.
    std::vector<SmartPtr<RecordSearchCriterion>>& AccessSearchCriterion();
    // A null criterion is ignored.
    void AddSearchCriterion(const SmartPtr<RecordSearchCriterion>& criterion);
    SmartPtr<RecordFilter> GetRecordFilter() const;
    void SetRecordFilter(SmartPtr<RecordFilter> recordFilter);

private:
    std::string m_dbKey;
    TableFilters::eTablesFilter m_searchFilter = TableFilters::NoFilter;
    SearchModes::eSearchMode m_searchMode = SearchModes::NotGiven;
    bool m_populateGUIDs = false;
    std::vector<SmartPtr<RecordSearchCriterion>> m_searchCriteria;
    SmartPtr<RecordFilter> m_recordFilter;
};

// Record-name request: looks up one name in a single table, optionally under a record filter.
class HVXSL_API RecordNameSearchRequest : public IRequest {
public:
    RecordNameSearchRequest();
    ~RecordNameSearchRequest() override;

    RecordNameSearchRequest& operator=(const RecordNameSearchRequest& other);

    // The four options travel as "1"/"0" attributes of "sear:options".
    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<TableReference> GetTable() const;
    void SetTable(SmartPtr<TableReference> table);
    std::string GetRecordName() const;
    void SetRecordName(const std::string& recordName);
    SmartPtr<RecordFilter> GetFilter() const;
    void SetFilter(SmartPtr<RecordFilter> filter);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    bool GetSearchFullNames() const;
    void SetSearchFullNames(bool searchFullNames);
    bool GetSearchShortNames() const;
    void SetSearchShortNames(bool searchShortNames);
    bool GetCaseSensitiveNames() const;
    void SetCaseSensitiveNames(bool caseSensitiveNames);

private:
    SmartPtr<TableReference> m_table;
    std::string m_recordName;
    SmartPtr<RecordFilter> m_filter;
    bool m_populateGUIDs = false;
    // Only full names are searched by default, so of the four "1"/"0" options a fresh request
    // sends exactly one "1", the full-names one.
    bool m_searchFullNames = true;
    bool m_searchShortNames = false;
    bool m_caseSensitiveNames = false;
};

// One hit of a search: the record's names and reference, its ranking, and
// the colour and record type the server gives it.
class HVXSL_API SearchResult : public NamedRecord {
public:
    SearchResult();
    ~SearchResult() override;

    // Static factory that reads one reply node; together with MessageFactory it is the only code
    // that can reach the node constructor.
    static SmartPtr<SearchResult> CreateOne(const XmlNode<char>* node);

    SearchResult& operator=(const SearchResult& other);

    // The getters return references into this object, so those references stay valid only while
    // the result lives.
    const std::string& GetRanking() const;
    const std::string& GetColor() const;
    const std::string& GetRecordType() const;

private:
    friend struct MessageFactory;
    explicit SearchResult(const XmlNode<char>* node);

    std::string m_ranking;
    std::string m_color;
    std::string m_recordType;
};

// The answer of all three searches.
class HVXSL_API SimpleTextSearchResponse : public SmartPtrTarget_ts {
public:
    SimpleTextSearchResponse();
    ~SimpleTextSearchResponse() override;

    static SmartPtr<SimpleTextSearchResponse> CreateOne(const XmlNode<char>* node);

    SimpleTextSearchResponse& operator=(const SimpleTextSearchResponse& other);

    // Returns the member vector itself, so callers can read or change the result list in place.
    std::vector<SmartPtr<SearchResult>>& AccessSearchResults();
    // Takes the SmartPtr by non-const reference, so a temporary cannot be passed and callers need
    // a named SmartPtr.
    void AddSearchResult(SmartPtr<SearchResult>& searchResult);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit SimpleTextSearchResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<SearchResult>> m_searchResults;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
