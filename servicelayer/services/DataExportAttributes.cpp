/*
 * Builds the XML of a GetRecordAttributesByRef request and reads the answer back into objects. A
 * caller fills the request with record references, plain and exported attribute references and
 * options. CreateXMLNode then writes each attribute as an exp:result tagged with an xsi:type,
 * followed by the records, contexts, filter, functional-data settings, flags and binary-data mode.
 * On the way back, the response reads a results list of recordData nodes. Each RecordData keeps
 * its values in answer order and also files pseudo-attribute values into fixed slots for direct
 * lookup. Types read from XML are built through MessageFactory::CreateOne, a friend that can reach
 * their private node constructors.
 */
#include "DataExportAttributes.h"

#include <stdexcept>

#include "hvxMessage.h"

namespace {

// The two wire names of the binary-data modes; both conversion functions compare against these, so
// a change here changes reading and writing alike.
const char kInline[] = "Inline";
const char kURL[] = "URL";

// One "exp:result" per entry, marked with the entry's type for the server.
template <class T>
void WriteResults(const MessageWriter& w, const std::vector<SmartPtr<T>>& attributes, const char* type)
{
    // Null entries are skipped, so there can be fewer results than entries: three entries with one
    // null give two exp:result children.
    for (const SmartPtr<T>& attribute : attributes) {
        if (!attribute)
            continue;
        // Both attribute lists share the element name exp:result, so the xsi:type set next is the
        // only thing in the output that tells a plain reference from an exported one.
        MessageWriter result = w.Child("exp:result");
        result.AttrText("xsi:type", type);
        // CreateXMLNode is virtual in AttributeReference and ExportedAttribute overrides it, so an
        // ExportedAttribute held in the plain list still writes its extra children.
        attribute->CreateXMLNode(result.Element());
    }
}

}  // namespace

// ---------------------------------------------------------------- BinaryDataRepresentations

const std::string BinaryDataRepresentations::BinaryDataRepresentation_ToString(
    eBinaryDataRepresentation representation)
{
    return representation == Inline ? kInline : kURL;
}

BinaryDataRepresentations::eBinaryDataRepresentation BinaryDataRepresentations::BinaryDataRepresentation_FromString(
    const std::string& text)
{
    // Unmatched text falls back to URL, the same value the request starts with in
    // m_binaryDataRepresentation; "inline" in lower case therefore gives URL.
    return text == kInline ? Inline : URL;
}

// ---------------------------------------------------------------- FunctionalDataSettings

FunctionalDataSettings::FunctionalDataSettings() = default;

FunctionalDataSettings::FunctionalDataSettings(const XmlNode<char>* node)
{
    // Reads the two XML attributes without a prefix, while CreateXMLNode writes them with exp:.
    // The member defaults (false and 10) are already set before these reads run.
    MessageReader(node).AttrBool("convertGridToSeries", &m_convertGridToSeries).AttrInt("maxSeries", &m_maxSeries);
}

FunctionalDataSettings::~FunctionalDataSettings() = default;

SmartPtr<FunctionalDataSettings> FunctionalDataSettings::CreateOne(const XmlNode<char>* node)
{
    // Goes through MessageFactory, which is a friend and so can call the private node constructor.
    return MessageFactory::CreateOne<FunctionalDataSettings>(node);
}

// Only the two settings are assigned; the SmartPtrTarget_ts base is left untouched.
FunctionalDataSettings& FunctionalDataSettings::operator=(const FunctionalDataSettings& other)
{
    m_convertGridToSeries = other.m_convertGridToSeries;
    m_maxSeries = other.m_maxSeries;
    return *this;
}

void FunctionalDataSettings::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .AttrBool("exp:convertGridToSeries", m_convertGridToSeries)
        .AttrInt("exp:maxSeries", m_maxSeries);
}

bool FunctionalDataSettings::GetConvertGridToSeries() const { return m_convertGridToSeries; }
void FunctionalDataSettings::SetConvertGridToSeries(bool convertGridToSeries)
{
    m_convertGridToSeries = convertGridToSeries;
}
int FunctionalDataSettings::GetMaxSeries() const { return m_maxSeries; }
void FunctionalDataSettings::SetMaxSeries(int maxSeries) { m_maxSeries = maxSeries; }

