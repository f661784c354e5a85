/*
 * Declares the GetExporterParameters request and the nested types of its response. The request
 * names records, an exporter key, a unit conversion context and a GUID flag. The response nests
 * RecordExporterParameters, then AttributeExporterParameters per attribute, each holding
 * ExporterParameter and GraphDomain items, and each GraphDomain holds ParameterDomain items of
 * ParameterValue entries. Every response type but ExporterParameter derives from SmartPtrTarget_ts
 * and keeps its element constructor private behind the befriended MessageFactory.
 * ExporterParameter derives from ParameterInformation instead and has a public element
 * constructor.
 */
#pragma once

// Messages of GetExporterParameters: per record and attribute, whether the
// record holds data for it, the parameters the exporter takes and the
// parameter domains of the attribute's graphs.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "KXParameters.h"
#include "KXUnits.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Unlike the response types, every field here has a setter, and the record list also has
// AddRecord. CreateXMLNode writes all four fields.
class HVXSL_API GetExporterParametersRequest : public IRequest {
public:
    GetExporterParametersRequest();
    ~GetExporterParametersRequest() override;

    GetExporterParametersRequest& operator=(const GetExporterParametersRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void SetRecords(const std::vector<SmartPtr<RecordReference>>& records);
    void AddRecord(const SmartPtr<RecordReference>& record);
    std::string GetExporterKey() const;
    void SetExporterKey(const std::string& exporterKey);
    SmartPtr<UnitConversionContext> GetUnitConversionContext() const;
    void SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);

private:
    std::vector<SmartPtr<RecordReference>> m_records;
    std::string m_exporterKey;
    // Written as an object element, and left unset until SetUnitConversionContext is called.
    SmartPtr<UnitConversionContext> m_unitConversionContext;
    // False unless set, and written as a bit.
    bool m_populateGUIDs = false;
};

// A parameter the exporter takes, with the id by which the exporter names it.
class HVXSL_API ExporterParameter : public ParameterInformation {
public:
    // Free, Fixed and Unused have the texts free, fixed and unused in the attribute usage.
    // NotGiven has no text and is the value a parameter starts with.
    enum eUsage : int { NotGiven = 0, Free = 1, Fixed = 2, Unused = 3 };

    ExporterParameter();
    // Public, unlike the element constructors of the other response types, so code other than
    // MessageFactory can call it directly.
    explicit ExporterParameter(const XmlNode<char>* node);
    ~ExporterParameter() override;

    static SmartPtr<ExporterParameter> CreateOne(const XmlNode<char>* node);

    ExporterParameter& operator=(const ExporterParameter& other);

    std::string GetId() const;
    void SetId(const std::string& id);
    eUsage GetUsage() const;
    void SetUsage(eUsage usage);

private:
    eUsage m_usage = NotGiven;
    std::string m_id;
};

// The parameter values one graph offers for one exporter parameter.
class HVXSL_API ParameterDomain : public SmartPtrTarget_ts {
public:
    ParameterDomain();
    ~ParameterDomain() override;

    static SmartPtr<ParameterDomain> CreateOne(const XmlNode<char>* node);

    ParameterDomain& operator=(const ParameterDomain& other);

    // Returned by reference, while the interpolable flag and the parameter id have getters only.
    std::vector<SmartPtr<ParameterValue>>& GetValues();
    bool GetInterpolable() const;
    std::string GetExporterParameterId() const;

private:
    friend struct MessageFactory;
    explicit ParameterDomain(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterValue>> m_values;
    bool m_interpolable = false;
    std::string m_exporterParameterId;
};

// Groups the parameter domains of one graph, each tagged with the id of the exporter parameter it
// applies to.
class HVXSL_API GraphDomain : public SmartPtrTarget_ts {
public:
    GraphDomain();
    ~GraphDomain() override;

    // A new object also for a null element (then in its default state).
    static SmartPtr<GraphDomain> CreateOne(const XmlNode<char>* node);

    GraphDomain& operator=(const GraphDomain& other);

    std::vector<SmartPtr<ParameterDomain>>& GetParameterDomains();

private:
    friend struct MessageFactory;
    explicit GraphDomain(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterDomain>> m_parameterDomains;
};

class HVXSL_API AttributeExporterParameters : public SmartPtrTarget_ts {
public:
    // Read from the attribute data. Values 1 to 4 have texts spelled as their names, and NotGiven,
    // which has no text, is the starting value.
    enum eDataPresence : int {
        NotGiven = 0,
        Present = 1,
        NotApplicable = 2,
        Missing = 3,
        DataIncompatibleWithConfiguration = 4,
    };

    AttributeExporterParameters();
    ~AttributeExporterParameters() override;

    static SmartPtr<AttributeExporterParameters> CreateOne(const XmlNode<char>* node);

    AttributeExporterParameters& operator=(const AttributeExporterParameters& other);

    SmartPtr<NamedAttribute> GetAttribute() const;
    void SetAttribute(SmartPtr<NamedAttribute> attribute);
    std::vector<SmartPtr<ExporterParameter>>& AccessParameters();
    void SetParameters(const std::vector<SmartPtr<ExporterParameter>>& parameters);
    void AddParameter(SmartPtr<ExporterParameter>& parameter);
    std::vector<SmartPtr<GraphDomain>>& AccessGraphDomains();
    void SetGraphDomains(const std::vector<SmartPtr<GraphDomain>>& graphDomains);
    void AddGraphDomain(SmartPtr<GraphDomain>& graphDomain);
    eDataPresence GetDataPresence() const;
    void SetDataPresence(eDataPresence dataPresence);

private:
    friend struct MessageFactory;
    explicit AttributeExporterParameters(const XmlNode<char>* node);

    // Read from the single Attribute child element, and stays unset when the element has none.
    SmartPtr<NamedAttribute> m_attribute;
    std::vector<SmartPtr<ExporterParameter>> m_parameters;
    std::vector<SmartPtr<GraphDomain>> m_graphDomains;
    eDataPresence m_dataPresence = NotGiven;
};

// Pairs one record with the exporter parameters of each of its attributes.
class HVXSL_API RecordExporterParameters : public SmartPtrTarget_ts {
public:
    RecordExporterParameters();
    ~RecordExporterParameters() override;

    // A new object also for a null element (then in its default state).
    static SmartPtr<RecordExporterParameters> CreateOne(const XmlNode<char>* node);

    RecordExporterParameters& operator=(const RecordExporterParameters& other);

    // Declared non-const, so it can only be called through a non-const object or reference.
    SmartPtr<RecordReference> GetRecord();
    std::vector<SmartPtr<AttributeExporterParameters>>& AccessAttributes();

private:
    friend struct MessageFactory;
    explicit RecordExporterParameters(const XmlNode<char>* node);

    SmartPtr<RecordReference> m_record;
    std::vector<SmartPtr<AttributeExporterParameters>> m_attributes;
};

// The top of the nesting. GetRecords returns the record list by reference for reading or editing
// in place.
class HVXSL_API GetExporterParametersResponse : public SmartPtrTarget_ts {
public:
    GetExporterParametersResponse();
    ~GetExporterParametersResponse() override;

    static SmartPtr<GetExporterParametersResponse> CreateOne(const XmlNode<char>* node);

    // Copies the records; the outcome stays this object's own.
    GetExporterParametersResponse& operator=(const GetExporterParametersResponse& other);

    std::vector<SmartPtr<RecordExporterParameters>>& GetRecords();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetExporterParametersResponse(const XmlNode<char>* node);

    // Set only through SetServiceLayerResponse, because the element constructor reads only the
    // records.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<RecordExporterParameters>> m_records;
};
