#pragma once

// Why a call failed, in words a user can act on: a request whose text XML
// cannot carry, and an answer that is no SOAP answer of the operation.

#include <cstddef>
#include <string>

#include "HttpMessage.h"
#include "hvxXmlDocument.h"

namespace hvx::internal {

// Why the request document cannot be sent: the first text or attribute value
// that is not well-formed UTF-8 or holds a character XML 1.0 forbids, named
// by its element; empty when every value is fine.
std::string RequestTextRefusal(const XmlDocument<char>& document);

bool IsRedirect(int status);

// Why an answer is no answer of the operation: the status and its reason
// phrase, where a redirect points, and what the body (the size bytes at
// body, as they arrived) holds: at most 200 characters of its start as one
// line, runs of white space and control characters folded into one space.
// parseError is the parser's reason when the body is no XML, null when it
// is. servicePath is the operation's endpoint path ("/Browse.svc"): a
// redirect whose target ends with it names the session URL to use instead.
std::string DescribeFailedAnswer(HttpMessage& message, const char* body, std::size_t size,
                                 const std::wstring& servicePath, const char* parseError);

// The text of "faultstring" under "s:Envelope", "s:Body" and "s:Fault" (full
// names, first match at each level); empty when the answer holds no fault.
std::string FaultText(const XmlDocument<char>& document);

}  // namespace hvx::internal