// ---------------------------------------------------------------- ExportedAttribute

ExportedAttribute::ExportedAttribute() = default;

// The AttributeReference base reads its own part from the same node before the two option objects
// are read by name.
ExportedAttribute::ExportedAttribute(const XmlNode<char>* node) : AttributeReference(node)
{
    MessageReader(node)
        .Object("specificUnitConversionContext", &m_specificUnitConversionContext)
        .Object("preferredXAxisParameter", &m_preferredXAxisParameter);
}

ExportedAttribute::~ExportedAttribute() = default;

SmartPtr<ExportedAttribute> ExportedAttribute::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ExportedAttribute>(node);
}

// The base part is assigned through AttributeReference::operator= first. Without that call, only
// the two options would be copied and the reference fields would keep their old values.
ExportedAttribute& ExportedAttribute::operator=(const ExportedAttribute& other)
{
    AttributeReference::operator=(other);
    m_specificUnitConversionContext = other.m_specificUnitConversionContext;
    m_preferredXAxisParameter = other.m_preferredXAxisParameter;
    return *this;
}

void ExportedAttribute::CreateXMLNode(XmlNode<char>* element) const
{
    // The base writes the reference part into the element first, and the two options follow in the
    // same element, so an exported attribute carries everything a plain one does.
    AttributeReference::CreateXMLNode(element);
    MessageWriter(element)
        .Object("exp:specificUnitConversionContext", m_specificUnitConversionContext)
        .Object("exp:preferredXAxisParameter", m_preferredXAxisParameter);
}

SmartPtr<SpecificUnitConversionContext> ExportedAttribute::GetSpecificUnitConversionContext() const
{
    return m_specificUnitConversionContext;
}
void ExportedAttribute::SetSpecificUnitConversionContext(const SmartPtr<SpecificUnitConversionContext>& context)
{
    m_specificUnitConversionContext = context;
}
SmartPtr<ParameterReference> ExportedAttribute::GetPreferredXAxisParameter() const
{
    return m_preferredXAxisParameter;
}
void ExportedAttribute::SetPreferredXAxisParameter(const SmartPtr<ParameterReference>& parameter)
{
    m_preferredXAxisParameter = parameter;
}

// ---------------------------------------------------------------- GetRecordAttributesByRefRequest

GetRecordAttributesByRefRequest::GetRecordAttributesByRefRequest() = default;
GetRecordAttributesByRefRequest::~GetRecordAttributesByRefRequest() = default;

// Copies all nine members one by one; a member added to the class must also be added here, or
// assignment will keep the old value for it.
GetRecordAttributesByRefRequest& GetRecordAttributesByRefRequest::operator=(
    const GetRecordAttributesByRefRequest& other)
{
    m_unitConversionContext = other.m_unitConversionContext;
    m_recordReferences = other.m_recordReferences;
    m_attributeReferences = other.m_attributeReferences;
    m_exportedAttributes = other.m_exportedAttributes;
    m_recordFilter = other.m_recordFilter;
    m_binaryDataRepresentation = other.m_binaryDataRepresentation;
    m_functionalDataSettings = other.m_functionalDataSettings;
    m_populateGUIDs = other.m_populateGUIDs;
    m_useFallback = other.m_useFallback;
    return *this;
}

void GetRecordAttributesByRefRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // When the writer tests false, nothing is written at all, not even defaults such as the
    // binary-data mode.
    if (!w)
        return;
    // The order of these two calls fixes the output order: plain references come first, then
    // exported ones, all ahead of the record references and options.
    WriteResults(w, m_attributeReferences, "hbt:KXAttributeReference");
    WriteResults(w, m_exportedAttributes, "exp:ExportedAttribute");
    // The mode is turned into wire text through BinaryDataRepresentation_ToString, so an untouched
    // request sends "URL".
    w.Items("exp:recordReference", m_recordReferences)
        .Object("exp:unitConversionContext", m_unitConversionContext)
        .Object("exp:filter", m_recordFilter)
        .Object("exp:functionalData", m_functionalDataSettings)
        .Bool("exp:populateGUIDs", m_populateGUIDs)
        .Bool("exp:useFallback", m_useFallback)
        .Enum("exp:binaryDataRepresentation", m_binaryDataRepresentation,
              BinaryDataRepresentations::BinaryDataRepresentation_ToString);
}

