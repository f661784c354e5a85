#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HttpMessage.h"

namespace {

std::string Contents(const SmartPtr<HttpMessageBuffer>& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer->BufferPtr()), buffer->BufferSize());
}

// Name and value of every header of one name, in any order.
std::vector<std::pair<std::string, std::string>> HeadersNamed(HttpHeaderMap* headers, const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> found;
    auto range = headers->equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        found.emplace_back(it->first, it->second);
    return found;
}

TEST(HttpMessage, NewMessage)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    EXPECT_EQ(message->StatusCode(), eHttpStatusCode_Unknown);
    EXPECT_EQ(message->StatusCodeValue(), 0);
    EXPECT_TRUE(message->ReasonPhrase().empty());
    EXPECT_TRUE(message->AccessRequestHeaders()->empty());
    EXPECT_TRUE(message->AccessResponseHeaders()->empty());
    EXPECT_TRUE(message->AccessRequestArguments()->empty());
    EXPECT_TRUE(message->GetRequestURL().empty());
    EXPECT_TRUE(message->GetRequestedResource().empty());
    EXPECT_EQ(message->AuditExternalSeconds(), 0.0f);

    SmartPtr<HttpMessageBuffer> request = message->AccessRequestBody();
    SmartPtr<HttpMessageBuffer> response = message->AccessResponseBody();
    ASSERT_TRUE(request);
    ASSERT_TRUE(response);
    EXPECT_NE(request, response);
    for (const SmartPtr<HttpMessageBuffer>& body : {request, response}) {
        EXPECT_EQ(body->BufferCapacitySize(), 15u);
        EXPECT_EQ(body->BufferSize(), 0u);
        EXPECT_FALSE(body->IsComplete());
    }
}

TEST(HttpMessage, RequestHeadersIgnoreNameCase)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    HttpHeaderMap* headers = message->AccessRequestHeaders();
    message->AddRequestHeader("Accept", "text/xml");
    message->AddRequestHeader("accept", "text/html");
    message->AddRequestHeader("Connection", "Keep-Alive");
    EXPECT_EQ(HeadersNamed(headers, "ACCEPT").size(), 2u);

    message->AddRequestHeaderUnique("ACCEPT", "*/*");
    auto accept = HeadersNamed(headers, "accept");
    ASSERT_EQ(accept.size(), 1u);
    EXPECT_EQ(accept[0].first, "ACCEPT");
    EXPECT_EQ(accept[0].second, "*/*");
    EXPECT_EQ(headers->size(), 2u) << "other headers stay";

    message->EraseRequestHeaders("cOnNeCtIoN");
    EXPECT_EQ(headers->count("Connection"), 0u);
    EXPECT_EQ(headers->size(), 1u);
    message->EraseRequestHeaders("Not-There");
    EXPECT_EQ(headers->size(), 1u);
}

TEST(HttpMessage, ResponseHeadersIgnoreNameCase)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    HttpHeaderMap* headers = message->AccessResponseHeaders();
    message->SetResponseType(eHttpMimeType_TextXml);
    EXPECT_TRUE(message->HasResponseHeader("content-type"));
    EXPECT_FALSE(message->HasResponseHeader("Content-Length"));
    message->SetResponseType(eHttpMimeType_ApplicationJson);
    auto types = HeadersNamed(headers, "CONTENT-TYPE");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_NE(types[0].second, types[1].second);

    message->AddResponseHeaderUnique("content-TYPE", "text/plain");
    types = HeadersNamed(headers, "Content-Type");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].first, "content-TYPE");

    message->AddResponseHeader("Set-Cookie", "a=1");
    message->AddResponseHeader("set-cookie", "b=2");
    message->EraseResponseHeaders("SET-COOKIE");
    EXPECT_FALSE(message->HasResponseHeader("Set-Cookie"));
    EXPECT_TRUE(message->HasResponseHeader("Content-Type"));

    message->ClearResponseHeaders();
    EXPECT_TRUE(headers->empty());
    EXPECT_FALSE(message->HasResponseHeader("Content-Type"));
}

