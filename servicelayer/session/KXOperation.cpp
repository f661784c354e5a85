#include "KXOperation.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "KXCallFailure.h"
#include "KXKeptText.h"
#include "XMLUtilites.h"
#include "hvxSLFormat.h"
#include "hvxSync.h"
#include "hvxTime.h"
#include "hvxXmlLookup.h"
#include "hvxXmlPrinter.h"

using hvx::internal::CallPlace;
using hvx::internal::DescribeAnswer;
using hvx::internal::DescribeFailedAnswer;
using hvx::internal::FaultText;
using hvx::internal::IsRedirect;
using hvx::internal::KeptBytes;
using hvx::internal::ParseAndPrint;
using hvx::internal::RequestTextRefusal;

namespace {

void AppendToBody(void* context, const char* data, std::size_t size)
{
    static_cast<HttpMessageBuffer*>(context)->SetMessage(data, size);
}

char* BodyText(HttpMessageBuffer& body)
{
    return reinterpret_cast<char*>(body.BufferPtr());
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
    ComposeRequest(message, request);
}

std::string OperationBase::ComposeRequest(SmartPtr<HttpMessage> message, SmartPtr<IRequest> request)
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

    // Text that is not UTF-8, or that XML forbids, would make the whole
    // request ill-formed and the server drop it without a word.
    std::string refusal = RequestTextRefusal(document);
    SmartPtr<HttpMessageBuffer> requestBody = message->AccessRequestBody();
    // Printed straight into the body buffer, block by block: no text copy.
    if (refusal.empty())
        PrintXmlTree(AppendToBody, requestBody.Get(), &document);
    requestBody->Complete();
    return refusal;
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

CriticalSection& OperationBase::SessionLock() const { return m_session->CallLock(); }

void OperationBase::RunCall(SmartPtr<IRequest> request, const ResponseSlot& slot, ILogger* logger)
{
    const hvx::internal::LockHold<CriticalSection> hold(SessionLock());
    const uint64_t start = Time::GetPerformanceTime();
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    // The session's buffers: calls one after another reuse their memory.
    message->SetRequestBodyRef(m_session->CallRequestBody());
    message->SetResponseBodyRef(m_session->CallAnswerBody());
    std::string failure = ComposeRequest(message, request);
    const std::string applicationName = m_session->GetApplicationName();
    if (!applicationName.empty())
        message->AddRequestHeader("X-Holvex-ApplicationName", applicationName);
    const std::wstring& path = GetService();

    const uint64_t sendStart = Time::GetPerformanceTime();
    if (!failure.empty())
        failure = "not sent: " + failure;
    else
        failure = m_session->Exchange(path, eHttpVerb_POST, message, logger, GetOperationName());
    message->AddExternalTime(static_cast<uint64_t>(Time::GetPerformanceTime() - sendStart));

    HandleAnswer(slot, message, logger, failure, true);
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
    const XmlNode<char>* envelope = XmlFindSoapChild(document, "Envelope");
    if (!envelope) {
        if (missing)
            *missing = "s:Envelope";
        return nullptr;
    }
    const XmlNode<char>* body = XmlFindSoapChild(envelope, "Body");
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

void OperationBase::HandleAnswer(const ResponseSlot& slot, SmartPtr<HttpMessage> message, ILogger* logger,
                                 const std::string& failure, bool exchanged)
{
    const std::string& operation = GetOperationName();
    if (!slot.response) {
        if (logger)
            logger->Log(1, FormatString("%s: Response cannot be NULL.", operation.c_str()));
        return;
    }

    // The request text is printed only where a failure needs it; a call
    // that goes well keeps a copy of the body for printing on first read.
    SmartPtr<HttpMessageBuffer> requestBody = message->AccessRequestBody();
    std::string requestText;
    bool requestPrinted = false;
    const auto printedRequest = [&]() -> const std::string& {
        if (!requestPrinted && requestBody) {
            XmlDocument<char> requestDocument;
            requestText = ParseAndPrint(BodyText(*requestBody), requestBody->BufferSize(), requestDocument);
        }
        requestPrinted = true;
        return requestText;
    };

    const auto logFailure = [&](int code, const std::string& request, const std::string& responseText) {
        if (logger) {
            logger->Log(1, FormatString("%s: Request failed and returned code: %d, Request: %s \n Response: %s",
                                        operation.c_str(), code, request.c_str(), responseText.c_str()));
        }
    };
    // A failed call whose outcome carries its reason as both texts; returns that text.
    const auto fail = [&](int code, const std::string& reason) {
        const std::string text = FormatString("%s FAILED: %s", operation.c_str(), reason.c_str());
        SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse(text, code));
        outcome->SetErrorMessage(text);
        outcome->SetRequestMessage(printedRequest());
        slot.storeOutcome(slot.response, outcome);
        logFailure(code, printedRequest(), text);
        return text;
    };

    // Nothing, or not all, of an answer arrived: whatever the message holds
    // (a status line, part of a body) is no answer.
    if (!failure.empty()) {
        fail(0, failure);
        return;
    }

    SmartPtr<HttpMessageBuffer> responseBody = message->AccessResponseBody();
    if (!responseBody || !responseBody->BufferPtr()) {
        SmartPtr<ServiceLayerResponse> outcome(
            new ServiceLayerResponse(FormatString("%s FAILED", operation.c_str()), 500));
        slot.storeOutcome(slot.response, outcome);
        if (logger) {
            logger->Log(1, FormatString("%s: Could not access the response object. Sent request: %s",
                                        operation.c_str(), printedRequest().c_str()));
        }
        return;
    }

    // The parse works in place: the copy that failure texts quote and the
    // outcome prints from when asked is taken first.
    KeptBytes responseBytes(responseBody->BufferPtr(), responseBody->BufferSize());
    const int status = message->StatusCodeValue();
    const bool success = message->StatusCode() == eHttpStatusCode_OK;

    // Where the call went, for the failure texts only. The client and its
    // address are fixed at the session's creation; what its last exchange
    // sent is this call's only when the call made it.
    const auto place = [&]() {
        CallPlace call;
        call.servicePath = GetService();
        if (SmartPtr<HttpClient> client = m_session->HttpClientPtr()) {
            call.address = client->GetURI();
            call.exchanged = exchanged;
            call.credentialsSent = exchanged && client->CredentialsSent();
        }
        return call;
    };

    XmlDocument<char> responseDocument;
    try {
        responseDocument.Parse(BodyText(*responseBody), BodyText(*responseBody) + responseBody->BufferSize());
    } catch (const std::runtime_error& e) {
        // An error page: the status and what the body holds say why. Only a
        // 200 answer that is no XML keeps raising, with its outcome's reason.
        const std::string reason =
            fail(status, DescribeFailedAnswer(*message, responseBytes.Data(), responseBytes.Size(), place(), e.what()));
        if (success)
            throw std::runtime_error(reason);
        return;
    }

    // Without a fault text, the status, the headers and the body say why.
    std::string statusReason;
    if (!success && (responseBytes.Size() == 0 || IsRedirect(status) || FaultText(responseDocument).empty())) {
        statusReason = FormatString("%s FAILED: %s", operation.c_str(),
                                    DescribeFailedAnswer(*message, responseBytes.Data(), responseBytes.Size(), place(),
                                                         nullptr)
                                        .c_str());
    }
    std::string missing;
    const XmlNode<char>* element = success ? FindResponseElement(&responseDocument, &missing) : nullptr;
    std::string noElement;
    if (success && !element) {
        // Whatever prefix the answer gives them, these two are SOAP's own.
        const std::string what = missing == "s:Envelope" ? std::string("SOAP envelope")
                                 : missing == "s:Body"   ? std::string("SOAP body")
                                                         : "\"" + missing + "\" element";
        noElement = "The answer holds no " + what + ": " +
                    DescribeAnswer(*message, responseBytes.Data(), responseBytes.Size(), place());
    }

    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse(std::string(), status));
    KeptBytes requestBytes;
    if (requestBody && requestBody->BufferPtr())
        requestBytes = KeptBytes(requestBody->BufferPtr(), requestBody->BufferSize());
    outcome->KeepBodies(std::move(responseBytes), std::move(requestBytes));
    slot.storeOutcome(slot.response, outcome);

    bool failed = !success;
    if (element) {
        try {
            slot.read(slot.response, element);
        } catch (const std::exception& e) {
            // The reader's reason stays with the outcome the caller holds.
            outcome->SetErrorMessage(e.what());
            throw;
        }
    } else if (success) {
        // A 200 answer without the operation's element (a fault, a proxy
        // page, a wrong endpoint) is a failure the caller must be able to see.
        const std::string fault = FaultText(responseDocument);
        outcome->SetErrorMessage(!fault.empty() ? fault : noElement);
        failed = true;
    } else if (!statusReason.empty()) {
        outcome->SetErrorMessage(statusReason);
    }
    if (failed)
        logFailure(status, outcome->GetRequestMessage(), outcome->GetResponseMessage());
    slot.storeOutcome(slot.response, outcome);
}
