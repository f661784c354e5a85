/*
 * Builds attribute-detail message objects from XML nodes through MessageReader, copies them field
 * by field in operator=, and writes a few of them back through MessageWriter. AttributeDetail
 * reads its own fields and then its column children, keeping only those whose element name is in
 * s_supportedColumns. StaticInit fills that set, so it has to run before any AttributeDetail is
 * built from XML; otherwise every column is skipped. CategoryAttributeDetail adds read-only and
 * required flags on top of AttributeDetail, and AttributeCategory groups category details and
 * record link groups. The request writes attribute references, and the response reads a list of
 * AttributeDetail.
 */
#include "BrowseAttributeDetails.h"

#include <cstring>

#include "hvxMessage.h"

namespace {

// Only ToString uses this table; FromString compares the text itself.
const EnumText<RichText::Type::eType> kRichTextTypeTexts[] = {
    {RichText::Type::Plain, "Plain"},
    {RichText::Type::Markdown, "Markdown"},
};

// Element names of kept columns. An "unavailable" element matches neither branch of the
// TabularColumnDetail constructor, so it gets only its Name and RevisionInfo and keeps the default
// type.
const char* const kSupportedColumnNames[] = {"local", "target", "unavailable"};

// The first attribute whose whole name, prefix included, is `name`.
const XmlAttribute<char>* FindAttributeByFullName(const XmlNode<char>* node, const char* name)
{
    // Compares the raw name bytes and length, so a prefix must match exactly. node must not be
    // null; RichText checks this before calling.
    const std::size_t size = std::strlen(name);
    for (const XmlAttribute<char>* a = node->FirstAttribute(); a; a = a->NextAttribute()) {
        if (a->NameSize() == size && std::memcmp(a->Name(), name, size) == 0)
            return a;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- HelpInfo

HelpInfo::HelpInfo() = default;

HelpInfo::HelpInfo(const XmlNode<char>* node)
{
    // Reads helpURI as text and isDatabaseHelp as a bool, chained on one reader.
    MessageReader(node).Text("helpURI", &m_helpURI).Bool("isDatabaseHelp", &m_databaseHelp);
}

HelpInfo::~HelpInfo() = default;

SmartPtr<HelpInfo> HelpInfo::CreateOne(const XmlNode<char>* node)
{
    // Uses CreateAlways, where the other classes here use CreateOne.
    return MessageFactory::CreateAlways<HelpInfo>(node);
}

HelpInfo& HelpInfo::operator=(const HelpInfo& other)
{
    m_helpURI = other.m_helpURI;
    m_databaseHelp = other.m_databaseHelp;
    return *this;
}

std::string HelpInfo::GetHelpURI() const { return m_helpURI; }
bool HelpInfo::GetDatabaseHelp() const { return m_databaseHelp; }

// ---------------------------------------------------------------- RichText

std::string RichText::Type::ToString(eType type) { return EnumToText(kRichTextTypeTexts, type); }

// Any text other than exactly "Markdown", including "markdown", an empty text or an unknown name,
// becomes Plain.
RichText::Type::eType RichText::Type::FromString(const std::string& text)
{
    return text == "Markdown" ? Markdown : Plain;
}

RichText::RichText() = default;

RichText::RichText(const XmlNode<char>* node)
{
    // The element's own text becomes the value. The type is replaced only when the attribute is
    // present; otherwise the default stays.
    MessageReader(node).OwnText(&m_value);
    // Matched by its whole name: a prefixed "x:type" is another attribute.
    if (const XmlAttribute<char>* type = node ? FindAttributeByFullName(node, "type") : nullptr)
        m_type = Type::FromString(XmlText(type));
}

RichText::~RichText() = default;

SmartPtr<RichText> RichText::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RichText>(node);
}

RichText& RichText::operator=(const RichText& other)
{
    m_value = other.m_value;
    m_type = other.m_type;
    return *this;
}

// Writes nothing, so a RichText adds no content to an outgoing element.
void RichText::CreateXMLNode(XmlNode<char>*) const {}

std::string RichText::GetValue() const { return m_value; }
RichText::Type::eType RichText::GetType() const { return m_type; }

// ---------------------------------------------------------------- TabularColumnDetail

TabularColumnDetail::TabularColumnDetail() = default;

TabularColumnDetail::TabularColumnDetail(const XmlNode<char>* node)
{
    // Name and RevisionInfo are read for every column kind, before the kind is checked.
    MessageReader r(node);
    r.Text("Name", &m_name).Object("RevisionInfo", &m_revisionInfo);
    // The element name selects the kind; a null node gives an empty kind, so neither branch runs.
    const std::string kind = node ? XMLUtilites::GetName(node) : std::string();
    // A local column has the fixed type Local, and its data type comes from the "type" attribute,
    // not from a child element.
    if (kind == "local") {
        m_type = TabularColumn::Local;
        r.Text("DatabaseUnit", &m_databaseUnit)
            .TextList("DiscreteValues", "DiscreteValue", &m_discreteValues)
            .AttrText("type", &m_dataType);
    } else if (kind == "target") {
        // A target column's type is parsed from its columnType attribute by
        // TabularColumn::ParseType.
        r.AttrEnum("columnType", &m_type, TabularColumn::ParseType);
    }
}

TabularColumnDetail::~TabularColumnDetail() = default;

SmartPtr<TabularColumnDetail> TabularColumnDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<TabularColumnDetail>(node);
}

TabularColumnDetail& TabularColumnDetail::operator=(const TabularColumnDetail& other)
{
    m_name = other.m_name;
    m_type = other.m_type;
    m_revisionInfo = other.m_revisionInfo;
    m_dataType = other.m_dataType;
    m_databaseUnit = other.m_databaseUnit;
    m_discreteValues = other.m_discreteValues;
    return *this;
}

std::string TabularColumnDetail::GetName() const { return m_name; }
TabularColumn::eColType TabularColumnDetail::GetType() const { return m_type; }
SmartPtr<RevisionInfo> TabularColumnDetail::GetRevisionInfo() const { return m_revisionInfo; }
std::string TabularColumnDetail::GetDataType() const { return m_dataType; }
std::string TabularColumnDetail::GetDatabaseUnit() const { return m_databaseUnit; }
const std::vector<std::string>& TabularColumnDetail::GetDiscreteValues() const { return m_discreteValues; }

// ---------------------------------------------------------------- AttributeDetail

std::unordered_set<std::string> AttributeDetail::s_supportedColumns;

// Calling this more than once only re-inserts the same three names, which the set ignores.
void AttributeDetail::StaticInit()
{
    for (const char* name : kSupportedColumnNames)
        s_supportedColumns.insert(name);
}

AttributeDetail::AttributeDetail() = default;

// NamedAttribute reads its part of the node first; this body then reads the rest from the same
// node.
AttributeDetail::AttributeDetail(const XmlNode<char>* node) : NamedAttribute(node)
{
    MessageReader r(node);
    r.Int("identity", &m_identity)
        .Text("type", &m_type)
        .Object("revisionInfo", &m_revisionInfo)
        .Object("helpInfo", &m_helpInfo)
        .Text("databaseUnit", &m_databaseUnit)
        .Text("defaultThreshold", &m_defaultThreshold)
        .TextList("discreteValues", "discreteValue", &m_discreteValues)
        .Int("order", &m_order)
        .AttrBool("isSearchable", &m_isSearchable)
        .AttrBool("isMultiValued", &m_isMultiValued)
        .AttrBool("isChartable", &m_isChartable)
        .Text("axisName", &m_axisName);

    // Columns come as differently named elements; only the known kinds are read.
    const XmlNode<char>* columns = r.Child("columns").Node();
    // Walks every child element of "columns"; a missing "columns" element skips the loop.
    for (const XmlNode<char>* column = columns ? columns->FirstNode() : nullptr; column;
         column = column->NextSibling()) {
        // The element name must equal one of kSupportedColumnNames exactly.
        if (s_supportedColumns.count(XMLUtilites::GetName(column)) == 0)
            continue;
        // A column for which CreateOne returns a null pointer is not added.
        if (SmartPtr<TabularColumnDetail> detail = TabularColumnDetail::CreateOne(column))
            m_columns.push_back(detail);
    }
}

AttributeDetail::~AttributeDetail() = default;

SmartPtr<AttributeDetail> AttributeDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeDetail>(node);
}

