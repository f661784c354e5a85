/*
 * Picks export or import linkage for the C API's declarations.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxtkKXServiceLayerCAPI_EXPORTS
#define HVXCAPI_API HVX_DLL_EXPORT
#else
#define HVXCAPI_API HVX_DLL_IMPORT
#endif
