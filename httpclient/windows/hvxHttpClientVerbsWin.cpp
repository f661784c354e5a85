/*
 * Defines HttpClient's per-verb request methods, Request_GET through Request_HVXREVERT, each a
 * one-line forward to SendRequest with the matching eHttpVerb_ value and the caller's URL and
 * message.
 */
#include "hvxHttpClient.h"

// One wrapper per verb, each SendRequest with its verb.
#define HVX_VERB_WRAPPER(name)                                                                        \
    HttpClient::SendRequestResult HttpClient::Request_##name(const std::wstring& relativeUrl,         \
                                                             SmartPtr<HttpMessage> message)           \
    {                                                                                                 \
        return SendRequest(relativeUrl, eHttpVerb_##name, message);                                   \
    }

// Adding a verb needs an eHttpVerb_ enumerator of the same name and a matching Request_
// declaration in HttpClient.
HVX_VERB_WRAPPER(GET)
HVX_VERB_WRAPPER(HEAD)
HVX_VERB_WRAPPER(POST)
HVX_VERB_WRAPPER(PUT)
HVX_VERB_WRAPPER(DELETE)
HVX_VERB_WRAPPER(TRACE)
HVX_VERB_WRAPPER(CONNECT)
HVX_VERB_WRAPPER(TRACK)
HVX_VERB_WRAPPER(MOVE)
HVX_VERB_WRAPPER(COPY)
HVX_VERB_WRAPPER(PROPFIND)
HVX_VERB_WRAPPER(PROPPATCH)
HVX_VERB_WRAPPER(MKCOL)
HVX_VERB_WRAPPER(LOCK)
HVX_VERB_WRAPPER(UNLOCK)
HVX_VERB_WRAPPER(SEARCH)
HVX_VERB_WRAPPER(HVXPARAMS)
HVX_VERB_WRAPPER(HVXMAP)
HVX_VERB_WRAPPER(HVXREVERT)
