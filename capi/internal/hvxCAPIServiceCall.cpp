#include "hvxCAPIServiceCall.h"

// The one place besides the operation road that may set an outcome's error text.
struct ServiceLayerResponseErrorSetter {
    static void Set(ServiceLayerResponse& outcome, const std::string& text) { outcome.SetErrorMessage(text); }
};

namespace hvx::internal {

void StoreCallFailure(const LiveSession& live, const char* callName, const char* text,
                      void (*store)(void* response, const SmartPtr<ServiceLayerResponse>& outcome), void* response)
{
    try {
        live.LogError(std::string(callName) + ": " + text);
        if (!response)
            return;
        SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse(std::string(), 0));
        ServiceLayerResponseErrorSetter::Set(*outcome, text);
        store(response, outcome);
    } catch (...) {
    }
}

}  // namespace hvx::internal