AttributeDetail& AttributeDetail::operator=(const AttributeDetail& other)
{
    // The base part is assigned first, then each field, columns included.
    NamedAttribute::operator=(other);
    m_identity = other.m_identity;
    m_type = other.m_type;
    m_defaultThreshold = other.m_defaultThreshold;
    m_databaseUnit = other.m_databaseUnit;
    m_discreteValues = other.m_discreteValues;
    m_revisionInfo = other.m_revisionInfo;
    m_helpInfo = other.m_helpInfo;
    m_order = other.m_order;
    m_isSearchable = other.m_isSearchable;
    m_isMultiValued = other.m_isMultiValued;
    m_isChartable = other.m_isChartable;
    m_axisName = other.m_axisName;
    m_columns = other.m_columns;
    return *this;
}

// Only the NamedAttribute part and the type, under the hbt: prefix, are written; the other fields
// read from XML are not written back.
void AttributeDetail::CreateXMLNode(XmlNode<char>* element) const
{
    NamedAttribute::CreateXMLNode(element);
    MessageWriter(element).Text("hbt:type", m_type);
}

int AttributeDetail::GetIdentity() const { return m_identity; }
std::string AttributeDetail::GetType() const { return m_type; }
void AttributeDetail::SetType(const std::string& type) { m_type = type; }
const std::string& AttributeDetail::GetDefaultThreshold() const { return m_defaultThreshold; }
const std::string& AttributeDetail::GetDatabaseUnit() const { return m_databaseUnit; }
const std::vector<std::string>& AttributeDetail::AccessDiscreteValues() const { return m_discreteValues; }
SmartPtr<RevisionInfo> AttributeDetail::GetRevisionInfo() const { return m_revisionInfo; }
SmartPtr<HelpInfo> AttributeDetail::GetHelpInfo() const { return m_helpInfo; }
int AttributeDetail::GetOrder() const { return m_order; }
bool AttributeDetail::GetIsSearchable() const { return m_isSearchable; }
bool AttributeDetail::GetIsMultiValued() const { return m_isMultiValued; }
bool AttributeDetail::GetChartable() const { return m_isChartable; }
std::string AttributeDetail::GetAxisName() const { return m_axisName; }
const std::vector<SmartPtr<TabularColumnDetail>>& AttributeDetail::GetColumns() const { return m_columns; }

