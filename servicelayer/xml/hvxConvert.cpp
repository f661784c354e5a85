/*
 * Parses a boolean from text, accepting a fixed set of words in any ASCII letter case and throwing
 * otherwise.
 */
#include "hvxConvert.h"

#include <stdexcept>

template <>
bool ConvertTo<bool, std::string>(std::string text)
{
    // Only A-Z is lowered, in place on the by-value copy of the text.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (text == "true" || text == "t" || text == "yes" || text == "y" || text == "1")
        return true;
    if (text == "false" || text == "f" || text == "no" || text == "n" || text == "0")
        return false;
    throw std::runtime_error("boolean value not parseable");
}
