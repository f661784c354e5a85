/*
 * Implements the two Browse operations for databases and tables: GetDatabases passes only a
 * response, while GetTables forwards a caller-built request.
 */
#include "KXBrowseOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetDatabases

HVX_OPERATION_CLASS(GetDatabaseImpl, "GetDatabases", kBrowseService)

void GetDatabaseImpl::GetDatabases(GetDatabasesResponse* response) { ExecuteRequest(response); }

// Never reaches the wire: the operation sends no request object.
std::string GetDatabaseImpl::GetRootTagName() const { return "GetDatabasesRequest"; }

// ---------------------------------------------------------------- GetTables

HVX_OPERATION_CLASS(GetTablesImpl, "GetTables", kBrowseService)

void GetTablesImpl::RequestTables(SmartPtr<GetTables> request, GetTablesResponse* response)
{
    // This is the two-argument ExecuteRequest, unlike the response-only call that GetDatabases
    // uses.
    ExecuteRequest(request, response);
}
