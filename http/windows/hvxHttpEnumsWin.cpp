/*
 * Converts between eHttpVerb and int: Unparsed through SEARCH pass unchanged both ways, other ints
 * read as Unknown, HVXPARAMS through HVXREVERT write as Unknown, others as Unparsed.
 */
#include "hvxHttpEnums.h"

namespace {

bool HasPlainCode(int value)
{
    return value >= eHttpVerb_Unparsed && value <= eHttpVerb_SEARCH;
}

}  // namespace

eHttpVerb eHttpVerb_FromIntValue(int code)
{
    return HasPlainCode(code) ? static_cast<eHttpVerb>(code) : eHttpVerb_Unknown;
}

int eHttpVerb_ToValue(eHttpVerb verb)
{
    const int value = static_cast<int>(verb);
    if (HasPlainCode(value))
        return value;
    if (value >= eHttpVerb_HVXPARAMS && value <= eHttpVerb_HVXREVERT)
        return eHttpVerb_Unknown;
    return eHttpVerb_Unparsed;
}
