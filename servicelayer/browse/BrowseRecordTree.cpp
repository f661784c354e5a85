/*
 * Builds the record-tree browse messages: requests for a table's root node, for the children of a
 * record and for chosen records, and the answers that carry TreeRecord nodes. Each request writes
 * its members into the given element through MessageWriter. Each answer reads its node through
 * MessageReader in a node constructor that CreateOne reaches through MessageFactory. A TreeRecord
 * extends NamedRecord and holds its child TreeRecords, so one answer can carry a whole subtree.
 * The ServiceLayerResponse outcome is never read from XML; the caller sets it.
 */
#include "BrowseRecordTree.h"

#include "hvxMessage.h"

// ---------------------------------------------------------------- TreeRecord

TreeRecord::TreeRecord() = default;

// Children are read recursively; the parser's nesting limit bounds the depth.
TreeRecord::TreeRecord(const XmlNode<char>* node) : NamedRecord(node)
{
    // The base constructor reads the NamedRecord part first. Color and type are taken with
    // AttrText, unlike the other members, and m_hasChildren is not read at all, so a parsed record
    // keeps its default until SetHasChildren is called.
    MessageReader(node)
        .List("children", "treeRecord", &m_children)
        .Int("parentRecordHistoryIdentity", &m_parentRecordHistoryIdentity)
        .AttrText("color", &m_color)
        .AttrText("type", &m_type);
}

TreeRecord::~TreeRecord() = default;

SmartPtr<TreeRecord> TreeRecord::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<TreeRecord>(node);
}

TreeRecord& TreeRecord::operator=(const TreeRecord& other)
{
    // The base part is assigned first, so the NamedRecord members are copied as well.
    NamedRecord::operator=(other);
    m_children = other.m_children;
    m_parentRecordHistoryIdentity = other.m_parentRecordHistoryIdentity;
    m_hasChildren = other.m_hasChildren;
    m_color = other.m_color;
    m_type = other.m_type;
    return *this;
}

// The stored child list itself; edits made through it change the tree.
std::vector<SmartPtr<TreeRecord>>& TreeRecord::AccessChildren() { return m_children; }
// Appends without a null check, unlike GetTreeRecordsRequest::AddRecord.
void TreeRecord::AddChild(const SmartPtr<TreeRecord>& child) { m_children.push_back(child); }
int TreeRecord::GetParentRecordHistoryIdentity() const { return m_parentRecordHistoryIdentity; }
void TreeRecord::SetParentRecordHistoryIdentity(int parentRecordHistoryIdentity)
{
    m_parentRecordHistoryIdentity = parentRecordHistoryIdentity;
}
const std::string& TreeRecord::GetColor() const { return m_color; }
const std::string& TreeRecord::GetType() const { return m_type; }
// True exactly when a non-empty type text was read or assigned.
bool TreeRecord::IsTypeAvailable() const { return !m_type.empty(); }
// Not derived from m_children; it changes only through SetHasChildren or assignment.
bool TreeRecord::GetHasChildren() const { return m_hasChildren; }
void TreeRecord::SetHasChildren(bool hasChildren) { m_hasChildren = hasChildren; }

// ---------------------------------------------------------------- GetRootNode

GetRootNode::GetRootNode() = default;
GetRootNode::~GetRootNode() = default;

GetRootNode& GetRootNode::operator=(const GetRootNode& other)
{
    m_table = other.m_table;
    return *this;
}

void GetRootNode::CreateXMLNode(XmlNode<char>* element) const
{
    // The table goes out through ObjectAlways rather than the Object writer that the other
    // requests use.
    MessageWriter(element).ObjectAlways("brow:table", m_table);
}

SmartPtr<TableReference> GetRootNode::GetTable() const { return m_table; }
void GetRootNode::SetTable(const SmartPtr<TableReference>& table) { m_table = table; }

// ---------------------------------------------------------------- GetRootNodeResponse

GetRootNodeResponse::GetRootNodeResponse() = default;

GetRootNodeResponse::GetRootNodeResponse(const XmlNode<char>* node)
{
    // Only the rootNode element is read, and it becomes a TreeRecord together with any children
    // listed under it.
    MessageReader(node).Object("rootNode", &m_rootNode);
}

GetRootNodeResponse::~GetRootNodeResponse() = default;

SmartPtr<GetRootNodeResponse> GetRootNodeResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetRootNodeResponse>(node);
}

