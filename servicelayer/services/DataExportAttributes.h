/*
 * Declares the request and answer types of GetRecordAttributesByRef and the small option types
 * they carry. A caller fills a GetRecordAttributesByRefRequest and lets it write itself to XML.
 * The answer is read into a GetRecordAttributesByRefResponse holding one RecordData per record.
 * Types that are built from XML keep their node constructors private and name MessageFactory as a
 * friend, so outside code obtains them through each CreateOne.
 */
#pragma once

// Messages of GetRecordAttributesByRef: the values that given records hold
// for given attributes, pseudo-attributes included.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXDataValue.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXUnits.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// How binary attribute data (files, pictures) come back.
struct HVXSL_API BinaryDataRepresentations {
    // The numbers are what the request stores; only the text forms reach the XML, written through
    // BinaryDataRepresentation_ToString.
    enum eBinaryDataRepresentation : int { Inline = 0, URL = 1 };

    // "Inline" for 0, "URL" for any other value.
    static const std::string BinaryDataRepresentation_ToString(eBinaryDataRepresentation representation);
    // Exact, case-sensitive: "Inline" gives 0, any other text 1.
    static eBinaryDataRepresentation BinaryDataRepresentation_FromString(const std::string& text);
};

// How functional (graph) data come back; written as two XML attributes.
class HVXSL_API FunctionalDataSettings : public SmartPtrTarget_ts {
public:
    FunctionalDataSettings();
    ~FunctionalDataSettings() override;

    static SmartPtr<FunctionalDataSettings> CreateOne(const XmlNode<char>* node);

    // Copy assignment is written by hand in this class and the ones below, so every new member has
    // to be added to it.
    FunctionalDataSettings& operator=(const FunctionalDataSettings& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    bool GetConvertGridToSeries() const;
    void SetConvertGridToSeries(bool convertGridToSeries);
    int GetMaxSeries() const;
    void SetMaxSeries(int maxSeries);

private:
    friend struct MessageFactory;
    explicit FunctionalDataSettings(const XmlNode<char>* node);

    // Values sent when the caller sets nothing: no grid conversion and a maxSeries of 10.
    bool m_convertGridToSeries = false;
    int m_maxSeries = 10;
};

// An attribute to export with options of its own.
class HVXSL_API ExportedAttribute : public AttributeReference {
public:
    ExportedAttribute();
    ~ExportedAttribute() override;

    static SmartPtr<ExportedAttribute> CreateOne(const XmlNode<char>* node);

    ExportedAttribute& operator=(const ExportedAttribute& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<SpecificUnitConversionContext> GetSpecificUnitConversionContext() const;
    void SetSpecificUnitConversionContext(const SmartPtr<SpecificUnitConversionContext>& context);
    SmartPtr<ParameterReference> GetPreferredXAxisParameter() const;
    void SetPreferredXAxisParameter(const SmartPtr<ParameterReference>& parameter);

protected:
    friend struct MessageFactory;
    // Protected rather than private, so a class derived from ExportedAttribute can build its base
    // part from a node.
    explicit ExportedAttribute(const XmlNode<char>* node);

private:
    // Both options are null until they are read from a node or set by the setters below.
    SmartPtr<SpecificUnitConversionContext> m_specificUnitConversionContext;
    SmartPtr<ParameterReference> m_preferredXAxisParameter;
};

// Outgoing only: it has no node constructor and no CreateOne, and it reaches the wire through
// CreateXMLNode.
class HVXSL_API GetRecordAttributesByRefRequest : public IRequest {
public:
    GetRecordAttributesByRefRequest();
    ~GetRecordAttributesByRefRequest() override;

