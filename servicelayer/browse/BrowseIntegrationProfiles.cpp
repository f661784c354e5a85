/*
 * Implements the GetIntegrationProfiles request and the nested answer it gets back: a response
 * holding profile details, each holding databases, each holding tables. The request is written
 * through MessageWriter from a depth and a list of database keys. Each answer class fills its
 * fields from an XML node in a private constructor, which callers reach through CreateOne and the
 * friend MessageFactory. The depth converts to and from text through s_depths, which StaticInit
 * loads from kDepthTexts. StaticInit therefore has to run before a request is written or a depth
 * is parsed.
 */
#include "BrowseIntegrationProfiles.h"

#include "hvxMessage.h"

namespace {

// Pairs each depth value with the text used for the brow:Depth element. Only Depth::StaticInit
// reads this table, copying it into s_depths.
const EnumText<GetIntegrationProfiles::Depth::eDepth> kDepthTexts[] = {
    {GetIntegrationProfiles::Depth::Profiles, "Profiles"},
    {GetIntegrationProfiles::Depth::Databases, "Databases"},
    {GetIntegrationProfiles::Depth::Tables, "Tables"},
};

// Shared by ToString and FromString and filled at run time by Depth::StaticInit, so it stays empty
// until that call.
EnumTextMap<GetIntegrationProfiles::Depth::eDepth> s_depths;

}  // namespace

// ---------------------------------------------------------------- GetIntegrationProfiles

std::string GetIntegrationProfiles::Depth::ToString(eDepth depth) { return s_depths.ToString(depth, std::string()); }

GetIntegrationProfiles::Depth::eDepth GetIntegrationProfiles::Depth::FromString(const std::string& text)
{
    // An unknown text falls back to Profiles, which is also the value m_depth starts with, so a
    // bad text leaves the request as if no depth had been set.
    return s_depths.FromString(text, Profiles);
}

void GetIntegrationProfiles::Depth::StaticInit() { s_depths.StaticInit(kDepthTexts); }

// The depth map is the request's only static setup. Call this before the first ToString or
// FromString, directly or through CreateXMLNode.
void GetIntegrationProfiles::StaticInit() { Depth::StaticInit(); }

GetIntegrationProfiles::GetIntegrationProfiles() = default;
GetIntegrationProfiles::~GetIntegrationProfiles() = default;

// Copies both request fields; the database list is replaced as a whole, not merged with the keys
// already held.
GetIntegrationProfiles& GetIntegrationProfiles::operator=(const GetIntegrationProfiles& other)
{
    m_depth = other.m_depth;
    m_databases = other.m_databases;
    return *this;
}

// The depth element is written also when its text is empty.
void GetIntegrationProfiles::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes brow:Depth by converting m_depth through Depth::ToString, then each key of
    // m_databases as a brow:dbKey child of brow:Databases.
    MessageWriter(element)
        .Enum("brow:Depth", m_depth, Depth::ToString)
        .TextListIfAny("brow:Databases", "brow:dbKey", m_databases);
}

GetIntegrationProfiles::Depth::eDepth GetIntegrationProfiles::GetDepth() const { return m_depth; }
void GetIntegrationProfiles::SetDepth(Depth::eDepth depth) { m_depth = depth; }
// Returns the live vector, so a caller can edit or clear the keys that CreateXMLNode will later
// write.
std::vector<std::string>& GetIntegrationProfiles::AccessDatabases() { return m_databases; }
// Appends without checking for duplicates, so a key added twice is held twice.
void GetIntegrationProfiles::AddDatabase(const std::string& dbKey) { m_databases.push_back(dbKey); }

// ---------------------------------------------------------------- IntegrationTable

IntegrationTable::IntegrationTable() = default;

// TableDetail(node) reads the inherited table fields from the same node before this body adds
// DefaultSubset and DefaultLayout.
IntegrationTable::IntegrationTable(const XmlNode<char>* node) : TableDetail(node)
{
    MessageReader(node).Text("DefaultSubset", &m_defaultSubset).Text("DefaultLayout", &m_defaultLayout);
}

IntegrationTable::~IntegrationTable() = default;

// The node constructor is private, so this is how a table is built from XML; MessageFactory, a
// friend, is the one that calls it.
SmartPtr<IntegrationTable> IntegrationTable::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<IntegrationTable>(node);
}

// Assigns the TableDetail part first, then the two defaults, so a copy carries both the inherited
// and the added fields.
IntegrationTable& IntegrationTable::operator=(const IntegrationTable& other)
{
    TableDetail::operator=(other);
    m_defaultSubset = other.m_defaultSubset;
    m_defaultLayout = other.m_defaultLayout;
    return *this;
}

void IntegrationTable::CreateXMLNode(XmlNode<char>*) const {}

