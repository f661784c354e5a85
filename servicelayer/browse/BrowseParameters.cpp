/*
 * Implements the parameter messages: the ParameterDetail description with its named values, three
 * requests that ask for parameters, and their three answers. Requests are filled through setters
 * and written with MessageWriter in CreateXMLNode. Answers and details are filled from XML by
 * private node constructors, reached through CreateOne and the friend MessageFactory. All three
 * answers read their list through ReadParameterDetails, so they share one element layout. Scale
 * type, interpolation and parameter type texts become enum values through three maps that
 * ParameterDetail::StaticInit loads from the tables below. Only FromString exists for them, since
 * these enums are only read.
 */
#include "BrowseParameters.h"

#include "hvxMessage.h"

namespace {

// Each table pairs every enumerator with its element text. A text missing from a table can never
// be parsed and lands on that enum's fallback in FromString.
const EnumText<ParameterDetail::ScaleType::eScaleType> kScaleTypeTexts[] = {
    {ParameterDetail::ScaleType::NotSet, "NotSet"},
    {ParameterDetail::ScaleType::Linear, "Linear"},
    {ParameterDetail::ScaleType::Log, "Log"},
};

const EnumText<ParameterDetail::Interpolation::eInterpolation> kInterpolationTexts[] = {
    {ParameterDetail::Interpolation::None, "None"},
    {ParameterDetail::Interpolation::Linear, "Linear"},
    {ParameterDetail::Interpolation::CubicSpline, "CubicSpline"},
};

const EnumText<ParameterDetail::ParameterType::eParameterType> kParameterTypeTexts[] = {
    {ParameterDetail::ParameterType::NumericUnrestricted, "NumericUnrestricted"},
    {ParameterDetail::ParameterType::NumericRestricted, "NumericRestricted"},
    {ParameterDetail::ParameterType::Discrete, "Discrete"},
};

// One map per enumeration. Each is empty until ParameterDetail::StaticInit, or the matching nested
// StaticInit, loads its table.
EnumTextMap<ParameterDetail::ScaleType::eScaleType> s_scaleTypes;
EnumTextMap<ParameterDetail::Interpolation::eInterpolation> s_interpolations;
EnumTextMap<ParameterDetail::ParameterType::eParameterType> s_parameterTypes;

// Every answer of the three parameter operations lists its details the same way.
void ReadParameterDetails(const XmlNode<char>* node, std::vector<SmartPtr<ParameterDetail>>* details)
{
    // Fills details from the parameterDetail children of parameterDetails. The three response
    // constructors all pass their own m_parameterDetails here, so changing these names changes all
    // three answers at once.
    MessageReader(node).List("parameterDetails", "parameterDetail", details);
}

}  // namespace

// ---------------------------------------------------------------- KXParameterValue

KXParameterValue::KXParameterValue() = default;

// The node holds value, valueName and revisionInfo directly. Unlike ParameterDetail, there is no
// nested element and no base class to read.
KXParameterValue::KXParameterValue(const XmlNode<char>* node)
{
    MessageReader(node)
        .Double("value", &m_value)
        .Text("valueName", &m_valueName)
        .Object("revisionInfo", &m_revisionInfo);
}

KXParameterValue::~KXParameterValue() = default;

SmartPtr<KXParameterValue> KXParameterValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<KXParameterValue>(node);
}

KXParameterValue& KXParameterValue::operator=(const KXParameterValue& other)
{
    m_value = other.m_value;
    m_valueName = other.m_valueName;
    m_revisionInfo = other.m_revisionInfo;
    return *this;
}

double KXParameterValue::GetValue() const { return m_value; }
// The setters let a value be built by hand as well as read from XML.
void KXParameterValue::SetValue(double value) { m_value = value; }
std::string KXParameterValue::GetValueName() const { return m_valueName; }
void KXParameterValue::SetValueName(const std::string& valueName) { m_valueName = valueName; }
SmartPtr<RevisionInfo> KXParameterValue::GetRevisionInfo() const { return m_revisionInfo; }
void KXParameterValue::SetRevisionInfo(SmartPtr<RevisionInfo> revisionInfo) { m_revisionInfo = revisionInfo; }

// ---------------------------------------------------------------- ParameterDetail