// ---------------------------------------------------------------- CategoryAttributeDetail

CategoryAttributeDetail::CategoryAttributeDetail() = default;

// AttributeDetail reads the shared fields first, then the two flags are read from the same node.
CategoryAttributeDetail::CategoryAttributeDetail(const XmlNode<char>* node) : AttributeDetail(node)
{
    MessageReader(node).Bool("isReadOnly", &m_isReadOnly).Bool("isRequired", &m_isRequired);
}

CategoryAttributeDetail::~CategoryAttributeDetail() = default;

SmartPtr<CategoryAttributeDetail> CategoryAttributeDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<CategoryAttributeDetail>(node);
}

CategoryAttributeDetail& CategoryAttributeDetail::operator=(const CategoryAttributeDetail& other)
{
    AttributeDetail::operator=(other);
    m_isReadOnly = other.m_isReadOnly;
    m_isRequired = other.m_isRequired;
    return *this;
}

void CategoryAttributeDetail::CreateXMLNode(XmlNode<char>* element) const
{
    AttributeDetail::CreateXMLNode(element);
    // Writes the base fields, then the two flags through Bit.
    MessageWriter(element).Bit("isReadOnly", m_isReadOnly).Bit("isRequired", m_isRequired);
}

bool CategoryAttributeDetail::GetIsReadOnly() const { return m_isReadOnly; }
void CategoryAttributeDetail::SetIsReadOnly(bool isReadOnly) { m_isReadOnly = isReadOnly; }
bool CategoryAttributeDetail::GetIsRequired() const { return m_isRequired; }
void CategoryAttributeDetail::SetIsRequired(bool isRequired) { m_isRequired = isRequired; }

// ---------------------------------------------------------------- AttributeCategory

AttributeCategory::AttributeCategory() = default;