TEST(HttpMessage, HeaderNamesDifferingLateAreDistinct)
{
    // The key hash samples long names; equality must still compare them whole.
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    const std::string a = "X-Holvex-Application-Name-Long-Header-A";
    const std::string b = "X-Holvex-Application-Name-Long-Header-B";
    message->AddResponseHeaderUnique(a, "1");
    message->AddResponseHeaderUnique(b, "2");
    EXPECT_EQ(message->AccessResponseHeaders()->size(), 2u);
    message->EraseResponseHeaders(a);
    EXPECT_TRUE(message->HasResponseHeader(b));
    EXPECT_FALSE(message->HasResponseHeader(a));
}

TEST(HttpMessage, ArgumentsKeepFirstNameAndLastValue)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddRequestArgument("RecordId", "1");
    message->AddRequestArgument("recordid", "2");
    message->AddRequestArgument("Other", "x");
    HttpArgumentMap* arguments = message->AccessRequestArguments();
    ASSERT_EQ(arguments->size(), 2u);
    auto it = arguments->find("RECORDID");
    ASSERT_NE(it, arguments->end());
    EXPECT_EQ(it->first, "RecordId");
    EXPECT_EQ(it->second, "2");
}

TEST(HttpMessage, Verbs)
{
    const struct {
        const char* name;
        eHttpVerb verb;
        const char* text;
    } cases[] = {
        {"POST", eHttpVerb_POST, "POST"},
        {"get", eHttpVerb_GET, "GET"},
        {"hvxmap", eHttpVerb_HVXMAP, "HVXMAP"},
        {"HvxParams", eHttpVerb_HVXPARAMS, "HVXPARAMS"},
        {"PATCH", eHttpVerb_Unknown, "Unknown"},
        {"", eHttpVerb_Unknown, "Unknown"},
    };
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    for (const auto& c : cases) {
        message->SetRequestVerb_Custom(c.name);
        EXPECT_EQ(message->GetRequestVerb(), c.verb) << c.name;
        EXPECT_EQ(message->GetRequestVerbAsString(), c.text);
    }
    message->SetRequestVerb(eHttpVerb_DELETE);
    EXPECT_EQ(message->GetRequestVerbAsString(), "DELETE");
}

TEST(HttpMessage, RespondSetsStatusOnly)
{
    const struct {
        eHttpStatusCode code;
        int value;
        const char* reason;
    } cases[] = {
        {eHttpStatusCode_OK, 200, "OK"},
        {eHttpStatusCode_NonAuthorativeInformation, 203, "Non-Authorative Information"},
        {eHttpStatusCode_Unauthorized, 401, "Unauthorized"},
        {eHttpStatusCode_NetworkAuthenticationRequired, 511, "Network Authentication Required"},
        {eHttpStatusCode_Unknown, 0, "Unknown"},
    };
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddResponseHeader("Server", "test");
    SmartPtr<HttpMessageBuffer> body = message->AccessResponseBody();
    body->SetMessage("kept", 4);
    for (const auto& c : cases) {
        message->Respond(c.code);
        EXPECT_EQ(message->StatusCode(), c.code);
        EXPECT_EQ(message->StatusCodeValue(), c.value);
        EXPECT_EQ(message->ReasonPhrase(), c.reason);
    }
    EXPECT_EQ(message->AccessResponseBody(), body);
    EXPECT_EQ(Contents(body), "kept");
    EXPECT_TRUE(message->HasResponseHeader("server"));

    message->ReasonPhrase() = "Custom";
    EXPECT_EQ(message->ReasonPhrase(), "Custom");
}