ParameterDetail::ScaleType::eScaleType ParameterDetail::ScaleType::FromString(const std::string& text)
{
    // An unknown text gives NotSet, which is also what m_scaleType starts with, so a bad text
    // reads the same as a scale type never set.
    return s_scaleTypes.FromString(text, NotSet);
}
void ParameterDetail::ScaleType::StaticInit() { s_scaleTypes.StaticInit(kScaleTypeTexts); }

ParameterDetail::Interpolation::eInterpolation ParameterDetail::Interpolation::FromString(const std::string& text)
{
    // An unknown text gives None, the same value m_interpolationType starts with.
    return s_interpolations.FromString(text, None);
}
void ParameterDetail::Interpolation::StaticInit() { s_interpolations.StaticInit(kInterpolationTexts); }

ParameterDetail::ParameterType::eParameterType ParameterDetail::ParameterType::FromString(const std::string& text)
{
    // An unknown text gives NumericUnrestricted, the same value m_parameterType starts with.
    return s_parameterTypes.FromString(text, NumericUnrestricted);
}
void ParameterDetail::ParameterType::StaticInit() { s_parameterTypes.StaticInit(kParameterTypeTexts); }

void ParameterDetail::StaticInit()
{
    // This must run before the first answer with parameter details is parsed, because the node
    // constructor below converts every enum text through these maps.
    ScaleType::StaticInit();
    Interpolation::StaticInit();
    ParameterType::StaticInit();
}

ParameterDetail::ParameterDetail() = default;

// ParameterInformation(node) reads the inherited fields from the same node before this body reads
// the rest.
ParameterDetail::ParameterDetail(const XmlNode<char>* node) : ParameterInformation(node)
{
    // The reader is kept in r because two chains use it: the first reads elements directly under
    // node, the second goes into appliesTo.
    MessageReader r(node);
    // The interpolationMethod element fills m_interpolationType. Each enum text passes through the
    // FromString of its own nested class, so an unknown text gives that enum's fallback.
    r.Object("defaultValue", &m_defaultValue)
        .Enum("scaleType", &m_scaleType, ScaleType::FromString)
        .Enum("interpolationMethod", &m_interpolationType, Interpolation::FromString)
        .Enum("parameterType", &m_parameterType, ParameterType::FromString)
        .Object("revisionInfo", &m_revisionInfo)
        .Object("helpInfo", &m_helpInfo)
        .List("parameterValues", "parameterValue", &m_parameterValues);
    // attributeReference, recordReference and order are read inside appliesTo, not at the top of
    // node. An order element placed directly under node would not reach m_order.
    r.Child("appliesTo")
        .Object("attributeReference", &m_appliesToAttribute)
        .Object("recordReference", &m_appliesToRecord)
        .Int("order", &m_order);
}

ParameterDetail::~ParameterDetail() = default;

SmartPtr<ParameterDetail> ParameterDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterDetail>(node);
}

ParameterDetail& ParameterDetail::operator=(const ParameterDetail& other)
{
    // Assigns the ParameterInformation part, then each of the ten fields declared here. A field
    // added to the class has to be added here too, or copies will lose it.
    ParameterInformation::operator=(other);
    m_defaultValue = other.m_defaultValue;
    m_scaleType = other.m_scaleType;
    m_interpolationType = other.m_interpolationType;
    m_parameterType = other.m_parameterType;
    m_revisionInfo = other.m_revisionInfo;
    m_helpInfo = other.m_helpInfo;
    m_parameterValues = other.m_parameterValues;
    m_appliesToAttribute = other.m_appliesToAttribute;
    m_appliesToRecord = other.m_appliesToRecord;
    m_order = other.m_order;
    return *this;
}

void ParameterDetail::CreateXMLNode(XmlNode<char>*) {}

SmartPtr<KXParameterValue> ParameterDetail::GetDefaultValue() const { return m_defaultValue; }
ParameterDetail::ScaleType::eScaleType ParameterDetail::GetScaleType() const { return m_scaleType; }
ParameterDetail::Interpolation::eInterpolation ParameterDetail::GetInterpolationType() const
{
    return m_interpolationType;
}
ParameterDetail::ParameterType::eParameterType ParameterDetail::GetParameterType() const { return m_parameterType; }
SmartPtr<RevisionInfo> ParameterDetail::GetRevisionInfo() const { return m_revisionInfo; }
SmartPtr<HelpInfo> ParameterDetail::GetHelpInfo() const { return m_helpInfo; }
// Returns the vector by value, so the caller gets its own list. Adding or removing entries there
// leaves the detail unchanged, unlike the Access methods of the response classes.
std::vector<SmartPtr<KXParameterValue>> ParameterDetail::GetParameterValues() const { return m_parameterValues; }
SmartPtr<AttributeReference> ParameterDetail::GetAppliesToAttribute() const { return m_appliesToAttribute; }
SmartPtr<RecordReference> ParameterDetail::GetAppliesToRecord() const { return m_appliesToRecord; }
int ParameterDetail::GetOrder() const { return m_order; }

