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

// The first bytes of an answer body as one line for a failure text: at most
// 200 characters, runs of white space and control characters folded into one
// space, cut on a character boundary.
class AnswerExcerpt {
public:
    static constexpr std::size_t kMaxCharacters = 200;

    // Takes what it needs of the bytes; they may change afterwards.
    void Take(const char* data, std::size_t size);
    bool Empty() const { return m_empty; }
    // "an empty body" or "text/html: \"<html>...\"".
    std::string Describe(const std::string& contentType) const;

private:
    // 200 characters of at most 4 bytes each.
    char m_bytes[kMaxCharacters * 4];
    std::size_t m_size = 0;
    bool m_cut = false;
    bool m_empty = true;
};

bool IsRedirect(int status);

// Why an answer is no answer of the operation: the status and its reason
// phrase, where a redirect points, and what the body holds. parseError is
// the parser's reason when the body is no XML, null when it is. servicePath
// is the operation's endpoint path ("/Browse.svc"): a redirect whose target
// ends with it names the session URL to use instead.
std::string DescribeFailedAnswer(HttpMessage& message, const AnswerExcerpt& excerpt, const std::wstring& servicePath,
                                 const char* parseError);

// The text of "faultstring" under "s:Envelope", "s:Body" and "s:Fault" (full
// names, first match at each level); empty when the answer holds no fault.
std::string FaultText(const XmlDocument<char>& document);

}  // namespace hvx::internal
