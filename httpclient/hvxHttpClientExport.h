/*
 * Selects the export or import form of HVXHTTPCLIENT_API, depending on whether
 * hvxHttpClient_EXPORTS is defined.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxHttpClient_EXPORTS
#define HVXHTTPCLIENT_API HVX_DLL_EXPORT
#else
#define HVXHTTPCLIENT_API HVX_DLL_IMPORT
#endif
