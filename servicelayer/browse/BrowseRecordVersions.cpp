/*
 * Implements the GetRecordVersions, GetRecordLinkGroups and GetLinkedRecords messages. Requests
 * write their fields into an XML element through a chained MessageWriter in CreateXMLNode, using
 * brow: and hbt: prefixed names. Responses and answer items read unprefixed names from an answer
 * node through a chained MessageReader. Most of them do this inside private node constructors that
 * MessageFactory calls from each static CreateOne. Enums travel as text: two tables in the
 * anonymous namespace pair selectors and version states with the server's names, with a fallback
 * for anything not listed. No response reads its ServiceLayerResponse from the node; it must be
 * set through the setter.
 */
#include "BrowseRecordVersions.h"

#include "hvxMessage.h"

namespace {

// Wire texts for the version selectors; a selector with no row here is written as the fallback
// given in VersionSelectorText, so a new enum value needs a row.
const EnumText<GetRecordVersionsRequest::eVersionSelector> kVersionSelectorTexts[] = {
    {GetRecordVersionsRequest::LatestRead, "LatestRead"},
    {GetRecordVersionsRequest::Latest, "Latest"},
    {GetRecordVersionsRequest::AllReleased, "AllReleased"},
    {GetRecordVersionsRequest::All, "All"},
};

// A selector outside the table goes out as the server's "Unknown".
std::string VersionSelectorText(GetRecordVersionsRequest::eVersionSelector selector)
{
    return EnumToText(kVersionSelectorTexts, selector, "Unknown");
}

// Used in the other direction: RecordVersionState::CreateOne maps an answer's versionState text to
// a state. Unknown has no row; it is the fallback passed there, so any unlisted text reads back as
// Unknown.
const EnumText<RecordVersionState::eVersionState> kVersionStateTexts[] = {
    {RecordVersionState::Released, "Released"},
    {RecordVersionState::Superseded, "Superseded"},
    {RecordVersionState::Withdrawn, "Withdrawn"},
    {RecordVersionState::Unreleased, "Unreleased"},
    {RecordVersionState::Unversioned, "Unversioned"},
};

}  // namespace

// ---------------------------------------------------------------- GetRecordVersionsRequest

GetRecordVersionsRequest::GetRecordVersionsRequest() = default;
GetRecordVersionsRequest::~GetRecordVersionsRequest() = default;

// Unlike the response factories it takes no node, and because it calls new directly it never
// yields a null pointer.
SmartPtr<GetRecordVersionsRequest> GetRecordVersionsRequest::CreateOne()
{
    return SmartPtr<GetRecordVersionsRequest>(new GetRecordVersionsRequest());
}

// Copies only the two own members; nothing of the IRequest base is assigned here.
GetRecordVersionsRequest& GetRecordVersionsRequest::operator=(const GetRecordVersionsRequest& other)
{
    m_versions = other.m_versions;
    m_records = other.m_records;
    return *this;
}

// The chain fixes the element order: brow:versions first, then the records under
// hbt:recordReferences as hbt:record items. For example, SetVersions(Latest) sends the text
// "Latest", and a request left at its default sends "All".
void GetRecordVersionsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .Enum("brow:versions", m_versions, VersionSelectorText)
        .List("hbt:recordReferences", "hbt:record", m_records);
}

GetRecordVersionsRequest::eVersionSelector GetRecordVersionsRequest::GetVersions() const { return m_versions; }
void GetRecordVersionsRequest::SetVersions(eVersionSelector versions) { m_versions = versions; }
std::vector<SmartPtr<RecordReference>>& GetRecordVersionsRequest::AccessRecords() { return m_records; }
// Appends every pointer given, null included; compare GetTreeRecordsRequest::AddRecord, which
// drops null.
void GetRecordVersionsRequest::AddRecord(SmartPtr<RecordReference> record) { m_records.push_back(record); }

// ---------------------------------------------------------------- RecordVersionState

RecordVersionState::RecordVersionState() = default;
RecordVersionState::~RecordVersionState() = default;

