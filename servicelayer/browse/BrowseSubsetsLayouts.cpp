/*
 * Builds the XML bodies of the GetSubsets and GetLayouts requests and fills their answers and
 * per-item details from reply nodes. Requests serialize themselves in CreateXMLNode through one
 * MessageWriter chain each. Answers and details parse their node in a constructor through a
 * MessageReader chain. Each static CreateOne reaches that non-public constructor through
 * MessageFactory, which the header declares a friend. No constructor reads the
 * ServiceLayerResponse of an answer from XML, so a caller must attach the outcome with its setter
 * after construction.
 */
#include "BrowseSubsetsLayouts.h"

#include "hvxMessage.h"

// ---------------------------------------------------------------- GetSubsets

GetSubsets::GetSubsets() = default;
GetSubsets::~GetSubsets() = default;

GetSubsets& GetSubsets::operator=(const GetSubsets& other)
{
    m_subsetReferences = other.m_subsetReferences;
    m_table = other.m_table;
    return *this;
}

// The table goes first although it is the second member.
void GetSubsets::CreateXMLNode(XmlNode<char>* element) const
{
    // The subset list nests each reference as an "hbt:subset" item under an "hbt:subsetReferences"
    // wrapper, following the vector's order, so the order of AddSubsetRefernece calls is the order
    // written.
    MessageWriter(element)
        .Object("brow:table", m_table)
        .ListIfAny("hbt:subsetReferences", "hbt:subset", m_subsetReferences);
}

// Appends without checking for duplicates or empty pointers, so the same reference added twice is
// kept twice.
void GetSubsets::AddSubsetRefernece(const SmartPtr<SubsetReference>& subsetReference)
{
    m_subsetReferences.push_back(subsetReference);
}
// Returns the live vector, so callers may edit, reorder or clear the references that CreateXMLNode
// will write.
std::vector<SmartPtr<SubsetReference>>& GetSubsets::AccessSubsetReferneces() { return m_subsetReferences; }
SmartPtr<TableReference> GetSubsets::GetTable() const { return m_table; }
void GetSubsets::SetTable(SmartPtr<TableReference> table) { m_table = table; }

// ---------------------------------------------------------------- NamedSubset

NamedSubset::NamedSubset() = default;

// Reads the "name" text and the "subset" child of the answer node; because it is protected,
// SubsetDetail's node constructor can chain to it before reading its own table.
NamedSubset::NamedSubset(const XmlNode<char>* node)
{
    MessageReader(node).Text("name", &m_name).EagerObject("subset", &m_subset);
}

NamedSubset::~NamedSubset() = default;

// The node constructor is not public, so an answer node becomes a NamedSubset only through
// MessageFactory, which is a friend.
SmartPtr<NamedSubset> NamedSubset::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<NamedSubset>(node);
}

// Assigns both fields; SubsetDetail::operator= calls this first and then copies its own table.
NamedSubset& NamedSubset::operator=(const NamedSubset& other)
{
    m_subset = other.m_subset;
    m_name = other.m_name;
    return *this;
}

void NamedSubset::CreateXMLNode(XmlNode<char>* element) const
{
    // The dbKey sits directly under element, while the table and subset name go inside an
    // "hbt:name" child, so one subset spreads over two levels.
    const MessageWriter writer(element);
    // Stays an empty pointer when there is no subset, and ObjectAlways still receives it in that
    // case.
    SmartPtr<PartialTableReference> table;
    // Without a subset, neither a dbKey nor a table can be taken from it, so only the "hbt:name"
    // child is written, holding m_name and whatever ObjectAlways makes of the empty table.
    if (m_subset) {
        writer.Text("hbt:dbKey", m_subset->GetDBKey());
        table = m_subset->GetPartialTableReference();
    }
    writer.Child("hbt:name").ObjectAlways("hbt:table", table).Text("hbt:subsetName", m_name);
}

SmartPtr<SubsetReference> NamedSubset::GetSubset() const { return m_subset; }
void NamedSubset::SetSubset(const SmartPtr<SubsetReference>& subset) { m_subset = subset; }
std::string NamedSubset::GetName() const { return m_name; }
void NamedSubset::SetName(const std::string& name) { m_name = name; }

// ---------------------------------------------------------------- SubsetDetail

SubsetDetail::SubsetDetail() = default;

// The NamedSubset base has already read "name" and "subset" from the same node, so only "table" is
// read here.
SubsetDetail::SubsetDetail(const XmlNode<char>* node) : NamedSubset(node)
{
    MessageReader(node).EagerObject("table", &m_table);
}

SubsetDetail::~SubsetDetail() = default;

// Hides NamedSubset::CreateOne, so a SubsetDetail answer node yields the derived type together
// with its table.
SmartPtr<SubsetDetail> SubsetDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SubsetDetail>(node);
}

// Delegates the name and subset to the base before copying the table, so an assignment leaves no
// field of either level stale.
SubsetDetail& SubsetDetail::operator=(const SubsetDetail& other)
{
    NamedSubset::operator=(other);
    m_table = other.m_table;
    return *this;
}

// ---------------------------------------------------------------- GetSubsetsResponse

