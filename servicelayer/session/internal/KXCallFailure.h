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

// What a failure text tells of the call besides its answer.
struct CallPlace {
    std::wstring address;      // the client's address ("http://host:port/svc"); empty without a client
    std::wstring servicePath;  // the operation's endpoint path ("/Browse.svc")
    bool exchanged = false;        // the answer came from the client's exchange, which credentialsSent tells of
    bool credentialsSent = false;  // the request that drew the answer carried credentials
};

// The status of an answer, the method and path it answers, and what its body
// (the size bytes at body, as they arrived) holds: 'HTTP 200 (OK) for POST
// /svc/Browse.svc with text/html: "<html>..."', the start of the body quoted
// as one line of at most 200 characters, runs of white space and control
// characters folded into one space. A body in a content coding (gzip, say)
// is named by its coding instead of quoted.
std::string DescribeAnswer(HttpMessage& message, const char* body, std::size_t size, const CallPlace& call);

// Why an answer is no answer of the operation. For a status other than 200:
// the status and its reason phrase, the method and path posted to (no
// query, no path parameter's value; no method when the message names none),
// where a redirect points or else what the body holds, and for a 401 what
// the server asks for and, when the call made the exchange, whether
// credentials were sent, or that it asks only for schemes this client
// cannot answer. For a 200 answer that is no XML: the parser's reason
// (parseError; null when the body is XML) and what the body holds. A
// redirect's target is quoted as HideUrlQueryValues quotes it. A target
// that, without its user part, query and fragment, ends with an endpoint
// path (in any letter case) names the session URL to use instead; one the
// session refuses for another reason names the URL its refusal names;
// one the session takes as it is, with no user part, query or fragment,
// is where the session URL should point. Only URLs a session takes are
// advised.
std::string DescribeFailedAnswer(HttpMessage& message, const char* body, std::size_t size, const CallPlace& call,
                                 const char* parseError);

// The text of "faultstring" under the SOAP envelope, body and fault elements
// (first match at each level, whatever prefix binds the envelope namespace);
// empty when the answer holds no fault.
std::string FaultText(const XmlDocument<char>& document);

}  // namespace hvx::internal