SmartPtr<RecordVersionState> RecordVersionState::CreateOne(const XmlNode<char>* node)
{
    // A null element gives a null pointer rather than an empty state object.
    if (!node)
        return SmartPtr<RecordVersionState>();
    SmartPtr<RecordVersionState> state(new RecordVersionState());
    // There is no node constructor here, so the members are read straight into the new object; a
    // versionState text missing from kVersionStateTexts maps to Unknown, the same value m_version
    // starts with.
    MessageReader(node)
        .Object("record", &state->m_record)
        .Enum("versionState", &state->m_version, kVersionStateTexts, Unknown);
    return state;
}

SmartPtr<RecordReference> RecordVersionState::GetRecord() { return m_record; }
RecordVersionState::eVersionState RecordVersionState::GetVersion() { return m_version; }

// ---------------------------------------------------------------- GetRecordVersionsResponse

GetRecordVersionsResponse::GetRecordVersionsResponse() = default;

// Only the state list is read; m_serviceLayerResponse stays null until SetServiceLayerResponse.
GetRecordVersionsResponse::GetRecordVersionsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("recordVersionStates", "recordVersionState", &m_recordStates);
}

GetRecordVersionsResponse::~GetRecordVersionsResponse() = default;

SmartPtr<GetRecordVersionsResponse> GetRecordVersionsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetRecordVersionsResponse>(node);
}

GetRecordVersionsResponse& GetRecordVersionsResponse::operator=(const GetRecordVersionsResponse& other)
{
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    m_recordStates = other.m_recordStates;
    return *this;
}

SmartPtr<ServiceLayerResponse> GetRecordVersionsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetRecordVersionsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
// There is no adder, so the list changes only through the node constructor or assignment.
const std::vector<SmartPtr<RecordVersionState>>& GetRecordVersionsResponse::AccessRecordStates() const
{
    return m_recordStates;
}

// ---------------------------------------------------------------- GetRecordLinkGroups

GetRecordLinkGroups::GetRecordLinkGroups() = default;
GetRecordLinkGroups::~GetRecordLinkGroups() = default;

GetRecordLinkGroups& GetRecordLinkGroups::operator=(const GetRecordLinkGroups& other)
{
    m_dbKey = other.m_dbKey;
    m_standardNamesOnly = other.m_standardNamesOnly;
    m_recordLinkGroups = other.m_recordLinkGroups;
    return *this;
}

void GetRecordLinkGroups::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter writer(element);
    // Link groups come first in the element; when a key is set, one brow:database child follows,
    // holding brow:dbKey and then brow:standardNamesOnly.
    writer.ListIfAny("hbt:recordLinkGroups", "hbt:recordLinkGroup", m_recordLinkGroups);
    // The flag is never sent without a key.
    if (!m_dbKey.empty())
        writer.Child("brow:database").Text("brow:dbKey", m_dbKey).Bool("brow:standardNamesOnly", m_standardNamesOnly);
}

const std::string& GetRecordLinkGroups::GetDBKey() const { return m_dbKey; }
void GetRecordLinkGroups::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
bool GetRecordLinkGroups::GetStandardNamesOnly() const { return m_standardNamesOnly; }
void GetRecordLinkGroups::SetStandardNamesOnly(bool standardNamesOnly) { m_standardNamesOnly = standardNamesOnly; }
std::vector<SmartPtr<RecordLinkGroupReference>>& GetRecordLinkGroups::AccessRecordLinkGroups()
{
    return m_recordLinkGroups;
}
void GetRecordLinkGroups::SetRecordLinkGroups(const std::vector<SmartPtr<RecordLinkGroupReference>>& recordLinkGroups)
{
    m_recordLinkGroups = recordLinkGroups;
}
void GetRecordLinkGroups::AddRecordLinkGroup(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup)
{
    m_recordLinkGroups.push_back(recordLinkGroup);
}

// ---------------------------------------------------------------- RecordLinkGroupDetail

RecordLinkGroupDetail::RecordLinkGroupDetail() = default;

