/*
 * Declares the value classes that a GetAttributeDetails answer is parsed into, and the request
 * that names the attributes to describe. Each reply class gets built from an XML element only
 * through the friend MessageFactory, which alone can reach its private or protected node
 * constructor, and each is shared through SmartPtr as a SmartPtrTarget_ts. An AttributeDetail
 * holds a RevisionInfo, a HelpInfo and a list of TabularColumnDetail. CategoryAttributeDetail adds
 * layout flags, and AttributeCategory groups those details with record link groups.
 * AttributeDetail::StaticInit has to run before details with columns are parsed, or their column
 * lists stay empty.
 */
#pragma once

// Messages of GetAttributeDetails and the classes that describe an attribute
// in full, which layouts, record attributes, parameters and integration
// profiles hold too.

#include <string>
#include <unordered_set>
#include <vector>

#include "BrowseGetDatabases.h"
#include "BrowseRecordVersions.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "KXTabularValue.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Help reference of an attribute or a parameter.
class HVXSL_API HelpInfo : public SmartPtrTarget_ts {
public:
    HelpInfo();
    ~HelpInfo() override;

    // A new object also for a null element (then in its default state).
    static SmartPtr<HelpInfo> CreateOne(const XmlNode<char>* node);

    HelpInfo& operator=(const HelpInfo& other);

    std::string GetHelpURI() const;
    bool GetDatabaseHelp() const;

private:
    friend struct MessageFactory;
    // Private, so outside code gets a parsed HelpInfo only through CreateOne and the friend
    // MessageFactory.
    explicit HelpInfo(const XmlNode<char>* node);

    std::string m_helpURI;
    // False until an element sets it, so a default HelpInfo reports no database help and an empty
    // URI.
    bool m_databaseHelp = false;
};

// A text with its format.
class HVXSL_API RichText : public SmartPtrTarget_ts {
public:
    class HVXSL_API Type {
    public:
        enum eType : int { Plain = 0, Markdown = 1 };

        // Empty for a value outside the two.
        static std::string ToString(eType type);
        // Markdown for exactly "Markdown", Plain for every other text.
        static eType FromString(const std::string& text);
    };

    RichText();
    ~RichText() override;

    static SmartPtr<RichText> CreateOne(const XmlNode<char>* node);

    RichText& operator=(const RichText& other);

    // Writes nothing.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    std::string GetValue() const;
    Type::eType GetType() const;

private:
    friend struct MessageFactory;
    explicit RichText(const XmlNode<char>* node);

    std::string m_value;
    // Plain by default, which is also what FromString gives for any text other than Markdown.
    Type::eType m_type = Type::Plain;
};

// One column of a tabular attribute.
class HVXSL_API TabularColumnDetail : public SmartPtrTarget_ts {
public:
    TabularColumnDetail();
    ~TabularColumnDetail() override;

    static SmartPtr<TabularColumnDetail> CreateOne(const XmlNode<char>* node);

    TabularColumnDetail& operator=(const TabularColumnDetail& other);

    std::string GetName() const;
    TabularColumn::eColType GetType() const;
    SmartPtr<RevisionInfo> GetRevisionInfo() const;
    std::string GetDataType() const;
    std::string GetDatabaseUnit() const;
    // Returned by const reference, so the vector stays valid only while this column object lives
    // and is not reassigned.
    const std::vector<std::string>& GetDiscreteValues() const;

private:
    friend struct MessageFactory;
    explicit TabularColumnDetail(const XmlNode<char>* node);

    std::string m_name;
    // Stays Unknown unless the node constructor sets it.
    TabularColumn::eColType m_type = TabularColumn::Unknown;
    SmartPtr<RevisionInfo> m_revisionInfo;
    std::string m_dataType;
    std::string m_databaseUnit;
    std::vector<std::string> m_discreteValues;
};

// The full description of one attribute.
class HVXSL_API AttributeDetail : public NamedAttribute {
public:
    AttributeDetail();
    ~AttributeDetail() override;

    static SmartPtr<AttributeDetail> CreateOne(const XmlNode<char>* node);

    AttributeDetail& operator=(const AttributeDetail& other);

    // The named attribute and the type; no operation sends a detail.
    void CreateXMLNode(XmlNode<char>* element) const;

    int GetIdentity() const;
    std::string GetType() const;
    // The only setter among AttributeDetail's own fields; the other fields cannot be changed after
    // parsing except by operator=.
    void SetType(const std::string& type);
    // This getter and GetDatabaseUnit return references into the object, unlike the by-value
    // getters around them, so the detail must outlive any use of the reference.
    const std::string& GetDefaultThreshold() const;
    const std::string& GetDatabaseUnit() const;
    const std::vector<std::string>& AccessDiscreteValues() const;
    SmartPtr<RevisionInfo> GetRevisionInfo() const;
    SmartPtr<HelpInfo> GetHelpInfo() const;
    int GetOrder() const;
    bool GetIsSearchable() const;
    bool GetIsMultiValued() const;
    bool GetChartable() const;
    std::string GetAxisName() const;
    const std::vector<SmartPtr<TabularColumnDetail>>& GetColumns() const;

