/*
 * Turns the browse requests for meta-attributes, attribute value ranges and record attributes into
 * XML, and builds their answers back from XML nodes. Each request's CreateXMLNode hands its
 * members, in a fixed order, to a MessageWriter on the given element. Most answer types read their
 * children with a MessageReader in a private node constructor, which the static CreateOne reaches
 * through MessageFactory; that is why MessageFactory is a friend. Answers nest: a min-max response
 * holds AttributeMinMax items, and each of those holds two MinMaxValue bounds. None of these
 * constructors reads the ServiceLayerResponse outcome from the node, so callers attach it
 * afterwards with SetServiceLayerResponse.
 */
#include "BrowseRecordAttributes.h"

#include "hvxMessage.h"
#include "hvxNumberText.h"

// ---------------------------------------------------------------- GetMetaAttributesRequest

GetMetaAttributesRequest::GetMetaAttributesRequest() = default;
GetMetaAttributesRequest::~GetMetaAttributesRequest() = default;

GetMetaAttributesRequest& GetMetaAttributesRequest::operator=(const GetMetaAttributesRequest& other)
{
    m_attributeReferences = other.m_attributeReferences;
    return *this;
}

void GetMetaAttributesRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes every reference as an hbt:attribute item inside one hbt:attributeReferences
    // container, in the order the references were added.
    MessageWriter(element).List("hbt:attributeReferences", "hbt:attribute", m_attributeReferences);
}

// Returns the member itself, so pushes and erases through it change what CreateXMLNode later
// writes.
std::vector<SmartPtr<AttributeReference>>& GetMetaAttributesRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
// Appends without a null check, so whatever is passed is stored and later handed to the writer as
// it is.
void GetMetaAttributesRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}

// ---------------------------------------------------------------- AttributeMetaAttributes

AttributeMetaAttributes::AttributeMetaAttributes() = default;

AttributeMetaAttributes::AttributeMetaAttributes(const XmlNode<char>* node)
{
    // Reads the ParentAttribute object, then each MetaAttribute item of the MetaAttributes
    // container; these names are capitalised, unlike the lower-case names of the min-max and
    // record answers.
    MessageReader(node)
        .Object("ParentAttribute", &m_parentAttribute)
        .List("MetaAttributes", "MetaAttribute", &m_metaAttributes);
}

AttributeMetaAttributes::~AttributeMetaAttributes() = default;

// Goes through MessageFactory, a friend of this class, because the node constructor is private.
SmartPtr<AttributeMetaAttributes> AttributeMetaAttributes::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeMetaAttributes>(node);
}

// Copies both members; this item carries no outcome of its own.
AttributeMetaAttributes& AttributeMetaAttributes::operator=(const AttributeMetaAttributes& other)
{
    m_parentAttribute = other.m_parentAttribute;
    m_metaAttributes = other.m_metaAttributes;
    return *this;
}

SmartPtr<AttributeReference> AttributeMetaAttributes::GetParentAttribute() const { return m_parentAttribute; }
// Returns the list by value, so changes to the result never reach this object.
std::vector<SmartPtr<NamedAttribute>> AttributeMetaAttributes::GetMetaAttributes() const { return m_metaAttributes; }

// ---------------------------------------------------------------- GetMetaAttributesResponse

GetMetaAttributesResponse::GetMetaAttributesResponse() = default;

// The attributes stand directly under the answer element, without a container.
GetMetaAttributesResponse::GetMetaAttributesResponse(const XmlNode<char>* node)
{
    // Items is called on the answer node itself, so each Attribute child becomes one
    // AttributeMetaAttributes.
    MessageReader(node).Items("Attribute", &m_attributes);
}

GetMetaAttributesResponse::~GetMetaAttributesResponse() = default;

SmartPtr<GetMetaAttributesResponse> GetMetaAttributesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetMetaAttributesResponse>(node);
}

GetMetaAttributesResponse& GetMetaAttributesResponse::operator=(const GetMetaAttributesResponse& other)
{
    m_attributes = other.m_attributes;
    return *this;
}

// Returns a copy of the list even though the method is not const, so callers cannot add or remove
// stored items through it.
std::vector<SmartPtr<AttributeMetaAttributes>> GetMetaAttributesResponse::GetAttributes() { return m_attributes; }
SmartPtr<ServiceLayerResponse> GetMetaAttributesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetMetaAttributesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetAttributeMinMaxRequest

