/*
 * Holds one HTTP exchange as plain fields: the caller fills the request verb, headers, arguments
 * and body, and the response side is set through Respond, the header helpers and the body
 * pointers. Header maps are multimaps with case-blind names, so the Add methods keep duplicates
 * and the Unique methods first erase every value under that name. Bodies are shared by pointer, so
 * replacing one leaves earlier holders with the old buffer.
 */
#include "HttpMessage.h"

SmartPtr<HttpMessage> HttpMessage::CreateOne()
{
    return SmartPtr<HttpMessage>(new HttpMessage());
}

// Both bodies exist from construction, so the body getters never return an empty pointer unless a
// caller sets one through the SetRef methods.
HttpMessage::HttpMessage()
    : m_requestBody(HttpMessageBuffer::CreateOne()), m_responseBody(HttpMessageBuffer::CreateOne())
{
}

HttpMessage::~HttpMessage() = default;

void HttpMessage::SetRequestVerb(eHttpVerb verb)
{
    m_requestVerb = verb;
}

void HttpMessage::SetRequestVerb_Custom(const char* name)
{
    m_requestVerb = eHttpVerb_FromCustomVerbName(name);
}

std::string HttpMessage::GetRequestVerbAsString()
{
    return eHttpVerb_ToString(m_requestVerb);
}

void HttpMessage::AddRequestHeader(const std::string& name, const std::string& value)
{
    m_requestHeaders.emplace(name, value);
}

void HttpMessage::AddRequestHeaderUnique(const std::string& name, const std::string& value)
{
    EraseRequestHeaders(name);
    AddRequestHeader(name, value);
}

void HttpMessage::EraseRequestHeaders(const std::string& name)
{
    // Erasing by key drops every value stored under the name in any case spelling, e.g. "ACCEPT"
    // removes both of two "Accept" entries.
    m_requestHeaders.erase(name);
}

void HttpMessage::AddRequestArgument(const std::string& name, const std::string& value)
{
    auto it = m_requestArguments.find(name);
    if (it != m_requestArguments.end())
        it->second = value;
    else
        m_requestArguments.emplace(name, value);
}

void HttpMessage::AddResponseHeader(const std::string& name, const std::string& value)
{
    m_responseHeaders.emplace(name, value);
}

void HttpMessage::AddResponseHeaderUnique(const std::string& name, const std::string& value)
{
    EraseResponseHeaders(name);
    AddResponseHeader(name, value);
}

void HttpMessage::EraseResponseHeaders(const std::string& name)
{
    m_responseHeaders.erase(name);
}

bool HttpMessage::HasResponseHeader(const std::string& name)
{
    return m_responseHeaders.find(name) != m_responseHeaders.end();
}

void HttpMessage::ClearResponseHeaders()
{
    m_responseHeaders.clear();
}

void HttpMessage::Respond(eHttpStatusCode code)
{
    m_statusCode = code;
    // All three fields come from the one code, so StatusCode, StatusCodeValue and ReasonPhrase
    // always agree after this call.
    m_statusCodeValue = eHttpStatusCode_ToValue(code);
    m_reasonPhrase = eHttpStatusCode_ToString(code);
}

void HttpMessage::RespondWithError(eHttpStatusCode code, const std::string& text)
{
    Respond(code);
    // Unique rather than SetResponseType, so a Content-Type set earlier is replaced, not doubled.
    AddResponseHeaderUnique("Content-Type", eHttpMimeType_ToString(eHttpMimeType_TextPlain));
    // A fresh body, so holders of the old one keep what they read.
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    body->SetMessage(text.data(), text.size());
    body->Complete();
    m_responseBody = body;
}

void HttpMessage::SetResponseType(eHttpMimeType type)
{
    AddResponseHeader("Content-Type", eHttpMimeType_ToString(type));
}

void HttpMessage::SetPolicy_NoCache()
{
    // Adds without erasing, so a second call leaves each of the three headers present twice.
    AddResponseHeader("Cache-Control", "private, max-age=0, no-cache, no-store");
    AddResponseHeader("Expires", "Mon, 26 Jul 1997 05:00:00 GMT");
    AddResponseHeader("Pragma", "no-cache");
}