// Each field comes from its own child element. The group and its reverse are read as two separate
// references, the from and to tables as objects, and standardNames as plain strings taken from
// standardName items.
RecordLinkGroupDetail::RecordLinkGroupDetail(const XmlNode<char>* node)
{
    MessageReader(node)
        .Text("linkGroupType", &m_linkGroupType)
        .Object("recordLinkGroup", &m_reference)
        .Object("reverseRecordLinkGroup", &m_reverseReference)
        .Text("reverseName", &m_reverseName)
        .Object("from", &m_fromTable)
        .Object("to", &m_toTable)
        .Text("name", &m_name)
        .TextList("standardNames", "standardName", &m_standardNames);
}

RecordLinkGroupDetail::~RecordLinkGroupDetail() = default;

SmartPtr<RecordLinkGroupDetail> RecordLinkGroupDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordLinkGroupDetail>(node);
}

RecordLinkGroupDetail& RecordLinkGroupDetail::operator=(const RecordLinkGroupDetail& other)
{
    m_linkGroupType = other.m_linkGroupType;
    m_reference = other.m_reference;
    m_reverseReference = other.m_reverseReference;
    m_reverseName = other.m_reverseName;
    m_fromTable = other.m_fromTable;
    m_toTable = other.m_toTable;
    m_name = other.m_name;
    m_standardNames = other.m_standardNames;
    return *this;
}

const std::string& RecordLinkGroupDetail::GetLinkGroupType() const { return m_linkGroupType; }
SmartPtr<RecordLinkGroupReference> RecordLinkGroupDetail::GetReference() const { return m_reference; }
SmartPtr<RecordLinkGroupReference> RecordLinkGroupDetail::GetReverseReference() const { return m_reverseReference; }
const std::string& RecordLinkGroupDetail::GetReverseName() const { return m_reverseName; }
SmartPtr<TableReference> RecordLinkGroupDetail::GetFromTable() const { return m_fromTable; }
SmartPtr<TableReference> RecordLinkGroupDetail::GetToTable() const { return m_toTable; }
const std::string& RecordLinkGroupDetail::GetName() const { return m_name; }
const std::vector<std::string>& RecordLinkGroupDetail::AccessStandardNames() const { return m_standardNames; }

// ---------------------------------------------------------------- GetRecordLinkGroupsResponse

GetRecordLinkGroupsResponse::GetRecordLinkGroupsResponse() = default;

// Items sit under recordLinkGroupDetails but are each named recordLinkGroup, not after the
// RecordLinkGroupDetail type they become.
GetRecordLinkGroupsResponse::GetRecordLinkGroupsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("recordLinkGroupDetails", "recordLinkGroup", &m_recordLinkGroups);
}

GetRecordLinkGroupsResponse::~GetRecordLinkGroupsResponse() = default;

SmartPtr<GetRecordLinkGroupsResponse> GetRecordLinkGroupsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetRecordLinkGroupsResponse>(node);
}

GetRecordLinkGroupsResponse& GetRecordLinkGroupsResponse::operator=(const GetRecordLinkGroupsResponse& other)
{
    m_recordLinkGroups = other.m_recordLinkGroups;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

const std::vector<SmartPtr<RecordLinkGroupDetail>>& GetRecordLinkGroupsResponse::AccessRecordLinkGroups() const
{
    return m_recordLinkGroups;
}
SmartPtr<ServiceLayerResponse> GetRecordLinkGroupsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetRecordLinkGroupsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetLinkedRecordsRequest

GetLinkedRecordsRequest::GetLinkedRecordsRequest() = default;
GetLinkedRecordsRequest::~GetLinkedRecordsRequest() = default;

GetLinkedRecordsRequest& GetLinkedRecordsRequest::operator=(const GetLinkedRecordsRequest& other)
{
    m_recordLinkGroups = other.m_recordLinkGroups;
    m_recordReferences = other.m_recordReferences;
    m_populateGUIDs = other.m_populateGUIDs;
    m_recordFilter = other.m_recordFilter;
    return *this;
}

// Writes link groups, then record references, then populateGUIDs, then the filter, in that order;
// this flag goes out through Bit, whereas GetRecordLinkGroups writes its flag through Bool.
void GetLinkedRecordsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .List("hbt:recordLinkGroups", "hbt:recordLinkGroup", m_recordLinkGroups)
        .List("hbt:recordReferences", "hbt:record", m_recordReferences)
        .Bit("brow:populateGUIDs", m_populateGUIDs)
        .Object("brow:recordFilter", m_recordFilter);
}