SmartPtr<UnitConversionContext> GetRecordAttributesByRefRequest::GetUnitConversionContext() const
{
    return m_unitConversionContext;
}
void GetRecordAttributesByRefRequest::SetUnitConversionContext(SmartPtr<UnitConversionContext> context)
{
    m_unitConversionContext = context;
}
// Returns the live vector, so callers can edit the list in place; the edits show up in the next
// CreateXMLNode.
std::vector<SmartPtr<RecordReference>>& GetRecordAttributesByRefRequest::AccessRecordReferences()
{
    return m_recordReferences;
}
void GetRecordAttributesByRefRequest::AddRecordReference(const SmartPtr<RecordReference>& recordReference)
{
    m_recordReferences.push_back(recordReference);
}
void GetRecordAttributesByRefRequest::SetRecordReferences(
    const std::vector<SmartPtr<RecordReference>>& recordReferences)
{
    m_recordReferences = recordReferences;
}
std::vector<SmartPtr<AttributeReference>>& GetRecordAttributesByRefRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
void GetRecordAttributesByRefRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}
void GetRecordAttributesByRefRequest::SetAttributeReferences(
    const std::vector<SmartPtr<AttributeReference>>& attributeReferences)
{
    m_attributeReferences = attributeReferences;
}
std::vector<SmartPtr<ExportedAttribute>>& GetRecordAttributesByRefRequest::AccessExportedAttributes()
{
    return m_exportedAttributes;
}
void GetRecordAttributesByRefRequest::AddExportedAttribute(const SmartPtr<ExportedAttribute>& exportedAttribute)
{
    m_exportedAttributes.push_back(exportedAttribute);
}
void GetRecordAttributesByRefRequest::SetExportedAttributes(
    const std::vector<SmartPtr<ExportedAttribute>>& exportedAttributes)
{
    m_exportedAttributes = exportedAttributes;
}
SmartPtr<RecordFilter> GetRecordAttributesByRefRequest::GetRecordFilter() const { return m_recordFilter; }
void GetRecordAttributesByRefRequest::SetRecordFilter(const SmartPtr<RecordFilter>& recordFilter)
{
    m_recordFilter = recordFilter;
}
void GetRecordAttributesByRefRequest::SetBinaryDataRepresentation(
    BinaryDataRepresentations::eBinaryDataRepresentation representation)
{
    m_binaryDataRepresentation = representation;
}
void GetRecordAttributesByRefRequest::SetFunctionalDataSettings(const SmartPtr<FunctionalDataSettings>& settings)
{
    m_functionalDataSettings = settings;
}
bool GetRecordAttributesByRefRequest::GetPopulateGUIDs() const { return m_populateGUIDs; }
void GetRecordAttributesByRefRequest::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
bool GetRecordAttributesByRefRequest::GetUseFallback() const { return m_useFallback; }
void GetRecordAttributesByRefRequest::SetUseFallback(bool useFallback) { m_useFallback = useFallback; }

// ---------------------------------------------------------------- RecordData

RecordData::RecordData() : m_recordReference(new RecordReference()) {}