    // Fills the set of column element names that are read; until it runs, no
    // column is read.
    static void StaticInit();

protected:
    friend struct MessageFactory;
    // Protected rather than private, so CategoryAttributeDetail's node constructor can build its
    // base part from the same element.
    explicit AttributeDetail(const XmlNode<char>* node);

private:
    int m_identity = 0;
    std::string m_type;
    std::string m_defaultThreshold;
    std::string m_databaseUnit;
    std::vector<std::string> m_discreteValues;
    SmartPtr<RevisionInfo> m_revisionInfo;
    SmartPtr<HelpInfo> m_helpInfo;
    int m_order = 0;
    bool m_isSearchable = false;
    bool m_isMultiValued = false;
    bool m_isChartable = false;
    std::string m_axisName;
    std::vector<SmartPtr<TabularColumnDetail>> m_columns;

    // Shared by all instances, CategoryAttributeDetail included, so one StaticInit call serves
    // every parse that follows it.
    static std::unordered_set<std::string> s_supportedColumns;
};

// An attribute of a layout category.
class HVXSL_API CategoryAttributeDetail : public AttributeDetail {
public:
    CategoryAttributeDetail();
    ~CategoryAttributeDetail() override;

    static SmartPtr<CategoryAttributeDetail> CreateOne(const XmlNode<char>* node);

    CategoryAttributeDetail& operator=(const CategoryAttributeDetail& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    bool GetIsReadOnly() const;
    void SetIsReadOnly(bool isReadOnly);
    bool GetIsRequired() const;
    void SetIsRequired(bool isRequired);

private:
    friend struct MessageFactory;
    explicit CategoryAttributeDetail(const XmlNode<char>* node);

    // Both flags default to false, and unlike the base fields each has a setter, so a caller can
    // adjust a parsed category attribute before writing it out.
    bool m_isReadOnly = false;
    bool m_isRequired = false;
};

// A named, ordered group of a layout's attributes and record link groups.
class HVXSL_API AttributeCategory : public SmartPtrTarget_ts {
public:
    AttributeCategory();
    ~AttributeCategory() override;

    static SmartPtr<AttributeCategory> CreateOne(const XmlNode<char>* node);

    AttributeCategory& operator=(const AttributeCategory& other);

    std::string GetName() const;
    void SetName(const std::string& name);
    int GetOrder() const;
    void SetOrder(int order);
    // Returns the stored vector itself, so callers may reorder or edit the details in place;
    // AddCategoryAttributeDetail appends at the end.
    std::vector<SmartPtr<CategoryAttributeDetail>>& AccessCategoryAttributeDetails();
    void AddCategoryAttributeDetail(SmartPtr<CategoryAttributeDetail> detail);
    std::vector<SmartPtr<RecordLinkGroupDetail>>& AccessRecordLinkGroupDetails();
    void AddRecordLinkGroupDetail(SmartPtr<RecordLinkGroupDetail> detail);

private:
    friend struct MessageFactory;
    explicit AttributeCategory(const XmlNode<char>* node);

    std::string m_name;
    int m_order = 0;
    std::vector<SmartPtr<CategoryAttributeDetail>> m_categoryAttributeDetails;
    std::vector<SmartPtr<RecordLinkGroupDetail>> m_recordLinkGroupDetails;
};

// Has no node constructor or CreateOne, so this request is only built in code, filled through
// AddAttributeReference or the accessor, and written out by CreateXMLNode.
class HVXSL_API GetAttributeDetailsRequest : public IRequest {
public:
    GetAttributeDetailsRequest();
    ~GetAttributeDetailsRequest() override;

    GetAttributeDetailsRequest& operator=(const GetAttributeDetailsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);

private:
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
};

class HVXSL_API GetAttributeDetailsResponse : public SmartPtrTarget_ts {
public:
    GetAttributeDetailsResponse();
    ~GetAttributeDetailsResponse() override;

    static SmartPtr<GetAttributeDetailsResponse> CreateOne(const XmlNode<char>* node);

    // Copies the details only; the target keeps its own outcome.
    GetAttributeDetailsResponse& operator=(const GetAttributeDetailsResponse& other);

    std::vector<SmartPtr<AttributeDetail>>& AccessAttributeDetails();
    void AddAttributeDetails(const SmartPtr<AttributeDetail>& attributeDetail);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetAttributeDetailsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<AttributeDetail>> m_attributeDetails;
    // Left unchanged by operator=, so when copying a whole reply it has to be set on the target
    // with SetServiceLayerResponse.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
