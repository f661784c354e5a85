#pragma once

#include "hvxSLExport.h"

// Start-up and shutdown of the library's process-wide registries.
namespace hvxtkKXServiceLayer {

// Fills the value factories, the element-name registries and the enumeration
// text maps. Run once before any answer with typed values is read; a second
// call without Shutdown in between does nothing.
HVXSL_API void Initialize();

// Frees the factories and element-name registries and resets their
// pointers; the text maps stay filled. A second call finds only null pointers
// and frees nothing, and Initialize may run again afterwards.
HVXSL_API void Shutdown();

}  // namespace hvxtkKXServiceLayer
