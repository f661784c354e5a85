#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"

namespace hvx::internal {
class KeptBytes;
}

// Outcome of one service call, kept on every response object.
class HVXSL_API ServiceLayerResponse : public SmartPtrTarget_ts {
public:
    ServiceLayerResponse();
    ServiceLayerResponse(std::string responseMessage, int responseCode);
    ~ServiceLayerResponse() override;

    ServiceLayerResponse& operator=(const ServiceLayerResponse& other);

    int GetResponseCode() const;
    std::string GetResponseMessage() const;
    std::string GetRequestMessage() const;
    void SetRequestMessage(const std::string& requestMessage);
    // Why the call failed; empty when it did not. The reason the call stored
    // (the transport's, an error page's, a 200 answer's fault or missing
    // element, a reader's), or else the fault text of the answer
    // ("faultstring" under the SOAP envelope, body and fault, whatever prefix
    // binds their namespace), references decoded; found once, then kept.
    std::string GetErrorMessage() const;

private:
    // The operation layer says why a 200 answer gave no data; the C interface
    // says which exception ended a call. Nobody else sets the error text.
    friend class OperationBase;
    friend struct ServiceLayerResponseErrorSetter;
    void SetErrorMessage(const std::string& errorMessage);
    // The call's bodies, whose printed texts are made when first read. Copies
    // of the outcome share them until then, and they are printed once for all.
    void KeepBodies(hvx::internal::KeptBytes&& response, hvx::internal::KeptBytes&& request);
    // With m_lock held: the printed texts of the kept bodies become this
    // outcome's own.
    void TakePrintedBodies() const;

    struct KeptBodies;
    mutable std::string m_responseMessage;
    mutable std::string m_requestMessage;
    int m_responseCode = 0;
    mutable std::string m_errorMessage;
    mutable std::shared_ptr<KeptBodies> m_kept;
    // Guards the texts, the code and m_kept: an outcome may be read by several
    // threads.
    mutable std::mutex m_lock;
};
