/*
 * Holds the messages of two import calls: one sends folder paths as a parent record, tree names
 * and a colour and reads back path leaves, and the other asks for per-attribute URLs of given
 * records. Request types write themselves into a given element with dat: names. Answer types read
 * unprefixed names through private node constructors that MessageFactory::CreateOne reaches as a
 * friend. EnsureRecordFolderPathsRequest stores its error mode as an enum but takes it and gives
 * it back as text, converting through ImportErrorModes. Each answer carries a ServiceLayerResponse
 * that its node constructor does not read and only SetServiceLayerResponse fills.
 */
#include "DataImportFolders.h"

#include "hvxMessage.h"

namespace {

// Wire names of the two error modes; ImportErrorMode_ToString and ImportErrorMode_FromString both
// compare against these.
const char kFaultAndRollback[] = "FaultAndRollbackOnAnyError";
const char kLogAndContinue[] = "LogAndContinueWherePossible";

}  // namespace

// ---------------------------------------------------------------- ImportErrorModes

const std::string ImportErrorModes::ImportErrorMode_ToString(eImportErrorMode mode)
{
    // Any mode other than FaultAndRollbackOnAnyError writes the LogAndContinue text, so a stray
    // cast value such as 5 goes out as "LogAndContinueWherePossible".
    return mode == FaultAndRollbackOnAnyError ? kFaultAndRollback : kLogAndContinue;
}

ImportErrorModes::eImportErrorMode ImportErrorModes::ImportErrorMode_FromString(const std::string& text)
{
    // The fallback runs the other way from ToString: only the exact LogAndContinue text matches,
    // so "logandcontinuewherepossible" in lower case gives FaultAndRollbackOnAnyError.
    return text == kLogAndContinue ? LogAndContinueWherePossible : FaultAndRollbackOnAnyError;
}

// ---------------------------------------------------------------- RecordFolderPath

RecordFolderPath::RecordFolderPath() : m_recordReference(new RecordReference()), m_color("red") {}

// A path read back starts without parent and colour, unlike a new one.
RecordFolderPath::RecordFolderPath(const XmlNode<char>* node)
{
    // The reference is read from a recordReference child but written as dat:parent, and tree names
    // and colour are not read, so the two directions use different element names.
    MessageReader(node).Object("recordReference", &m_recordReference);
}

RecordFolderPath::~RecordFolderPath() = default;

SmartPtr<RecordFolderPath> RecordFolderPath::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordFolderPath>(node);
}

RecordFolderPath& RecordFolderPath::operator=(const RecordFolderPath& other)
{
    // Copies all three members; the base is not assigned.
    m_recordReference = other.m_recordReference;
    m_treeNames = other.m_treeNames;
    m_color = other.m_color;
    return *this;
}

void RecordFolderPath::CreateXMLNode(XmlNode<char>* element) const
{
    // The parent goes first, then tree names, then the colour; a new path sends "red" unless
    // SetColor changes it.
    MessageWriter(element)
        .Object("dat:parent", m_recordReference)
        .TextListIfAny("dat:treeNames", "dat:treeName", m_treeNames)
        .Text("dat:color", m_color);
}

SmartPtr<RecordReference> RecordFolderPath::GetRecordReference() const { return m_recordReference; }
void RecordFolderPath::SetRecordReference(const SmartPtr<RecordReference>& recordReference)
{
    m_recordReference = recordReference;
}
// Returns the live list; names added through it or AddTreeName are written in insertion order.
std::vector<std::string>& RecordFolderPath::AccessTreeNames() { return m_treeNames; }
void RecordFolderPath::AddTreeName(const std::string& treeName) { m_treeNames.push_back(treeName); }
void RecordFolderPath::SetTreeNames(const std::vector<std::string>& treeNames) { m_treeNames = treeNames; }
std::string RecordFolderPath::GetColor() const { return m_color; }
void RecordFolderPath::SetColor(const std::string& color) { m_color = color; }

// ---------------------------------------------------------------- EnsureRecordFolderPathsRequest

EnsureRecordFolderPathsRequest::EnsureRecordFolderPathsRequest() = default;
EnsureRecordFolderPathsRequest::~EnsureRecordFolderPathsRequest() = default;

EnsureRecordFolderPathsRequest& EnsureRecordFolderPathsRequest::operator=(const EnsureRecordFolderPathsRequest& other)
{
    // Copies both members, the paths and the stored enum mode.
    m_folderPaths = other.m_folderPaths;
    m_importErrorMode = other.m_importErrorMode;
    return *this;
}

void EnsureRecordFolderPathsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Paths come first, then the mode as text through ImportErrorMode_ToString.
    MessageWriter(element)
        .ListIfAny("dat:folderPaths", "dat:folderPath", m_folderPaths)
        .Enum("dat:importErrorMode", m_importErrorMode, ImportErrorModes::ImportErrorMode_ToString);
}

// Returns the live vector, so edits through it change the next CreateXMLNode.
std::vector<SmartPtr<RecordFolderPath>>& EnsureRecordFolderPathsRequest::AccessFolderPaths() { return m_folderPaths; }
void EnsureRecordFolderPathsRequest::AddFolderPath(const SmartPtr<RecordFolderPath>& folderPath)
{
    m_folderPaths.push_back(folderPath);
}
// Returns a copy of the vector, unlike AccessFolderPaths, so changes to the result leave the
// request as it was.
std::vector<SmartPtr<RecordFolderPath>> EnsureRecordFolderPathsRequest::GetFolderPaths() const
{
    return m_folderPaths;
}
void EnsureRecordFolderPathsRequest::SetFolderPaths(const std::vector<SmartPtr<RecordFolderPath>>& folderPaths)
{
    m_folderPaths = folderPaths;
}
// Converts the stored enum back to text on each call, so text that was not recognised on the way
// in reads back as "FaultAndRollbackOnAnyError", not as what was passed.
std::string EnsureRecordFolderPathsRequest::GetImportErrorMode() const
{
    return ImportErrorModes::ImportErrorMode_ToString(m_importErrorMode);
}
void EnsureRecordFolderPathsRequest::SetImportErrorMode(const std::string& mode)
{
    // Stores only the parsed enum; the text passed in is not kept.
    m_importErrorMode = ImportErrorModes::ImportErrorMode_FromString(mode);
}

// ---------------------------------------------------------------- PathLeaf

PathLeaf::PathLeaf() = default;
// Adds nothing to NamedRecord; the base reads the whole node.
PathLeaf::PathLeaf(const XmlNode<char>* node) : NamedRecord(node) {}
PathLeaf::~PathLeaf() = default;

SmartPtr<PathLeaf> PathLeaf::CreateOne(const XmlNode<char>* node) { return MessageFactory::CreateOne<PathLeaf>(node); }

PathLeaf& PathLeaf::operator=(const PathLeaf& other)
{
    // Only the base part exists, so base assignment is the whole copy.
    NamedRecord::operator=(other);
    return *this;
}

// ---------------------------------------------------------------- EnsureRecordFolderPathsResponse

EnsureRecordFolderPathsResponse::EnsureRecordFolderPathsResponse() = default;

EnsureRecordFolderPathsResponse::EnsureRecordFolderPathsResponse(const XmlNode<char>* node)
{
    // Reads each pathLeaf under pathLeaves; m_serviceLayerResponse stays unset here.
    MessageReader(node).List("pathLeaves", "pathLeaf", &m_pathLeaves);
}

EnsureRecordFolderPathsResponse::~EnsureRecordFolderPathsResponse() = default;

SmartPtr<EnsureRecordFolderPathsResponse> EnsureRecordFolderPathsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<EnsureRecordFolderPathsResponse>(node);
}

EnsureRecordFolderPathsResponse& EnsureRecordFolderPathsResponse::operator=(
    const EnsureRecordFolderPathsResponse& other)
{
    // Copies both the service-layer response and the leaves.
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    m_pathLeaves = other.m_pathLeaves;
    return *this;
}

SmartPtr<ServiceLayerResponse> EnsureRecordFolderPathsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void EnsureRecordFolderPathsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
std::vector<SmartPtr<PathLeaf>>& EnsureRecordFolderPathsResponse::AccessPathLeaves() { return m_pathLeaves; }
// Returns a copy, unlike AccessPathLeaves, which hands out the live vector.
std::vector<SmartPtr<PathLeaf>> EnsureRecordFolderPathsResponse::GetPathLeaves() const { return m_pathLeaves; }

// ---------------------------------------------------------------- GetUploadAddressesRequest

GetUploadAddressesRequest::GetUploadAddressesRequest() = default;
GetUploadAddressesRequest::~GetUploadAddressesRequest() = default;

GetUploadAddressesRequest& GetUploadAddressesRequest::operator=(const GetUploadAddressesRequest& other)
{
    m_records = other.m_records;
    m_attributeReferences = other.m_attributeReferences;
    return *this;
}

void GetUploadAddressesRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // The records list is written first, then the attributes list, each entry as its own dat:
    // element.
    MessageWriter(element)
        .List("dat:records", "dat:record", m_records)
        .List("dat:attributes", "dat:attribute", m_attributeReferences);
}

// AccessRecords returns the live vector; AddRecord appends to the end, so records go out in
// insertion order.
std::vector<SmartPtr<RecordReference>>& GetUploadAddressesRequest::AccessRecords() { return m_records; }
void GetUploadAddressesRequest::AddRecord(const SmartPtr<RecordReference>& record) { m_records.push_back(record); }
std::vector<SmartPtr<AttributeReference>>& GetUploadAddressesRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
void GetUploadAddressesRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}

// ---------------------------------------------------------------- AttributeAddress

AttributeAddress::AttributeAddress() = default;

AttributeAddress::AttributeAddress(const XmlNode<char>* node) : AttributeIdentifier(node)
{
    // The AttributeIdentifier base reads its part from the node first, then the URL child fills
    // m_url.
    MessageReader(node).Text("URL", &m_url);
}

AttributeAddress::~AttributeAddress() = default;

SmartPtr<AttributeAddress> AttributeAddress::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeAddress>(node);
}

AttributeAddress& AttributeAddress::operator=(const AttributeAddress& other)
{
    // The base part is assigned first; without it, only the URL would be copied.
    AttributeIdentifier::operator=(other);
    m_url = other.m_url;
    return *this;
}

std::string AttributeAddress::GetURL() const { return m_url; }
void AttributeAddress::SetURL(const std::string& url) { m_url = url; }

// ---------------------------------------------------------------- RecordWithAttributeAddresses

RecordWithAttributeAddresses::RecordWithAttributeAddresses() = default;

RecordWithAttributeAddresses::RecordWithAttributeAddresses(const XmlNode<char>* node)
{
    // The record reference and the attribute list come from the same node; each attribute child
    // becomes an AttributeAddress through its own node constructor.
    MessageReader(node)
        .Object("recordReference", &m_recordReference)
        .List("attributes", "attribute", &m_attributeAddresses);
}

RecordWithAttributeAddresses::~RecordWithAttributeAddresses() = default;

SmartPtr<RecordWithAttributeAddresses> RecordWithAttributeAddresses::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordWithAttributeAddresses>(node);
}

RecordWithAttributeAddresses& RecordWithAttributeAddresses::operator=(const RecordWithAttributeAddresses& other)
{
    // Copies the reference and the address list; the base is not assigned.
    m_recordReference = other.m_recordReference;
    m_attributeAddresses = other.m_attributeAddresses;
    return *this;
}

SmartPtr<RecordReference> RecordWithAttributeAddresses::GetRecordReference() const { return m_recordReference; }
void RecordWithAttributeAddresses::SetRecordReference(const SmartPtr<RecordReference>& recordReference)
{
    m_recordReference = recordReference;
}
// Returns the live list; AddAttributeAddress appends to the same vector.
std::vector<SmartPtr<AttributeAddress>>& RecordWithAttributeAddresses::AccessAttributeAddresses()
{
    return m_attributeAddresses;
}
void RecordWithAttributeAddresses::AddAttributeAddress(const SmartPtr<AttributeAddress>& attributeAddress)
{
    m_attributeAddresses.push_back(attributeAddress);
}

// ---------------------------------------------------------------- GetUploadAddressesResponse

GetUploadAddressesResponse::GetUploadAddressesResponse() = default;

GetUploadAddressesResponse::GetUploadAddressesResponse(const XmlNode<char>* node)
{
    // Each record under records becomes a RecordWithAttributeAddresses; m_serviceLayerResponse is
    // not read from the node.
    MessageReader(node).List("records", "record", &m_recordsWithAttributeAddresses);
}

GetUploadAddressesResponse::~GetUploadAddressesResponse() = default;

SmartPtr<GetUploadAddressesResponse> GetUploadAddressesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetUploadAddressesResponse>(node);
}

GetUploadAddressesResponse& GetUploadAddressesResponse::operator=(const GetUploadAddressesResponse& other)
{
    // Copies the record list and the service-layer response.
    m_recordsWithAttributeAddresses = other.m_recordsWithAttributeAddresses;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// Returns the live vector; this answer has no Add method, so callers that build one by hand append
// through it.
std::vector<SmartPtr<RecordWithAttributeAddresses>>& GetUploadAddressesResponse::AccessRecordsWithAttributeAddresses()
{
    return m_recordsWithAttributeAddresses;
}
SmartPtr<ServiceLayerResponse> GetUploadAddressesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetUploadAddressesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
