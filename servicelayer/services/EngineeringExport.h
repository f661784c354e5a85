#pragma once

// Messages of ExportRecordData: one exporter run on records, with parameter
// values and an optional transform before which the run stops; the answer
// is the exported text.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXParameters.h"
#include "KXUnits.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// A parameter value sent to an exporter, with the unit symbol of a numeric
// value. A plain value: copies share the parameter and copy the symbol.
struct HVXSL_API UnittedParameterValue {
    SmartPtr<ParameterReferenceAndValue> parameterWithValues;
    std::string unitSymbol;

    // Nothing without a parameter, also when a unit symbol is set.
    void CreateXMLNode(XmlNode<char>* element) const;
};

class HVXSL_API ExportRecordDataRequest : public IRequest {
public:
    ExportRecordDataRequest();
    ~ExportRecordDataRequest() override;

    ExportRecordDataRequest& operator=(const ExportRecordDataRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void SetRecords(const std::vector<SmartPtr<RecordReference>>& records);
    void AddRecord(const SmartPtr<RecordReference>& record);
    std::vector<SmartPtr<AttributeReference>>& AccessAttributes();
    void SetAttributes(std::vector<SmartPtr<AttributeReference>> attributes);
    void AddAttribute(SmartPtr<AttributeReference> attribute);
    std::string GetExporterKey() const;
    void SetExporterKey(const std::string& exporterKey);
    SmartPtr<UnitConversionContext> GetUnitConversionContext() const;
    void SetUnitConversionContext(SmartPtr<UnitConversionContext> unitConversionContext);
    SmartPtr<RecordFilter> GetFilter() const;
    void SetFilter(SmartPtr<RecordFilter> filter);
    std::vector<UnittedParameterValue>& AccessParameterValues();
    void SetParameterValues(const std::vector<UnittedParameterValue>& parameterValues);
    void AddParameterValue(const UnittedParameterValue& parameterValue);
    int GetSigFigs() const;
    // Sent only when greater than 0.
    void SetSigFigs(int sigFigs);
    int GetStopBeforeIndex() const;
    // An index of 0 or more replaces a stop-before transform id.
    void SetStopBeforeIndex(int index);
    std::string GetStopBeforeId() const;
    // A non-empty id replaces a stop-before index; an empty one leaves the index.
    void SetStopBeforeId(const std::string& transformId);

private:
    std::vector<SmartPtr<RecordReference>> m_records;
    std::vector<SmartPtr<AttributeReference>> m_attributes;
    std::string m_exporterKey;
    SmartPtr<UnitConversionContext> m_unitConversionContext;
    SmartPtr<RecordFilter> m_filter;
    std::vector<UnittedParameterValue> m_parameterValues;
    int m_sigFigs = 0;
    int m_stopBeforeIndex = -1;
    std::string m_stopBeforeId;
};

class HVXSL_API ExportRecordDataResponse : public SmartPtrTarget_ts {
public:
    ExportRecordDataResponse();
    ~ExportRecordDataResponse() override;

    static SmartPtr<ExportRecordDataResponse> CreateOne(const XmlNode<char>* node);

    ExportRecordDataResponse& operator=(const ExportRecordDataResponse& other);

    // The whole exported text, also when the answer splits it into several
    // text and CDATA pieces.
    const std::string& GetText() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit ExportRecordDataResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::string m_text;
};
