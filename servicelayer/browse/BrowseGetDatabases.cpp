/*
 * Implements the GetTables request and the Browse reply classes declared with it. GetTables writes
 * its fields to an XML element through a chained MessageWriter. Each reply class fills its members
 * in its node constructor with MessageReader or ReadMembers, and its CreateOne passes the node to
 * MessageFactory. Enum values travel as text: table filters through TableFilters::ToString and
 * FromString, attribute selectors through the file-local kAttributeSelectorTexts table. The copy
 * operators assign member by member, so a field added to any class must also be added to its
 * operator=.
 */
#include "BrowseGetDatabases.h"

#include "hvxMessage.h"

namespace {

// Pairs each of the three eAttributeSelector values with the text that CreateXMLNode writes for
// it; the anonymous namespace keeps the table private to this file.
const EnumText<GetTables::eAttributeSelector> kAttributeSelectorTexts[] = {
    {GetTables::NonMetaAttributes, "NonMetaAttributes"},
    {GetTables::MetaAttributes, "MetaAttributes"},
    {GetTables::StandardAttributes, "StandardAttributes"},
};

}  // namespace

// ---------------------------------------------------------------- GetTables

GetTables::GetTables() = default;
GetTables::~GetTables() = default;

// Copies only the three request fields; a user-written copy assignment does not assign the
// IRequest base part, so the target keeps its own base state.
GetTables& GetTables::operator=(const GetTables& other)
{
    m_dbKey = other.m_dbKey;
    m_tableFilter = other.m_tableFilter;
    m_attributeSelectors = other.m_attributeSelectors;
    return *this;
}

void GetTables::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes dbKey, then the filter with NoFilter passed as its not-given value, then the
    // selectors under a brow:attributeSelectors wrapper with one brow:attributeSelector per entry,
    // named from kAttributeSelectorTexts; for example, selectors {MetaAttributes,
    // StandardAttributes} give the items MetaAttributes and StandardAttributes.
    MessageWriter(element)
        .Text("brow:dbKey", m_dbKey)
        .EnumIfGiven("brow:tableFilter", m_tableFilter, TableFilters::NoFilter, TableFilters::ToString)
        .EnumListIfAny("brow:attributeSelectors", "brow:attributeSelector", m_attributeSelectors,
                       kAttributeSelectorTexts);
}

std::string GetTables::GetDBKey() const { return m_dbKey; }
void GetTables::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
TableFilters::eTablesFilter GetTables::GetTableFilter() const { return m_tableFilter; }
void GetTables::SetTableFilter(TableFilters::eTablesFilter tableFilter) { m_tableFilter = tableFilter; }
// Appends without checking for duplicates, so the same selector can appear in the vector more than
// once.
void GetTables::AddAttributeSelector(eAttributeSelector selector) { m_attributeSelectors.push_back(selector); }
void GetTables::SetAttributeSelectors(const std::vector<eAttributeSelector>& selectors)
{
    m_attributeSelectors = selectors;
}
std::vector<GetTables::eAttributeSelector>& GetTables::AccessAttributeSelectors() { return m_attributeSelectors; }

// ---------------------------------------------------------------- TableDetail

TableDetail::TableDetail() = default;

TableDetail::TableDetail(const XmlNode<char>* node)
{
    // Reads unprefixed child names: a table object, two lists whose items are both called
    // attribute but sit under different wrappers, and a tableFilters child that the lambda
    // handles.
    ReadMembers(node,
                Member::Object("table", &m_tableReference),
                Member::List("attributeReferences", "attribute", &m_attributeReferences),
                Member::List("standardAttributeReferences", "attribute", &m_standardAttributeReferences),
                Member::Child("tableFilters", [this](const MessageReader& filters) {
                    // Converts each tableFilter item's text with TableFilters::FromString and
                    // appends it to m_tableFilters; the lambda captures this, so it writes only
                    // into the object being built.
                    filters.EnumItems("tableFilter", &m_tableFilters, TableFilters::FromString);
                }));
}

TableDetail::~TableDetail() = default;

SmartPtr<TableDetail> TableDetail::CreateOne(const XmlNode<char>* node)
{
    // MessageFactory is a friend, so it can reach the protected node constructor that this static
    // method passes the element to.
    return MessageFactory::CreateOne<TableDetail>(node);
}

// Copies all four members, including the standard references and filters that CreateXMLNode does
// not write.
TableDetail& TableDetail::operator=(const TableDetail& other)
{
    m_tableReference = other.m_tableReference;
    m_attributeReferences = other.m_attributeReferences;
    m_standardAttributeReferences = other.m_standardAttributeReferences;
    m_tableFilters = other.m_tableFilters;
    return *this;
}

void TableDetail::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes the table and the plain attribute references under the hbt: prefix; standard
    // attribute references and table filters are not written to the element.
    MessageWriter(element)
        .Object("hbt:table", m_tableReference)
        .List("hbt:attributeReferences", "hbt:attribute", m_attributeReferences);
}

