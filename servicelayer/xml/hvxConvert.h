#pragma once

// Text conversions the message readers apply, exported for callers that
// read the same texts.

#include <string>

#include "hvxSLExport.h"

template <class T, class S>
T ConvertTo(S source);

// "true", "t", "yes", "y", "1" / "false", "f", "no", "n", "0" after lower-casing
// A-Z; any other text throws std::runtime_error("boolean value not parseable").
template <>
HVXSL_API bool ConvertTo<bool, std::string>(std::string text);
