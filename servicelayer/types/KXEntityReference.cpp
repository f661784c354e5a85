/*
 * Reads and writes references to records, attributes, subsets, layouts, record link groups,
 * parameters and integration profiles in service messages. Reading constructors look for
 * unprefixed child names, while each CreateXMLNode writes "hbt:"-prefixed names into an element
 * the caller has already created. All but the integration profile start writing with
 * KXEntityReference's database key. Non-pseudo attribute, subset, layout, record link group and
 * parameter references then write a nonzero identity instead of their name. Attribute references
 * can also stand for a pseudo-attribute, whose name comes from a table indexed by the enumeration.
 */
#include "KXEntityReference.h"

#include "hvxMessage.h"
#include "hvxSLFormat.h"

namespace {

// Used in both directions, by AttrEnum when reading and by the ToString and FromString helpers.
// Text not in the table reads as Unknown.
const EnumText<RecordLinkGroupTypes::eRecordLinkGroupType> kRecordLinkGroupTypeTexts[] = {
    {RecordLinkGroupTypes::Unknown, "Unknown"},
    {RecordLinkGroupTypes::Static, "static"},
    {RecordLinkGroupTypes::Dynamic, "dynamic"},
    {RecordLinkGroupTypes::CrossDatabase, "crossDatabase"},
};

// Written form of a pseudo-attribute, indexed by its enumeration value.
const char* const kPseudoAttributeNames[] = {
    "name",          "shortName",      "subsets",         "releasedDate",
    "modifiedDate",  "recordType",     "recordHistoryIdentity",
    "recordColor",   "linkedRecords",  "versionState",    "recordGUID",
    "recordHistoryGUID", "recordVersionNumber", "tableName", "childRecords",
    "tableFilters",  "writable",       "parentName",      "parentShortName",
    "parentRecordHistoryIdentity",     "parentRecordHistoryGUID",
};
// Bounds the index in MakePseudoAttribute, so an enumeration value past the table leaves the
// reference unchanged.
constexpr unsigned kPseudoAttributeCount = sizeof(kPseudoAttributeNames) / sizeof(kPseudoAttributeNames[0]);
// Any name added to or removed from the table breaks the build until this count is updated.
static_assert(kPseudoAttributeCount == 21, "one name per pseudo-attribute");

// The export answer keeps 20 pseudo-attribute slots: the last name is never recognised.
constexpr int kRecognisedPseudoAttributes = 20;

}  // namespace

// ---- KXEntityReference

KXEntityReference::KXEntityReference() = default;
KXEntityReference::~KXEntityReference() = default;

// Reads the "dbKey" child's text; the derived reading constructors pass their node here first.
KXEntityReference::KXEntityReference(const XmlNode<char>* node)
{
    MessageReader(node).Text("dbKey", &m_dbKey);
}

// Derived writers call this before adding their own children, so the key always comes first in the
// element.
void KXEntityReference::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Text("hbt:dbKey", m_dbKey);
}

// Copies the key only; every derived assignment calls this and then copies its own fields.
KXEntityReference& KXEntityReference::operator=(const KXEntityReference& other)
{
    m_dbKey = other.m_dbKey;
    return *this;
}

std::string KXEntityReference::GetDBKey() const { return m_dbKey; }
void KXEntityReference::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }

// ---- RecordLinkGroupTypes

std::string RecordLinkGroupTypes::RecordLinkGroupType_ToString(const eRecordLinkGroupType& type)
{
    // An enumeration value with no row in the table is written as "Unknown".
    return EnumToText(kRecordLinkGroupTypeTexts, type, "Unknown");
}

RecordLinkGroupTypes::eRecordLinkGroupType RecordLinkGroupTypes::RecordLinkGroupType_FromString(const std::string& text)
{
    // "Unknown" maps to 0 like any other text outside the table.
    return EnumFromText(kRecordLinkGroupTypeTexts, text, Unknown);
}

// ---- RecordReference

RecordReference::RecordReference() = default;
RecordReference::~RecordReference() = default;

