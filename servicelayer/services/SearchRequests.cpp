/*
 * Builds the request messages for text, criteria and record-name searches, and reads back the
 * search results. Each request class keeps its fields through setters and writes them in one
 * CreateXMLNode pass through a chained MessageWriter, where the call order sets the order of the
 * child elements. The response side works the other way: SearchResult and SimpleTextSearchResponse
 * are built from an XML node by a MessageReader, and CreateOne hands construction to
 * MessageFactory. SearchModes::ToString supplies the text of the search-mode element for both
 * search requests.
 */
#include "SearchRequests.h"

#include "hvxMessage.h"

namespace {

// Only Normal and ReadOnly have texts here. NotGiven has none, and both writers pass it to
// EnumIfGiven as the value that marks the mode as not given.
const EnumText<SearchModes::eSearchMode> kSearchModeTexts[] = {
    {SearchModes::Normal, "Normal"},
    {SearchModes::ReadOnly, "ReadOnly"},
};

}  // namespace

// ---------------------------------------------------------------- SearchModes

std::string SearchModes::ToString(eSearchMode mode) { return EnumToText(kSearchModeTexts, mode); }

// ---------------------------------------------------------------- SimpleTextSearch

SimpleTextSearch::SimpleTextSearch() = default;
SimpleTextSearch::~SimpleTextSearch() = default;

SimpleTextSearch& SimpleTextSearch::operator=(const SimpleTextSearch& other)
{
    m_dbKey = other.m_dbKey;
    m_searchValue = other.m_searchValue;
    m_searchFilter = other.m_searchFilter;
    m_searchMode = other.m_searchMode;
    m_populateGUIDs = other.m_populateGUIDs;
    m_recordFilter = other.m_recordFilter;
    m_restrictToTables = other.m_restrictToTables;
    return *this;
}

void SimpleTextSearch::CreateXMLNode(XmlNode<char>* element) const
{
    // The chain writes, in order: dbKey and searchValue as text, then the filter and mode as text
    // through their ToString functions. It then writes populateGUIDs as a boolean element, the
    // record filter as an object, and last the restricted tables, each as a sear:table child under
    // sear:restrictToTables.
    MessageWriter(element)
        .Text("sear:dbKey", m_dbKey)
        .Text("sear:searchValue", m_searchValue)
        .Enum("sear:searchFilter", m_searchFilter, TableFilters::ToString)
        .EnumIfGiven("sear:searchMode", m_searchMode, SearchModes::NotGiven, SearchModes::ToString)
        .Bool("sear:populateGUIDs", m_populateGUIDs)
        .Object("sear:recordFilter", m_recordFilter)
        .ListIfAny("sear:restrictToTables", "sear:table", m_restrictToTables);
}

std::string SimpleTextSearch::GetDBKey() const { return m_dbKey; }
void SimpleTextSearch::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
std::string SimpleTextSearch::GetSearchValue() const { return m_searchValue; }
void SimpleTextSearch::SetSearchValue(const std::string& searchValue) { m_searchValue = searchValue; }
void SimpleTextSearch::SetSearchFilter(TableFilters::eTablesFilter searchFilter) { m_searchFilter = searchFilter; }
void SimpleTextSearch::SetSearchMode(SearchModes::eSearchMode searchMode) { m_searchMode = searchMode; }
bool SimpleTextSearch::GetPopulateGUIDs() const { return m_populateGUIDs; }
void SimpleTextSearch::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
void SimpleTextSearch::SetRecordFilter(SmartPtr<RecordFilter> recordFilter) { m_recordFilter = recordFilter; }
std::vector<SmartPtr<PartialTableReference>>& SimpleTextSearch::AccessRestrictToTables() { return m_restrictToTables; }
void SimpleTextSearch::AddRestrictToTables(SmartPtr<PartialTableReference> table)
{
    m_restrictToTables.push_back(table);
}
void SimpleTextSearch::SetRestrictToTables(const std::vector<SmartPtr<PartialTableReference>>& tables)
{
    m_restrictToTables = tables;
}

// ---------------------------------------------------------------- CriteriaSearch

CriteriaSearch::CriteriaSearch() = default;
CriteriaSearch::~CriteriaSearch() = default;

