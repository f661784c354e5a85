/*
 * Implements the four Browse operations for units and currencies. Three of them forward a caller's
 * request to ExecuteRequest, while GetCurrencies forwards only the response. Three classes also
 * override GetRootTagName.
 */
#include "KXBrowseUnitOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- GetUnitSystems

HVX_OPERATION_CLASS(GetUnitSystemsImpl, "GetUnitSystems", kBrowseService)

void GetUnitSystemsImpl::GetUnitSystems(SmartPtr<::GetUnitSystems> request, GetUnitSystemsResponse* response)
{
    // ::GetUnitSystems selects the request type over the member function of the same name.
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- GetCurrencies

HVX_OPERATION_CLASS(GetCurrenciesImpl, "GetCurrencies", kBrowseService)

void GetCurrenciesImpl::GetCurrencies(GetCurrenciesResponse* response) { ExecuteRequest(response); }

// Never reaches the wire: the operation sends no request object.
std::string GetCurrenciesImpl::GetRootTagName() const { return "GetCurrenciesRequest"; }

// ---------------------------------------------------------------- GetUnitConversions

HVX_OPERATION_CLASS(GetUnitConversionsImpl, "GetUnitConversions", kBrowseService)

void GetUnitConversionsImpl::GetUnitConversions(SmartPtr<::GetUnitConversions> request,
                                                GetUnitConversionsResponse* response)
{
    ExecuteRequest(request, response);
}

// Returns the operation name with Request appended: GetUnitConversions becomes
// GetUnitConversionsRequest.
std::string GetUnitConversionsImpl::GetRootTagName() const { return "GetUnitConversionsRequest"; }

// ---------------------------------------------------------------- GetUnits

HVX_OPERATION_CLASS(GetUnitsImpl, "GetUnits", kBrowseService)

void GetUnitsImpl::GetUnits(SmartPtr<::GetUnits> request, GetUnitsResponse* response)
{
    ExecuteRequest(request, response);
}

// Never reaches the wire: the request is no IRequest, so no body element is written.
std::string GetUnitsImpl::GetRootTagName() const { return "GetUnitsRequest"; }
