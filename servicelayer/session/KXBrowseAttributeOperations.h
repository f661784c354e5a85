/*
 * Nine classes, one per Browse operation, each a thin subclass of Operation<Request, Response>
 * with its own request and response types. Each takes the KXSession it runs on at construction and
 * offers a public method that forwards to the base. Each keeps two class-wide constants, a narrow
 * string and a wide string, whose types match the GetOperationName and GetService overrides it
 * gives the base. Only GetRecordAttributesImpl has two entry points.
 */
#pragma once

// Operation classes of the Browse service that describe attributes, records'
// attributes, parameters, subsets, layouts and integration profiles.

#include <string>
#include <vector>

#include "BrowseIntegrationProfiles.h"
#include "BrowseParameters.h"
#include "BrowseRecordAttributes.h"
#include "BrowseSubsetsLayouts.h"
#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "hvxSLExport.h"

// The base's template arguments set the request and response types that GetAttributeParameters
// accepts.
class HVXSL_API GetAttributeParametersImpl
    : public Operation<GetAttributeParametersRequest, GetAttributeParametersResponse> {
public:
    // explicit stops a bare KXSession pointer from turning into an operation object by implicit
    // conversion.
    explicit GetAttributeParametersImpl(KXSession* session);
    ~GetAttributeParametersImpl() override;

    void GetAttributeParameters(SmartPtr<GetAttributeParametersRequest> request,
                                GetAttributeParametersResponse* response);

protected:
    // Protected, so only the Operation base and subclasses can call these overrides.
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    // Static, so every instance of the class shares one operation-name value and one service
    // value.
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetParameterDetailsImpl : public Operation<GetParameterDetailsRequest, GetParameterDetailsResponse> {
public:
    explicit GetParameterDetailsImpl(KXSession* session);
    ~GetParameterDetailsImpl() override;

    void GetParameterDetails(SmartPtr<GetParameterDetailsRequest> request, GetParameterDetailsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The entry point is named RequestDatabaseParameters, so it does not hide the
// GetDatabaseParameters type inside the class.
class HVXSL_API GetDatabaseParametersImpl : public Operation<GetDatabaseParameters, GetDatabaseParametersResponse> {
public:
    explicit GetDatabaseParametersImpl(KXSession* session);
    ~GetDatabaseParametersImpl() override;

    void RequestDatabaseParameters(SmartPtr<GetDatabaseParameters> request, GetDatabaseParametersResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetMetaAttributesImpl : public Operation<GetMetaAttributesRequest, GetMetaAttributesResponse> {
public:
    explicit GetMetaAttributesImpl(KXSession* session);
    ~GetMetaAttributesImpl() override;

    void GetMetaAttributes(SmartPtr<GetMetaAttributesRequest> request, GetMetaAttributesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetAttributeMinMaxImpl : public Operation<GetAttributeMinMaxRequest, GetAttributeMinMaxResponse> {
public:
    explicit GetAttributeMinMaxImpl(KXSession* session);
    ~GetAttributeMinMaxImpl() override;

    void RequestAttributeMinMax(SmartPtr<GetAttributeMinMaxRequest> request, GetAttributeMinMaxResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The only class in this file with two entry points; both take the same response type.
class HVXSL_API GetRecordAttributesImpl : public Operation<GetRecordAttributesRequest, GetRecordAttributesResponse> {
public:
    explicit GetRecordAttributesImpl(KXSession* session);
    ~GetRecordAttributesImpl() override;

    // Sends the records in a new request whose include flags stay false; an
    // empty list still sends a request.
    void RequestRecordAttributes(const std::vector<SmartPtr<RecordReference>>& records,
                                 GetRecordAttributesResponse* response);
    // Use this overload when the request needs more than a record list.
    void RequestRecordAttributes(SmartPtr<GetRecordAttributesRequest> request, GetRecordAttributesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The base clause names GetSubsets before the class scope opens, so it needs no ::, unlike the
// method below.
class HVXSL_API GetSubsetsImpl : public Operation<GetSubsets, GetSubsetsResponse> {
public:
    explicit GetSubsetsImpl(KXSession* session);
    ~GetSubsetsImpl() override;

    // ::GetSubsets names the request type; without it, the name would find this member function.
    void GetSubsets(SmartPtr<::GetSubsets> request, GetSubsetsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetLayoutsImpl : public Operation<GetLayouts, GetLayoutsResponse> {
public:
    explicit GetLayoutsImpl(KXSession* session);
    ~GetLayoutsImpl() override;

    void RequestLayouts(SmartPtr<GetLayouts> request, GetLayoutsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetIntegrationProfilesImpl
    : public Operation<GetIntegrationProfiles, GetIntegrationProfilesResponse> {
public:
    explicit GetIntegrationProfilesImpl(KXSession* session);
    ~GetIntegrationProfilesImpl() override;

    void RequestIntegrationProfiles(SmartPtr<GetIntegrationProfiles> request,
                                    GetIntegrationProfilesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
