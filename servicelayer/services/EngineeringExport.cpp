/*
 * Builds the XML for an ExportRecordData request and reads the exported text back. The request
 * gathers records, attributes, an exporter key, a unit context, a filter, parameter values and a
 * stop-before point, and CreateXMLNode writes them in that order. Each UnittedParameterValue
 * writes its own parameter element. The setters keep the stop-before index and transform id apart,
 * and the writer prefers the index. ExportRecordDataResponse joins every text piece of the answer
 * node into one string.
 */
#include "EngineeringExport.h"

#include <utility>

#include "hvxMessage.h"

// ---------------------------------------------------------------- UnittedParameterValue

void UnittedParameterValue::CreateXMLNode(XmlNode<char>* element) const
{
    if (!parameterWithValues)
        return;
    // The parameter first writes its own content into the element; hbt:UnitSymbol is then added
    // after it, and only when the symbol is non-empty.
    parameterWithValues->CreateXMLNode(element);
    MessageWriter(element).TextIfAny("hbt:UnitSymbol", unitSymbol);
}

// ---------------------------------------------------------------- ExportRecordDataRequest

ExportRecordDataRequest::ExportRecordDataRequest() = default;
ExportRecordDataRequest::~ExportRecordDataRequest() = default;

ExportRecordDataRequest& ExportRecordDataRequest::operator=(const ExportRecordDataRequest& other)
{
    m_records = other.m_records;
    m_attributes = other.m_attributes;
    m_exporterKey = other.m_exporterKey;
    m_unitConversionContext = other.m_unitConversionContext;
    m_filter = other.m_filter;
    m_parameterValues = other.m_parameterValues;
    m_sigFigs = other.m_sigFigs;
    m_stopBeforeIndex = other.m_stopBeforeIndex;
    m_stopBeforeId = other.m_stopBeforeId;
    return *this;
}

// The key and the context are in lower case here, unlike GetExporterParameters.
void ExportRecordDataRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // The element order is fixed: record list, attributes, exporter key, unit conversion context,
    // record filter, then the parameter values and stop-before point below.
    MessageWriter w(element);
    w.List("hbt:recordReferences", "hbt:record", m_records)
        .ListIfAny("eng:attributes", "eng:attribute", m_attributes)
        .Text("eng:exporterKey", m_exporterKey)
        .Object("eng:unitConversionContext", m_unitConversionContext)
        .Object("eng:recordFilter", m_filter);
    // The parameterValues element appears when either part has something. With no values and a
    // sigFigs of 3, it is written empty with eng:significantFigures="3". With values and a sigFigs
    // of 0, it carries no attribute.
    if (!m_parameterValues.empty() || m_sigFigs > 0) {
        MessageWriter values = w.Child("eng:parameterValues");
        values.Items("eng:parameterValue", m_parameterValues);
        if (m_sigFigs > 0)
            values.AttrInt("eng:significantFigures", m_sigFigs);
    }
    // An index of 0 or more wins over any id; the id is written as eng:transformId only while the
    // index is negative. SetStopBeforeIndex(-1) keeps an earlier id, which is then the one sent.
    if (m_stopBeforeIndex >= 0)
        w.Child("eng:stopBefore").Child("eng:index").AttrInt("eng:value", m_stopBeforeIndex);
    else if (!m_stopBeforeId.empty())
        w.Child("eng:stopBefore").Child("eng:transformId").AttrText("eng:value", m_stopBeforeId);
}

