/*
 * Declares the references that name database entities in service messages and the record link
 * group kinds with their texts. Records, attributes, subsets, layouts, record link groups and
 * parameters all derive from KXEntityReference, which holds the database key. Each of them writes
 * itself into a given XML element through CreateXMLNode. Each is built from a response node by a
 * protected constructor, reached through the static CreateOne and the friend MessageFactory.
 * IntegrationProfileReference derives straight from SmartPtrTarget_ts instead, so it carries its
 * own key and is not one of the entity references.
 */
#pragma once

#include <string>

#include "KXTableReference.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Base of the identities that carry a database key.
class HVXSL_API KXEntityReference : public SmartPtrTarget_ts {
public:
    KXEntityReference();
    ~KXEntityReference() override;

    // Derived references override this to add their own fields, so calls through a base pointer
    // write the full reference.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    KXEntityReference& operator=(const KXEntityReference& other);

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);

protected:
    // Protected, and the base has no CreateOne, so a bare KXEntityReference is built from a node
    // only through a derived class.
    explicit KXEntityReference(const XmlNode<char>* node);

private:
    // The one field the base adds; GetDBKey and SetDBKey read and write it as a std::string.
    std::string m_dbKey;
};

// Kinds of record link group and their texts.
struct HVXSL_API RecordLinkGroupTypes {
    // The numbers are fixed explicitly, so a stored or sent integer keeps its meaning if the list
    // is reordered.
    enum eRecordLinkGroupType : int { Unknown = 0, Static = 1, Dynamic = 2, CrossDatabase = 3 };

    // "static", "dynamic", "crossDatabase"; anything else "Unknown".
    static std::string RecordLinkGroupType_ToString(const eRecordLinkGroupType& type);
    // Exact, case-sensitive; any other text gives Unknown.
    static eRecordLinkGroupType RecordLinkGroupType_FromString(const std::string& text);
};

// Identifies a record by identity number and by record and history GUID strings, on top of the
// inherited key; unlike its siblings it also declares a copy constructor.
class HVXSL_API RecordReference : public KXEntityReference {
public:
    RecordReference();
    RecordReference(const RecordReference& other);
    ~RecordReference() override;

    // The node constructor is protected, so this and the friend MessageFactory are the ways to
    // build a RecordReference from a response node.
    static SmartPtr<RecordReference> CreateOne(const XmlNode<char>* node);

    RecordReference& operator=(const RecordReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    int GetIdentity() const;
    void SetIdentity(int identity);
    std::string GetRecordGUID() const;
    void SetRecordGUID(const std::string& recordGUID);
    std::string GetHistoryGUID() const;
    void SetHistoryGUID(const std::string& historyGUID);

protected:
    // Friend so the factory can call the protected node constructor; each reference below repeats
    // this pattern.
    friend struct MessageFactory;
    explicit RecordReference(const XmlNode<char>* node);

private:
    std::string m_recordGUID;
    std::string m_historyGUID;
    // Zero until set or read; the GUID strings start empty.
    int m_identity = 0;
};

class HVXSL_API AttributeReference : public KXEntityReference {
public:
    struct PseudoAttrs {
        enum eKXPseudoAttributeReference : int {
            name = 0,
            shortName = 1,
            subsets = 2,
            releasedDate = 3,
            modifiedDate = 4,
            recordType = 5,
            recordHistoryIdentity = 6,
            recordColor = 7,
            linkedRecords = 8,
            versionState = 9,
            recordGUID = 10,
            recordHistoryGUID = 11,
            recordVersionNumber = 12,
            tableName = 13,
            childRecords = 14,
            tableFilters = 15,
            writable = 16,
            parentName = 17,
            parentShortName = 18,
            parentRecordHistoryIdentity = 19,
            // The largest value, and the top of the 0 to 20 range that MakePseudoAttribute
            // accepts.
            parentRecordHistoryGUID = 20,
        };
    };

    AttributeReference();
    ~AttributeReference() override;

    static SmartPtr<AttributeReference> CreateOne(const XmlNode<char>* node);

    AttributeReference& operator=(const AttributeReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    int GetAttributeID() const;
    void SetAttributeID(int attributeID);
    std::string GetName() const;
    void SetName(const std::string& name);
    SmartPtr<PartialTableReference> GetPartialTableReference() const;
    void SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference);
    bool GetIsStandardName() const;
    void SetIsStandardName(bool isStandardName);

