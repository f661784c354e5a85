/*
 * Picks export linkage when hvxCrypto_EXPORTS is defined, import linkage otherwise.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxCrypto_EXPORTS
#define HVXCRYPTO_API HVX_DLL_EXPORT
#else
#define HVXCRYPTO_API HVX_DLL_IMPORT
#endif
