/*
 * Declares the three Search-service operations. Each is an Operation specialised on its own
 * request type and the shared SimpleTextSearchResponse, with one public entry method that a
 * program calls. Each class declares its operation-name and service getters beside a static SOAP
 * action and a wide service string. Only CriteriaSearchImpl and RecordNameSearchImpl override tag
 * names.
 */
#pragma once

// Operation classes of the Search service. All three read the answer
// element "SimpleTextSearchResponse".

#include <string>

#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "SearchRequests.h"
#include "hvxSLExport.h"

// Overrides neither tag name, so it uses what the Operation base reports for it.
class HVXSL_API SimpleTextSearchImpl : public Operation<SimpleTextSearch, SimpleTextSearchResponse> {
public:
    explicit SimpleTextSearchImpl(KXSession* session);
    ~SimpleTextSearchImpl() override;

    void Search(SmartPtr<SimpleTextSearch> request, SimpleTextSearchResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API CriteriaSearchImpl : public Operation<CriteriaSearch, SimpleTextSearchResponse> {
public:
    explicit CriteriaSearchImpl(KXSession* session);
    ~CriteriaSearchImpl() override;

    void Search(SmartPtr<CriteriaSearch> request, SimpleTextSearchResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetResponseTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// Unlike the other two, its entry method is named RecordNameSearch rather than Search, and it
// overrides both the root and the response tag names.
class HVXSL_API RecordNameSearchImpl : public Operation<RecordNameSearchRequest, SimpleTextSearchResponse> {
public:
    explicit RecordNameSearchImpl(KXSession* session);
    ~RecordNameSearchImpl() override;

    void RecordNameSearch(SmartPtr<RecordNameSearchRequest> request, SimpleTextSearchResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;
    std::string GetResponseTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
