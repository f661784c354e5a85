#include "hvxCAPIServiceCall.h"

// The one place besides the operation road that may set an outcome's error text.
struct ServiceLayerResponseErrorSetter {
    static void Set(ServiceLayerResponse& outcome, const std::string& text) { outcome.SetErrorMessage(text); }
};

namespace hvx::internal {

void StoreCallFailure(const LiveSession& live, const char* callName, const char* text,
                      const SmartPtr<ServiceLayerResponse>& stored,
                      void (*store)(void* response, const SmartPtr<ServiceLayerResponse>& outcome), void* response)
{
    try {
        live.LogError(std::string(callName) + ": " + text);
        if (!response)
            return;
        // The response is new, so an outcome on it is this call's: it holds
        // the status that arrived, which a script must see rather than 0.
        if (stored) {
            if (stored->GetErrorMessage().empty())
                ServiceLayerResponseErrorSetter::Set(*stored, text);
            return;
        }
        SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse(text, 0));
        ServiceLayerResponseErrorSetter::Set(*outcome, text);
        store(response, outcome);
    } catch (...) {
    }
}

}  // namespace hvx::internal