GetAttributeMinMaxRequest::GetAttributeMinMaxRequest() = default;
GetAttributeMinMaxRequest::~GetAttributeMinMaxRequest() = default;

GetAttributeMinMaxRequest& GetAttributeMinMaxRequest::operator=(const GetAttributeMinMaxRequest& other)
{
    m_attributeReferences = other.m_attributeReferences;
    m_unitConversionContext = other.m_unitConversionContext;
    return *this;
}

// The references go out first and the unit conversion context after them, as a single
// brow:unitConversionContext object.
void GetAttributeMinMaxRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .List("hbt:attributeReferences", "hbt:attribute", m_attributeReferences)
        .Object("brow:unitConversionContext", m_unitConversionContext);
}

std::vector<SmartPtr<AttributeReference>>& GetAttributeMinMaxRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
// Appends without a null check, like the meta-attributes request does.
void GetAttributeMinMaxRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}
SmartPtr<UnitConversionContext> GetAttributeMinMaxRequest::GetUnitConversionContext() const
{
    return m_unitConversionContext;
}
void GetAttributeMinMaxRequest::SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext)
{
    m_unitConversionContext = unitConversionContext;
}

// ---------------------------------------------------------------- MinMaxValue

// The first value child found, in the order date, double, integer, decides the type.
MinMaxValue::MinMaxValue(const XmlNode<char>* node)
{
    MessageReader r(node);
    // The date text is kept verbatim in m_dateTime through OwnText; no parsing into a time value
    // happens here.
    if (MessageReader date = r.Child("date")) {
        m_type = Date;
        date.OwnText(&m_dateTime);
    } else if (MessageReader number = r.Child("double")) {
        // The NaN test runs before the numeric read, so a NaN text gives NotANumber and m_double
        // keeps its 0.0.
        if (hvx::internal::IsNaNText(number.Node())) {
            m_type = NotANumber;
        } else {
            m_type = Double;
            m_double = hvx::internal::ReadDoubleText(number.Node());
        }
    } else if (r.Child("integer")) {
        m_type = Integer;
        r.Int("integer", &m_integer);
    }
}

MinMaxValue::~MinMaxValue() = default;

SmartPtr<MinMaxValue> MinMaxValue::CreateOne(const XmlNode<char>* node)
{
    // A node with none of the three children leaves m_type at NoValue. Such a value is dropped, so
    // callers get a null bound instead of an empty one.
    SmartPtr<MinMaxValue> value = MessageFactory::CreateOne<MinMaxValue>(node);
    if (value && value->m_type == NoValue)
        return SmartPtr<MinMaxValue>();
    return value;
}

MinMaxValue::eType MinMaxValue::GetType() const { return m_type; }
const std::string& MinMaxValue::GetDateTime() const { return m_dateTime; }
double MinMaxValue::GetDouble() const { return m_double; }
int MinMaxValue::GetInteger() const { return m_integer; }

// ---------------------------------------------------------------- AttributeMinMax

AttributeMinMax::AttributeMinMax() = default;

AttributeMinMax::AttributeMinMax(const XmlNode<char>* node)
{
    // Reads the unit text, the attribute reference and the min and max bounds, each from its own
    // child element.
    MessageReader(node)
        .Text("unit", &m_units)
        .Object("attributeReference", &m_attributeReference)
        .Object("min", &m_minValue)
        .Object("max", &m_maxValue);
}

AttributeMinMax::~AttributeMinMax() = default;

SmartPtr<AttributeMinMax> AttributeMinMax::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeMinMax>(node);
}

// Copies all four members, including the units string.
AttributeMinMax& AttributeMinMax::operator=(const AttributeMinMax& other)
{
    m_attributeReference = other.m_attributeReference;
    m_minValue = other.m_minValue;
    m_maxValue = other.m_maxValue;
    m_units = other.m_units;
    return *this;
}

SmartPtr<AttributeReference> AttributeMinMax::GetAttributeReference() const { return m_attributeReference; }
SmartPtr<MinMaxValue> AttributeMinMax::GetMinValue() const { return m_minValue; }
SmartPtr<MinMaxValue> AttributeMinMax::GetMaxValue() const { return m_maxValue; }
const std::string& AttributeMinMax::GetUnits() const { return m_units; }

// ---------------------------------------------------------------- GetAttributeMinMaxResponse

GetAttributeMinMaxResponse::GetAttributeMinMaxResponse() = default;

