/*
 * Implements the one DataExport operation, reading record attributes by reference, which forwards
 * the caller's request and response to ExecuteRequest under the DataExport service.
 */
#include "KXDataExportOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetRecordAttributesByRef

HVX_OPERATION_CLASS(GetRecordAttributesByRefImpl, "GetRecordAttributesByRef", kDataExportService)

void GetRecordAttributesByRefImpl::RequestRecordAttributesByRef(SmartPtr<GetRecordAttributesByRefRequest> request,
                                                                GetRecordAttributesByRefResponse* response)
{
    ExecuteRequest(request, response);
}