GetSubsetsResponse::GetSubsetsResponse() = default;

// Only the "subsetDetails" list is read, and each "subsetDetail" item becomes a SubsetDetail; the
// outcome pointer stays empty until SetServiceLayerResponse.
GetSubsetsResponse::GetSubsetsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("subsetDetails", "subsetDetail", &m_subsetDetails);
}

GetSubsetsResponse::~GetSubsetsResponse() = default;

SmartPtr<GetSubsetsResponse> GetSubsetsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetSubsetsResponse>(node);
}

GetSubsetsResponse& GetSubsetsResponse::operator=(const GetSubsetsResponse& other)
{
    m_subsetDetails = other.m_subsetDetails;
    return *this;
}

// Mutable access to the parsed list; changes made through it persist in this object.
std::vector<SmartPtr<SubsetDetail>>& GetSubsetsResponse::AccessSubsetDetails() { return m_subsetDetails; }
SmartPtr<ServiceLayerResponse> GetSubsetsResponse::GetServiceLayerResponse() const { return m_serviceLayerResponse; }
void GetSubsetsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetLayouts

GetLayouts::GetLayouts() = default;
GetLayouts::~GetLayouts() = default;

GetLayouts& GetLayouts::operator=(const GetLayouts& other)
{
    m_table = other.m_table;
    m_layouts = other.m_layouts;
    return *this;
}

// Same shape as GetSubsets: the table comes first, then each layout reference as an "hbt:layout"
// item under "hbt:layoutReferences", in the order of AddLayout calls.
void GetLayouts::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .Object("brow:table", m_table)
        .ListIfAny("hbt:layoutReferences", "hbt:layout", m_layouts);
}

SmartPtr<TableReference> GetLayouts::GetTable() const { return m_table; }
void GetLayouts::SetTable(SmartPtr<TableReference> table) { m_table = table; }
std::vector<SmartPtr<LayoutReference>>& GetLayouts::AccessLayouts() { return m_layouts; }
void GetLayouts::AddLayout(SmartPtr<LayoutReference> layout) { m_layouts.push_back(layout); }

// ---------------------------------------------------------------- LayoutDetail

LayoutDetail::LayoutDetail() = default;

// Reads the layout reference, the name, each "category" under "attributeCategories" and the table,
// all from the one answer node.
LayoutDetail::LayoutDetail(const XmlNode<char>* node)
{
    MessageReader(node)
        .Object("layout", &m_layout)
        .Text("name", &m_name)
        .List("attributeCategories", "category", &m_attributeCategories)
        .Object("table", &m_table);
}

LayoutDetail::~LayoutDetail() = default;

SmartPtr<LayoutDetail> LayoutDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<LayoutDetail>(node);
}

// Copies all four fields, so a copy keeps the categories in their original order.
LayoutDetail& LayoutDetail::operator=(const LayoutDetail& other)
{
    m_layout = other.m_layout;
    m_name = other.m_name;
    m_attributeCategories = other.m_attributeCategories;
    m_table = other.m_table;
    return *this;
}

SmartPtr<LayoutReference> LayoutDetail::GetLayout() const { return m_layout; }
void LayoutDetail::SetLayout(SmartPtr<LayoutReference> layout) { m_layout = layout; }
std::string LayoutDetail::GetName() const { return m_name; }
void LayoutDetail::SetName(const std::string& name) { m_name = name; }
std::vector<SmartPtr<AttributeCategory>>& LayoutDetail::AccessAttributeCategories() { return m_attributeCategories; }
void LayoutDetail::AddAttributeCategory(SmartPtr<AttributeCategory> category)
{
    m_attributeCategories.push_back(category);
}
SmartPtr<TableReference> LayoutDetail::GetTable() const { return m_table; }
void LayoutDetail::SetTable(SmartPtr<TableReference> table) { m_table = table; }

// ---------------------------------------------------------------- GetLayoutsResponse

GetLayoutsResponse::GetLayoutsResponse() = default;

// Reads only the "layoutDetails" list; the outcome is left for SetServiceLayerResponse.
GetLayoutsResponse::GetLayoutsResponse(const XmlNode<char>* node)
{
    MessageReader(node).List("layoutDetails", "layoutDetail", &m_layoutDetails);
}

GetLayoutsResponse::~GetLayoutsResponse() = default;

SmartPtr<GetLayoutsResponse> GetLayoutsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetLayoutsResponse>(node);
}

// Unlike GetSubsetsResponse, this copies the outcome as well as the details.
GetLayoutsResponse& GetLayoutsResponse::operator=(const GetLayoutsResponse& other)
{
    m_layoutDetails = other.m_layoutDetails;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

std::vector<SmartPtr<LayoutDetail>>& GetLayoutsResponse::AccessLayoutDetails() { return m_layoutDetails; }
// Appends after any details read from XML, so added ones come last.
void GetLayoutsResponse::AddLayoutDetail(SmartPtr<LayoutDetail> layoutDetail)
{
    m_layoutDetails.push_back(layoutDetail);
}
SmartPtr<ServiceLayerResponse> GetLayoutsResponse::GetServiceLayerResponse() const { return m_serviceLayerResponse; }
void GetLayoutsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
