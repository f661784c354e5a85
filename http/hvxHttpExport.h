/*
 * Defines HVXHTTP_API as HVX_DLL_EXPORT when hvxHttp_EXPORTS is defined, otherwise as
 * HVX_DLL_IMPORT.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxHttp_EXPORTS
#define HVXHTTP_API HVX_DLL_EXPORT
#else
#define HVXHTTP_API HVX_DLL_IMPORT
#endif
