#pragma once

// Included by each row file's .cpp, after the service-layer headers of the
// classes its rows wrap and before the row file itself: every row then
// expands to one extern "C" definition. The public header comes first so
// that a definition whose shape strayed from its declaration fails to build.

#include <string>

#include "SmartPtr.h"
#include "hvxCAPIFamilies.h"
#include "hvxCAPIServiceCall.h"
#include "hvxtkKXServiceLayerCAPI.h"

#define HVXCAPI_HANDLE(T)
#define HVXCAPI_EXPORT(result, name, parameters, body) \
    extern "C" HVXCAPI_API result name parameters { return body; }
#define HVXCAPI_HAND_WRITTEN(result, name, parameters)
#define HVXCAPI_EXPORT_CXX(result, name, parameters, body) \
    HVXCAPI_API result name parameters { return body; }

#include "hvxCAPIShapes.h"
