#include "KXBrowseOperations.h"

namespace {

const char kBrowsePrefix[] = "brow";

}  // namespace

// ---------------------------------------------------------------- GetDatabases

const std::string GetDatabaseImpl::s_soapAction = "GetDatabases";
const std::wstring GetDatabaseImpl::s_service = L"/Browse.svc";

GetDatabaseImpl::GetDatabaseImpl(KXSession* session)
    : Operation(session, BrowseService::GetBrowseDefinition(session->GetInterfaceVersion()), kBrowsePrefix)
{
}

GetDatabaseImpl::~GetDatabaseImpl() = default;

void GetDatabaseImpl::GetDatabases(GetDatabasesResponse* response) { ExecuteRequest(response); }

const std::string& GetDatabaseImpl::GetOperationName() const { return s_soapAction; }
const std::wstring& GetDatabaseImpl::GetService() const { return s_service; }
std::string GetDatabaseImpl::GetRootTagName() const { return "GetDatabasesRequest"; }

// ---------------------------------------------------------------- GetTables

const std::string GetTablesImpl::s_soapAction = "GetTables";
const std::wstring GetTablesImpl::s_service = L"/Browse.svc";

GetTablesImpl::GetTablesImpl(KXSession* session)
    : Operation(session, BrowseService::GetBrowseDefinition(session->GetInterfaceVersion()), kBrowsePrefix)
{
}

GetTablesImpl::~GetTablesImpl() = default;

void GetTablesImpl::RequestTables(SmartPtr<GetTables> request, GetTablesResponse* response)
{
    ExecuteRequest(request, response);
}

const std::string& GetTablesImpl::GetOperationName() const { return s_soapAction; }
const std::wstring& GetTablesImpl::GetService() const { return s_service; }