GetAttributeMinMaxResponse::GetAttributeMinMaxResponse(const XmlNode<char>* node)
{
    // Each minMax item inside the minMaxes container becomes one AttributeMinMax.
    MessageReader(node).List("minMaxes", "minMax", &m_attributeMinMaxes);
}

GetAttributeMinMaxResponse::~GetAttributeMinMaxResponse() = default;

SmartPtr<GetAttributeMinMaxResponse> GetAttributeMinMaxResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetAttributeMinMaxResponse>(node);
}

GetAttributeMinMaxResponse& GetAttributeMinMaxResponse::operator=(const GetAttributeMinMaxResponse& other)
{
    m_attributeMinMaxes = other.m_attributeMinMaxes;
    return *this;
}

// Returns the member itself, so a response made by the default constructor can be filled through
// it.
std::vector<SmartPtr<AttributeMinMax>>& GetAttributeMinMaxResponse::AccessAttributeMinMaxes()
{
    return m_attributeMinMaxes;
}
void GetAttributeMinMaxResponse::AddAttributeMinMax(const SmartPtr<AttributeMinMax>& attributeMinMax)
{
    m_attributeMinMaxes.push_back(attributeMinMax);
}
SmartPtr<ServiceLayerResponse> GetAttributeMinMaxResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetAttributeMinMaxResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetRecordAttributesRequest

GetRecordAttributesRequest::GetRecordAttributesRequest() = default;
GetRecordAttributesRequest::~GetRecordAttributesRequest() = default;

// Takes no node, so the new request holds data only after its setters are called.
SmartPtr<GetRecordAttributesRequest> GetRecordAttributesRequest::CreateOne()
{
    return SmartPtr<GetRecordAttributesRequest>(new GetRecordAttributesRequest());
}

// Copies the record references and all four include flags.
GetRecordAttributesRequest& GetRecordAttributesRequest::operator=(const GetRecordAttributesRequest& other)
{
    m_recordReferences = other.m_recordReferences;
    m_includeMeta = other.m_includeMeta;
    m_includeEmpty = other.m_includeEmpty;
    m_includeParamDetails = other.m_includeParamDetails;
    m_includeFullAttributeDetail = other.m_includeFullAttributeDetail;
    return *this;
}

// A flag that is false writes no element; a true one writes "1".
void GetRecordAttributesRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Example: with only SetIncludeMeta(true), the output holds the record references followed by
    // brow:includeMetaAttributes alone.
    MessageWriter(element)
        .List("hbt:recordReferences", "hbt:record", m_recordReferences)
        .Optional("brow:includeMetaAttributes", 1, m_includeMeta)
        .Optional("brow:includeEmptyAttributes", 1, m_includeEmpty)
        .Optional("brow:includeParameterDetails", 1, m_includeParamDetails)
        .Optional("brow:includeFullAttributeDetail", 1, m_includeFullAttributeDetail);
}

std::vector<SmartPtr<RecordReference>>& GetRecordAttributesRequest::AccessRecordReferences()
{
    return m_recordReferences;
}
void GetRecordAttributesRequest::AddRecordReference(const SmartPtr<RecordReference>& recordReference)
{
    m_recordReferences.push_back(recordReference);
}
// Replaces the whole list, dropping any references added before.
void GetRecordAttributesRequest::SetRecordReferences(const std::vector<SmartPtr<RecordReference>>& recordReferences)
{
    m_recordReferences = recordReferences;
}
void GetRecordAttributesRequest::SetIncludeMeta(bool includeMeta) { m_includeMeta = includeMeta; }
void GetRecordAttributesRequest::SetIncludeEmpty(bool includeEmpty) { m_includeEmpty = includeEmpty; }
void GetRecordAttributesRequest::SetIncludeParamDetails(bool includeParamDetails)
{
    m_includeParamDetails = includeParamDetails;
}
void GetRecordAttributesRequest::SetIncludeFullAttributeDetail(bool includeFullAttributeDetail)
{
    m_includeFullAttributeDetail = includeFullAttributeDetail;
}

// ---------------------------------------------------------------- RecordAttribute

RecordAttribute::RecordAttribute() : m_recordReference(new RecordReference()), m_attribute(new AttributeDetail()) {}

// The base is default-constructed rather than copied, and every member then comes over through
// operator=. The new empty objects that the default constructor allocates are not created on this
// path.
RecordAttribute::RecordAttribute(const RecordAttribute& other) : SmartPtrTarget_ts() { *this = other; }

