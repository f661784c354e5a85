/*
 * Implements seven Browse operations. Each block binds a class to its operation name and the
 * Browse service through HVX_OPERATION_CLASS, and gives a single method that passes the caller's
 * request and response straight to ExecuteRequest; none of them builds or changes the request
 * itself.
 */
#include "KXBrowseRecordOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetRootNode

HVX_OPERATION_CLASS(GetRootNodeImpl, "GetRootNode", kBrowseService)

void GetRootNodeImpl::RequestRootNode(SmartPtr<GetRootNode> request, GetRootNodeResponse* response)
{
    // Here GetRootNode is the request type; because the method is called RequestRootNode, the name
    // is not hidden.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetChildNodes

HVX_OPERATION_CLASS(GetChildNodesImpl, "GetChildNodes", kBrowseService)

void GetChildNodesImpl::RequestChildNodes(SmartPtr<GetChildNodes> request, GetChildNodesResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetTreeRecords

HVX_OPERATION_CLASS(GetTreeRecordsImpl, "GetTreeRecords", kBrowseService)

void GetTreeRecordsImpl::RequestTreeNodes(SmartPtr<GetTreeRecordsRequest> request, GetTreeRecordsResponse* response)
{
    // The public name is RequestTreeNodes, but the operation name given to the macro is
    // GetTreeRecords.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetRecordVersions

HVX_OPERATION_CLASS(GetRecordVersionsImpl, "GetRecordVersions", kBrowseService)

void GetRecordVersionsImpl::GetRecordVersions(SmartPtr<GetRecordVersionsRequest> request,
                                              GetRecordVersionsResponse* response)
{
    // The method can share the GetRecordVersions name because the request type ends in Request, so
    // nothing is hidden.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetRecordLinkGroups

HVX_OPERATION_CLASS(GetRecordLinkGroupsImpl, "GetRecordLinkGroups", kBrowseService)

void GetRecordLinkGroupsImpl::GetRecordLinkGroups(SmartPtr<::GetRecordLinkGroups> request,
                                                  GetRecordLinkGroupsResponse* response)
{
    // ::GetRecordLinkGroups names the global request type, which the member function of the same
    // name would otherwise hide.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetLinkedRecords

HVX_OPERATION_CLASS(GetLinkedRecordsImpl, "GetLinkedRecords", kBrowseService)

void GetLinkedRecordsImpl::GetLinkedRecords(SmartPtr<GetLinkedRecordsRequest> request,
                                            GetLinkedRecordsResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetAttributeDetails

HVX_OPERATION_CLASS(GetAttributeDetailsImpl, "GetAttributeDetails", kBrowseService)

void GetAttributeDetailsImpl::RequestAttributeDetails(SmartPtr<GetAttributeDetailsRequest> request,
                                                      GetAttributeDetailsResponse* response)
{
    ExecuteRequest(request, response);
}
