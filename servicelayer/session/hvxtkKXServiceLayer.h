#pragma once

#include <cstddef>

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

// Memory kept for the texts of call outcomes: bytes of the answer and
// request copies that outcomes hold until a text is read, and bytes kept for
// later copies (only while a session lives). For diagnostics and tests.
struct KeptBodyCounts {
    std::size_t heldBytes;
    std::size_t cachedBytes;
};
HVXSL_API KeptBodyCounts KeptBodyState();

}  // namespace hvxtkKXServiceLayer