RecordAttribute::RecordAttribute(const XmlNode<char>* node)
{
    // EagerObject<AttributeDetail> names the concrete type to build for the NamedAttribute member,
    // so a parsed attribute is an AttributeDetail. The other members use the Bool, Object, Int and
    // List readers.
    ReadMembers(node,
                Member::EagerObject("record", &m_recordReference),
                Member::EagerObject<AttributeDetail>("attribute", &m_attribute),
                Member::Bool("hasData", &m_hasData),
                Member::Object("dataRevisionInfo", &m_dataRevisionInfo),
                Member::Int("dataCreatedRecordVersion", &m_dataCreatedRecordVersion),
                Member::Int("dataRetiredRecordVersion", &m_dataRetiredRecordVersion),
                Member::Int("dataVersionNumber", &m_dataVersionNumber),
                Member::List("parameterDetails", "parameterDetail", &m_parameterDetails));
}

RecordAttribute::~RecordAttribute() = default;

SmartPtr<RecordAttribute> RecordAttribute::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordAttribute>(node);
}

// Copies every member, including the parameter details list.
RecordAttribute& RecordAttribute::operator=(const RecordAttribute& other)
{
    m_recordReference = other.m_recordReference;
    m_attribute = other.m_attribute;
    m_hasData = other.m_hasData;
    m_dataRevisionInfo = other.m_dataRevisionInfo;
    m_dataCreatedRecordVersion = other.m_dataCreatedRecordVersion;
    m_dataRetiredRecordVersion = other.m_dataRetiredRecordVersion;
    m_dataVersionNumber = other.m_dataVersionNumber;
    m_parameterDetails = other.m_parameterDetails;
    return *this;
}

SmartPtr<RecordReference> RecordAttribute::GetRecordReference() const { return m_recordReference; }
void RecordAttribute::SetRecordReference(const SmartPtr<RecordReference>& recordReference)
{
    m_recordReference = recordReference;
}
SmartPtr<NamedAttribute> RecordAttribute::GetAttribute() const { return m_attribute; }
// Accepts any NamedAttribute, so after this call the attribute need not be the AttributeDetail
// that the constructors set up.
void RecordAttribute::SetAttribute(const SmartPtr<NamedAttribute>& attribute) { m_attribute = attribute; }
bool RecordAttribute::GetHasData() const { return m_hasData; }
void RecordAttribute::SetHasData(const bool& hasData) { m_hasData = hasData; }
SmartPtr<RevisionInfo> RecordAttribute::GetDataRevisionInfo() const { return m_dataRevisionInfo; }
int RecordAttribute::GetDataCreatedRecordVersion() const { return m_dataCreatedRecordVersion; }
int RecordAttribute::GetDataRetiredRecordVersion() const { return m_dataRetiredRecordVersion; }
int RecordAttribute::GetDataVersionNumber() const { return m_dataVersionNumber; }
// Returns the member itself, so callers edit the stored parameter details in place.
std::vector<SmartPtr<ParameterDetail>>& RecordAttribute::GetParameterDetails() { return m_parameterDetails; }

// ---------------------------------------------------------------- GetRecordAttributesResponse

GetRecordAttributesResponse::GetRecordAttributesResponse() = default;
GetRecordAttributesResponse::~GetRecordAttributesResponse() = default;

SmartPtr<GetRecordAttributesResponse> GetRecordAttributesResponse::CreateOne(const XmlNode<char>* node)
{
    // This type has no node constructor, so CreateOne looks for the recordAttributes container
    // itself.
    const MessageReader list = MessageReader(node).Child("recordAttributes");
    if (!list)
        return SmartPtr<GetRecordAttributesResponse>();
    // Built only once the container is found; each recordAttribute child is then added to this
    // fresh, empty list.
    SmartPtr<GetRecordAttributesResponse> response(new GetRecordAttributesResponse());
    list.Items("recordAttribute", &response->m_recordAttributes);
    return response;
}

// Unlike the meta-attribute and min-max responses, this assignment copies the outcome as well.
GetRecordAttributesResponse& GetRecordAttributesResponse::operator=(const GetRecordAttributesResponse& other)
{
    m_recordAttributes = other.m_recordAttributes;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<RecordAttribute>>& GetRecordAttributesResponse::AccessRecordAttributes()
{
    return m_recordAttributes;
}
void GetRecordAttributesResponse::AddRecordAttribute(const SmartPtr<RecordAttribute>& recordAttribute)
{
    m_recordAttributes.push_back(recordAttribute);
}
SmartPtr<ServiceLayerResponse> GetRecordAttributesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetRecordAttributesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
