/*
 * Builds the requests that ask which exporters exist and reads the answers into exporter
 * descriptions. GetAvailableExportersRequest filters by package, model, database key, table,
 * version policy and applicability tag. ExportersForRecordsRequest asks the same question for a
 * list of records. Answers are read bottom-up: Exporter reads its own fields and its
 * ExporterTransforms, and ExporterPopulation adds a population state on top. ExportersForRecord
 * pairs one record with its ExporterPopulations, and the two responses hold lists of these. The
 * responses are created through MessageFactory, and none of them reads its service layer response
 * from the node.
 */
#include "EngineeringExporters.h"

#include "hvxMessage.h"

namespace {

// A policy outside the table is written as an empty element.
const EnumText<VersionPolicy::ePolicy> kVersionPolicyTexts[] = {
    {VersionPolicy::IncludeAll, "IncludeAll"},
    {VersionPolicy::LatestVersionPerName, "LatestVersionPerName"},
};

// NotGiven has no entry; ExporterPopulation passes it as the default when it reads
// populationState.
const EnumText<ExporterPopulation::ePopulationState> kPopulationStateTexts[] = {
    {ExporterPopulation::FullyPopulated, "FullyPopulated"},
    {ExporterPopulation::PartiallyPopulated, "PartiallyPopulated"},
};

}  // namespace

// ---------------------------------------------------------------- ExporterTransform

ExporterTransform::ExporterTransform() = default;

// Only the id attribute is read; the type is not taken from the node and changes only through
// SetType.
ExporterTransform::ExporterTransform(const XmlNode<char>* node)
{
    MessageReader(node).AttrText("id", &m_id);
}

ExporterTransform::ExporterTransform(const ExporterTransform& other) = default;
ExporterTransform::~ExporterTransform() = default;
ExporterTransform& ExporterTransform::operator=(const ExporterTransform& other) = default;

ExporterTransform::eType ExporterTransform::GetType() const { return m_type; }
void ExporterTransform::SetType(eType type) { m_type = type; }
std::string ExporterTransform::GetId() const { return m_id; }
void ExporterTransform::SetId(const std::string& id) { m_id = id; }

// ---------------------------------------------------------------- Exporter

Exporter::Exporter() = default;

// Key, package, model and description come from child elements. The transforms come from the
// transform items inside transforms. Name, version and validatedOK come from attributes of the
// exporter node itself.
Exporter::Exporter(const XmlNode<char>* node)
{
    MessageReader r(node);
    r.Text("key", &m_key).Text("package", &m_package).Text("model", &m_model).Text("description", &m_description);
    r.Child("transforms").Items("transform", &m_transforms);
    r.AttrText("name", &m_name).AttrInt("version", &m_version).AttrBool("validatedOK", &m_validatedOK);
}

Exporter::~Exporter() = default;

SmartPtr<Exporter> Exporter::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<Exporter>(node); }

// ExporterPopulation::operator= calls this for the shared fields before it copies its own
// population state.
Exporter& Exporter::operator=(const Exporter& other)
{
    m_key = other.m_key;
    m_package = other.m_package;
    m_model = other.m_model;
    m_description = other.m_description;
    m_transforms = other.m_transforms;
    m_name = other.m_name;
    m_version = other.m_version;
    m_validatedOK = other.m_validatedOK;
    return *this;
}

std::string Exporter::GetKey() const { return m_key; }
std::string Exporter::GetPackage() const { return m_package; }
std::string Exporter::GetModel() const { return m_model; }
std::string Exporter::GetDescription() const { return m_description; }
std::string Exporter::GetName() const { return m_name; }
int Exporter::GetVersion() const { return m_version; }
bool Exporter::GetValidatedOk() const { return m_validatedOK; }
// Despite its name, this returns the live vector, so changes through it alter this exporter.
std::vector<ExporterTransform>& Exporter::GetTransforms() { return m_transforms; }

// ---------------------------------------------------------------- ExporterPopulation

ExporterPopulation::ExporterPopulation() = default;

// The base constructor reads the shared exporter fields from the same node, so a population node
// carries everything an exporter node does, plus populationState.
ExporterPopulation::ExporterPopulation(const XmlNode<char>* node) : Exporter(node)
{
    MessageReader(node).Enum("populationState", &m_populationState, kPopulationStateTexts, NotGiven);
}

ExporterPopulation::~ExporterPopulation() = default;

SmartPtr<ExporterPopulation> ExporterPopulation::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ExporterPopulation>(node);
}

ExporterPopulation& ExporterPopulation::operator=(const ExporterPopulation& other)
{
    Exporter::operator=(other);
    m_populationState = other.m_populationState;
    return *this;
}

ExporterPopulation::ePopulationState ExporterPopulation::GetPopulationState() const { return m_populationState; }
void ExporterPopulation::SetPopulationState(ePopulationState populationState) { m_populationState = populationState; }