// ---------------------------------------------------------------- GetAttributeParametersRequest

GetAttributeParametersRequest::GetAttributeParametersRequest() = default;
GetAttributeParametersRequest::~GetAttributeParametersRequest() = default;

GetAttributeParametersRequest& GetAttributeParametersRequest::operator=(const GetAttributeParametersRequest& other)
{
    m_attributeReferences = other.m_attributeReferences;
    return *this;
}

void GetAttributeParametersRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Each reference is written as an hbt:attribute child of hbt:attributeReferences. These use
    // the hbt prefix, while the database request below writes its own fields under brow.
    MessageWriter(element).List("hbt:attributeReferences", "hbt:attribute", m_attributeReferences);
}

std::vector<SmartPtr<AttributeReference>>& GetAttributeParametersRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
// Appends with no duplicate check; the vector keeps the order of the calls.
void GetAttributeParametersRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}

// ---------------------------------------------------------------- GetAttributeParametersResponse

GetAttributeParametersResponse::GetAttributeParametersResponse() = default;

GetAttributeParametersResponse::GetAttributeParametersResponse(const XmlNode<char>* node)
{
    // Only the details come from the node; m_serviceLayerResponse is set apart from parsing.
    ReadParameterDetails(node, &m_parameterDetails);
}

GetAttributeParametersResponse::~GetAttributeParametersResponse() = default;

SmartPtr<GetAttributeParametersResponse> GetAttributeParametersResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetAttributeParametersResponse>(node);
}

// Copies the details and the service-layer response together.
GetAttributeParametersResponse& GetAttributeParametersResponse::operator=(const GetAttributeParametersResponse& other)
{
    m_parameterDetails = other.m_parameterDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// Returns the live list, so a caller can sort or filter the parsed details in place.
std::vector<SmartPtr<ParameterDetail>>& GetAttributeParametersResponse::AccessAttributeParameters()
{
    return m_parameterDetails;
}
SmartPtr<ServiceLayerResponse> GetAttributeParametersResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetAttributeParametersResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetParameterDetailsRequest

GetParameterDetailsRequest::GetParameterDetailsRequest() = default;
GetParameterDetailsRequest::~GetParameterDetailsRequest() = default;

GetParameterDetailsRequest& GetParameterDetailsRequest::operator=(const GetParameterDetailsRequest& other)
{
    m_parameterReferences = other.m_parameterReferences;
    m_functionalAttribute = other.m_functionalAttribute;
    m_recordReference = other.m_recordReference;
    return *this;
}

void GetParameterDetailsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Parameter references use the hbt prefix, while the functional attribute and the record
    // reference use brow. Both objects are written after the list.
    MessageWriter(element)
        .List("hbt:parameterReferences", "hbt:parameter", m_parameterReferences)
        .Object("brow:functionalAttribute", m_functionalAttribute)
        .Object("brow:recordReference", m_recordReference);
}

std::vector<SmartPtr<ParameterReference>>& GetParameterDetailsRequest::AccessParameterReferences()
{
    return m_parameterReferences;
}
// Appends to the list that SetParameterReferences would replace.
void GetParameterDetailsRequest::AddParameterReference(SmartPtr<ParameterReference> parameterReference)
{
    m_parameterReferences.push_back(parameterReference);
}
void GetParameterDetailsRequest::SetParameterReferences(
    const std::vector<SmartPtr<ParameterReference>>& parameterReferences)
{
    // Replaces the whole list, discarding any references added earlier with AddParameterReference.
    m_parameterReferences = parameterReferences;
}
SmartPtr<AttributeReference> GetParameterDetailsRequest::GetFunctionalAttribute() const
{
    return m_functionalAttribute;
}
void GetParameterDetailsRequest::SetFunctionalAttribute(SmartPtr<AttributeReference> functionalAttribute)
{
    m_functionalAttribute = functionalAttribute;
}
SmartPtr<RecordReference> GetParameterDetailsRequest::GetRecordReference() const { return m_recordReference; }
void GetParameterDetailsRequest::SetRecordReference(SmartPtr<RecordReference> recordReference)
{
    m_recordReference = recordReference;
}

