#include "KXOperation.h"

#include <cstdint>
#include <utility>

#include "KXLockHold.h"
#include "XMLUtilites.h"
#include "hvxSLFormat.h"
#include "hvxTime.h"
#include "hvxXmlPrinter.h"

namespace {

void AppendToBody(void* context, const char* data, std::size_t size)
{
    static_cast<HttpMessageBuffer*>(context)->SetMessage(data, size);
}

void AppendToString(void* context, const char* data, std::size_t size)
{
    static_cast<std::string*>(context)->append(data, size);
}

// Parses a body where it lies and prints the tree back compactly.
std::string ParseAndPrint(HttpMessageBuffer& body, XmlDocument<char>& document)
{
    std::string printed;
    char* text = reinterpret_cast<char*>(body.BufferPtr());
    if (!text)
        return printed;
    const std::size_t size = body.BufferSize();
    document.Parse(text, text + size);
    // The printed tree is about as long as the text it came from.
    printed.reserve(size + size / 16);
    PrintXmlTree(AppendToString, &printed, &document);
    return printed;
}

}  // namespace

OperationBase::OperationBase(KXSession* session, const std::string& namespaceURI, const std::string& prefix)
    : m_session(session),
      m_namespaceURI(namespaceURI),
      m_prefix(prefix),
      m_actAsReadUser(session->GetActAsReadUser()),
      m_applicationName(session->GetApplicationName())
{
}

OperationBase::~OperationBase() = default;

std::string OperationBase::GetRootTagName() const { return GetOperationName(); }
std::string OperationBase::GetResponseTagName() const { return GetOperationName() + "Response"; }

std::string OperationBase::GetSoapAction() const { return m_namespaceURI + "/" + GetOperationName() + "Request"; }

void OperationBase::SetActAsReadUser(HeaderVals::eOptionalBool actAsReadUser) { m_actAsReadUser = actAsReadUser; }
HeaderVals::eOptionalBool OperationBase::GetActAsReadUser() const { return m_actAsReadUser; }

SmartPtr<HttpMessage> OperationBase::BuildRequestHandle(SmartPtr<IRequest> request)
{
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    BuildRequest(message, request);
    return message;
}

void OperationBase::BuildRequest(SmartPtr<HttpMessage> message, SmartPtr<IRequest> request)
{
    m_session->FillRequestHeaders(message, GetSoapAction());

    XmlDocument<char> document;
    XmlNode<char>* envelope = XMLUtilites::CreateSOAPHeader(&document, m_session->GetHolvexBaseTypeDefinition());
    envelope->AppendAttribute(XMLUtilites::CreateAttr("xmlns:" + m_prefix, m_namespaceURI, &document));
    XmlNode<char>* header = XMLUtilites::CreateNode("soapenv:Header", std::string(), &document);
    envelope->AppendNode(header);
    PopulateHeaderNode(header, &document);
    XmlNode<char>* body = XMLUtilites::CreateNode("soapenv:Body", std::string(), &document);
    envelope->AppendNode(body);
    if (request) {
        XmlNode<char>* element = XMLUtilites::CreateNode(m_prefix + ":" + GetRootTagName(), std::string(), &document);
        body->AppendNode(element);
        request->CreateXMLNode(element);
    }

    // Printed straight into the body buffer, block by block: no text copy.
    SmartPtr<HttpMessageBuffer> requestBody = message->AccessRequestBody();
    PrintXmlTree(AppendToBody, requestBody.Get(), &document);
    requestBody->Complete();
}

void OperationBase::PopulateHeaderNode(XmlNode<char>* header, XmlDocument<char>* document) const
{
    if (m_actAsReadUser == HeaderVals::eTrue) {
        if (XmlNode<char>* flag = XMLUtilites::CreateNode("header:actAsReadUser", std::string(), document))
            header->AppendNode(flag);
    }
    if (!m_applicationName.empty()) {
        if (XmlNode<char>* name = XMLUtilites::CreateNode("header:applicationName", m_applicationName, document))
            header->AppendNode(name);
    }
}

void OperationBase::LogNullRequest(ILogger* logger) const
{
    if (logger)
        logger->Log(1, FormatString("%s: Request cannot be NULL.", GetOperationName().c_str()));
}