// The base starts empty, and the key is then copied through SetDBKey, which gives the same state
// as copying the base.
RecordReference::RecordReference(const RecordReference& other)
    : KXEntityReference(),
      m_recordGUID(other.m_recordGUID),
      m_historyGUID(other.m_historyGUID),
      m_identity(other.m_identity)
{
    SetDBKey(other.GetDBKey());
}

// The identity is nested: it is read from "recordHistoryIdentity" inside the "identity" child, not
// from the node itself.
RecordReference::RecordReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    ReadMembers(node,
                Member::Text("recordGUID", &m_recordGUID),
                Member::Text("recordHistoryGUID", &m_historyGUID),
                Member::Child("identity", [this](const MessageReader& identity) {
                    identity.Int("recordHistoryIdentity", &m_identity);
                }));
}

SmartPtr<RecordReference> RecordReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordReference>(node);
}

RecordReference& RecordReference::operator=(const RecordReference& other)
{
    KXEntityReference::operator=(other);
    m_recordGUID = other.m_recordGUID;
    m_historyGUID = other.m_historyGUID;
    m_identity = other.m_identity;
    return *this;
}

// Writes the key, then the identity container only when the identity is nonzero, then each GUID
// only when it is non-empty. For example, identity 0 with both GUIDs empty writes the key alone.
void RecordReference::CreateXMLNode(XmlNode<char>* element) const
{
    KXEntityReference::CreateXMLNode(element);
    MessageWriter w(element);
    if (m_identity != 0)
        w.Child("hbt:identity").Int("hbt:recordHistoryIdentity", m_identity);
    w.TextIfAny("hbt:recordGUID", m_recordGUID).TextIfAny("hbt:recordHistoryGUID", m_historyGUID);
}

int RecordReference::GetIdentity() const { return m_identity; }
void RecordReference::SetIdentity(int identity) { m_identity = identity; }
std::string RecordReference::GetRecordGUID() const { return m_recordGUID; }
void RecordReference::SetRecordGUID(const std::string& recordGUID) { m_recordGUID = recordGUID; }
std::string RecordReference::GetHistoryGUID() const { return m_historyGUID; }
void RecordReference::SetHistoryGUID(const std::string& historyGUID) { m_historyGUID = historyGUID; }

// ---- AttributeReference

AttributeReference::AttributeReference() = default;
AttributeReference::~AttributeReference() = default;

// Reading never sets m_pseudo, so a reference read from a message is always written back by the
// non-pseudo branch.
AttributeReference::AttributeReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    MessageReader r(node);
    r.Int("attributeIdentity", &m_attributeID);
    r.Child("name")
        .AttrBool("isStandard", &m_isStandardName)
        .Object("table", &m_partialTableReference)
        .Text("attributeName", &m_name);
}

SmartPtr<AttributeReference> AttributeReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeReference>(node);
}

AttributeReference& AttributeReference::operator=(const AttributeReference& other)
{
    KXEntityReference::operator=(other);
    m_attributeID = other.m_attributeID;
    m_name = other.m_name;
    m_partialTableReference = other.m_partialTableReference;
    m_isStandardName = other.m_isStandardName;
    m_pseudo = other.m_pseudo;
    return *this;
}

// The identity takes precedence over the name. With identity 0 and an empty name, only the key is
// written.
void AttributeReference::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    if (m_pseudo) {
        // A pseudo-attribute belongs to every record: no database key.
        w.Child("hbt:name").AttrBool("hbt:isStandard", m_isStandardName).Text("hbt:pseudo", m_name);
        return;
    }
    KXEntityReference::CreateXMLNode(element);
    if (m_attributeID != 0) {
        w.Int("hbt:attributeIdentity", m_attributeID);
    } else if (!m_name.empty()) {
        MessageWriter name = w.Child("hbt:name");
        name.AttrBool("hbt:isStandard", m_isStandardName);
        // A standard name needs no table, so the table is written only for a non-standard one.
        if (!m_isStandardName)
            name.Object("hbt:table", m_partialTableReference);
        name.Text("hbt:attributeName", m_name);
    }
}