// Copies the criteria vector whole, keeping its order.
CriteriaSearch& CriteriaSearch::operator=(const CriteriaSearch& other)
{
    m_dbKey = other.m_dbKey;
    m_searchFilter = other.m_searchFilter;
    m_searchMode = other.m_searchMode;
    m_populateGUIDs = other.m_populateGUIDs;
    m_searchCriteria = other.m_searchCriteria;
    m_recordFilter = other.m_recordFilter;
    return *this;
}

// The criteria stand between the database key and the search filter.
void CriteriaSearch::CreateXMLNode(XmlNode<char>* element) const
{
    // The criteria are written as repeated sear:recordSearchCriterion elements directly under the
    // request, with no wrapper list element.
    MessageWriter(element)
        .Text("sear:dbKey", m_dbKey)
        .Items("sear:recordSearchCriterion", m_searchCriteria)
        .Enum("sear:searchFilter", m_searchFilter, TableFilters::ToString)
        .EnumIfGiven("sear:searchMode", m_searchMode, SearchModes::NotGiven, SearchModes::ToString)
        .Bool("sear:populateGUIDs", m_populateGUIDs)
        .Object("sear:recordFilter", m_recordFilter);
}

std::string CriteriaSearch::GetDBKey() const { return m_dbKey; }
void CriteriaSearch::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
TableFilters::eTablesFilter CriteriaSearch::GetSearchFilter() const { return m_searchFilter; }
void CriteriaSearch::SetSearchFilter(TableFilters::eTablesFilter searchFilter) { m_searchFilter = searchFilter; }
SearchModes::eSearchMode CriteriaSearch::GetSearchMode() const { return m_searchMode; }
void CriteriaSearch::SetSearchMode(SearchModes::eSearchMode searchMode) { m_searchMode = searchMode; }
bool CriteriaSearch::GetPopulateGUIDs() const { return m_populateGUIDs; }
void CriteriaSearch::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
std::vector<SmartPtr<RecordSearchCriterion>>& CriteriaSearch::AccessSearchCriterion() { return m_searchCriteria; }
void CriteriaSearch::AddSearchCriterion(const SmartPtr<RecordSearchCriterion>& criterion)
{
    // A null criterion is dropped here. AccessSearchCriterion hands out the vector itself and
    // skips this check.
    if (criterion)
        m_searchCriteria.push_back(criterion);
}
SmartPtr<RecordFilter> CriteriaSearch::GetRecordFilter() const { return m_recordFilter; }
void CriteriaSearch::SetRecordFilter(SmartPtr<RecordFilter> recordFilter) { m_recordFilter = recordFilter; }

// ---------------------------------------------------------------- RecordNameSearchRequest

RecordNameSearchRequest::RecordNameSearchRequest() = default;
RecordNameSearchRequest::~RecordNameSearchRequest() = default;

RecordNameSearchRequest& RecordNameSearchRequest::operator=(const RecordNameSearchRequest& other)
{
    m_table = other.m_table;
    m_recordName = other.m_recordName;
    m_filter = other.m_filter;
    m_populateGUIDs = other.m_populateGUIDs;
    m_searchFullNames = other.m_searchFullNames;
    m_searchShortNames = other.m_searchShortNames;
    m_caseSensitiveNames = other.m_caseSensitiveNames;
    return *this;
}

void RecordNameSearchRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // The table and record filter are written as objects and the record name as text, all before
    // the options element.
    w.Object("sear:table", m_table).Text("sear:recordName", m_recordName).Object("sear:recordFilter", m_filter);
    // The flags become attributes holding 1 or 0 on one sear:options child, which is created even
    // when every flag is false. With only populateGUIDs set, this gives sear:populateGUIDs="1",
    // sear:searchFullNames="0", sear:searchShortNames="0" and sear:caseSensitive="0". The
    // case-sensitivity flag's attribute is named caseSensitive.
    w.Child("sear:options")
        .AttrInt("sear:populateGUIDs", m_populateGUIDs ? 1 : 0)
        .AttrInt("sear:searchFullNames", m_searchFullNames ? 1 : 0)
        .AttrInt("sear:searchShortNames", m_searchShortNames ? 1 : 0)
        .AttrInt("sear:caseSensitive", m_caseSensitiveNames ? 1 : 0);
}

