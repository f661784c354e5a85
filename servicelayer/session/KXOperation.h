#pragma once

// The road of one service call: OperationBase builds the SOAP request,
// Operation<Request, Response> sends it once through the session's HTTP
// client, turns the answer into the typed response with its outcome and
// logs failures and timing.

#include <string>
#include <type_traits>

#include "HttpMessage.h"
#include "IRequest.h"
#include "KXSession.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Request type of the operations that send no request object.
class EmptyRequest {};

class HVXSL_API OperationBase : public SmartPtrTarget_ts {
public:
    OperationBase(KXSession* session, const std::string& namespaceURI, const std::string& prefix);
    ~OperationBase() override;

    std::string GetSoapAction() const;
    void SetActAsReadUser(HeaderVals::eOptionalBool actAsReadUser);
    HeaderVals::eOptionalBool GetActAsReadUser() const;

    SmartPtr<HttpMessage> BuildRequestHandle(SmartPtr<IRequest> request);
    void BuildRequest(SmartPtr<HttpMessage> message, SmartPtr<IRequest> request);

protected:
    virtual const std::string& GetOperationName() const = 0;
    virtual const std::wstring& GetService() const = 0;
    virtual std::string GetRootTagName() const;
    virtual std::string GetResponseTagName() const;

    // What the call road needs of a response object whose class it does not
    // know: a place to store the outcome and a reader that fills the object
    // from the answer element (false when the class's reader gave nothing).
    struct ResponseSlot {
        void* response;
        void (*storeOutcome)(void* response, const SmartPtr<ServiceLayerResponse>& outcome);
        bool (*read)(void* response, const XmlNode<char>* element);
    };

    // One call, shared by every instance of the template.
    void RunCall(SmartPtr<IRequest> request, const ResponseSlot& slot, ILogger* logger);
    // failure: why the send brought no complete answer (empty when it did);
    // such a call fails with that reason whatever the message holds.
    // exchanged: the answer is that of the session client's last exchange,
    // made by this call in its hold; false for an answer handed in, whose
    // texts say only what the answer itself shows.
    void HandleAnswer(const ResponseSlot& slot, SmartPtr<HttpMessage> message, ILogger* logger,
                      const std::string& failure, bool exchanged);
    // The operation's element under the SOAP envelope and body, whatever
    // prefix binds their namespace; null when one is missing, with the name
    // of the missing element in `missing` ("s:Envelope", "s:Body" or the tag).
    const XmlNode<char>* FindResponseElement(const XmlDocument<char>* document, std::string* missing) const;
    void LogNullRequest(ILogger* logger) const;
    // The session's hold that a call takes; taken again inside, it nests.
    CriticalSection& SessionLock() const;

    KXSession* m_session;

private:
    void PopulateHeaderNode(XmlNode<char>* header, XmlDocument<char>* document) const;
    // BuildRequest that says why the request cannot be sent (text XML cannot
    // carry); such a request leaves the body empty. Empty when it can.
    std::string ComposeRequest(SmartPtr<HttpMessage> message, SmartPtr<IRequest> request);

    std::string m_namespaceURI;
    std::string m_prefix;
    HeaderVals::eOptionalBool m_actAsReadUser;
    std::string m_applicationName;
};

template <class Request, class Response>
class Operation : public OperationBase {
public:
    Operation(KXSession* session, const std::string& namespaceURI, const std::string& prefix)
        : OperationBase(session, namespaceURI, prefix)
    {
    }

    void ExecuteRequest(SmartPtr<Request> request, Response* response)
    {
        // The session's logger is read in the call's own hold: a SetLogger
        // on another thread waits until the call no longer uses it.
        const hvx::internal::LockHold<CriticalSection> hold(SessionLock());
        ILogger* logger = m_session->GetLogger();
        if (!request) {
            LogNullRequest(logger);
            return;
        }
        // A request class that is no IRequest goes out without a body element.
        ExecuteRequestInternal(SmartPtr<IRequest>(dynamic_cast<IRequest*>(request.Get())), response, logger);
    }

    template <class R = Request, class = std::enable_if_t<std::is_same<R, EmptyRequest>::value>>
    void ExecuteRequest(Response* response)
    {
        const hvx::internal::LockHold<CriticalSection> hold(SessionLock());
        ExecuteRequestInternal(SmartPtr<IRequest>(), response, m_session->GetLogger());
    }

    void ExecuteRequestInternal(SmartPtr<IRequest> request, Response* response, ILogger* logger)
    {
        RunCall(request, Slot(response), logger);
    }

    // An answer the caller obtained: it reads nothing of the session's last
    // exchange, so it takes no hold and does not wait for a call in progress.
    void ProcessResponseHandle(Response* response, SmartPtr<HttpMessage> message, ILogger* logger)
    {
        HandleAnswer(Slot(response), message, logger, std::string(), false);
    }

    SmartPtr<Response> ProcessResponse(XmlDocument<char>* document)
    {
        const XmlNode<char>* element = FindResponseElement(document, nullptr);
        return element ? Response::CreateOne(element) : SmartPtr<Response>();
    }

private:
    static ResponseSlot Slot(Response* response)
    {
        return ResponseSlot{
            response,
            [](void* target, const SmartPtr<ServiceLayerResponse>& outcome) {
                static_cast<Response*>(target)->SetServiceLayerResponse(outcome);
            },
            [](void* target, const XmlNode<char>* element) {
                SmartPtr<Response> read = Response::CreateOne(element);
                if (!read)
                    return false;
                *static_cast<Response*>(target) = *read;
                return true;
            }};
    }
};
