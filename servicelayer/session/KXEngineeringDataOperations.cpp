#include "KXEngineeringDataOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetAvailableExporters

HVX_OPERATION_CLASS(GetAvailableExportersImpl, "GetAvailableExporters", kEngineeringDataService)

void GetAvailableExportersImpl::GetAvailableExporters(SmartPtr<GetAvailableExportersRequest> request,
                                                      GetAvailableExportersResponse* response)
{
    ExecuteRequest(request, response);
}

// The same text as the default, kept as the class's own.
std::string GetAvailableExportersImpl::GetRootTagName() const { return "GetAvailableExporters"; }

// ---------------------------------------------------------------- ExportRecordData

HVX_OPERATION_CLASS(ExportRecordDataImpl, "ExportRecordData", kEngineeringDataService)

void ExportRecordDataImpl::ExportRecordData(SmartPtr<ExportRecordDataRequest> request,
                                            ExportRecordDataResponse* response)
{
    ExecuteRequest(request, response);
}

// The answer is the exported text itself, in an element of this name.
std::string ExportRecordDataImpl::GetResponseTagName() const { return "text"; }

// ---------------------------------------------------------------- GetExporterParameters

HVX_OPERATION_CLASS(GetExporterParametersImpl, "GetExporterParameters", kEngineeringDataService)

void GetExporterParametersImpl::GetExporterParameters(SmartPtr<GetExporterParametersRequest> request,
                                                      GetExporterParametersResponse* response)
{
    ExecuteRequest(request, response);
}

// The same text as the default, kept as the class's own.
std::string GetExporterParametersImpl::GetRootTagName() const { return "GetExporterParameters"; }

// ---------------------------------------------------------------- ExportersForRecords

HVX_OPERATION_CLASS(ExportersForRecordsImpl, "ExportersForRecords", kEngineeringDataService)

void ExportersForRecordsImpl::GetExportersForRecords(SmartPtr<ExportersForRecordsRequest> request,
                                                     ExportersForRecordsResponse* response)
{
    ExecuteRequest(request, response);
}

// The same text as the default, kept as the class's own.
std::string ExportersForRecordsImpl::GetRootTagName() const { return "ExportersForRecords"; }
