/*
 * Implements four DataImport operations. Each binds its class to an operation name and the
 * DataImport service, forwards the caller's request and response to ExecuteRequest, and overrides
 * GetRootTagName.
 */
#include "KXDataImportOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- SetRecordAttributes

HVX_OPERATION_CLASS(SetRecordAttributesImpl, "SetRecordAttributes", kDataImportService)

void SetRecordAttributesImpl::SetRecordAttributes_Request(SmartPtr<SetRecordAttributesRequest> request,
                                                          SetRecordAttributesResponse* response)
{
    ExecuteRequest(request, response);
}

// Every root tag in this file follows the same rule: SetRecordAttributes plus Request gives
// SetRecordAttributesRequest.
std::string SetRecordAttributesImpl::GetRootTagName() const { return "SetRecordAttributesRequest"; }

// ---------------------------------------------------------------- GetUploadAddresses

HVX_OPERATION_CLASS(GetUploadAddressesImpl, "GetUploadAddresses", kDataImportService)

void GetUploadAddressesImpl::GetUploadAddresses(SmartPtr<GetUploadAddressesRequest> request,
                                                GetUploadAddressesResponse* response)
{
    ExecuteRequest(request, response);
}

std::string GetUploadAddressesImpl::GetRootTagName() const { return "GetUploadAddressesRequest"; }

// ---------------------------------------------------------------- EnsureRecordFolderPaths

HVX_OPERATION_CLASS(EnsureRecordFolderPathsImpl, "EnsureRecordFolderPaths", kDataImportService)

void EnsureRecordFolderPathsImpl::EnsureRecordFolderPath(SmartPtr<EnsureRecordFolderPathsRequest> request,
                                                         EnsureRecordFolderPathsResponse* response)
{
    // The entry point is the singular EnsureRecordFolderPath, while the request, the response and
    // the operation name are plural.
    ExecuteRequest(request, response);
}

std::string EnsureRecordFolderPathsImpl::GetRootTagName() const { return "EnsureRecordFolderPathsRequest"; }

// ---------------------------------------------------------------- ModifyRecordLinks

HVX_OPERATION_CLASS(ModifyRecordLinksImpl, "ModifyRecordLinks", kDataImportService)

void ModifyRecordLinksImpl::ModifyRecordLinks(SmartPtr<ModifyRecordLinksRequest> request,
                                              ModifyRecordLinksResponse* response)
{
    // The method shares the ModifyRecordLinks name, but the Request suffix on the request type
    // avoids the clash that needs :: in the Browse files.
    ExecuteRequest(request, response);
}

std::string ModifyRecordLinksImpl::GetRootTagName() const { return "ModifyRecordLinksRequest"; }
