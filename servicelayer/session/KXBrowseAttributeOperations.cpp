/*
 * Implements nine Browse-service operations. Each block pairs a class with its operation name and
 * the Browse service through HVX_OPERATION_CLASS, then gives a public entry point that passes the
 * caller's request and response straight to the inherited ExecuteRequest. Only
 * GetRecordAttributesImpl does more: one of its overloads builds the request from a list of record
 * references before sending it.
 */
#include "KXBrowseAttributeOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetAttributeParameters

HVX_OPERATION_CLASS(GetAttributeParametersImpl, "GetAttributeParameters", kBrowseService)

void GetAttributeParametersImpl::GetAttributeParameters(SmartPtr<GetAttributeParametersRequest> request,
                                                        GetAttributeParametersResponse* response)
{
    // Hands the caller's request and response unchanged to ExecuteRequest of the Operation base;
    // the other single-request methods in this file do the same.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetParameterDetails

HVX_OPERATION_CLASS(GetParameterDetailsImpl, "GetParameterDetails", kBrowseService)

void GetParameterDetailsImpl::GetParameterDetails(SmartPtr<GetParameterDetailsRequest> request,
                                                  GetParameterDetailsResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetDatabaseParameters

HVX_OPERATION_CLASS(GetDatabaseParametersImpl, "GetDatabaseParameters", kBrowseService)

void GetDatabaseParametersImpl::RequestDatabaseParameters(SmartPtr<GetDatabaseParameters> request,
                                                          GetDatabaseParametersResponse* response)
{
    // The method name differs from the request type, so GetDatabaseParameters needs no :: prefix
    // here, unlike GetSubsets below.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetMetaAttributes

HVX_OPERATION_CLASS(GetMetaAttributesImpl, "GetMetaAttributes", kBrowseService)

void GetMetaAttributesImpl::GetMetaAttributes(SmartPtr<GetMetaAttributesRequest> request,
                                              GetMetaAttributesResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetAttributeMinMax

HVX_OPERATION_CLASS(GetAttributeMinMaxImpl, "GetAttributeMinMax", kBrowseService)

void GetAttributeMinMaxImpl::RequestAttributeMinMax(SmartPtr<GetAttributeMinMaxRequest> request,
                                                    GetAttributeMinMaxResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetRecordAttributes

HVX_OPERATION_CLASS(GetRecordAttributesImpl, "GetRecordAttributes", kBrowseService)

void GetRecordAttributesImpl::RequestRecordAttributes(const std::vector<SmartPtr<RecordReference>>& records,
                                                      GetRecordAttributesResponse* response)
{
    // A new request is made on each call, so references from an earlier call cannot carry over
    // into this one.
    SmartPtr<GetRecordAttributesRequest> request = GetRecordAttributesRequest::CreateOne();
    // Only the record list is set; every other field keeps the value CreateOne gave it.
    request->SetRecordReferences(records);
    ExecuteRequest(request, response);
}

void GetRecordAttributesImpl::RequestRecordAttributes(SmartPtr<GetRecordAttributesRequest> request,
                                                      GetRecordAttributesResponse* response)
{
    // The overload for callers that need more than the record list set; it sends the request
    // exactly as given.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetSubsets

HVX_OPERATION_CLASS(GetSubsetsImpl, "GetSubsets", kBrowseService)

void GetSubsetsImpl::GetSubsets(SmartPtr<::GetSubsets> request, GetSubsetsResponse* response)
{
    // Inside GetSubsetsImpl the name GetSubsets finds this member function, so :: is needed to
    // name the request type at global scope.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetLayouts

HVX_OPERATION_CLASS(GetLayoutsImpl, "GetLayouts", kBrowseService)

void GetLayoutsImpl::RequestLayouts(SmartPtr<GetLayouts> request, GetLayoutsResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetIntegrationProfiles

HVX_OPERATION_CLASS(GetIntegrationProfilesImpl, "GetIntegrationProfiles", kBrowseService)

void GetIntegrationProfilesImpl::RequestIntegrationProfiles(SmartPtr<GetIntegrationProfiles> request,
                                                            GetIntegrationProfilesResponse* response)
{
    ExecuteRequest(request, response);
}
