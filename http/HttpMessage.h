#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "SmartPtr.h"
#include "hvxHttpBuffer.h"
#include "hvxHttpEnums.h"
#include "hvxHttpExport.h"
#include "hvxString.h"
#include "hvxTime.h"

// Header names compare without regard to ASCII case; one name may carry several values.
using HttpHeaderMap = std::unordered_multimap<std::string, std::string, StringAHashI, StringACompareI>;
// Query arguments, one value per name, names compared without regard to ASCII case.
using HttpArgumentMap = std::unordered_map<std::string, std::string, StringAHashI, StringACompareI>;

// One HTTP exchange: the request a caller fills and the response the client
// writes back into the same object.
class HVXHTTP_API HttpMessage : public SmartPtrTarget_ts {
public:
    static SmartPtr<HttpMessage> CreateOne();
    ~HttpMessage() override;

    void SetRequestVerb(eHttpVerb verb);
    // An unlisted name stores 1 ("Unknown").
    void SetRequestVerb_Custom(const char* name);
    std::string GetRequestVerbAsString();
    eHttpVerb GetRequestVerb() { return m_requestVerb; }

    void SetRequestURL(const std::string& url) { m_requestURL = url; }
    const std::string& GetRequestURL() { return m_requestURL; }
    void SetRequestedResource(const std::string& resource) { m_requestedResource = resource; }
    const std::string& GetRequestedResource() { return m_requestedResource; }

    // Adds beside any earlier header of that name.
    void AddRequestHeader(const std::string& name, const std::string& value);
    // Replaces every earlier header of that name.
    void AddRequestHeaderUnique(const std::string& name, const std::string& value);
    void EraseRequestHeaders(const std::string& name);
    // Replaces the value of an existing argument (its name stays as first given).
    void AddRequestArgument(const std::string& name, const std::string& value);

    void AddResponseHeader(const std::string& name, const std::string& value);
    void AddResponseHeaderUnique(const std::string& name, const std::string& value);
    void EraseResponseHeaders(const std::string& name);
    bool HasResponseHeader(const std::string& name);
    void ClearResponseHeaders();

    // Sets status row, numeric code and reason phrase; headers and body stay.
    void Respond(eHttpStatusCode code);
    // Responds with a complete "text/plain" body holding text, in a new body buffer.
    void RespondWithError(eHttpStatusCode code, const std::string& text);
    // Adds a "Content-Type" header (beside any earlier one).
    void SetResponseType(eHttpMimeType type);
    void SetPolicy_NoCache();

    HttpHeaderMap* AccessRequestHeaders() { return &m_requestHeaders; }
    HttpHeaderMap* AccessResponseHeaders() { return &m_responseHeaders; }
    HttpArgumentMap* AccessRequestArguments() { return &m_requestArguments; }

    SmartPtr<HttpMessageBuffer> AccessRequestBody() { return m_requestBody; }
    SmartPtr<HttpMessageBuffer> AccessResponseBody() { return m_responseBody; }
    void SetRequestBodyRef(SmartPtr<HttpMessageBuffer> body) { m_requestBody = body; }
    void SetResponseBodyRef(SmartPtr<HttpMessageBuffer> body) { m_responseBody = body; }

    eHttpStatusCode StatusCode() { return m_statusCode; }
    int StatusCodeValue() { return m_statusCodeValue; }
    std::string& ReasonPhrase() { return m_reasonPhrase; }

    void AddExternalTime(float seconds) { m_externalSeconds += seconds; }
    void AddExternalTime(uint64_t ticks) { m_externalSeconds += Time::PerformanceTimeToSeconds(ticks); }
    float AuditExternalSeconds() { return m_externalSeconds; }

    void SetConnectionID(uint64_t id) { m_connectionID = id; }
    uint64_t GetConnectionID() { return m_connectionID; }
    void SetRequestID(uint64_t id) { m_requestID = id; }
    uint64_t GetRequestID() { return m_requestID; }

protected:
    HttpMessage();

private:
    std::string m_requestURL;
    std::string m_requestedResource;
    eHttpVerb m_requestVerb = eHttpVerb_Unparsed;
    HttpHeaderMap m_requestHeaders;
    HttpArgumentMap m_requestArguments;
    SmartPtr<HttpMessageBuffer> m_requestBody;
    eHttpStatusCode m_statusCode = eHttpStatusCode_Unknown;
    int m_statusCodeValue = 0;
    std::string m_reasonPhrase;
    HttpHeaderMap m_responseHeaders;
    SmartPtr<HttpMessageBuffer> m_responseBody;
    float m_externalSeconds = 0.0f;
    uint64_t m_connectionID = 0;
    uint64_t m_requestID = 0;
};
