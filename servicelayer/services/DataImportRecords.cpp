/*
 * Builds the XML for a SetRecordAttributes request and reads the answer. A
 * SetRecordAttributesRequest holds ImportRecords, and each ImportRecord holds
 * ImportAttributeValues. The request's CreateXMLNode walks down that tree: each record goes under
 * an element named after its mode, and each value goes under its attribute. The mode enum is
 * turned to and from text through the tables at the top. The request checks every record's mode
 * before it writes anything. The response is built through MessageFactory and reads only the list
 * of imported records from the node; its service layer response is set separately.
 */
#include "DataImportRecords.h"

#include <stdexcept>

#include "hvxMessage.h"
#include "hvxSLFormat.h"

namespace {

// These lower-case texts, with "hbt:" in front, become the element names of the records in the
// request. They are also the second set of texts that ImportRecordMode_FromString accepts. NoMode
// has no entry, so it maps to an empty text.
const EnumText<ImportRecordModes::eImportRecordMode> kImportRecordModeTexts[] = {
    {ImportRecordModes::Update, "update"},
    {ImportRecordModes::Create, "create"},
    {ImportRecordModes::Copy, "copy"},
};

// The capitalised texts the flat C interface passes in.
const EnumText<ImportRecordModes::eImportRecordMode> kImportRecordModeNames[] = {
    {ImportRecordModes::Update, "Update"},
    {ImportRecordModes::Create, "Create"},
    {ImportRecordModes::Copy, "Copy"},
};

// NotGiven has no entry; it is passed to EnumIfGiven as the value that sends nothing.
const EnumText<ImportRecord::UpdateSubsets::eMode> kUpdateSubsetsModeTexts[] = {
    {ImportRecord::UpdateSubsets::Append, "Append"},
    {ImportRecord::UpdateSubsets::Replace, "Replace"},
};

}  // namespace

// ---------------------------------------------------------------- ImportRecordModes

const std::string ImportRecordModes::ImportRecordMode_ToString(const eImportRecordMode& mode)
{
    // The mode check in SetRecordAttributesRequest::CreateXMLNode depends on this giving an empty
    // text for every value outside the table, NoMode included.
    return EnumToText(kImportRecordModeTexts, mode);
}

// The fallback argument, evaluated first, looks the text up among the lower-case texts and gives
// NoMode when that fails. The capitalised lookup returns that result when it finds nothing itself.
// So "Create" and "create" both give Create, while "CREATE" gives NoMode.
ImportRecordModes::eImportRecordMode ImportRecordModes::ImportRecordMode_FromString(const std::string& text)
{
    // A mode must survive its own written text.
    return EnumFromText(kImportRecordModeNames, text, EnumFromText(kImportRecordModeTexts, text, NoMode));
}

// ---------------------------------------------------------------- ImportAttributeValue

ImportAttributeValue::ImportAttributeValue() : m_attribute(new AttributeReference()) {}

// Neither argument is checked here; a null data value only drops the value element in
// CreateXMLNode.
ImportAttributeValue::ImportAttributeValue(SmartPtr<IDataValue> dataValue,
                                           const SmartPtr<AttributeReference>& attribute)
    : m_dataValue(dataValue), m_attribute(attribute)
{
}

ImportAttributeValue::~ImportAttributeValue() = default;

ImportAttributeValue& ImportAttributeValue::operator=(const ImportAttributeValue& other)
{
    m_dataValue = other.m_dataValue;
    m_attribute = other.m_attribute;
    return *this;
}

// Writes the attribute reference first, then the value wrapped twice: an hbt:value element holding
// one element whose name is "hbt:" plus the data value's own node name. For a data value whose
// GetImportNodeName returns "x", the value goes into hbt:value/hbt:x. With no data value, only the
// attribute is written.
void ImportAttributeValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    w.Object("hbt:attribute", m_attribute);
    if (m_dataValue) {
        const std::string valueName = "hbt:" + m_dataValue->GetImportNodeName();
        MessageWriter value = w.Child("hbt:value").Child(valueName.c_str());
        // The data value writes into the inner element only when the writer actually holds one.
        if (value)
            m_dataValue->CreateXMLNode(value.Element());
    }
}

void ImportAttributeValue::SetDataValue(SmartPtr<IDataValue> dataValue) { m_dataValue = dataValue; }
void ImportAttributeValue::SetAttributeReference(SmartPtr<AttributeReference> attribute) { m_attribute = attribute; }

// ---------------------------------------------------------------- ImportRecord

ImportRecord::ImportRecord() = default;