// ---------------------------------------------------------------- GetAvailableExportersRequest

GetAvailableExportersRequest::GetAvailableExportersRequest() = default;
GetAvailableExportersRequest::~GetAvailableExportersRequest() = default;

GetAvailableExportersRequest& GetAvailableExportersRequest::operator=(const GetAvailableExportersRequest& other)
{
    m_package = other.m_package;
    m_model = other.m_model;
    m_dbKey = other.m_dbKey;
    m_matchDb = other.m_matchDb;
    m_table = other.m_table;
    m_versionPolicy = other.m_versionPolicy;
    m_applicabilityTag = other.m_applicabilityTag;
    return *this;
}

// Package, model and dbKey are written only when non-empty. The table block is written only when a
// table is set, so m_matchDb on its own sends nothing. With a table, a true matchDb gives
// eng:table with eng:matchDatabase="true" and the table's content inside; a false one gives the
// table without the attribute.
void GetAvailableExportersRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    w.TextIfAny("eng:package", m_package).TextIfAny("eng:model", m_model).TextIfAny("eng:dbKey", m_dbKey);
    if (m_table) {
        // The flag is only ever sent as "true", on the table it qualifies.
        MessageWriter table = w.Child("eng:table");
        if (m_matchDb)
            table.AttrText("eng:matchDatabase", "true");
        // The table writes into the element only when the writer holds one.
        if (table)
            m_table->CreateXMLNode(table.Element());
    }
    // The version policy is left out when it is NotGiven, and the applicability tag when it is
    // empty; both come after the table.
    w.EnumIfGiven("eng:versionPolicy", m_versionPolicy, VersionPolicy::NotGiven, kVersionPolicyTexts)
        .TextIfAny("eng:applicabilityTag", m_applicabilityTag);
}

std::string GetAvailableExportersRequest::GetPackage() const { return m_package; }
void GetAvailableExportersRequest::SetPackage(const std::string& package) { m_package = package; }
std::string GetAvailableExportersRequest::GetModel() const { return m_model; }
void GetAvailableExportersRequest::SetModel(const std::string& model) { m_model = model; }
std::string GetAvailableExportersRequest::GetDbKey() const { return m_dbKey; }
void GetAvailableExportersRequest::SetDbKey(const std::string& dbKey) { m_dbKey = dbKey; }
bool GetAvailableExportersRequest::GetMatchDb() const { return m_matchDb; }
void GetAvailableExportersRequest::SetMatchDb(bool matchDb) { m_matchDb = matchDb; }
SmartPtr<PartialTableReference> GetAvailableExportersRequest::GetTable() const { return m_table; }
void GetAvailableExportersRequest::SetTable(SmartPtr<PartialTableReference> table) { m_table = table; }
VersionPolicy::ePolicy GetAvailableExportersRequest::GetVersionPolicy() const { return m_versionPolicy; }
void GetAvailableExportersRequest::SetVersionPolicy(VersionPolicy::ePolicy versionPolicy)
{
    m_versionPolicy = versionPolicy;
}
std::string GetAvailableExportersRequest::GetApplicabilityTag() const { return m_applicabilityTag; }
void GetAvailableExportersRequest::SetApplicabilityTag(const std::string& applicabilityTag)
{
    m_applicabilityTag = applicabilityTag;
}

// ---------------------------------------------------------------- GetAvailableExportersResponse

GetAvailableExportersResponse::GetAvailableExportersResponse() = default;

// Each exporter child becomes a plain Exporter, not an ExporterPopulation, so no population state
// is read here. The service layer response stays empty.
GetAvailableExportersResponse::GetAvailableExportersResponse(const XmlNode<char>* node)
{
    MessageReader(node).Items("exporter", &m_exporters);
}

GetAvailableExportersResponse::~GetAvailableExportersResponse() = default;

SmartPtr<GetAvailableExportersResponse> GetAvailableExportersResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetAvailableExportersResponse>(node);
}

GetAvailableExportersResponse& GetAvailableExportersResponse::operator=(const GetAvailableExportersResponse& other)
{
    m_exporters = other.m_exporters;
    return *this;
}

std::vector<SmartPtr<Exporter>>& GetAvailableExportersResponse::GetExporters() { return m_exporters; }
SmartPtr<ServiceLayerResponse> GetAvailableExportersResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetAvailableExportersResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- ExportersForRecordsRequest

ExportersForRecordsRequest::ExportersForRecordsRequest() = default;
ExportersForRecordsRequest::~ExportersForRecordsRequest() = default;

ExportersForRecordsRequest& ExportersForRecordsRequest::operator=(const ExportersForRecordsRequest& other)
{
    m_packageAndModelRequired = other.m_packageAndModelRequired;
    m_specificAttributeExportersOnly = other.m_specificAttributeExportersOnly;
    m_package = other.m_package;
    m_model = other.m_model;
    m_versionPolicy = other.m_versionPolicy;
    m_applicabilityTag = other.m_applicabilityTag;
    m_records = other.m_records;
    return *this;
}

