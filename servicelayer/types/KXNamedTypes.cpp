/*
 * Implements three small identity types read from XML. The first is a record with short and full
 * names and a record reference. The second is an attribute reference with a display name and an
 * optional meta link. The third is an attribute identifier made of a name, an integer identity and
 * a standard name. Each is built from a node through CreateOne and MessageFactory, and assignment
 * copies the fields one by one. NamedAttribute is the only one with a writer, and it writes just
 * the attribute reference and the name.
 */
#include "KXNamedTypes.h"

#include "hvxMessage.h"

// ---- NamedRecord

NamedRecord::NamedRecord() : m_recordReference(new RecordReference()) {}
NamedRecord::~NamedRecord() = default;

// The fullName element fills m_longName, which GetLongName returns; only the default constructor
// allocates a new RecordReference.
NamedRecord::NamedRecord(const XmlNode<char>* node)
{
    MessageReader(node)
        .Text("shortName", &m_shortName)
        .Text("fullName", &m_longName)
        .EagerObject("recordReference", &m_recordReference);
}

SmartPtr<NamedRecord> NamedRecord::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<NamedRecord>(node);
}

NamedRecord& NamedRecord::operator=(const NamedRecord& other)
{
    m_shortName = other.m_shortName;
    m_longName = other.m_longName;
    m_recordReference = other.m_recordReference;
    return *this;
}

std::string NamedRecord::GetShortName() const { return m_shortName; }
std::string NamedRecord::GetLongName() const { return m_longName; }
SmartPtr<RecordReference> NamedRecord::GetRecordReference() const { return m_recordReference; }

// ---- NamedAttribute

NamedAttribute::NamedAttribute() = default;
NamedAttribute::~NamedAttribute() = default;

NamedAttribute::NamedAttribute(const XmlNode<char>* node)
{
    MessageReader r(node);
    // isMeta must be read before the check below, since the about element is read only when it is
    // true.
    r.Object("attribute", &m_attribute).Text("name", &m_name).Bool("isMeta", &m_isMeta);
    // Example: with isMeta false the about element is skipped even if present, and
    // GetMetaAboutAttribute returns an unset pointer.
    if (m_isMeta)
        r.Object("about", &m_metaAboutAttribute);
}

SmartPtr<NamedAttribute> NamedAttribute::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<NamedAttribute>(node);
}

NamedAttribute& NamedAttribute::operator=(const NamedAttribute& other)
{
    m_attribute = other.m_attribute;
    m_name = other.m_name;
    m_metaAboutAttribute = other.m_metaAboutAttribute;
    m_isMeta = other.m_isMeta;
    return *this;
}

void NamedAttribute::CreateXMLNode(XmlNode<char>* element) const
{
    // isMeta and the about link are not written, so they are lost if this output is read back.
    MessageWriter(element).ObjectAlways("hbt:attribute", m_attribute).Text("hbt:name", m_name);
}

SmartPtr<AttributeReference> NamedAttribute::GetAttribute() const { return m_attribute; }
void NamedAttribute::SetAttribute(const SmartPtr<AttributeReference>& attribute) { m_attribute = attribute; }
std::string NamedAttribute::GetName() const { return m_name; }
void NamedAttribute::SetName(const std::string& name) { m_name = name; }
bool NamedAttribute::IsMeta() const { return m_isMeta; }
// Filled by the node constructor only when it read isMeta as true, or copied by assignment.
SmartPtr<NamedAttribute> NamedAttribute::GetMetaAboutAttribute() const { return m_metaAboutAttribute; }

// ---- AttributeIdentifier

AttributeIdentifier::AttributeIdentifier() = default;
AttributeIdentifier::~AttributeIdentifier() = default;

AttributeIdentifier::AttributeIdentifier(const XmlNode<char>* node)
{
    // Uses ReadMembers with Member descriptors rather than a MessageReader chain;
    // AttributeIdentity is read as an int into m_attributeID.
    ReadMembers(node,
                Member::Text("AttributeName", &m_attributeName),
                Member::Int("AttributeIdentity", &m_attributeID),
                Member::Text("StandardAttributeName", &m_standardAttributeName));
}

SmartPtr<AttributeIdentifier> AttributeIdentifier::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<AttributeIdentifier>(node);
}

AttributeIdentifier& AttributeIdentifier::operator=(const AttributeIdentifier& other)
{
    m_attributeName = other.m_attributeName;
    m_attributeID = other.m_attributeID;
    m_standardAttributeName = other.m_standardAttributeName;
    return *this;
}

std::string AttributeIdentifier::GetAttributeName() const { return m_attributeName; }
void AttributeIdentifier::SetAttributeName(const std::string& attributeName) { m_attributeName = attributeName; }
int AttributeIdentifier::GetAttributeID() const { return m_attributeID; }
void AttributeIdentifier::SetAttributeID(int attributeID) { m_attributeID = attributeID; }
std::string AttributeIdentifier::GetStandardAttributeName() const { return m_standardAttributeName; }
void AttributeIdentifier::SetStandardAttributeName(const std::string& standardAttributeName)
{
    m_standardAttributeName = standardAttributeName;
}
