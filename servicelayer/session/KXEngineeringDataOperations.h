/*
 * Declares the four operation classes of the EngineeringData service. Each public call hands its
 * request and response straight to ExecuteRequest: a null request is only logged, and otherwise
 * the response is filled in place from the answer. Three of them override GetRootTagName with the
 * operation name, which the base default already gives. ExportRecordDataImpl keeps that default
 * and instead expects its answer in a "text" element, not the operation name followed by
 * "Response".
 */
#pragma once

// Operation classes of the EngineeringData service.

#include <string>

#include "EngineeringExport.h"
#include "EngineeringExporters.h"
#include "EngineeringParameters.h"
#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "hvxSLExport.h"

class HVXSL_API GetAvailableExportersImpl
    : public Operation<GetAvailableExportersRequest, GetAvailableExportersResponse> {
public:
    explicit GetAvailableExportersImpl(KXSession* session);
    ~GetAvailableExportersImpl() override;

    void GetAvailableExporters(SmartPtr<GetAvailableExportersRequest> request,
                               GetAvailableExportersResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API ExportRecordDataImpl : public Operation<ExportRecordDataRequest, ExportRecordDataResponse> {
public:
    explicit ExportRecordDataImpl(KXSession* session);
    ~ExportRecordDataImpl() override;

    // The SOAP action is the service namespace plus "/ExportRecordDataRequest", and the request
    // body element is the prefix plus ":ExportRecordData". The answer must hold a "text" element
    // under the SOAP body, or the outcome carries a failure even with a 200 status.
    void ExportRecordData(SmartPtr<ExportRecordDataRequest> request, ExportRecordDataResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetResponseTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetExporterParametersImpl
    : public Operation<GetExporterParametersRequest, GetExporterParametersResponse> {
public:
    explicit GetExporterParametersImpl(KXSession* session);
    ~GetExporterParametersImpl() override;

    void GetExporterParameters(SmartPtr<GetExporterParametersRequest> request,
                               GetExporterParametersResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API ExportersForRecordsImpl : public Operation<ExportersForRecordsRequest, ExportersForRecordsResponse> {
public:
    explicit ExportersForRecordsImpl(KXSession* session);
    ~ExportersForRecordsImpl() override;

    // Only the operation name "ExportersForRecords", without this method's "Get", appears in the
    // SOAP action and the body element.
    void GetExportersForRecords(SmartPtr<ExportersForRecordsRequest> request, ExportersForRecordsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
