/*
 * Defines XYData's C exports; the type getter returns new text, or null for a null handle.
 */
#include "KXXYData.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXXYDataRows.inc"

char* XYData_GetType(XYData* handle)
{
    return hvx::internal::Guard<char*>(nullptr, [&]() -> char* {
        return handle ? hvx::internal::NewString(handle->GetTypeAsString(handle->GetType())) : nullptr;
    });
}