std::string IntegrationTable::GetDefaultSubset() const { return m_defaultSubset; }
std::string IntegrationTable::GetDefaultLayout() const { return m_defaultLayout; }

// ---------------------------------------------------------------- IntegrationDatabase

IntegrationDatabase::IntegrationDatabase() = default;

// DatabaseDetail(node) reads the inherited database fields. This body adds only the Table children
// of Tables, collected into m_integrationTables.
IntegrationDatabase::IntegrationDatabase(const XmlNode<char>* node) : DatabaseDetail(node)
{
    MessageReader(node).List("Tables", "Table", &m_integrationTables);
}

IntegrationDatabase::~IntegrationDatabase() = default;

SmartPtr<IntegrationDatabase> IntegrationDatabase::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<IntegrationDatabase>(node);
}

// Base part first, then the table list; a field added to this class must also be copied here.
IntegrationDatabase& IntegrationDatabase::operator=(const IntegrationDatabase& other)
{
    DatabaseDetail::operator=(other);
    m_integrationTables = other.m_integrationTables;
    return *this;
}

void IntegrationDatabase::CreateXMLNode(XmlNode<char>*) const {}

// Live vector: changes made through it show in the database itself.
std::vector<SmartPtr<IntegrationTable>>& IntegrationDatabase::AccessIntegrationTables() { return m_integrationTables; }

// ---------------------------------------------------------------- IntegrationProfileDetail

IntegrationProfileDetail::IntegrationProfileDetail() = default;

// Unlike the table and database, this class has no detail base, so every field comes from this one
// reader chain. The profile reference and the description are read as objects, the name and group
// name as text, and the databases as Database children of Databases.
IntegrationProfileDetail::IntegrationProfileDetail(const XmlNode<char>* node)
{
    MessageReader(node)
        .Object("Profile", &m_profile)
        .Text("Name", &m_name)
        .Text("GroupName", &m_groupName)
        .Object("Description", &m_description)
        .List("Databases", "Database", &m_integrationDatabases);
}

IntegrationProfileDetail::~IntegrationProfileDetail() = default;

SmartPtr<IntegrationProfileDetail> IntegrationProfileDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<IntegrationProfileDetail>(node);
}

// Copies all five fields, so a copy answers every getter the same way as its source.
IntegrationProfileDetail& IntegrationProfileDetail::operator=(const IntegrationProfileDetail& other)
{
    m_profile = other.m_profile;
    m_name = other.m_name;
    m_groupName = other.m_groupName;
    m_description = other.m_description;
    m_integrationDatabases = other.m_integrationDatabases;
    return *this;
}

void IntegrationProfileDetail::CreateXMLNode(XmlNode<char>*) const {}

SmartPtr<IntegrationProfileReference> IntegrationProfileDetail::GetProfile() const { return m_profile; }
std::string IntegrationProfileDetail::GetName() const { return m_name; }
std::string IntegrationProfileDetail::GetGroupName() const { return m_groupName; }
SmartPtr<RichText> IntegrationProfileDetail::GetDescription() const { return m_description; }
std::vector<SmartPtr<IntegrationDatabase>>& IntegrationProfileDetail::AccessIntegrationDatabases()
{
    return m_integrationDatabases;
}

// ---------------------------------------------------------------- GetIntegrationProfilesResponse

GetIntegrationProfilesResponse::GetIntegrationProfilesResponse() = default;

// Reads only the profile list. m_serviceLayerResponse is not part of the node and is left unset
// here until SetServiceLayerResponse is called.
GetIntegrationProfilesResponse::GetIntegrationProfilesResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("IntegrationProfileDetails", "IntegrationProfile", &m_profileDetails);
}

GetIntegrationProfilesResponse::~GetIntegrationProfilesResponse() = default;

SmartPtr<GetIntegrationProfilesResponse> GetIntegrationProfilesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetIntegrationProfilesResponse>(node);
}

// Copies the profile list and the service-layer response together, so a copy keeps whatever status
// was attached with SetServiceLayerResponse.
GetIntegrationProfilesResponse& GetIntegrationProfilesResponse::operator=(const GetIntegrationProfilesResponse& other)
{
    m_profileDetails = other.m_profileDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<IntegrationProfileDetail>>& GetIntegrationProfilesResponse::AccessProfileDetails()
{
    return m_profileDetails;
}
// Appends to the same vector that AccessProfileDetails returns, so a response can be assembled
// without parsing a node.
void GetIntegrationProfilesResponse::AddProfileDetail(SmartPtr<IntegrationProfileDetail> profileDetail)
{
    m_profileDetails.push_back(profileDetail);
}
SmartPtr<ServiceLayerResponse> GetIntegrationProfilesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetIntegrationProfilesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
