/*
 * Implements the GetExporterParameters messages on top of MessageWriter and MessageReader. The
 * request serialises itself with one chained MessageWriter call. Each parsed type fills its fields
 * in its element constructor with one chained MessageReader call, and its static CreateOne hands
 * the element to MessageFactory. The element names passed to the reader follow the nesting
 * Records/Record, Attributes/Attribute, Parameters/Parameter, GraphDomains/GraphDomain,
 * ParameterDomains/ParameterDomain and Values/Value. The two tables in the anonymous namespace
 * give the text each enumerator has in the XML.
 */
#include "EngineeringParameters.h"

#include "hvxMessage.h"

namespace {

// Maps each data presence to its text in the attribute data. NotGiven has no entry, and it is the
// last argument passed with this table to AttrEnum.
const EnumText<AttributeExporterParameters::eDataPresence> kDataPresenceTexts[] = {
    {AttributeExporterParameters::Present, "Present"},
    {AttributeExporterParameters::NotApplicable, "NotApplicable"},
    {AttributeExporterParameters::Missing, "Missing"},
    {AttributeExporterParameters::DataIncompatibleWithConfiguration, "DataIncompatibleWithConfiguration"},
};

// These texts are lowercase, unlike the data presence texts. Here too NotGiven has no entry and is
// passed as the last argument to AttrEnum.
const EnumText<ExporterParameter::eUsage> kUsageTexts[] = {
    {ExporterParameter::Free, "free"},
    {ExporterParameter::Fixed, "fixed"},
    {ExporterParameter::Unused, "unused"},
};

}  // namespace

// ---------------------------------------------------------------- GetExporterParametersRequest

GetExporterParametersRequest::GetExporterParametersRequest() = default;
GetExporterParametersRequest::~GetExporterParametersRequest() = default;

// Assigns each of the four fields, and the record list is replaced whole rather than merged.
GetExporterParametersRequest& GetExporterParametersRequest::operator=(const GetExporterParametersRequest& other)
{
    m_records = other.m_records;
    m_exporterKey = other.m_exporterKey;
    m_unitConversionContext = other.m_unitConversionContext;
    m_populateGUIDs = other.m_populateGUIDs;
    return *this;
}

// The key and the context are capitalised in this request only.
void GetExporterParametersRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes, in this order, the record list as hbt:record items under hbt:recordReferences, the
    // key as text, the context as an object and the GUID flag as a bit. The record names carry the
    // hbt prefix and the rest the eng prefix.
    MessageWriter(element)
        .List("hbt:recordReferences", "hbt:record", m_records)
        .Text("eng:ExporterKey", m_exporterKey)
        .Object("eng:UnitConversionContext", m_unitConversionContext)
        .Bit("eng:populateGUIDs", m_populateGUIDs);
}

std::vector<SmartPtr<RecordReference>>& GetExporterParametersRequest::AccessRecords() { return m_records; }
void GetExporterParametersRequest::SetRecords(const std::vector<SmartPtr<RecordReference>>& records)
{
    m_records = records;
}
// Appends without looking for the same record already in the list, so a record can appear twice.
void GetExporterParametersRequest::AddRecord(const SmartPtr<RecordReference>& record) { m_records.push_back(record); }
std::string GetExporterParametersRequest::GetExporterKey() const { return m_exporterKey; }
void GetExporterParametersRequest::SetExporterKey(const std::string& exporterKey) { m_exporterKey = exporterKey; }
SmartPtr<UnitConversionContext> GetExporterParametersRequest::GetUnitConversionContext() const
{
    return m_unitConversionContext;
}
void GetExporterParametersRequest::SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext)
{
    m_unitConversionContext = unitConversionContext;
}
bool GetExporterParametersRequest::GetPopulateGUIDs() const { return m_populateGUIDs; }
void GetExporterParametersRequest::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }

// ---------------------------------------------------------------- ExporterParameter

ExporterParameter::ExporterParameter() = default;

// The base ParameterInformation first reads its own part of the same element. Then the attributes
// id and usage are read, with usage mapped through kUsageTexts.
ExporterParameter::ExporterParameter(const XmlNode<char>* node) : ParameterInformation(node)
{
    MessageReader(node).AttrText("id", &m_id).AttrEnum("usage", &m_usage, kUsageTexts, NotGiven);
}

