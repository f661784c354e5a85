/*
 * Marks the API exported when building the library, and imported otherwise.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxtkKXServiceLayer_EXPORTS
#define HVXSL_API HVX_DLL_EXPORT
#else
#define HVXSL_API HVX_DLL_IMPORT
#endif
