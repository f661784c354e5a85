#pragma once

// URLs as the service layer's texts quote them.

#include <string>

namespace hvx::internal {

// The URL with its user part, all of the authority up to its last '@',
// replaced by "***": a password written into a URL reaches no outcome and no
// log. The authority starts after the scheme's "://" (at the start without
// one) and ends at the first '/' after it.
std::string HideUrlCredentials(std::string url);

}  // namespace hvx::internal
