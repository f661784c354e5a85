/*
 * Declares the Browse operations for databases and tables, each an Operation subclass that keeps
 * its name and service as class-wide constants.
 */
#pragma once

// Operation classes of the Browse service.

#include <string>

#include "BrowseGetDatabases.h"
#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "hvxSLExport.h"

// EmptyRequest is the request type, so the call takes no input from the caller.
class HVXSL_API GetDatabaseImpl : public Operation<EmptyRequest, GetDatabasesResponse> {
public:
    explicit GetDatabaseImpl(KXSession* session);
    ~GetDatabaseImpl() override;

    // Takes only a response pointer, because there is no request to pass.
    void GetDatabases(GetDatabasesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    // GetTablesImpl does not override this and keeps the base's version.
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetTablesImpl : public Operation<GetTables, GetTablesResponse> {
public:
    explicit GetTablesImpl(KXSession* session);
    ~GetTablesImpl() override;

    void RequestTables(SmartPtr<GetTables> request, GetTablesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