SmartPtr<TableReference> TableDetail::GetTableReference() const { return m_tableReference; }
void TableDetail::SetTableReference(const SmartPtr<TableReference>& tableReference)
{
    m_tableReference = tableReference;
}
std::vector<SmartPtr<AttributeReference>>& TableDetail::AccessAttributeReferences() { return m_attributeReferences; }
// Appends to the plain references only; the standard list is reached through
// AccessStandardAttributeReferences.
void TableDetail::AddAttributeReferences(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}
std::vector<SmartPtr<AttributeReference>>& TableDetail::AccessStandardAttributeReferences()
{
    return m_standardAttributeReferences;
}
std::vector<TableFilters::eTablesFilter>& TableDetail::AccessTableFilters() { return m_tableFilters; }

// ---------------------------------------------------------------- GetTablesResponse

GetTablesResponse::GetTablesResponse() = default;

GetTablesResponse::GetTablesResponse(const XmlNode<char>* node)
{
    // Reads each table item under tableDetails into m_tableDetails; the service layer response is
    // not read here.
    MessageReader(node).List("tableDetails", "table", &m_tableDetails);
}

GetTablesResponse::~GetTablesResponse() = default;

SmartPtr<GetTablesResponse> GetTablesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetTablesResponse>(node);
}

GetTablesResponse& GetTablesResponse::operator=(const GetTablesResponse& other)
{
    // Unlike GetAttributeDetailsResponse, copies the service layer response along with the
    // details.
    m_tableDetails = other.m_tableDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<TableDetail>>& GetTablesResponse::AccessTableDetails() { return m_tableDetails; }
void GetTablesResponse::AddTableDetail(SmartPtr<TableDetail> tableDetail) { m_tableDetails.push_back(tableDetail); }
SmartPtr<ServiceLayerResponse> GetTablesResponse::GetServiceLayerResponse() const { return m_serviceLayerResponse; }
void GetTablesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetDatabasesResponse

GetDatabasesResponse::GetDatabasesResponse() = default;

GetDatabasesResponse::GetDatabasesResponse(const XmlNode<char>* node)
{
    // Reads the database items under databaseDetails as KXDatabase objects, not as the
    // DatabaseDetail class below.
    MessageReader(node).List("databaseDetails", "database", &m_databases);
}

GetDatabasesResponse::~GetDatabasesResponse() = default;

SmartPtr<GetDatabasesResponse> GetDatabasesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetDatabasesResponse>(node);
}

GetDatabasesResponse& GetDatabasesResponse::operator=(const GetDatabasesResponse& other)
{
    m_databases = other.m_databases;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<KXDatabase>>& GetDatabasesResponse::AccessDatabases() { return m_databases; }
void GetDatabasesResponse::AddDatabase(const SmartPtr<KXDatabase>& database) { m_databases.push_back(database); }
SmartPtr<ServiceLayerResponse> GetDatabasesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetDatabasesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- DatabaseDetail

DatabaseDetail::DatabaseDetail() = default;

DatabaseDetail::DatabaseDetail(const XmlNode<char>* node)
{
    MessageReader(node)
        .Text("dbKey", &m_dbKey)
        .Text("volumeName", &m_volumeName)
        .Text("company", &m_company)
        .Text("author", &m_author);
}

DatabaseDetail::~DatabaseDetail() = default;

SmartPtr<DatabaseDetail> DatabaseDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<DatabaseDetail>(node);
}

DatabaseDetail& DatabaseDetail::operator=(const DatabaseDetail& other)
{
    m_dbKey = other.m_dbKey;
    m_volumeName = other.m_volumeName;
    m_company = other.m_company;
    m_author = other.m_author;
    return *this;
}

// Leaves the element untouched; the parameter is unnamed because it is never used.
void DatabaseDetail::CreateXMLNode(XmlNode<char>*) const {}

std::string DatabaseDetail::GetDBKey() const { return m_dbKey; }
std::string DatabaseDetail::GetVolumeName() const { return m_volumeName; }
std::string DatabaseDetail::GetCompany() const { return m_company; }
std::string DatabaseDetail::GetAuthor() const { return m_author; }

// ---------------------------------------------------------------- RevisionInfo

RevisionInfo::RevisionInfo() = default;

RevisionInfo::RevisionInfo(const XmlNode<char>* node)
{
    // updateCount is read as an int, and the other four fields as plain text.
    MessageReader(node)
        .Text("modified", &m_modified)
        .Text("modifiedUser", &m_modifiedUser)
        .Text("created", &m_created)
        .Text("createdUser", &m_createdUser)
        .Int("updateCount", &m_updateCount);
}

RevisionInfo::~RevisionInfo() = default;

SmartPtr<RevisionInfo> RevisionInfo::CreateOne(const XmlNode<char>* node)
{
    // Uses CreateAlways where the other classes use CreateOne, so callers get a RevisionInfo they
    // can read without a null check even when the element is absent.
    return MessageFactory::CreateAlways<RevisionInfo>(node);
}

RevisionInfo& RevisionInfo::operator=(const RevisionInfo& other)
{
    m_modified = other.m_modified;
    m_modifiedUser = other.m_modifiedUser;
    m_created = other.m_created;
    m_createdUser = other.m_createdUser;
    m_updateCount = other.m_updateCount;
    return *this;
}

std::string RevisionInfo::GetModified() const { return m_modified; }
std::string RevisionInfo::GetModifiedUser() const { return m_modifiedUser; }
std::string RevisionInfo::GetCreated() const { return m_created; }
std::string RevisionInfo::GetCreatedUser() const { return m_createdUser; }
int RevisionInfo::GetUpdateCount() const { return m_updateCount; }
