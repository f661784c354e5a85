/*
 * Adds a hand-written export that returns the node type of the first element of the value list as
 * a new string.
 */
#include "KXFunctionalValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXFunctionalValuesRows.inc"

char* FloatFunctionalValues_GetValueType(FloatFunctionalValues* handle)
{
    return hvx::internal::Guard<char*>(nullptr, [&]() -> char* {
        // An empty list or a null first element gives null, not an empty string.
        if (!handle || handle->AccessValues().empty() || !handle->AccessValues().front())
            return nullptr;
        return hvx::internal::NewString(handle->AccessValues().front()->GetNodeType());
    });
}