SmartPtr<TableReference> RecordNameSearchRequest::GetTable() const { return m_table; }
void RecordNameSearchRequest::SetTable(SmartPtr<TableReference> table) { m_table = table; }
std::string RecordNameSearchRequest::GetRecordName() const { return m_recordName; }
void RecordNameSearchRequest::SetRecordName(const std::string& recordName) { m_recordName = recordName; }
SmartPtr<RecordFilter> RecordNameSearchRequest::GetFilter() const { return m_filter; }
void RecordNameSearchRequest::SetFilter(SmartPtr<RecordFilter> filter) { m_filter = filter; }
bool RecordNameSearchRequest::GetPopulateGUIDs() const { return m_populateGUIDs; }
void RecordNameSearchRequest::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
bool RecordNameSearchRequest::GetSearchFullNames() const { return m_searchFullNames; }
void RecordNameSearchRequest::SetSearchFullNames(bool searchFullNames) { m_searchFullNames = searchFullNames; }
bool RecordNameSearchRequest::GetSearchShortNames() const { return m_searchShortNames; }
void RecordNameSearchRequest::SetSearchShortNames(bool searchShortNames) { m_searchShortNames = searchShortNames; }
bool RecordNameSearchRequest::GetCaseSensitiveNames() const { return m_caseSensitiveNames; }
void RecordNameSearchRequest::SetCaseSensitiveNames(bool caseSensitiveNames)
{
    m_caseSensitiveNames = caseSensitiveNames;
}

// ---------------------------------------------------------------- SearchResult

SearchResult::SearchResult() = default;

// The NamedRecord base constructor reads its own part of the node first. This body then takes the
// ranking from a "ranking" child's text, and the color and record type from the "color" and "type"
// attributes. These names carry no prefix, and all three values are kept as strings.
SearchResult::SearchResult(const XmlNode<char>* node) : NamedRecord(node)
{
    MessageReader(node).Text("ranking", &m_ranking).AttrText("color", &m_color).AttrText("type", &m_recordType);
}

SearchResult::~SearchResult() = default;

SmartPtr<SearchResult> SearchResult::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SearchResult>(node);
}

// Assigns the NamedRecord part first, then the three fields read from the node.
SearchResult& SearchResult::operator=(const SearchResult& other)
{
    NamedRecord::operator=(other);
    m_ranking = other.m_ranking;
    m_color = other.m_color;
    m_recordType = other.m_recordType;
    return *this;
}

// Returned by const reference, so the string stays valid only while this result lives.
const std::string& SearchResult::GetRanking() const { return m_ranking; }
const std::string& SearchResult::GetColor() const { return m_color; }
const std::string& SearchResult::GetRecordType() const { return m_recordType; }

// ---------------------------------------------------------------- SimpleTextSearchResponse

SimpleTextSearchResponse::SimpleTextSearchResponse() = default;

SimpleTextSearchResponse::SimpleTextSearchResponse(const XmlNode<char>* node)
{
    // Each item under "resultRecords" is stored as a SearchResult in m_searchResults.
    // m_serviceLayerResponse is not read from the node and stays unset until
    // SetServiceLayerResponse is called.
    MessageReader(node).Items("resultRecords", &m_searchResults);
}

SimpleTextSearchResponse::~SimpleTextSearchResponse() = default;

SmartPtr<SimpleTextSearchResponse> SimpleTextSearchResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SimpleTextSearchResponse>(node);
}

// Copies the result list and the service-layer response together.
SimpleTextSearchResponse& SimpleTextSearchResponse::operator=(const SimpleTextSearchResponse& other)
{
    m_searchResults = other.m_searchResults;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<SearchResult>>& SimpleTextSearchResponse::AccessSearchResults() { return m_searchResults; }
// Takes a non-const reference but only appends a copy of the SmartPtr, so the caller's handle is
// left as it was.
void SimpleTextSearchResponse::AddSearchResult(SmartPtr<SearchResult>& searchResult)
{
    m_searchResults.push_back(searchResult);
}
SmartPtr<ServiceLayerResponse> SimpleTextSearchResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void SimpleTextSearchResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
