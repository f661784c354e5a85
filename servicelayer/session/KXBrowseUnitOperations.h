/*
 * Declares the four Browse operation classes for units and currencies, each an Operation subclass
 * bound to a KXSession with static name and service constants. Three of them also override
 * GetRootTagName; GetCurrenciesImpl uses EmptyRequest and takes only a response.
 */
#pragma once

// Operation classes of the Browse service for units, unit systems,
// currencies and unit conversions.

#include <string>

#include "BrowseUnits.h"
#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "hvxSLExport.h"

// The base clause uses ::GetUnitSystems too, matching the method below that needs it.
class HVXSL_API GetUnitSystemsImpl : public Operation<::GetUnitSystems, GetUnitSystemsResponse> {
public:
    explicit GetUnitSystemsImpl(KXSession* session);
    ~GetUnitSystemsImpl() override;

    void GetUnitSystems(SmartPtr<::GetUnitSystems> request, GetUnitSystemsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// EmptyRequest as the request type, so GetCurrencies below takes only the response.
class HVXSL_API GetCurrenciesImpl : public Operation<EmptyRequest, GetCurrenciesResponse> {
public:
    explicit GetCurrenciesImpl(KXSession* session);
    ~GetCurrenciesImpl() override;

    void GetCurrencies(GetCurrenciesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetUnitConversionsImpl : public Operation<::GetUnitConversions, GetUnitConversionsResponse> {
public:
    explicit GetUnitConversionsImpl(KXSession* session);
    ~GetUnitConversionsImpl() override;

    // ::GetUnitConversions is needed in the parameter list, since the method has the same name as
    // the type.
    void GetUnitConversions(SmartPtr<::GetUnitConversions> request, GetUnitConversionsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// GetUnits is no IRequest: every call sends an empty body.
class HVXSL_API GetUnitsImpl : public Operation<::GetUnits, GetUnitsResponse> {
public:
    explicit GetUnitsImpl(KXSession* session);
    ~GetUnitsImpl() override;

    // Callers must still pass a SmartPtr<::GetUnits>, even though nothing from it goes into the
    // body.
    void GetUnits(SmartPtr<::GetUnits> request, GetUnitsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;
    std::string GetRootTagName() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
