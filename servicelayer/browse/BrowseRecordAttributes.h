/*
 * Declares the request and answer types for reading meta-attributes, attribute value ranges and
 * record attributes. Requests derive from IRequest and write themselves through CreateXMLNode.
 * Answer items and responses derive from SmartPtrTarget_ts so they can be held in SmartPtr, and
 * those parsed from XML hide their node constructor behind a static CreateOne, with MessageFactory
 * as a friend. The Access accessors hand out the stored vector itself, while GetAttributes and
 * GetMetaAttributes return copies.
 */
#pragma once

// Messages of GetMetaAttributes, GetAttributeMinMax and GetRecordAttributes,
// and the items of their answers.

#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "BrowseParameters.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "KXUnits.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// ---------------------------------------------------------------- GetMetaAttributes

class HVXSL_API GetMetaAttributesRequest : public IRequest {
public:
    GetMetaAttributesRequest();
    ~GetMetaAttributesRequest() override;

    GetMetaAttributesRequest& operator=(const GetMetaAttributesRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // The stored list itself; changes made through it reach the written request.
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);

private:
    // Written in order as hbt:attribute items; nothing here checks for an empty list.
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
};

// An attribute with the meta-attributes that describe it.
class HVXSL_API AttributeMetaAttributes : public SmartPtrTarget_ts {
public:
    AttributeMetaAttributes();
    ~AttributeMetaAttributes() override;

    // Builds the item from an answer node through MessageFactory, because the node constructor is
    // private.
    static SmartPtr<AttributeMetaAttributes> CreateOne(const XmlNode<char>* node);

    AttributeMetaAttributes& operator=(const AttributeMetaAttributes& other);

    SmartPtr<AttributeReference> GetParentAttribute() const;
    // A copy of the stored list.
    std::vector<SmartPtr<NamedAttribute>> GetMetaAttributes() const;

private:
    friend struct MessageFactory;
    explicit AttributeMetaAttributes(const XmlNode<char>* node);

    // Read from the ParentAttribute element.
    SmartPtr<AttributeReference> m_parentAttribute;
    std::vector<SmartPtr<NamedAttribute>> m_metaAttributes;
};

class HVXSL_API GetMetaAttributesResponse : public SmartPtrTarget_ts {
public:
    GetMetaAttributesResponse();
    ~GetMetaAttributesResponse() override;

    static SmartPtr<GetMetaAttributesResponse> CreateOne(const XmlNode<char>* node);

    // Copies the attributes only; the target keeps its own outcome.
    GetMetaAttributesResponse& operator=(const GetMetaAttributesResponse& other);

    // A copy of the list.
    std::vector<SmartPtr<AttributeMetaAttributes>> GetAttributes();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    // Never filled by CreateOne; the caller sets it after parsing.
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetMetaAttributesResponse(const XmlNode<char>* node);

    // One item for each Attribute child of the answer node.
    std::vector<SmartPtr<AttributeMetaAttributes>> m_attributes;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetAttributeMinMax

class HVXSL_API GetAttributeMinMaxRequest : public IRequest {
public:
    GetAttributeMinMaxRequest();
    ~GetAttributeMinMaxRequest() override;

    GetAttributeMinMaxRequest& operator=(const GetAttributeMinMaxRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // The list itself: references added through it are sent.
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);
    SmartPtr<UnitConversionContext> GetUnitConversionContext() const;
    void SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext);

private:
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
    // Written after the references, as brow:unitConversionContext.
    SmartPtr<UnitConversionContext> m_unitConversionContext;
};

// One bound of an attribute's value range: a date, a number, an integer or
// not a number. Made only from an answer.
class HVXSL_API MinMaxValue : public SmartPtrTarget_ts {
public:
    // NoValue marks a node in which no value child was found. CreateOne drops such objects, so
    // callers see only the other four types.
    enum eType : int { NoValue = -1, Date = 0, Double = 1, Integer = 2, NotANumber = 3 };

    ~MinMaxValue() override;

    // Null for a null element and for one that holds no value.
    static SmartPtr<MinMaxValue> CreateOne(const XmlNode<char>* node);

    eType GetType() const;
    // The date text as read; empty unless the type is Date.
    const std::string& GetDateTime() const;
    // Meaningful for the type Double only.
    double GetDouble() const;
    // Meaningful for the type Integer only.
    int GetInteger() const;

private:
    friend struct MessageFactory;
    explicit MinMaxValue(const XmlNode<char>* node);

    // Stays NoValue when the node has no date, double or integer child.
    eType m_type = NoValue;
    std::string m_dateTime;
    // Stays 0.0 for the NotANumber type as well.
    double m_double = 0.0;
    int m_integer = 0;
};

// The value range of one attribute.
class HVXSL_API AttributeMinMax : public SmartPtrTarget_ts {
public:
    AttributeMinMax();
    ~AttributeMinMax() override;

    static SmartPtr<AttributeMinMax> CreateOne(const XmlNode<char>* node);

    AttributeMinMax& operator=(const AttributeMinMax& other);

    SmartPtr<AttributeReference> GetAttributeReference() const;
    SmartPtr<MinMaxValue> GetMinValue() const;
    SmartPtr<MinMaxValue> GetMaxValue() const;
    // The unit text read from the answer; empty unless it was read.
    const std::string& GetUnits() const;

private:
    friend struct MessageFactory;
    explicit AttributeMinMax(const XmlNode<char>* node);