// ---------------------------------------------------------------- GetParameterDetailsResponse

GetParameterDetailsResponse::GetParameterDetailsResponse() = default;

GetParameterDetailsResponse::GetParameterDetailsResponse(const XmlNode<char>* node)
{
    // Same list layout as the other two answers, read through ReadParameterDetails.
    ReadParameterDetails(node, &m_parameterDetails);
}

GetParameterDetailsResponse::~GetParameterDetailsResponse() = default;

SmartPtr<GetParameterDetailsResponse> GetParameterDetailsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetParameterDetailsResponse>(node);
}

GetParameterDetailsResponse& GetParameterDetailsResponse::operator=(const GetParameterDetailsResponse& other)
{
    m_parameterDetails = other.m_parameterDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// Named like the attribute-parameters accessor, but returns this response's own details.
std::vector<SmartPtr<ParameterDetail>>& GetParameterDetailsResponse::AccessAttributeParameters()
{
    return m_parameterDetails;
}
SmartPtr<ServiceLayerResponse> GetParameterDetailsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetParameterDetailsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetDatabaseParameters

GetDatabaseParameters::GetDatabaseParameters() = default;
GetDatabaseParameters::~GetDatabaseParameters() = default;

GetDatabaseParameters& GetDatabaseParameters::operator=(const GetDatabaseParameters& other)
{
    // Copies the key and both flags.
    m_dbKey = other.m_dbKey;
    m_requireStandardNames = other.m_requireStandardNames;
    m_useStandardNamesWherePossible = other.m_useStandardNamesWherePossible;
    return *this;
}

void GetDatabaseParameters::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes the database key, then the two flags in this order, all under the brow prefix; both
    // flags start false.
    MessageWriter(element)
        .Text("brow:dbKey", m_dbKey)
        .Bit("brow:requireStandardNames", m_requireStandardNames)
        .Bit("brow:useStandardNamesWherePossible", m_useStandardNamesWherePossible);
}

std::string GetDatabaseParameters::GetDBKey() const { return m_dbKey; }
void GetDatabaseParameters::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
bool GetDatabaseParameters::GetRequireStandardNames() const { return m_requireStandardNames; }
void GetDatabaseParameters::SetRequireStandardNames(bool requireStandardNames)
{
    m_requireStandardNames = requireStandardNames;
}
bool GetDatabaseParameters::GetUseStandardNamesWherePossible() const { return m_useStandardNamesWherePossible; }
void GetDatabaseParameters::SetUseStandardNamesWherePossible(bool useStandardNamesWherePossible)
{
    m_useStandardNamesWherePossible = useStandardNamesWherePossible;
}

// ---------------------------------------------------------------- GetDatabaseParametersResponse

GetDatabaseParametersResponse::GetDatabaseParametersResponse() = default;

GetDatabaseParametersResponse::GetDatabaseParametersResponse(const XmlNode<char>* node)
{
    // Details come from the shared parameterDetails reader; the answer is not read for a database
    // key.
    ReadParameterDetails(node, &m_parameterDetails);
}

GetDatabaseParametersResponse::~GetDatabaseParametersResponse() = default;

SmartPtr<GetDatabaseParametersResponse> GetDatabaseParametersResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetDatabaseParametersResponse>(node);
}

GetDatabaseParametersResponse& GetDatabaseParametersResponse::operator=(const GetDatabaseParametersResponse& other)
{
    m_parameterDetails = other.m_parameterDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<ParameterDetail>>& GetDatabaseParametersResponse::AccessParameterDetails()
{
    return m_parameterDetails;
}
// Appends to the vector AccessParameterDetails returns, so a response can be assembled by hand.
void GetDatabaseParametersResponse::AddParameterDetail(SmartPtr<ParameterDetail> parameterDetail)
{
    m_parameterDetails.push_back(parameterDetail);
}
SmartPtr<ServiceLayerResponse> GetDatabaseParametersResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetDatabaseParametersResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
