/*
 * Marks hvxXML's public symbols exported while building it, imported elsewhere.
 */
#pragma once

#include "hvxCoreExport.h"

#ifdef hvxXML_EXPORTS
#define HVXXML_API HVX_DLL_EXPORT
#else
#define HVXXML_API HVX_DLL_IMPORT
#endif