    SmartPtr<AttributeReference> m_attributeReference;
    // Both bounds are null in a default-constructed object; check them before calling their
    // getters.
    SmartPtr<MinMaxValue> m_minValue;
    SmartPtr<MinMaxValue> m_maxValue;
    std::string m_units;
};

class HVXSL_API GetAttributeMinMaxResponse : public SmartPtrTarget_ts {
public:
    GetAttributeMinMaxResponse();
    ~GetAttributeMinMaxResponse() override;

    static SmartPtr<GetAttributeMinMaxResponse> CreateOne(const XmlNode<char>* node);

    // Copies the ranges only; the target keeps its own outcome.
    GetAttributeMinMaxResponse& operator=(const GetAttributeMinMaxResponse& other);

    // The stored list itself.
    std::vector<SmartPtr<AttributeMinMax>>& AccessAttributeMinMaxes();
    void AddAttributeMinMax(const SmartPtr<AttributeMinMax>& attributeMinMax);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetAttributeMinMaxResponse(const XmlNode<char>* node);

    // One item for each minMax child of minMaxes.
    std::vector<SmartPtr<AttributeMinMax>> m_attributeMinMaxes;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetRecordAttributes

class HVXSL_API GetRecordAttributesRequest : public IRequest {
public:
    GetRecordAttributesRequest();
    ~GetRecordAttributesRequest() override;

    // A new request in its default state.
    static SmartPtr<GetRecordAttributesRequest> CreateOne();

    GetRecordAttributesRequest& operator=(const GetRecordAttributesRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // The stored list itself.
    std::vector<SmartPtr<RecordReference>>& AccessRecordReferences();
    void AddRecordReference(const SmartPtr<RecordReference>& recordReference);
    // Replaces the list as a whole.
    void SetRecordReferences(const std::vector<SmartPtr<RecordReference>>& recordReferences);
    void SetIncludeMeta(bool includeMeta);
    void SetIncludeEmpty(bool includeEmpty);
    void SetIncludeParamDetails(bool includeParamDetails);
    void SetIncludeFullAttributeDetail(bool includeFullAttributeDetail);

private:
    std::vector<SmartPtr<RecordReference>> m_recordReferences;
    // All four flags default to false, so a fresh request writes none of the include elements.
    bool m_includeMeta = false;
    bool m_includeEmpty = false;
    bool m_includeParamDetails = false;
    bool m_includeFullAttributeDetail = false;
};

// One attribute of one record, with the revision and versions of its data.
class HVXSL_API RecordAttribute : public SmartPtrTarget_ts {
public:
    // Holds a new empty record reference and a new empty attribute detail.
    RecordAttribute();
    // Copies every member, as the copy assignment does.
    RecordAttribute(const RecordAttribute& other);
    ~RecordAttribute() override;

    static SmartPtr<RecordAttribute> CreateOne(const XmlNode<char>* node);

    RecordAttribute& operator=(const RecordAttribute& other);

    SmartPtr<RecordReference> GetRecordReference() const;
    void SetRecordReference(const SmartPtr<RecordReference>& recordReference);
    SmartPtr<NamedAttribute> GetAttribute() const;
    void SetAttribute(const SmartPtr<NamedAttribute>& attribute);
    bool GetHasData() const;
    void SetHasData(const bool& hasData);
    SmartPtr<RevisionInfo> GetDataRevisionInfo() const;
    int GetDataCreatedRecordVersion() const;
    int GetDataRetiredRecordVersion() const;
    int GetDataVersionNumber() const;
    // Returns the member by reference despite the Get name, so edits change the stored details.
    std::vector<SmartPtr<ParameterDetail>>& GetParameterDetails();

private:
    friend struct MessageFactory;
    // Used by MessageFactory when an answer is parsed.
    explicit RecordAttribute(const XmlNode<char>* node);

    SmartPtr<RecordReference> m_recordReference;
    // Holds an AttributeDetail after either constructor that builds one, but the setter accepts
    // any NamedAttribute.
    SmartPtr<NamedAttribute> m_attribute;
    // False until it is read from hasData or set.
    bool m_hasData = false;
    SmartPtr<RevisionInfo> m_dataRevisionInfo;
    // The three record versions are 0 until they are read from the answer or copied in.
    int m_dataCreatedRecordVersion = 0;
    int m_dataRetiredRecordVersion = 0;
    int m_dataVersionNumber = 0;
    std::vector<SmartPtr<ParameterDetail>> m_parameterDetails;
};

class HVXSL_API GetRecordAttributesResponse : public SmartPtrTarget_ts {
public:
    GetRecordAttributesResponse();
    ~GetRecordAttributesResponse() override;

    // Null for a null element and for an answer without "recordAttributes",
    // so a reused response keeps its list then.
    static SmartPtr<GetRecordAttributesResponse> CreateOne(const XmlNode<char>* node);

    GetRecordAttributesResponse& operator=(const GetRecordAttributesResponse& other);

    std::vector<SmartPtr<RecordAttribute>>& AccessRecordAttributes();
    void AddRecordAttribute(const SmartPtr<RecordAttribute>& recordAttribute);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    // Filled only by CreateOne or through the accessors, since this type has no node constructor.
    std::vector<SmartPtr<RecordAttribute>> m_recordAttributes;
    // Copied by operator=, unlike the outcomes of the other two response types here.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