// Copies the outcome too, unlike the meta-attribute and min-max responses.
GetRootNodeResponse& GetRootNodeResponse::operator=(const GetRootNodeResponse& other)
{
    m_rootNode = other.m_rootNode;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

SmartPtr<TreeRecord> GetRootNodeResponse::GetRootNode() const { return m_rootNode; }
void GetRootNodeResponse::SetRootNode(const SmartPtr<TreeRecord>& rootNode) { m_rootNode = rootNode; }
SmartPtr<ServiceLayerResponse> GetRootNodeResponse::GetServiceLayerResponse() const { return m_serviceLayerResponse; }
void GetRootNodeResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetChildNodes

GetChildNodes::GetChildNodes() = default;
GetChildNodes::~GetChildNodes() = default;

// Copies all five members.
GetChildNodes& GetChildNodes::operator=(const GetChildNodes& other)
{
    m_parent = other.m_parent;
    m_populateGUIDs = other.m_populateGUIDs;
    m_recurse = other.m_recurse;
    m_recurseMaxDepth = other.m_recurseMaxDepth;
    m_recordFilter = other.m_recordFilter;
    return *this;
}

// The elements go out in this order, not in the order of the members.
void GetChildNodes::CreateXMLNode(XmlNode<char>* element) const
{
    // The parent and the record filter are written as objects, while recurse, its depth limit and
    // populateGUIDs are plain values. No branch skips the depth, so it is handed to the writer
    // even when recurse is false.
    MessageWriter(element)
        .Object("brow:parent", m_parent)
        .Object("brow:recordFilter", m_recordFilter)
        .Bool("brow:recurse", m_recurse)
        .Int("brow:recurseMaxDepth", m_recurseMaxDepth)
        .Bool("brow:populateGUIDs", m_populateGUIDs);
}

SmartPtr<RecordReference> GetChildNodes::GetParent() const { return m_parent; }
void GetChildNodes::SetParent(const SmartPtr<RecordReference>& parent) { m_parent = parent; }
bool GetChildNodes::GetPopulateGUIDs() const { return m_populateGUIDs; }
void GetChildNodes::SetPopulateGUIDs(bool populateGUIDs) { m_populateGUIDs = populateGUIDs; }
bool GetChildNodes::GetRecurse() const { return m_recurse; }
void GetChildNodes::SetRecurse(bool recurse) { m_recurse = recurse; }
int GetChildNodes::GetRecurseMaxDepth() const { return m_recurseMaxDepth; }
// Stored as given; no range check on the depth happens here.
void GetChildNodes::SetRecurseMaxDepth(int recurseMaxDepth) { m_recurseMaxDepth = recurseMaxDepth; }
SmartPtr<RecordFilter> GetChildNodes::GetRecordFilter() const { return m_recordFilter; }
void GetChildNodes::SetRecordFilter(SmartPtr<RecordFilter> recordFilter) { m_recordFilter = recordFilter; }

// ---------------------------------------------------------------- GetChildNodesResponse

GetChildNodesResponse::GetChildNodesResponse() = default;

GetChildNodesResponse::GetChildNodesResponse(const XmlNode<char>* node)
{
    // Each treeRecord under treeRecords becomes one TreeRecord, with its nested children included.
    MessageReader(node).List("treeRecords", "treeRecord", &m_treeRecords);
}

GetChildNodesResponse::~GetChildNodesResponse() = default;

SmartPtr<GetChildNodesResponse> GetChildNodesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetChildNodesResponse>(node);
}

GetChildNodesResponse& GetChildNodesResponse::operator=(const GetChildNodesResponse& other)
{
    m_treeRecords = other.m_treeRecords;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// The stored list itself.
std::vector<SmartPtr<TreeRecord>>& GetChildNodesResponse::AccessTreeRecords() { return m_treeRecords; }
void GetChildNodesResponse::AddTreeRecord(const SmartPtr<TreeRecord>& treeRecord)
{
    m_treeRecords.push_back(treeRecord);
}
SmartPtr<ServiceLayerResponse> GetChildNodesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetChildNodesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetTreeRecordsRequest

GetTreeRecordsRequest::GetTreeRecordsRequest() = default;
GetTreeRecordsRequest::~GetTreeRecordsRequest() = default;

GetTreeRecordsRequest& GetTreeRecordsRequest::operator=(const GetTreeRecordsRequest& other)
{
    m_records = other.m_records;
    return *this;
}

void GetTreeRecordsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Uses the same hbt:recordReferences layout as the record-attributes request.
    MessageWriter(element).List("hbt:recordReferences", "hbt:record", m_records);
}

std::vector<SmartPtr<RecordReference>>& GetTreeRecordsRequest::AccessRecords() { return m_records; }
// Null references are skipped, so records added here are always set. AccessRecords can still be
// used to add a null.
void GetTreeRecordsRequest::AddRecord(const SmartPtr<RecordReference>& record)
{
    if (record)
        m_records.push_back(record);
}

// ---------------------------------------------------------------- GetTreeRecordsResponse

GetTreeRecordsResponse::GetTreeRecordsResponse() = default;

GetTreeRecordsResponse::GetTreeRecordsResponse(const XmlNode<char>* node)
{
    // Reads the same treeRecords layout as GetChildNodesResponse.
    MessageReader(node).List("treeRecords", "treeRecord", &m_treeRecords);
}

GetTreeRecordsResponse::~GetTreeRecordsResponse() = default;

SmartPtr<GetTreeRecordsResponse> GetTreeRecordsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetTreeRecordsResponse>(node);
}

// Copies both the records and the outcome.
GetTreeRecordsResponse& GetTreeRecordsResponse::operator=(const GetTreeRecordsResponse& other)
{
    m_treeRecords = other.m_treeRecords;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<TreeRecord>>& GetTreeRecordsResponse::AccessTreeRecords() { return m_treeRecords; }
void GetTreeRecordsResponse::AddTreeRecord(const SmartPtr<TreeRecord>& treeRecord)
{
    m_treeRecords.push_back(treeRecord);
}
SmartPtr<ServiceLayerResponse> GetTreeRecordsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetTreeRecordsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