ExporterParameter::~ExporterParameter() = default;

SmartPtr<ExporterParameter> ExporterParameter::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ExporterParameter>(node);
}

ExporterParameter& ExporterParameter::operator=(const ExporterParameter& other)
{
    // The base part is assigned first, so the inherited parameter information is copied along with
    // usage and id.
    ParameterInformation::operator=(other);
    m_usage = other.m_usage;
    m_id = other.m_id;
    return *this;
}

std::string ExporterParameter::GetId() const { return m_id; }
void ExporterParameter::SetId(const std::string& id) { m_id = id; }
ExporterParameter::eUsage ExporterParameter::GetUsage() const { return m_usage; }
void ExporterParameter::SetUsage(eUsage usage) { m_usage = usage; }

// ---------------------------------------------------------------- ParameterDomain

ParameterDomain::ParameterDomain() = default;

ParameterDomain::ParameterDomain(const XmlNode<char>* node)
{
    // Reads the Values list of Value items and the attributes interpolable and
    // exporterParameterId. Those two have no setters, so they come only from an element or from
    // assignment.
    MessageReader(node)
        .List("Values", "Value", &m_values)
        .AttrBool("interpolable", &m_interpolable)
        .AttrText("exporterParameterId", &m_exporterParameterId);
}

ParameterDomain::~ParameterDomain() = default;

SmartPtr<ParameterDomain> ParameterDomain::CreateOne(const XmlNode<char>* node)
{
    // Uses MessageFactory::CreateOne, whereas GraphDomain and RecordExporterParameters use
    // CreateAlways, which the header pairs with getting an object even for a null element.
    return MessageFactory::CreateOne<ParameterDomain>(node);
}

ParameterDomain& ParameterDomain::operator=(const ParameterDomain& other)
{
    m_values = other.m_values;
    m_interpolable = other.m_interpolable;
    m_exporterParameterId = other.m_exporterParameterId;
    return *this;
}

// Returned by reference, so values can be edited in place, while the other two fields are
// read-only here.
std::vector<SmartPtr<ParameterValue>>& ParameterDomain::GetValues() { return m_values; }
bool ParameterDomain::GetInterpolable() const { return m_interpolable; }
std::string ParameterDomain::GetExporterParameterId() const { return m_exporterParameterId; }

// ---------------------------------------------------------------- GraphDomain

GraphDomain::GraphDomain() = default;

GraphDomain::GraphDomain(const XmlNode<char>* node)
{
    // A graph domain holds nothing but this list, so reading the ParameterDomains/ParameterDomain
    // list is its whole parse.
    MessageReader(node).List("ParameterDomains", "ParameterDomain", &m_parameterDomains);
}

GraphDomain::~GraphDomain() = default;

SmartPtr<GraphDomain> GraphDomain::CreateOne(const XmlNode<char>* node)
{
    // CreateAlways, so a missing element still yields an object with an empty parameter domain
    // list.
    return MessageFactory::CreateAlways<GraphDomain>(node);
}

GraphDomain& GraphDomain::operator=(const GraphDomain& other)
{
    m_parameterDomains = other.m_parameterDomains;
    return *this;
}

std::vector<SmartPtr<ParameterDomain>>& GraphDomain::GetParameterDomains() { return m_parameterDomains; }

// ---------------------------------------------------------------- AttributeExporterParameters

AttributeExporterParameters::AttributeExporterParameters() = default;

AttributeExporterParameters::AttributeExporterParameters(const XmlNode<char>* node)
{
    // Reads the single Attribute child as one object, the Parameters and GraphDomains lists, and
    // the attribute data mapped through kDataPresenceTexts.
    MessageReader(node)
        .Object("Attribute", &m_attribute)
        .List("Parameters", "Parameter", &m_parameters)
        .List("GraphDomains", "GraphDomain", &m_graphDomains)
        .AttrEnum("data", &m_dataPresence, kDataPresenceTexts, NotGiven);
}

AttributeExporterParameters::~AttributeExporterParameters() = default;