// The copy destination parent is not taken here; for Copy records, set it with
// SetCopyDestinationParent. Release stays on and the subsets mode stays NotGiven, as the member
// defaults give.
ImportRecord::ImportRecord(const SmartPtr<RecordReference>& record, const std::string& name,
                           const ImportRecordModes::eImportRecordMode& mode, bool isFolder)
    : m_recordName(name), m_importRecordMode(mode), m_existingRecord(record), m_isFolder(isFolder)
{
}

ImportRecord::~ImportRecord() = default;

ImportRecord& ImportRecord::operator=(const ImportRecord& other)
{
    m_recordName = other.m_recordName;
    m_importRecordMode = other.m_importRecordMode;
    m_release = other.m_release;
    m_existingRecord = other.m_existingRecord;
    m_copyDestinationParent = other.m_copyDestinationParent;
    m_importAttributeValues = other.m_importAttributeValues;
    m_updateSubsetsMode = other.m_updateSubsetsMode;
    m_subsetReferences = other.m_subsetReferences;
    m_isFolder = other.m_isFolder;
    return *this;
}

// Writes in a fixed order: attribute values, release flag, name, folder bit, subsets mode, subset
// list, then record references. The release flag is written as "1" only when set, and the name
// only when non-empty. The subset list is written only when it has entries.
void ImportRecord::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    w.List("hbt:importAttributeValues", "hbt:importAttributeValue", m_importAttributeValues);
    if (m_release)
        w.Text("hbt:releaseRecord", "1");
    w.TextIfAny("hbt:recordName", m_recordName)
        .Bit("hbt:isFolder", m_isFolder)
        .EnumIfGiven("hbt:UpdateSubsetsMode", m_updateSubsetsMode, UpdateSubsets::NotGiven, kUpdateSubsetsModeTexts);
    if (!m_subsetReferences.empty()) {
        MessageWriter subsets = w.Child("hbt:subsetReferences");
        for (const SmartPtr<SubsetReference>& subset : m_subsetReferences)
            subsets.ObjectAlways("hbt:subset", subset);
    }
    // The mode decides what m_existingRecord means on the wire. For Update it is the record
    // itself, for Create the parent, and for Copy the source, with m_copyDestinationParent as the
    // parent. Any other mode writes no reference; SetRecordAttributesRequest throws for such
    // records before it reaches this.
    switch (m_importRecordMode) {
    case ImportRecordModes::Update:
        w.ObjectAlways("hbt:record", m_existingRecord);
        break;
    case ImportRecordModes::Create:
        w.ObjectAlways("hbt:parentRecord", m_existingRecord);
        break;
    case ImportRecordModes::Copy:
        w.ObjectAlways("hbt:sourceRecord", m_existingRecord).ObjectAlways("hbt:parentRecord", m_copyDestinationParent);
        break;
    default:
        break;
    }
}

std::string ImportRecord::GetRecordName() const { return m_recordName; }
void ImportRecord::SetRecordName(const std::string& recordName) { m_recordName = recordName; }
ImportRecordModes::eImportRecordMode ImportRecord::GetImportRecordMode() const { return m_importRecordMode; }
void ImportRecord::SetImportRecordMode(const ImportRecordModes::eImportRecordMode& mode) { m_importRecordMode = mode; }
bool ImportRecord::GetRelease() const { return m_release; }
void ImportRecord::SetRelease(bool release) { m_release = release; }
SmartPtr<RecordReference> ImportRecord::GetExistingRecord() const { return m_existingRecord; }
void ImportRecord::SetExistingRecord(const SmartPtr<RecordReference>& existingRecord)
{
    m_existingRecord = existingRecord;
}
void ImportRecord::SetCopyDestinationParent(const SmartPtr<RecordReference>& copyDestinationParent)
{
    m_copyDestinationParent = copyDestinationParent;
}
// Returns the live vector; anything changed through it is what CreateXMLNode later writes.
// AccessSubsetReferences works the same way.
std::vector<SmartPtr<ImportAttributeValue>>& ImportRecord::AccessImportAttributeValues()
{
    return m_importAttributeValues;
}
void ImportRecord::AddImportAttributeValue(SmartPtr<ImportAttributeValue> importAttributeValue)
{
    m_importAttributeValues.push_back(importAttributeValue);
}
void ImportRecord::SetUpdateSubsetsMode(UpdateSubsets::eMode mode) { m_updateSubsetsMode = mode; }
std::vector<SmartPtr<SubsetReference>>& ImportRecord::AccessSubsetReferences() { return m_subsetReferences; }
void ImportRecord::AddSubsetReference(SmartPtr<SubsetReference> subsetReference)
{
    m_subsetReferences.push_back(subsetReference);
}
void ImportRecord::SetIsFolder(bool isFolder) { m_isFolder = isFolder; }