int AttributeReference::GetAttributeID() const { return m_attributeID; }
void AttributeReference::SetAttributeID(int attributeID) { m_attributeID = attributeID; }
std::string AttributeReference::GetName() const { return m_name; }
void AttributeReference::SetName(const std::string& name) { m_name = name; }
SmartPtr<PartialTableReference> AttributeReference::GetPartialTableReference() const { return m_partialTableReference; }
void AttributeReference::SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference)
{
    m_partialTableReference = partialTableReference;
}
bool AttributeReference::GetIsStandardName() const { return m_isStandardName; }
void AttributeReference::SetIsStandardName(bool isStandardName) { m_isStandardName = isStandardName; }

// Also clears the identity and the table, so the reference holds nothing but the pseudo name and
// the standard flag.
void AttributeReference::MakePseudoAttribute(PseudoAttrs::eKXPseudoAttributeReference which)
{
    const unsigned index = static_cast<unsigned>(which);
    if (index >= kPseudoAttributeCount)
        return;
    m_name = kPseudoAttributeNames[index];
    m_isStandardName = true;
    m_attributeID = 0;
    m_partialTableReference = SmartPtr<PartialTableReference>();
    m_pseudo = true;
}

// Compares against the bracketed form and reports the matching table index. "[shortName]" gives
// true with index 1, while "shortName" without brackets gives false.
bool AttributeReference::IsPseudoAttributeName(const std::string& name, int* index)
{
    for (int i = 0; i < kRecognisedPseudoAttributes; ++i) {
        if (FormatString("[%s]", kPseudoAttributeNames[i]) == name) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// ---- SubsetReference

SubsetReference::SubsetReference() : m_partialTableReference(new PartialTableReference()) {}
SubsetReference::~SubsetReference() = default;

// Identity and name are both read. The table is read from inside the "name" child, next to
// "subsetName".
SubsetReference::SubsetReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    MessageReader r(node);
    r.Int("subsetIdentity", &m_subsetIdentity);
    r.Child("name").EagerObject("table", &m_partialTableReference).Text("subsetName", &m_name);
}

SmartPtr<SubsetReference> SubsetReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SubsetReference>(node);
}

SubsetReference& SubsetReference::operator=(const SubsetReference& other)
{
    KXEntityReference::operator=(other);
    m_name = other.m_name;
    m_subsetIdentity = other.m_subsetIdentity;
    m_partialTableReference = other.m_partialTableReference;
    return *this;
}

// A nonzero identity is written alone. Otherwise the name child always carries the table, unlike
// in AttributeReference, where a standard name drops it.
void SubsetReference::CreateXMLNode(XmlNode<char>* element) const
{
    KXEntityReference::CreateXMLNode(element);
    MessageWriter w(element);
    if (m_subsetIdentity != 0) {
        w.Int("hbt:subsetIdentity", m_subsetIdentity);
        return;
    }
    w.Child("hbt:name").Object("hbt:table", m_partialTableReference).Text("hbt:subsetName", m_name);
}

std::string SubsetReference::GetName() const { return m_name; }
void SubsetReference::SetName(const std::string& name) { m_name = name; }
int SubsetReference::GetSubsetIdentity() const { return m_subsetIdentity; }
void SubsetReference::SetSubsetIdentity(int subsetIdentity) { m_subsetIdentity = subsetIdentity; }
SmartPtr<PartialTableReference> SubsetReference::GetPartialTableReference() const { return m_partialTableReference; }
void SubsetReference::SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference)
{
    m_partialTableReference = partialTableReference;
}

// ---- LayoutReference

LayoutReference::LayoutReference() : m_partialTableReference(new PartialTableReference()) {}
LayoutReference::~LayoutReference() = default;

