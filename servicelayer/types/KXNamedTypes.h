#pragma once

#include <string>

#include "KXEntityReference.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// A record reference with the record's short and full names; only ever read.
class HVXSL_API NamedRecord : public SmartPtrTarget_ts {
public:
    NamedRecord();
    ~NamedRecord() override;

    static SmartPtr<NamedRecord> CreateOne(const XmlNode<char>* node);

    NamedRecord& operator=(const NamedRecord& other);

    std::string GetShortName() const;
    std::string GetLongName() const;
    SmartPtr<RecordReference> GetRecordReference() const;

protected:
    friend struct MessageFactory;
    explicit NamedRecord(const XmlNode<char>* node);

private:
    std::string m_shortName;
    std::string m_longName;
    SmartPtr<RecordReference> m_recordReference;
};

// An attribute reference with its display name; a meta-attribute also names
// the attribute it is about.
class HVXSL_API NamedAttribute : public SmartPtrTarget_ts {
public:
    NamedAttribute();
    ~NamedAttribute() override;

    static SmartPtr<NamedAttribute> CreateOne(const XmlNode<char>* node);

    NamedAttribute& operator=(const NamedAttribute& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<AttributeReference> GetAttribute() const;
    void SetAttribute(const SmartPtr<AttributeReference>& attribute);
    std::string GetName() const;
    void SetName(const std::string& name);
    bool IsMeta() const;
    SmartPtr<NamedAttribute> GetMetaAboutAttribute() const;

protected:
    friend struct MessageFactory;
    explicit NamedAttribute(const XmlNode<char>* node);

private:
    SmartPtr<AttributeReference> m_attribute;
    std::string m_name;
    SmartPtr<NamedAttribute> m_metaAboutAttribute;
    bool m_isMeta = false;
};

// The attribute of a returned value, by name, identity and standard name;
// only ever read.
class HVXSL_API AttributeIdentifier : public SmartPtrTarget_ts {
public:
    AttributeIdentifier();
    ~AttributeIdentifier() override;

    static SmartPtr<AttributeIdentifier> CreateOne(const XmlNode<char>* node);

    AttributeIdentifier& operator=(const AttributeIdentifier& other);

    std::string GetAttributeName() const;
    void SetAttributeName(const std::string& attributeName);
    int GetAttributeID() const;
    void SetAttributeID(int attributeID);
    std::string GetStandardAttributeName() const;
    void SetStandardAttributeName(const std::string& standardAttributeName);

protected:
    friend struct MessageFactory;
    explicit AttributeIdentifier(const XmlNode<char>* node);

private:
    // The identity first: it fills the room the count leaves in the base.
    int m_attributeID = 0;
    std::string m_attributeName;
    std::string m_standardAttributeName;
};