RecordData::RecordData(const XmlNode<char>* node)
{
    // Set only inside the attributeValues callback below; it stays null when ReadMembers never
    // calls that callback.
    const XmlNode<char>* values = nullptr;
    // The record child fills m_recordReference. The attributeValues child is only captured here
    // and walked below, so each value can be checked for a pseudo-attribute name as it is read.
    ReadMembers(node,
                Member::EagerObject("record", &m_recordReference),
                Member::Child("attributeValues", [&values](const MessageReader& r) { values = r.Node(); }));
    // XmlForEachChildSized passes a size to this before the walk, and that much room is reserved
    // in m_attributeValues.
    auto reserve = [this](std::size_t most) { m_attributeValues.reserve(most); };
    XmlForEachChildSized(values, "attributeValue", reserve, [this](const XmlNode<char>* element) {
        SmartPtr<AttributeValue> value = AttributeValue::CreateOne(element);
        // A value that CreateOne returns as null is dropped entirely, from the list and from the
        // slots.
        if (!value)
            return;
        // A value without an attribute name is still a value of the record:
        // it stays in the list, it only cannot be a pseudo-attribute.
        const XmlNode<char>* name = XmlFindChild(element, "AttributeName");
        // -1 means no slot; IsPseudoAttributeName must set an index from 0 to 19 for the value to
        // land in a slot.
        int index = -1;
        // Only a name in square brackets can name a pseudo-attribute.
        if (name && XmlTextSize(name) > 0 && name->Value()[0] == '[' &&
            AttributeReference::IsPseudoAttributeName(XmlText(name), &index) && index >= 0 &&
            index < kPseudoAttributeSlots)
            m_pseudoAttributes[index] = value;
        // Every non-null value is appended in answer order, whether or not it also took a slot.
        // Two values for the same pseudo-attribute both stay in the list, and the later one holds
        // the slot.
        m_attributeValues.push_back(value);
    });
}

RecordData::~RecordData() = default;

SmartPtr<RecordData> RecordData::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordData>(node);
}

// Copies the reference, the value list and each of the 20 slots; the SmartPtrTarget_ts base is not
// assigned.
RecordData& RecordData::operator=(const RecordData& other)
{
    m_recordReference = other.m_recordReference;
    m_attributeValues = other.m_attributeValues;
    for (int i = 0; i < kPseudoAttributeSlots; ++i)
        m_pseudoAttributes[i] = other.m_pseudoAttributes[i];
    return *this;
}

SmartPtr<RecordReference> RecordData::GetRecordReference() const { return m_recordReference; }
std::vector<SmartPtr<AttributeValue>>& RecordData::AccessAttributeValues() { return m_attributeValues; }

SmartPtr<AttributeValue> RecordData::AccessPseudoAttribute(
    AttributeReference::PseudoAttrs::eKXPseudoAttributeReference which)
{
    const int index = static_cast<int>(which);
    // The enum is range-checked as a plain number before indexing the array, so 20 or a negative
    // value throws instead of reading past the array.
    if (index < 0 || index >= kPseudoAttributeSlots) {
        throw std::out_of_range("RecordData::AccessPseudoAttribute: pseudo-attribute " + std::to_string(index) +
                                " has no slot (0 to 19)");
    }
    return m_pseudoAttributes[index];
}

// ---------------------------------------------------------------- GetRecordAttributesByRefResponse

GetRecordAttributesByRefResponse::GetRecordAttributesByRefResponse() = default;

GetRecordAttributesByRefResponse::GetRecordAttributesByRefResponse(const XmlNode<char>* node)
{
    // Reads each recordData child under results into m_recordData; m_serviceLayerResponse is not
    // read here and stays unset until SetServiceLayerResponse is called.
    MessageReader(node).List("results", "recordData", &m_recordData);
}

GetRecordAttributesByRefResponse::~GetRecordAttributesByRefResponse() = default;

SmartPtr<GetRecordAttributesByRefResponse> GetRecordAttributesByRefResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetRecordAttributesByRefResponse>(node);
}

GetRecordAttributesByRefResponse& GetRecordAttributesByRefResponse::operator=(
    const GetRecordAttributesByRefResponse& other)
{
    m_recordData = other.m_recordData;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<RecordData>>& GetRecordAttributesByRefResponse::AccessRecordData() { return m_recordData; }
void GetRecordAttributesByRefResponse::AddRecordData(SmartPtr<RecordData> recordData)
{
    m_recordData.push_back(recordData);
}
SmartPtr<ServiceLayerResponse> GetRecordAttributesByRefResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetRecordAttributesByRefResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
