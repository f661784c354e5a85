#pragma once

// Numbers read from the text of an element or attribute: the rules of
// std::stoi (base 10) and std::stod, and their exception types, but the
// message names the element or attribute and the text it held, e.g.
// `"order": "abc" is not an integer`. Every number on the read road comes
// through here. Internal to the service layer.

#include "hvxXmlDocument.h"

namespace hvx::internal {

// Leading white space skipped, text after the number ignored; no number
// throws std::invalid_argument, one outside the range std::out_of_range.
int ReadIntText(const XmlBase<char>* item);
double ReadDoubleText(const XmlBase<char>* item);

// Whether the text is "NaN" in any letter case, the whole text: the mark of
// a number that is not given.
bool IsNaNText(const XmlBase<char>* item);

}  // namespace hvx::internal
