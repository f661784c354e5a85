/*
 * Declares the DataExport operation class that reads record attributes by reference, built like
 * the Browse operations on Operation<Request, Response> with static name and service constants.
 */
#pragma once

// Operation classes of the DataExport service.

#include <string>

#include "DataExportAttributes.h"
#include "KXOperation.h"
#include "hvxSLExport.h"

// Its entry point's name differs from the request type, so the signature needs no :: prefix.
class HVXSL_API GetRecordAttributesByRefImpl
    : public Operation<GetRecordAttributesByRefRequest, GetRecordAttributesByRefResponse> {
public:
    explicit GetRecordAttributesByRefImpl(KXSession* session);
    ~GetRecordAttributesByRefImpl() override;

    void RequestRecordAttributesByRef(SmartPtr<GetRecordAttributesByRefRequest> request,
                                      GetRecordAttributesByRefResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