    // Turns the reference into the pseudo-attribute `which` (0 to 20); other values change nothing.
    void MakePseudoAttribute(PseudoAttrs::eKXPseudoAttributeReference which);
    // True, with the index stored, when `name` is "[<pseudo-attribute name>]" of indexes 0 to 19.
    static bool IsPseudoAttributeName(const std::string& name, int* index);

protected:
    friend struct MessageFactory;
    explicit AttributeReference(const XmlNode<char>* node);

private:
    // Zero on a default-constructed reference.
    int m_attributeID = 0;
    std::string m_name;
    // Null until set or read, here and in the subset, layout and record link group references.
    SmartPtr<PartialTableReference> m_partialTableReference;
    bool m_isStandardName = false;
    bool m_pseudo = false;
};

class HVXSL_API SubsetReference : public KXEntityReference {
public:
    SubsetReference();
    ~SubsetReference() override;

    static SmartPtr<SubsetReference> CreateOne(const XmlNode<char>* node);

    SubsetReference& operator=(const SubsetReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetName() const;
    void SetName(const std::string& name);
    int GetSubsetIdentity() const;
    void SetSubsetIdentity(int subsetIdentity);
    SmartPtr<PartialTableReference> GetPartialTableReference() const;
    void SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference);

protected:
    friend struct MessageFactory;
    explicit SubsetReference(const XmlNode<char>* node);

private:
    std::string m_name;
    int m_subsetIdentity = 0;
    SmartPtr<PartialTableReference> m_partialTableReference;
};

class HVXSL_API LayoutReference : public KXEntityReference {
public:
    LayoutReference();
    ~LayoutReference() override;

    static SmartPtr<LayoutReference> CreateOne(const XmlNode<char>* node);

    LayoutReference& operator=(const LayoutReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetName() const;
    void SetName(const std::string& name);
    int GetLayoutIdentity() const;
    void SetLayoutIdentity(int layoutIdentity);
    SmartPtr<PartialTableReference> GetPartialTableReference() const;
    void SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference);

protected:
    friend struct MessageFactory;
    explicit LayoutReference(const XmlNode<char>* node);

private:
    std::string m_name;
    int m_layoutIdentity = 0;
    SmartPtr<PartialTableReference> m_partialTableReference;
};

class HVXSL_API RecordLinkGroupReference : public KXEntityReference {
public:
    RecordLinkGroupReference();
    ~RecordLinkGroupReference() override;

    static SmartPtr<RecordLinkGroupReference> CreateOne(const XmlNode<char>* node);

    RecordLinkGroupReference& operator=(const RecordLinkGroupReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetName() const;
    void SetName(const std::string& name);
    int GetRecordLinkGroupIdentity() const;
    void SetRecordLinkGroupIdentity(int recordLinkGroupIdentity);
    bool GetStandard() const;
    void SetStandard(const bool& isStandard);
    SmartPtr<PartialTableReference> GetPartialTableReference() const;
    void SetPartialTableReference(const SmartPtr<PartialTableReference>& partialTableReference);
    // Passed as text while the field holds an eRecordLinkGroupType, so RecordLinkGroupTypes
    // supplies the texts for both directions.
    std::string GetRecordLinkGroupType() const;
    void SetRecordLinkGroupType(const std::string& type);

protected:
    friend struct MessageFactory;
    explicit RecordLinkGroupReference(const XmlNode<char>* node);

private:
    std::string m_name;
    int m_recordLinkGroupIdentity = 0;
    // Starts as Unknown, the value RecordLinkGroupType_FromString also gives for any text it does
    // not know.
    RecordLinkGroupTypes::eRecordLinkGroupType m_recordLinkGroupType = RecordLinkGroupTypes::Unknown;
    SmartPtr<PartialTableReference> m_partialTableReference;
    bool m_isStandard = false;
};

class HVXSL_API ParameterReference : public KXEntityReference {
public:
    ParameterReference();
    ~ParameterReference() override;

    static SmartPtr<ParameterReference> CreateOne(const XmlNode<char>* node);

    ParameterReference& operator=(const ParameterReference& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetName() const;
    void SetName(const std::string& name);
    int GetID() const;
    void SetID(int id);

protected:
    friend struct MessageFactory;
    explicit ParameterReference(const XmlNode<char>* node);

private:
    int m_ID = 0;
    std::string m_name;
};

// Key of an integration profile; only ever read (the record filter writes the key itself).
class HVXSL_API IntegrationProfileReference : public SmartPtrTarget_ts {
public:
    IntegrationProfileReference();
    ~IntegrationProfileReference() override;

    static SmartPtr<IntegrationProfileReference> CreateOne(const XmlNode<char>* node);

    IntegrationProfileReference& operator=(const IntegrationProfileReference& other);

    // Not const and not virtual, unlike the entity references' writers, since this type has no
    // KXEntityReference base.
    void CreateXMLNode(XmlNode<char>* element);

    // There is no setter: the key comes only from the node constructor or from assignment.
    std::string GetKey() const;

protected:
    friend struct MessageFactory;
    explicit IntegrationProfileReference(const XmlNode<char>* node);

private:
    std::string m_key;
};