SmartPtr<AttributeExporterParameters> AttributeExporterParameters::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeExporterParameters>(node);
}

AttributeExporterParameters& AttributeExporterParameters::operator=(const AttributeExporterParameters& other)
{
    m_attribute = other.m_attribute;
    m_parameters = other.m_parameters;
    m_graphDomains = other.m_graphDomains;
    m_dataPresence = other.m_dataPresence;
    return *this;
}

SmartPtr<NamedAttribute> AttributeExporterParameters::GetAttribute() const { return m_attribute; }
void AttributeExporterParameters::SetAttribute(SmartPtr<NamedAttribute> attribute) { m_attribute = attribute; }
std::vector<SmartPtr<ExporterParameter>>& AttributeExporterParameters::AccessParameters() { return m_parameters; }
void AttributeExporterParameters::SetParameters(const std::vector<SmartPtr<ExporterParameter>>& parameters)
{
    m_parameters = parameters;
}
// The parameter is taken by non-const reference but only appended to the list. The caller's
// SmartPtr is not changed, and the same rule holds for AddGraphDomain.
void AttributeExporterParameters::AddParameter(SmartPtr<ExporterParameter>& parameter)
{
    m_parameters.push_back(parameter);
}
std::vector<SmartPtr<GraphDomain>>& AttributeExporterParameters::AccessGraphDomains() { return m_graphDomains; }
void AttributeExporterParameters::SetGraphDomains(const std::vector<SmartPtr<GraphDomain>>& graphDomains)
{
    m_graphDomains = graphDomains;
}
void AttributeExporterParameters::AddGraphDomain(SmartPtr<GraphDomain>& graphDomain)
{
    m_graphDomains.push_back(graphDomain);
}
AttributeExporterParameters::eDataPresence AttributeExporterParameters::GetDataPresence() const
{
    return m_dataPresence;
}
void AttributeExporterParameters::SetDataPresence(eDataPresence dataPresence) { m_dataPresence = dataPresence; }

// ---------------------------------------------------------------- RecordExporterParameters

RecordExporterParameters::RecordExporterParameters() = default;

RecordExporterParameters::RecordExporterParameters(const XmlNode<char>* node)
{
    // Reads the Record child as one object and the Attributes list of Attribute items, one per
    // attribute of that record.
    MessageReader(node).Object("Record", &m_record).List("Attributes", "Attribute", &m_attributes);
}

RecordExporterParameters::~RecordExporterParameters() = default;

SmartPtr<RecordExporterParameters> RecordExporterParameters::CreateOne(const XmlNode<char>* node)
{
    // CreateAlways, as for GraphDomain, so a null element gives an object with no record and no
    // attributes.
    return MessageFactory::CreateAlways<RecordExporterParameters>(node);
}

RecordExporterParameters& RecordExporterParameters::operator=(const RecordExporterParameters& other)
{
    m_record = other.m_record;
    m_attributes = other.m_attributes;
    return *this;
}

SmartPtr<RecordReference> RecordExporterParameters::GetRecord() { return m_record; }
std::vector<SmartPtr<AttributeExporterParameters>>& RecordExporterParameters::AccessAttributes()
{
    return m_attributes;
}

// ---------------------------------------------------------------- GetExporterParametersResponse

GetExporterParametersResponse::GetExporterParametersResponse() = default;

GetExporterParametersResponse::GetExporterParametersResponse(const XmlNode<char>* node)
{
    // Reads only the Records list. m_serviceLayerResponse is not taken from the element and stays
    // unset until SetServiceLayerResponse is called.
    MessageReader(node).List("Records", "Record", &m_records);
}

GetExporterParametersResponse::~GetExporterParametersResponse() = default;

SmartPtr<GetExporterParametersResponse> GetExporterParametersResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetExporterParametersResponse>(node);
}

GetExporterParametersResponse& GetExporterParametersResponse::operator=(const GetExporterParametersResponse& other)
{
    m_records = other.m_records;
    return *this;
}

std::vector<SmartPtr<RecordExporterParameters>>& GetExporterParametersResponse::GetRecords() { return m_records; }
SmartPtr<ServiceLayerResponse> GetExporterParametersResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetExporterParametersResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
