#pragma once

#include <string>

#include "HttpMessage.h"
#include "KXSLAuth.h"
#include "SmartPtr.h"
#include "hvxHttpClient.h"
#include "hvxHttpEnums.h"
#include "hvxSLExport.h"
#include "hvxSync.h"

struct HVXSL_API HeaderVals {
    // Act-as-read-user flag; only eTrue writes anything.
    enum eOptionalBool : int { eFalse = 0, eTrue = 1, eNotSet = 2 };
};

// Logger of the service layer: level 1 error, 2 warning, 3 debug.
class HVXSL_API ILogger : public SmartPtrTarget_ts {
public:
    ILogger();
    ~ILogger() override;
    virtual void SetLevel(int level) = 0;
    virtual void Log(int level, const std::string& text) = 0;
};

// The link to one service-layer server: its URL, HTTP client,
// authentication, logger and the options every SOAP request repeats.
//
// Threads: a call holds the session from reading its logger to its last log
// line, so calls through one session take turns. The members that read or
// change what a call uses take the same hold and so wait for a running call:
// ApplyAuthenticationModule, SetTimeouts, ConnectionIsValid,
// GetConnectionFailureReason, and the getters and setters of the
// act-as-read-user flag, the application name and the logger. Once SetLogger
// returns, no call uses the old logger. GetUrl, HttpClientPtr,
// GetInterfaceVersion and GetHolvexBaseTypeDefinition read what is fixed at
// creation, FillRequestHeaders nothing of the session: they do not wait.
// The logger's Log and the module's ApplyAuthentication are called while the
// session is held: they must not wait for another thread that uses it.
class HVXSL_API KXSession : public SmartPtrTarget_ts {
public:
    // The URL is the service's base ("http://host:port/svc"): the session
    // appends the endpoint paths ("/Browse.svc") to it. A URL the splitter
    // cannot split, or one with a user name or password, a query or a
    // fragment, gives a session without an HTTP client whose
    // GetConnectionFailureReason says why (and which URL to use instead).
    static SmartPtr<KXSession> CreateOne(const std::string& url, SmartPtr<IKXSLAuthModule> module);
    static SmartPtr<KXSession> CreateOneWithLogger(const std::string& url, SmartPtr<IKXSLAuthModule> module,
                                                   ILogger* logger);
    ~KXSession() override;

    void ApplyAuthenticationModule(SmartPtr<IKXSLAuthModule> module);
    std::wstring GetUrl() const;
    SmartPtr<HttpClient> HttpClientPtr() const;
    void SetTimeouts(int resolve, int connect, int send, int receive);
    std::string GetInterfaceVersion() const;
    void FillRequestHeaders(SmartPtr<HttpMessage>& message, const std::string& soapAction);

    void SetActAsReadUser(HeaderVals::eOptionalBool actAsReadUser);
    HeaderVals::eOptionalBool GetActAsReadUser() const;
    // A name holding CR, LF or a zero byte is refused (the stored name
    // stays), as it would end up raw in an HTTP header.
    void SetApplicationName(const std::string& applicationName);
    std::string GetApplicationName() const;

    bool ConnectionIsValid(eHttpStatusCode* status);
    // The same test; `reason` (may be null) gets why no whole answer came
    // back, from the same hold of the session (another thread's call cannot
    // replace it first): the URL's refusal without an HTTP client, else the
    // exchange's failure; empty when a whole answer came. Such a failure
    // gives false and the unknown status, even after a status line arrived.
    bool ConnectionIsValid(eHttpStatusCode* status, std::string* reason);
    // Why the session cannot reach its server: why its URL gave no HTTP
    // client, else why the client's last exchange brought no complete
    // answer; empty when there is nothing to tell.
    std::string GetConnectionFailureReason() const;
    std::string GetHolvexBaseTypeDefinition() const;

    ILogger* GetLogger() const;
    void SetLogger(ILogger* logger);

private:
    // A call holds the session for its whole exchange with the server.
    friend class OperationBase;

    KXSession(const std::string& url, SmartPtr<IKXSLAuthModule> module, ILogger* logger);
    // The body buffers of the session's calls, emptied for the next one: a
    // steady loop of calls reuses their memory instead of faulting it in anew.
    SmartPtr<HttpMessageBuffer> CallRequestBody();
    SmartPtr<HttpMessageBuffer> CallAnswerBody();
    void CreateHttpClientPtr();
    CriticalSection& CallLock();
    // One exchange over the session's client, which the caller holds: why it
    // brought no whole answer, empty when it did. When the client had to send
    // the request twice, logger (may be null) gets a warning naming caller.
    std::string Exchange(const std::wstring& path, eHttpVerb verb, SmartPtr<HttpMessage>& message,
                         ILogger* logger, const std::string& caller);

    std::string m_interfaceVersion;
    std::wstring m_url;
    SmartPtr<HttpClient> m_httpClient;
    SmartPtr<IKXSLAuthModule> m_authModule;
    ILogger* m_logger;
    HeaderVals::eOptionalBool m_actAsReadUser;
    std::string m_applicationName;
    // Why the URL gave no HTTP client; empty when there is one.
    std::string m_urlRefusal;
    SmartPtr<HttpMessageBuffer> m_requestBody;
    SmartPtr<HttpMessageBuffer> m_answerBody;
    // The client has one connection and one set of buffers: calls through
    // one session, and the members that use its client, take turns.
    mutable CriticalSection m_callLock;
};