    GetRecordAttributesByRefRequest& operator=(const GetRecordAttributesByRefRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<UnitConversionContext> GetUnitConversionContext() const;
    void SetUnitConversionContext(SmartPtr<UnitConversionContext> context);
    // Each Access method returns a live reference, so an edit through it changes what the next
    // CreateXMLNode writes.
    std::vector<SmartPtr<RecordReference>>& AccessRecordReferences();
    void AddRecordReference(const SmartPtr<RecordReference>& recordReference);
    void SetRecordReferences(const std::vector<SmartPtr<RecordReference>>& recordReferences);
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);
    void SetAttributeReferences(const std::vector<SmartPtr<AttributeReference>>& attributeReferences);
    std::vector<SmartPtr<ExportedAttribute>>& AccessExportedAttributes();
    void AddExportedAttribute(const SmartPtr<ExportedAttribute>& exportedAttribute);
    void SetExportedAttributes(const std::vector<SmartPtr<ExportedAttribute>>& exportedAttributes);
    SmartPtr<RecordFilter> GetRecordFilter() const;
    void SetRecordFilter(const SmartPtr<RecordFilter>& recordFilter);
    void SetBinaryDataRepresentation(BinaryDataRepresentations::eBinaryDataRepresentation representation);
    void SetFunctionalDataSettings(const SmartPtr<FunctionalDataSettings>& settings);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    bool GetUseFallback() const;
    void SetUseFallback(bool useFallback);

private:
    SmartPtr<UnitConversionContext> m_unitConversionContext;
    std::vector<SmartPtr<RecordReference>> m_recordReferences;
    // Plain references and exported attributes are kept in separate vectors but written as the
    // same exp:result element, told apart by xsi:type.
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
    std::vector<SmartPtr<ExportedAttribute>> m_exportedAttributes;
    SmartPtr<RecordFilter> m_recordFilter;
    // URL unless SetBinaryDataRepresentation is called; there is no getter, so the value is seen
    // only in the written XML.
    BinaryDataRepresentations::eBinaryDataRepresentation m_binaryDataRepresentation = BinaryDataRepresentations::URL;
    // Null until set; there is no getter for it.
    SmartPtr<FunctionalDataSettings> m_functionalDataSettings;
    bool m_populateGUIDs = false;
    bool m_useFallback = false;
};

// The exported values of one record; the pseudo-attributes 0 to 19 are also
// kept apart, one slot each.
class HVXSL_API RecordData : public SmartPtrTarget_ts {
public:
    // The default constructor gives a fresh RecordReference, while the node constructor fills the
    // reference from the record child.
    RecordData();
    ~RecordData() override;

    static SmartPtr<RecordData> CreateOne(const XmlNode<char>* node);

    RecordData& operator=(const RecordData& other);

    SmartPtr<RecordReference> GetRecordReference() const;
    std::vector<SmartPtr<AttributeValue>>& AccessAttributeValues();
    // Null when the answer held no such value. Throws std::out_of_range for an
    // index outside 0 to 19 (parentRecordHistoryGUID has no slot: look for it
    // in AccessAttributeValues).
    SmartPtr<AttributeValue> AccessPseudoAttribute(AttributeReference::PseudoAttrs::eKXPseudoAttributeReference which);

private:
    friend struct MessageFactory;
    explicit RecordData(const XmlNode<char>* node);

    // Enumerators 0 to 19 of PseudoAttrs map straight to these slot indexes; AccessPseudoAttribute
    // throws for anything outside that range.
    static constexpr int kPseudoAttributeSlots = 20;

    SmartPtr<RecordReference> m_recordReference;
    std::vector<SmartPtr<AttributeValue>> m_attributeValues;
    // Filled only by the node constructor, from values whose bracketed name IsPseudoAttributeName
    // accepts; the slots of a default-built RecordData are default SmartPtrs.
    SmartPtr<AttributeValue> m_pseudoAttributes[kPseudoAttributeSlots];
};

class HVXSL_API GetRecordAttributesByRefResponse : public SmartPtrTarget_ts {
public:
    GetRecordAttributesByRefResponse();
    ~GetRecordAttributesByRefResponse() override;

    static SmartPtr<GetRecordAttributesByRefResponse> CreateOne(const XmlNode<char>* node);

    GetRecordAttributesByRefResponse& operator=(const GetRecordAttributesByRefResponse& other);

    std::vector<SmartPtr<RecordData>>& AccessRecordData();
    void AddRecordData(SmartPtr<RecordData> recordData);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetRecordAttributesByRefResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<RecordData>> m_recordData;
    // Never read from XML by the node constructor; only SetServiceLayerResponse fills it.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