// Same layout of elements as SubsetReference, with "layoutIdentity" and "layoutName".
LayoutReference::LayoutReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    MessageReader r(node);
    r.Int("layoutIdentity", &m_layoutIdentity);
    r.Child("name").EagerObject("table", &m_partialTableReference).Text("layoutName", &m_name);
}

SmartPtr<LayoutReference> LayoutReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<LayoutReference>(node);
}

LayoutReference& LayoutReference::operator=(const LayoutReference& other)
{
    KXEntityReference::operator=(other);
    m_name = other.m_name;
    m_layoutIdentity = other.m_layoutIdentity;
    m_partialTableReference = other.m_partialTableReference;
    return *this;
}

// A nonzero identity is written alone; otherwise the name child holds the table and
// "hbt:layoutName".
void LayoutReference::CreateXMLNode(XmlNode<char>* element) const
{
    KXEntityReference::CreateXMLNode(element);
    MessageWriter w(element);
    if (m_layoutIdentity != 0) {
        w.Int("hbt:layoutIdentity", m_layoutIdentity);
        return;
    }
    w.Child("hbt:name").Object("hbt:table", m_partialTableReference).Text("hbt:layoutName", m_name);
}

std::string LayoutReference::GetName() const { return m_name; }
void LayoutReference::SetName(const std::string& name) { m_name = name; }
int LayoutReference::GetLayoutIdentity() const { return m_layoutIdentity; }
void LayoutReference::SetLayoutIdentity(int layoutIdentity) { m_layoutIdentity = layoutIdentity; }
SmartPtr<PartialTableReference> LayoutReference::GetPartialTableReference() const { return m_partialTableReference; }
void LayoutReference::SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference)
{
    m_partialTableReference = partialTableReference;
}

// ---- RecordLinkGroupReference

RecordLinkGroupReference::RecordLinkGroupReference() : m_partialTableReference(new PartialTableReference()) {}
RecordLinkGroupReference::~RecordLinkGroupReference() = default;

// One "recordLinkGroupIdentity" element supplies both the number, as its text, and the group type,
// as an attribute. Likewise, "recordLinkGroupName" supplies both the name text and the isStandard
// attribute.
RecordLinkGroupReference::RecordLinkGroupReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    MessageReader r(node);
    r.Int("recordLinkGroupIdentity", &m_recordLinkGroupIdentity);
    r.Child("recordLinkGroupIdentity")
        .AttrEnum("recordLinkGroupType", &m_recordLinkGroupType, kRecordLinkGroupTypeTexts,
                  RecordLinkGroupTypes::Unknown);
    MessageReader name = r.Child("name");
    name.EagerObject("table", &m_partialTableReference).Text("recordLinkGroupName", &m_name);
    name.Child("recordLinkGroupName").AttrBool("isStandard", &m_isStandard);
}

SmartPtr<RecordLinkGroupReference> RecordLinkGroupReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordLinkGroupReference>(node);
}

RecordLinkGroupReference& RecordLinkGroupReference::operator=(const RecordLinkGroupReference& other)
{
    KXEntityReference::operator=(other);
    m_name = other.m_name;
    m_recordLinkGroupIdentity = other.m_recordLinkGroupIdentity;
    m_recordLinkGroupType = other.m_recordLinkGroupType;
    m_partialTableReference = other.m_partialTableReference;
    m_isStandard = other.m_isStandard;
    return *this;
}

// The identity branch mirrors the reader, writing the number as the child's text with the group
// type as its attribute.
void RecordLinkGroupReference::CreateXMLNode(XmlNode<char>* element) const
{
    KXEntityReference::CreateXMLNode(element);
    MessageWriter w(element);
    if (m_recordLinkGroupIdentity != 0) {
        w.Child("hbt:recordLinkGroupIdentity", m_recordLinkGroupIdentity)
            .AttrEnum("hbt:recordLinkGroupType", m_recordLinkGroupType,
                      RecordLinkGroupTypes::RecordLinkGroupType_ToString);
        return;
    }
    MessageWriter name = w.Child("hbt:name");
    // A standard name needs no table; a non-standard name writes it before the name element.
    if (!m_isStandard)
        name.Object("hbt:table", m_partialTableReference);
    // Here the standard flag sits on the name element, not on "hbt:name".
    name.Child("hbt:recordLinkGroupName", m_name).AttrBool("hbt:isStandard", m_isStandard);
}