AttributeCategory::AttributeCategory(const XmlNode<char>* node)
{
    // Each attributeDetail child becomes a CategoryAttributeDetail and each recordLinkGroup child
    // a RecordLinkGroupDetail, following the element types of the two vectors.
    MessageReader(node)
        .Text("name", &m_name)
        .Int("order", &m_order)
        .List("attributeDetails", "attributeDetail", &m_categoryAttributeDetails)
        .List("recordLinkGroupDetails", "recordLinkGroup", &m_recordLinkGroupDetails);
}

AttributeCategory::~AttributeCategory() = default;

SmartPtr<AttributeCategory> AttributeCategory::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeCategory>(node);
}

AttributeCategory& AttributeCategory::operator=(const AttributeCategory& other)
{
    m_name = other.m_name;
    m_order = other.m_order;
    m_categoryAttributeDetails = other.m_categoryAttributeDetails;
    m_recordLinkGroupDetails = other.m_recordLinkGroupDetails;
    return *this;
}

std::string AttributeCategory::GetName() const { return m_name; }
void AttributeCategory::SetName(const std::string& name) { m_name = name; }
int AttributeCategory::GetOrder() const { return m_order; }
void AttributeCategory::SetOrder(int order) { m_order = order; }
// Returns a mutable reference so callers can edit the list in place.
std::vector<SmartPtr<CategoryAttributeDetail>>& AttributeCategory::AccessCategoryAttributeDetails()
{
    return m_categoryAttributeDetails;
}
void AttributeCategory::AddCategoryAttributeDetail(SmartPtr<CategoryAttributeDetail> detail)
{
    m_categoryAttributeDetails.push_back(detail);
}
std::vector<SmartPtr<RecordLinkGroupDetail>>& AttributeCategory::AccessRecordLinkGroupDetails()
{
    return m_recordLinkGroupDetails;
}
void AttributeCategory::AddRecordLinkGroupDetail(SmartPtr<RecordLinkGroupDetail> detail)
{
    m_recordLinkGroupDetails.push_back(detail);
}

// ---------------------------------------------------------------- GetAttributeDetailsRequest

GetAttributeDetailsRequest::GetAttributeDetailsRequest() = default;
GetAttributeDetailsRequest::~GetAttributeDetailsRequest() = default;

GetAttributeDetailsRequest& GetAttributeDetailsRequest::operator=(const GetAttributeDetailsRequest& other)
{
    m_attributeReferences = other.m_attributeReferences;
    return *this;
}

void GetAttributeDetailsRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes each reference as an hbt:attribute element under hbt:attributeReferences.
    MessageWriter(element).List("hbt:attributeReferences", "hbt:attribute", m_attributeReferences);
}

std::vector<SmartPtr<AttributeReference>>& GetAttributeDetailsRequest::AccessAttributeReferences()
{
    return m_attributeReferences;
}
void GetAttributeDetailsRequest::AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference)
{
    m_attributeReferences.push_back(attributeReference);
}

// ---------------------------------------------------------------- GetAttributeDetailsResponse

GetAttributeDetailsResponse::GetAttributeDetailsResponse() = default;

GetAttributeDetailsResponse::GetAttributeDetailsResponse(const XmlNode<char>* node)
{
    // Reads attributeDetail children as plain AttributeDetail objects, without the category flags.
    MessageReader(node).List("attributeDetails", "attributeDetail", &m_attributeDetails);
}

GetAttributeDetailsResponse::~GetAttributeDetailsResponse() = default;

SmartPtr<GetAttributeDetailsResponse> GetAttributeDetailsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetAttributeDetailsResponse>(node);
}

// Copies only the details; the target's service layer response stays as it was.
GetAttributeDetailsResponse& GetAttributeDetailsResponse::operator=(const GetAttributeDetailsResponse& other)
{
    m_attributeDetails = other.m_attributeDetails;
    return *this;
}

std::vector<SmartPtr<AttributeDetail>>& GetAttributeDetailsResponse::AccessAttributeDetails()
{
    return m_attributeDetails;
}
void GetAttributeDetailsResponse::AddAttributeDetails(const SmartPtr<AttributeDetail>& attributeDetail)
{
    m_attributeDetails.push_back(attributeDetail);
}
SmartPtr<ServiceLayerResponse> GetAttributeDetailsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
// Set separately, since the XML constructor does not read it.
void GetAttributeDetailsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