// ---------------------------------------------------------------- SetRecordAttributesRequest

SetRecordAttributesRequest::SetRecordAttributesRequest() = default;
SetRecordAttributesRequest::~SetRecordAttributesRequest() = default;

SetRecordAttributesRequest& SetRecordAttributesRequest::operator=(const SetRecordAttributesRequest& other)
{
    m_importRecords = other.m_importRecords;
    m_importErrorMode = other.m_importErrorMode;
    m_commitThreshold = other.m_commitThreshold;
    return *this;
}

// Works in two passes over m_importRecords. The first pass only checks modes, so a bad record at
// any index throws std::invalid_argument before any record element exists. Null entries are
// skipped in both passes and send nothing. Without a writable element, nothing is checked or
// written.
void SetRecordAttributesRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (!w)
        return;
    // Checked before writing: a record the server never sees must not pass
    // for imported.
    for (std::size_t i = 0; i < m_importRecords.size(); ++i) {
        const SmartPtr<ImportRecord>& record = m_importRecords[i];
        if (record && ImportRecordModes::ImportRecordMode_ToString(record->GetImportRecordMode()).empty()) {
            throw std::invalid_argument(FormatString(
                "SetRecordAttributes: import record %u (\"%s\") has import record mode %d, which is neither "
                "update, create nor copy; nothing was sent.",
                static_cast<unsigned int>(i), record->GetRecordName().c_str(),
                static_cast<int>(record->GetImportRecordMode())));
        }
    }
    // Each record goes under dat:importRecords in an element named by its mode; a Copy record
    // becomes hbt:copy.
    MessageWriter records = w.Child("dat:importRecords");
    for (const SmartPtr<ImportRecord>& record : m_importRecords) {
        if (!record)
            continue;
        const std::string name = "hbt:" + ImportRecordModes::ImportRecordMode_ToString(record->GetImportRecordMode());
        record->CreateXMLNode(records.Child(name.c_str()).Element());
    }
    // Written unconditionally here, as LogAndContinueWherePossible when never set.
    w.Enum("dat:importErrorMode", m_importErrorMode, ImportErrorModes::ImportErrorMode_ToString);
    // Only a positive threshold is sent, as an attribute: 50 gives dat:transactionControl with
    // hbtCommitThreshold="50". The default of -1, or 0, leaves the element out.
    if (m_commitThreshold > 0)
        w.Child("dat:transactionControl").AttrInt("hbtCommitThreshold", m_commitThreshold);
}

std::vector<SmartPtr<ImportRecord>>& SetRecordAttributesRequest::AccessImportRecords() { return m_importRecords; }
void SetRecordAttributesRequest::AddImportRecord(const SmartPtr<ImportRecord>& importRecord)
{
    m_importRecords.push_back(importRecord);
}
// Takes a non-const reference, so callers must pass a named variable; only its value is kept.
void SetRecordAttributesRequest::SetImportErrorMode(ImportErrorModes::eImportErrorMode& mode)
{
    m_importErrorMode = mode;
}
void SetRecordAttributesRequest::SetCommitThreshold(int commitThreshold) { m_commitThreshold = commitThreshold; }

// ---------------------------------------------------------------- SetRecordAttributesResponse

SetRecordAttributesResponse::SetRecordAttributesResponse() = default;

// Only the recordsImported list is read from the node; the service layer response stays empty
// until SetServiceLayerResponse. Callers reach this constructor through CreateOne and the friend
// MessageFactory.
SetRecordAttributesResponse::SetRecordAttributesResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("recordsImported", "record", &m_recordsImported);
}

SetRecordAttributesResponse::~SetRecordAttributesResponse() = default;

SmartPtr<SetRecordAttributesResponse> SetRecordAttributesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SetRecordAttributesResponse>(node);
}

SetRecordAttributesResponse& SetRecordAttributesResponse::operator=(const SetRecordAttributesResponse& other)
{
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    m_recordsImported = other.m_recordsImported;
    return *this;
}

SmartPtr<ServiceLayerResponse> SetRecordAttributesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void SetRecordAttributesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
std::vector<SmartPtr<NamedRecord>>& SetRecordAttributesResponse::AccessRecordsImported() { return m_recordsImported; }