TEST(HttpMessage, RespondWithErrorUsesFreshBody)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->SetResponseType(eHttpMimeType_TextXml);
    message->SetResponseType(eHttpMimeType_TextHtml);
    SmartPtr<HttpMessageBuffer> old = message->AccessResponseBody();
    old->SetMessage("<old/>", 6);

    message->RespondWithError(eHttpStatusCode_NotFound, "missing");
    EXPECT_EQ(message->StatusCodeValue(), 404);
    EXPECT_EQ(message->ReasonPhrase(), "Not Found");
    auto types = HeadersNamed(message->AccessResponseHeaders(), "Content-Type");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].second, "text/plain");

    SmartPtr<HttpMessageBuffer> body = message->AccessResponseBody();
    EXPECT_NE(body, old);
    EXPECT_TRUE(body->IsComplete());
    EXPECT_EQ(Contents(body), "missing");
    EXPECT_EQ(Contents(old), "<old/>");
    EXPECT_FALSE(old->IsComplete());
}

TEST(HttpMessage, NoCachePolicyAddsThreeHeaders)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddResponseHeader("Pragma", "earlier");
    message->SetPolicy_NoCache();
    HttpHeaderMap* headers = message->AccessResponseHeaders();
    ASSERT_EQ(HeadersNamed(headers, "Cache-Control").size(), 1u);
    EXPECT_EQ(headers->find("Cache-Control")->second, "private, max-age=0, no-cache, no-store");
    ASSERT_EQ(HeadersNamed(headers, "Expires").size(), 1u);
    EXPECT_EQ(headers->find("Expires")->second, "Mon, 26 Jul 1997 05:00:00 GMT");
    EXPECT_EQ(HeadersNamed(headers, "Pragma").size(), 2u);
}

TEST(HttpMessage, BodiesAreSharedByReference)
{
    SmartPtr<HttpMessageBuffer> kept;
    {
        SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
        SmartPtr<HttpMessageBuffer> replacement = HttpMessageBuffer::CreateOne();
        replacement->SetMessage("request", 7);
        message->SetRequestBodyRef(replacement);
        EXPECT_EQ(message->AccessRequestBody(), replacement);
        message->SetRequestBodyRef(message->AccessRequestBody());  // same body again
        EXPECT_EQ(Contents(message->AccessRequestBody()), "request");

        message->AccessResponseBody()->SetMessage("answer", 6);
        kept = message->AccessResponseBody();
        message->SetResponseBodyRef(HttpMessageBuffer::CreateOne());
        EXPECT_EQ(message->AccessResponseBody()->BufferSize(), 0u);
    }
    // The body outlives the message that held it.
    EXPECT_EQ(Contents(kept), "answer");
}

TEST(HttpMessage, ResponseBodyHandedToAnotherThread)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    SmartPtr<HttpMessageBuffer> body = message->AccessResponseBody();
    std::string seen;
    std::thread reader([body, &seen]() {
        body->WaitForCompletion();
        seen = Contents(body);
    });
    std::thread writer([message]() {
        for (int i = 0; i < 100; ++i)
            message->AccessResponseBody()->SetMessage("0123456789", 10);
        message->Respond(eHttpStatusCode_OK);
        message->AccessResponseBody()->Complete();
    });
    writer.join();
    reader.join();
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(message->StatusCodeValue(), 200);
}

TEST(HttpMessage, ExternalTimeAndIds)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    message->AddExternalTime(0.25f);
    // One and a half seconds of the performance counter, whatever its rate.
    message->AddExternalTime(static_cast<uint64_t>(Time::GetFrequency() * 3 / 2));
    EXPECT_FLOAT_EQ(message->AuditExternalSeconds(), 1.75f);

    message->SetConnectionID(0xFFFFFFFFFFFFFFFFull);
    message->SetRequestID(42);
    EXPECT_EQ(message->GetConnectionID(), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(message->GetRequestID(), 42u);

    message->SetRequestURL("http://h/x");
    message->SetRequestedResource("/x");
    EXPECT_EQ(message->GetRequestURL(), "http://h/x");
    EXPECT_EQ(message->GetRequestedResource(), "/x");
}

}  // namespace
