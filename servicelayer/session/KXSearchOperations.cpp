/*
 * Each Search-service entry method hands its request and response straight to the inherited
 * ExecuteRequest. The criteria and record-name operations add tag-name overrides so that their
 * different request types share the simple-text search's answer element.
 */
#include "KXSearchOperations.h"

#include "KXServiceRows.h"

// ---------------------------------------------------------------- SimpleTextSearch

HVX_OPERATION_CLASS(SimpleTextSearchImpl, "SimpleTextSearch", kSearchService)

void SimpleTextSearchImpl::Search(SmartPtr<SimpleTextSearch> request, SimpleTextSearchResponse* response)
{
    ExecuteRequest(request, response);
}

// ---------------------------------------------------------------- CriteriaSearch

HVX_OPERATION_CLASS(CriteriaSearchImpl, "CriteriaSearch", kSearchService)

void CriteriaSearchImpl::Search(SmartPtr<CriteriaSearch> request, SimpleTextSearchResponse* response)
{
    ExecuteRequest(request, response);
}

// CriteriaSearch uses SimpleTextSearchResponse as its response type, so the response tag is pinned
// to that element's name.
std::string CriteriaSearchImpl::GetResponseTagName() const { return "SimpleTextSearchResponse"; }

// ---------------------------------------------------------------- RecordNameSearch

HVX_OPERATION_CLASS(RecordNameSearchImpl, "RecordNameSearch", kSearchService)

void RecordNameSearchImpl::RecordNameSearch(SmartPtr<RecordNameSearchRequest> request,
                                            SimpleTextSearchResponse* response)
{
    ExecuteRequest(request, response);
}

// The request type is RecordNameSearchRequest, but the root tag reported here is
// "RecordNameSearch".
std::string RecordNameSearchImpl::GetRootTagName() const { return "RecordNameSearch"; }
std::string RecordNameSearchImpl::GetResponseTagName() const { return "SimpleTextSearchResponse"; }