void OperationBase::RunCall(SmartPtr<IRequest> request, const ResponseSlot& slot, ILogger* logger)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_session->CallLock());
    const uint64_t start = Time::GetPerformanceTime();
    SmartPtr<HttpMessage> message = BuildRequestHandle(request);
    SmartPtr<HttpClient> client = m_session->HttpClientPtr();
    const std::string applicationName = m_session->GetApplicationName();
    if (!applicationName.empty())
        message->AddRequestHeader("X-Holvex-ApplicationName", applicationName);
    const std::wstring& path = GetService();

    const uint64_t sendStart = Time::GetPerformanceTime();
    if (client)
        client->SendRequest(path, eHttpVerb_POST, message);
    message->AddExternalTime(static_cast<uint64_t>(Time::GetPerformanceTime() - sendStart));

    HandleAnswer(slot, message, logger);
    const uint64_t end = Time::GetPerformanceTime();
    if (logger) {
        logger->Log(3, FormatString("%s: Call took a total time %03fs, with a %03fs spent in KX:ServiceLayer.",
                                    GetOperationName().c_str(),
                                    static_cast<double>(Time::PerformanceTimeToSeconds(end - start)),
                                    static_cast<double>(message->AuditExternalSeconds())));
    }
}

const XmlNode<char>* OperationBase::FindResponseElement(const XmlDocument<char>* document,
                                                        std::string* missing) const
{
    const XmlNode<char>* envelope = document->FirstNode("s:Envelope");
    if (!envelope) {
        if (missing)
            *missing = "s:Envelope";
        return nullptr;
    }
    const XmlNode<char>* body = envelope->FirstNode("s:Body");
    if (!body) {
        if (missing)
            *missing = "s:Body";
        return nullptr;
    }
    const std::string tag = GetResponseTagName();
    const XmlNode<char>* element = XMLUtilites::GetNode(tag, body);
    if (!element && missing)
        *missing = tag;
    return element;
}

void OperationBase::HandleAnswer(const ResponseSlot& slot, SmartPtr<HttpMessage> message, ILogger* logger)
{
    const std::string& operation = GetOperationName();
    if (!slot.response) {
        if (logger)
            logger->Log(1, FormatString("%s: Response cannot be NULL.", operation.c_str()));
        return;
    }

    XmlDocument<char> requestDocument;
    std::string requestText;
    if (SmartPtr<HttpMessageBuffer> requestBody = message->AccessRequestBody())
        requestText = ParseAndPrint(*requestBody, requestDocument);

    SmartPtr<HttpMessageBuffer> responseBody = message->AccessResponseBody();
    if (!responseBody || !responseBody->BufferPtr()) {
        SmartPtr<ServiceLayerResponse> outcome(
            new ServiceLayerResponse(FormatString("%s FAILED", operation.c_str()), 500));
        slot.storeOutcome(slot.response, outcome);
        if (logger) {
            logger->Log(1, FormatString("%s: Could not access the response object. Sent request: %s",
                                        operation.c_str(), requestText.c_str()));
        }
        return;
    }

    XmlDocument<char> responseDocument;
    std::string responseText = ParseAndPrint(*responseBody, responseDocument);

    // The outcome takes the answer text over; the failure log reads it back from there.
    SmartPtr<ServiceLayerResponse> outcome(
        new ServiceLayerResponse(std::move(responseText), message->StatusCodeValue()));
    slot.storeOutcome(slot.response, outcome);
    outcome->SetRequestMessage(requestText);

    bool failed = message->StatusCode() != eHttpStatusCode_OK;
    if (!failed) {
        std::string missing;
        if (const XmlNode<char>* element = FindResponseElement(&responseDocument, &missing)) {
            slot.read(slot.response, element);
        } else {
            // A 200 answer without the operation's element (a proxy page, a
            // wrong endpoint) is a failure the caller must be able to see.
            outcome->SetErrorMessage(FormatString("The answer holds no \"%s\" element.", missing.c_str()));
            failed = true;
        }
    }
    if (failed && logger) {
        logger->Log(1, FormatString("%s: Request failed and returned code: %d, Request: %s \n Response: %s",
                                    operation.c_str(), message->StatusCodeValue(), requestText.c_str(),
                                    outcome->GetResponseMessage().c_str()));
    }
    slot.storeOutcome(slot.response, outcome);
}