// Writes the two flags first and the record list last. The version policy and applicability tag
// follow the same rules as in GetAvailableExportersRequest.
void ExportersForRecordsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .Bit("eng:packageAndModelRequired", m_packageAndModelRequired)
        .Bit("eng:specificAttributeExportersOnly", m_specificAttributeExportersOnly)
        .TextIfAny("eng:package", m_package)
        .TextIfAny("eng:model", m_model)
        .EnumIfGiven("eng:versionPolicy", m_versionPolicy, VersionPolicy::NotGiven, kVersionPolicyTexts)
        .TextIfAny("eng:applicabilityTag", m_applicabilityTag)
        .List("hbt:recordReferences", "hbt:record", m_records);
}

bool ExportersForRecordsRequest::GetPackageAndModelRequired() const { return m_packageAndModelRequired; }
void ExportersForRecordsRequest::SetPackageAndModelRequired(bool packageAndModelRequired)
{
    m_packageAndModelRequired = packageAndModelRequired;
}
bool ExportersForRecordsRequest::GetSpecificAttributeExportersOnly() const { return m_specificAttributeExportersOnly; }
void ExportersForRecordsRequest::SetSpecificAttributeExportersOnly(bool specificAttributeExportersOnly)
{
    m_specificAttributeExportersOnly = specificAttributeExportersOnly;
}
std::string ExportersForRecordsRequest::GetPackage() const { return m_package; }
void ExportersForRecordsRequest::SetPackage(const std::string& package) { m_package = package; }
std::string ExportersForRecordsRequest::GetModel() const { return m_model; }
void ExportersForRecordsRequest::SetModel(const std::string& model) { m_model = model; }
VersionPolicy::ePolicy ExportersForRecordsRequest::GetVersionPolicy() const { return m_versionPolicy; }
void ExportersForRecordsRequest::SetVersionPolicy(VersionPolicy::ePolicy versionPolicy)
{
    m_versionPolicy = versionPolicy;
}
std::string ExportersForRecordsRequest::GetApplicabilityTag() const { return m_applicabilityTag; }
void ExportersForRecordsRequest::SetApplicabilityTag(const std::string& applicabilityTag)
{
    m_applicabilityTag = applicabilityTag;
}
// Returns the live vector, which CreateXMLNode writes as it stands.
std::vector<SmartPtr<RecordReference>>& ExportersForRecordsRequest::AccessRecords() { return m_records; }
void ExportersForRecordsRequest::SetRecords(const std::vector<SmartPtr<RecordReference>>& records)
{
    m_records = records;
}
void ExportersForRecordsRequest::AddRecord(SmartPtr<RecordReference> record) { m_records.push_back(record); }

// ---------------------------------------------------------------- ExportersForRecord

ExportersForRecord::ExportersForRecord() = default;

// Reads one record reference and its exporters list. Each exporter item becomes an
// ExporterPopulation, so every entry carries a population state on top of the exporter fields.
ExportersForRecord::ExportersForRecord(const XmlNode<char>* node)
{
    MessageReader(node).Object("record", &m_record).List("exporters", "exporter", &m_exporters);
}

ExportersForRecord::~ExportersForRecord() = default;

// Uses CreateAlways, where the other readers here use CreateOne.
SmartPtr<ExportersForRecord> ExportersForRecord::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateAlways<ExportersForRecord>(node);
}

ExportersForRecord& ExportersForRecord::operator=(const ExportersForRecord& other)
{
    m_record = other.m_record;
    m_exporters = other.m_exporters;
    return *this;
}

SmartPtr<RecordReference> ExportersForRecord::GetRecord() const { return m_record; }
std::vector<SmartPtr<ExporterPopulation>>& ExportersForRecord::GetExporters() { return m_exporters; }

// ---------------------------------------------------------------- ExportersForRecordsResponse

ExportersForRecordsResponse::ExportersForRecordsResponse() = default;

// Each record child under records becomes one ExportersForRecord, pairing a record with the
// exporters found for it.
ExportersForRecordsResponse::ExportersForRecordsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("records", "record", &m_records);
}

ExportersForRecordsResponse::~ExportersForRecordsResponse() = default;

SmartPtr<ExportersForRecordsResponse> ExportersForRecordsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ExportersForRecordsResponse>(node);
}

ExportersForRecordsResponse& ExportersForRecordsResponse::operator=(const ExportersForRecordsResponse& other)
{
    m_records = other.m_records;
    return *this;
}

std::vector<SmartPtr<ExportersForRecord>>& ExportersForRecordsResponse::GetRecords() { return m_records; }
SmartPtr<ServiceLayerResponse> ExportersForRecordsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void ExportersForRecordsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