std::string RecordLinkGroupReference::GetName() const { return m_name; }
void RecordLinkGroupReference::SetName(const std::string& name) { m_name = name; }
int RecordLinkGroupReference::GetRecordLinkGroupIdentity() const { return m_recordLinkGroupIdentity; }
void RecordLinkGroupReference::SetRecordLinkGroupIdentity(int recordLinkGroupIdentity)
{
    m_recordLinkGroupIdentity = recordLinkGroupIdentity;
}
bool RecordLinkGroupReference::GetStandard() const { return m_isStandard; }
void RecordLinkGroupReference::SetStandard(const bool& isStandard) { m_isStandard = isStandard; }
SmartPtr<PartialTableReference> RecordLinkGroupReference::GetPartialTableReference() const
{
    return m_partialTableReference;
}
void RecordLinkGroupReference::SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference)
{
    m_partialTableReference = partialTableReference;
}
// Returns text rather than the enumeration, using the same table as the XML attribute.
std::string RecordLinkGroupReference::GetRecordLinkGroupType() const
{
    return RecordLinkGroupTypes::RecordLinkGroupType_ToString(m_recordLinkGroupType);
}
void RecordLinkGroupReference::SetRecordLinkGroupType(const std::string& type)
{
    // Text that is not in the table, including a different letter case, becomes Unknown.
    m_recordLinkGroupType = RecordLinkGroupTypes::RecordLinkGroupType_FromString(type);
}

// ---- ParameterReference

ParameterReference::ParameterReference() = default;
ParameterReference::~ParameterReference() = default;

ParameterReference::ParameterReference(const XmlNode<char>* node) : KXEntityReference(node)
{
    // Both children are read, but only one of them is written back.
    MessageReader(node).Int("parameterIdentity", &m_ID).Text("name", &m_name);
}

SmartPtr<ParameterReference> ParameterReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterReference>(node);
}

ParameterReference& ParameterReference::operator=(const ParameterReference& other)
{
    KXEntityReference::operator=(other);
    m_ID = other.m_ID;
    m_name = other.m_name;
    return *this;
}

// A nonzero identity replaces the name. With identity 0, TextIfAny writes the name only when it is
// non-empty, so just the key may remain.
void ParameterReference::CreateXMLNode(XmlNode<char>* element) const
{
    KXEntityReference::CreateXMLNode(element);
    MessageWriter w(element);
    if (m_ID != 0)
        w.Int("hbt:parameterIdentity", m_ID);
    else
        w.TextIfAny("hbt:name", m_name);
}

std::string ParameterReference::GetName() const { return m_name; }
void ParameterReference::SetName(const std::string& name) { m_name = name; }
int ParameterReference::GetID() const { return m_ID; }
void ParameterReference::SetID(int id) { m_ID = id; }

// ---- IntegrationProfileReference

IntegrationProfileReference::IntegrationProfileReference() = default;
IntegrationProfileReference::~IntegrationProfileReference() = default;

IntegrationProfileReference::IntegrationProfileReference(const XmlNode<char>* node)
{
    // Reads only the "Key" child, spelled with a capital K.
    MessageReader(node).Text("Key", &m_key);
}

SmartPtr<IntegrationProfileReference> IntegrationProfileReference::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<IntegrationProfileReference>(node);
}

// Copies the key only.
IntegrationProfileReference& IntegrationProfileReference::operator=(const IntegrationProfileReference& other)
{
    m_key = other.m_key;
    return *this;
}

// Adds nothing to the element.
void IntegrationProfileReference::CreateXMLNode(XmlNode<char>*) {}

std::string IntegrationProfileReference::GetKey() const { return m_key; }