std::vector<SmartPtr<RecordLinkGroupReference>>& GetLinkedRecordsRequest::AccessRecordLinkGroups()
{
    return m_recordLinkGroups;
}
void GetLinkedRecordsRequest::SetRecordLinkGroups(
    const std::vector<SmartPtr<RecordLinkGroupReference>>& recordLinkGroups)
{
    m_recordLinkGroups = recordLinkGroups;
}
void GetLinkedRecordsRequest::AddRecordLinkGroup(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup)
{
    m_recordLinkGroups.push_back(recordLinkGroup);
}
std::vector<SmartPtr<RecordReference>>& GetLinkedRecordsRequest::AccessRecordReferences()
{
    return m_recordReferences;
}
void GetLinkedRecordsRequest::SetRecordReferences(const std::vector<SmartPtr<RecordReference>>& recordReferences)
{
    m_recordReferences = recordReferences;
}
// Takes the pointer by value and appends it unchecked, null included.
void GetLinkedRecordsRequest::AddRecordReference(SmartPtr<RecordReference> recordReference)
{
    m_recordReferences.push_back(recordReference);
}
bool GetLinkedRecordsRequest::GetPopulateGUIDs() const { return m_populateGUIDs; }
void GetLinkedRecordsRequest::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
SmartPtr<RecordFilter> GetLinkedRecordsRequest::GetRecordFilter() const { return m_recordFilter; }
void GetLinkedRecordsRequest::SetRecordFilter(SmartPtr<RecordFilter> recordFilter) { m_recordFilter = recordFilter; }

// ---------------------------------------------------------------- SourceRecord

SourceRecord::SourceRecord() = default;

// The record and the link groups are read as two objects; the link groups become one
// LinkedRecordsDataType, not a list of RecordLinkGroupReference.
SourceRecord::SourceRecord(const XmlNode<char>* node)
{
    MessageReader(node).Object("record", &m_record).Object("recordLinkGroups", &m_recordLinkGroups);
}

SourceRecord::~SourceRecord() = default;

SmartPtr<SourceRecord> SourceRecord::CreateOne(const XmlNode<char>* node)
{
    // Uses CreateAlways, where every other response and item factory in this file that reads a
    // node goes through MessageFactory::CreateOne.
    return MessageFactory::CreateAlways<SourceRecord>(node);
}

SourceRecord& SourceRecord::operator=(const SourceRecord& other)
{
    m_record = other.m_record;
    m_recordLinkGroups = other.m_recordLinkGroups;
    return *this;
}

SmartPtr<RecordReference> SourceRecord::GetRecord() const { return m_record; }
SmartPtr<LinkedRecordsDataType> SourceRecord::GetRecordLinkGroups() { return m_recordLinkGroups; }

// ---------------------------------------------------------------- GetLinkedRecordsResponse

GetLinkedRecordsResponse::GetLinkedRecordsResponse() = default;

// Reads sourceRecord items under sourceRecords; m_serviceLayerResponse is left null for the
// setter.
GetLinkedRecordsResponse::GetLinkedRecordsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("sourceRecords", "sourceRecord", &m_sourceRecords);
}

GetLinkedRecordsResponse::~GetLinkedRecordsResponse() = default;

SmartPtr<GetLinkedRecordsResponse> GetLinkedRecordsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetLinkedRecordsResponse>(node);
}

GetLinkedRecordsResponse& GetLinkedRecordsResponse::operator=(const GetLinkedRecordsResponse& other)
{
    m_sourceRecords = other.m_sourceRecords;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<SourceRecord>> GetLinkedRecordsResponse::GetSourceRecords() const { return m_sourceRecords; }
SmartPtr<ServiceLayerResponse> GetLinkedRecordsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetLinkedRecordsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
