/*
 * Declares the operation objects of the DataImport service. Each one binds a request and response
 * pair to Operation<Request, Response>, whose ExecuteRequest composes the SOAP envelope, sends it
 * through the session and fills a response object in place. Each class supplies its own operation
 * name and service path. Each also replaces the default body element name, while the answer
 * element it expects keeps the default: the operation name followed by "Response".
 */
#pragma once

// Operation classes of the DataImport service. Their body elements end in
// "Request", unlike their operation names.

#include <string>

#include "DataImportFolders.h"
#include "DataImportLinks.h"
#include "DataImportRecords.h"
#include "KXOperation.h"
#include "hvxSLExport.h"

class HVXSL_API SetRecordAttributesImpl : public Operation<SetRecordAttributesRequest, SetRecordAttributesResponse> {
public:
    // The base constructor dereferences the session at once, so the session must not be null. It
    // also copies the session's act-as-read-user flag and application name at that moment. Later
    // changes to those two session values therefore never reach the SOAP header of an object
    // already built.
    explicit SetRecordAttributesImpl(KXSession* session);
    ~SetRecordAttributesImpl() override;

    void SetRecordAttributes_Request(SmartPtr<SetRecordAttributesRequest> request,
                                     SetRecordAttributesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    // These members are static, so every instance of the class shares one value.
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetUploadAddressesImpl : public Operation<GetUploadAddressesRequest, GetUploadAddressesResponse> {
public:
    explicit GetUploadAddressesImpl(KXSession* session);
    ~GetUploadAddressesImpl() override;

    void GetUploadAddresses(SmartPtr<GetUploadAddressesRequest> request, GetUploadAddressesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API EnsureRecordFolderPathsImpl
    : public Operation<EnsureRecordFolderPathsRequest, EnsureRecordFolderPathsResponse> {
public:
    explicit EnsureRecordFolderPathsImpl(KXSession* session);
    ~EnsureRecordFolderPathsImpl() override;

    void EnsureRecordFolderPath(SmartPtr<EnsureRecordFolderPathsRequest> request,
                                EnsureRecordFolderPathsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API ModifyRecordLinksImpl : public Operation<ModifyRecordLinksRequest, ModifyRecordLinksResponse> {
public:
    explicit ModifyRecordLinksImpl(KXSession* session);
    ~ModifyRecordLinksImpl() override;

    void ModifyRecordLinks(SmartPtr<ModifyRecordLinksRequest> request, ModifyRecordLinksResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