std::vector<SmartPtr<RecordReference>>& ExportRecordDataRequest::AccessRecords() { return m_records; }
void ExportRecordDataRequest::SetRecords(const std::vector<SmartPtr<RecordReference>>& records) { m_records = records; }
void ExportRecordDataRequest::AddRecord(const SmartPtr<RecordReference>& record) { m_records.push_back(record); }
std::vector<SmartPtr<AttributeReference>>& ExportRecordDataRequest::AccessAttributes() { return m_attributes; }
void ExportRecordDataRequest::SetAttributes(std::vector<SmartPtr<AttributeReference>> attributes)
{
    m_attributes = std::move(attributes);
}
void ExportRecordDataRequest::AddAttribute(SmartPtr<AttributeReference> attribute) { m_attributes.push_back(attribute); }
std::string ExportRecordDataRequest::GetExporterKey() const { return m_exporterKey; }
void ExportRecordDataRequest::SetExporterKey(const std::string& exporterKey) { m_exporterKey = exporterKey; }
SmartPtr<UnitConversionContext> ExportRecordDataRequest::GetUnitConversionContext() const
{
    return m_unitConversionContext;
}
void ExportRecordDataRequest::SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext)
{
    m_unitConversionContext = unitConversionContext;
}
SmartPtr<RecordFilter> ExportRecordDataRequest::GetFilter() const { return m_filter; }
void ExportRecordDataRequest::SetFilter(SmartPtr<RecordFilter> filter) { m_filter = filter; }
std::vector<UnittedParameterValue>& ExportRecordDataRequest::AccessParameterValues() { return m_parameterValues; }
void ExportRecordDataRequest::SetParameterValues(const std::vector<UnittedParameterValue>& parameterValues)
{
    m_parameterValues = parameterValues;
}
void ExportRecordDataRequest::AddParameterValue(const UnittedParameterValue& parameterValue)
{
    m_parameterValues.push_back(parameterValue);
}
int ExportRecordDataRequest::GetSigFigs() const { return m_sigFigs; }
void ExportRecordDataRequest::SetSigFigs(int sigFigs) { m_sigFigs = sigFigs; }
int ExportRecordDataRequest::GetStopBeforeIndex() const { return m_stopBeforeIndex; }

// Only a non-negative index clears the id. For example, SetStopBeforeId("t") followed by
// SetStopBeforeIndex(2) leaves index 2 and an empty id, while a following SetStopBeforeIndex(-1)
// would leave "t".
void ExportRecordDataRequest::SetStopBeforeIndex(int index)
{
    m_stopBeforeIndex = index;
    if (index >= 0)
        m_stopBeforeId.clear();
}

std::string ExportRecordDataRequest::GetStopBeforeId() const { return m_stopBeforeId; }

void ExportRecordDataRequest::SetStopBeforeId(const std::string& transformId)
{
    m_stopBeforeId = transformId;
    if (!transformId.empty())
        m_stopBeforeIndex = -1;
}

// ---------------------------------------------------------------- ExportRecordDataResponse

ExportRecordDataResponse::ExportRecordDataResponse() = default;

// A server may split the exported text into CDATA sections with character
// references between them, so every text and CDATA child is taken in
// order, not only the element's first text.
ExportRecordDataResponse::ExportRecordDataResponse(const XmlNode<char>* node)
{
    if (!node)
        return;
    // Element children and other node types are skipped. Each Data or CDATA piece is appended in
    // document order, with the length that XmlTextSize gives. With a null node, the text stays
    // empty.
    for (const XmlNode<char>* child = node->FirstNode(); child; child = child->NextSibling()) {
        if (child->Type() == eXMLEntity_Data || child->Type() == eXMLEntity_CDATA)
            m_text.append(child->Value(), XmlTextSize(child));
    }
}

ExportRecordDataResponse::~ExportRecordDataResponse() = default;

SmartPtr<ExportRecordDataResponse> ExportRecordDataResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ExportRecordDataResponse>(node);
}

ExportRecordDataResponse& ExportRecordDataResponse::operator=(const ExportRecordDataResponse& other)
{
    m_text = other.m_text;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// The reference stays valid only as long as this response exists.
const std::string& ExportRecordDataResponse::GetText() const { return m_text; }
SmartPtr<ServiceLayerResponse> ExportRecordDataResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void ExportRecordDataResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
