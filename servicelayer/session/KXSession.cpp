/*
 * Implements the session. Construction converts the URL, fixes the interface version, and tries
 * once to build the HTTP client, recording a refusal text when it cannot. Every exchange goes
 * through Exchange, which turns the client's outcome into a failure string that is empty only when
 * a whole answer came back. m_callLock guards the settings and the client, and the body buffers
 * are reused across calls but replaced after an outsized answer.
 */
#include "KXSession.h"

#include "KXKeptText.h"
#include "KXSessionUrl.h"
#include "KXUrlText.h"
#include "XMLUtilites.h"
#include "hvxSLFormat.h"
#include "hvxString.h"
#include "hvxSync.h"
#include "hvxTime.h"
#include "hvxXmlDocument.h"

ILogger::ILogger() = default;
ILogger::~ILogger() = default;

KXSession::KXSession(const std::string& url, SmartPtr<IKXSLAuthModule> module, ILogger* logger)
    : m_url(ConvertString_UTF8_to_Wide(url)),
      m_authModule(module),
      m_logger(logger),
      m_actAsReadUser(HeaderVals::eNotSet)
{
    // Fixed for the session's life; GetInterfaceVersion and GetHolvexBaseTypeDefinition report it.
    m_interfaceVersion = "16/01";
    CreateHttpClientPtr();
    // Paired with the StaticShutdown and LetGoCallCaches calls in the destructor.
    Time::StaticInit();
    hvx::internal::HoldCallCaches();
}

KXSession::~KXSession()
{
    Time::StaticShutdown();
    hvx::internal::LetGoCallCaches();
}

SmartPtr<KXSession> KXSession::CreateOne(const std::string& url, SmartPtr<IKXSLAuthModule> module)
{
    return CreateOneWithLogger(url, module, nullptr);
}

SmartPtr<KXSession> KXSession::CreateOneWithLogger(const std::string& url, SmartPtr<IKXSLAuthModule> module,
                                                   ILogger* logger)
{
    return SmartPtr<KXSession>(new KXSession(url, module, logger));
}

void KXSession::CreateHttpClientPtr()
{
    // The early return keeps an existing client along with its settings.
    if (m_httpClient)
        return;
    // The session's own rules first: the client takes any URL its splitter
    // splits, a query and a user part after a '/' included.
    const std::string url = ConvertString_Wide_to_UTF8(m_url);
    m_urlRefusal = hvx::internal::SessionUrlRefusal(url);
    // A non-empty refusal leaves m_httpClient null; Exchange, ConnectionIsValid and
    // GetConnectionFailureReason then report this text.
    if (!m_urlRefusal.empty())
        return;
    // The client appends the endpoint paths ("/Browse.svc") to its base path
    // as they are: a base path's last '/' would double the slash. GetUrl()
    // keeps the URL as given.
    const std::wstring clientUrl = ConvertString_UTF8_to_Wide(hvx::internal::SessionClientUrl(url));
    m_httpClient = HttpClient::CreateOneFromURL(nullptr, clientUrl, std::wstring(), std::wstring(), false);
    if (!m_httpClient) {
        m_urlRefusal =
            "no HTTP client could be made for the session URL \"" + hvx::internal::HideUrlQueryValues(url) + "\"";
        return;
    }
    if (m_authModule)
        m_authModule->ApplyAuthentication(m_httpClient);
    // Defaults in milliseconds: resolve 10000 (10 s), connect 600000 (10 min), and send and
    // receive 300000 (5 min) each.
    m_httpClient->SetTimeouts(10000, 600000, 300000, 300000);
}

void KXSession::ApplyAuthenticationModule(SmartPtr<IKXSLAuthModule> module)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    // Passing the same module again is a no-op. A null module replaces the stored one but applies
    // nothing to the client.
    if (module == m_authModule)
        return;
    m_authModule = module;
    if (m_httpClient && m_authModule)
        m_authModule->ApplyAuthentication(m_httpClient);
}

std::wstring KXSession::GetUrl() const { return m_url; }
SmartPtr<HttpClient> KXSession::HttpClientPtr() const { return m_httpClient; }

void KXSession::SetTimeouts(int resolve, int connect, int send, int receive)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    if (m_httpClient)
        m_httpClient->SetTimeouts(resolve, connect, send, receive);
}

std::string KXSession::GetInterfaceVersion() const { return m_interfaceVersion; }

// Reads no session state and takes no lock; message is dereferenced at once.
void KXSession::FillRequestHeaders(SmartPtr<HttpMessage>& message, const std::string& soapAction)
{
    message->SetRequestVerb(eHttpVerb_POST);
    message->AddRequestHeader("Accept", eHttpMimeType_ToString(eHttpMimeType_TextXml));
    message->AddRequestHeader("Connection", "keep-alive");
    message->AddRequestHeader("Content-Type", "text/xml;charset=UTF-8");
    message->AddRequestHeader("SOAPAction", soapAction);
}

void KXSession::SetActAsReadUser(HeaderVals::eOptionalBool actAsReadUser)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    m_actAsReadUser = actAsReadUser;
}

HeaderVals::eOptionalBool KXSession::GetActAsReadUser() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_actAsReadUser;
}

void KXSession::SetApplicationName(const std::string& applicationName)
{
    // The explicit length 3 keeps the zero byte in the search set; built from the literal alone,
    // the string would stop before it.
    if (applicationName.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return;
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    m_applicationName = applicationName;
}

std::string KXSession::GetApplicationName() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_applicationName;
}

bool KXSession::ConnectionIsValid(eHttpStatusCode* status)
{
    return ConnectionIsValid(status, nullptr);
}

// Sends GET "/" under the lock. Example: a 200 answer gives true; a whole 401 answer gives false,
// status 401 and an empty reason; a dropped connection gives false, eHttpStatusCode_Unknown and
// the failure text.
bool KXSession::ConnectionIsValid(eHttpStatusCode* status, std::string* reason)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    if (!m_httpClient) {
        if (reason)
            *reason = m_urlRefusal;
        return false;
    }
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    // The lock is already held, so m_logger is read directly.
    const std::string failure = Exchange(L"/", eHttpVerb_GET, message, m_logger, "ConnectionIsValid");
    if (reason)
        *reason = failure;
    // A status line followed by broken headers is no answer either: calls fail on it.
    const eHttpStatusCode answered = failure.empty() ? message->StatusCode() : eHttpStatusCode_Unknown;
    if (status)
        *status = answered;
    return answered == eHttpStatusCode_OK;
}

std::string KXSession::Exchange(const std::wstring& path, eHttpVerb verb, SmartPtr<HttpMessage>& message,
                                ILogger* logger, const std::string& caller)
{
    if (!m_httpClient)
        return m_urlRefusal.empty() ? std::string("the session has no HTTP client") : m_urlRefusal;
    const HttpClient::SendRequestResult result = m_httpClient->SendRequest(path, verb, message);
    // The client has no logger of its own: that the request may have reached
    // the server twice is told through the session's.
    const std::string resend = m_httpClient->GetResendReason();
    if (!resend.empty() && logger)
        logger->Log(2, caller + ": " + resend);
    std::string failure = m_httpClient->GetFailureReason();
    // A result other than eResponseReceived still yields text when the client gave no reason, so
    // an empty return always means a whole answer.
    if (failure.empty() && result != HttpClient::eResponseReceived)
        failure = FormatString("the transport gave up (%s)", HttpClient::SendRequestResultString(result));
    return failure;
}

namespace {

// A buffer much larger than the body it held last is given back, so one huge
// answer does not pin its memory for the session's life.
const size_t kKeptBodySlack = 4;
const size_t kKeptBodyFloor = size_t(1) << 20;

SmartPtr<HttpMessageBuffer> Reused(SmartPtr<HttpMessageBuffer>& kept)
{
    // Replaces the buffer only when its capacity exceeds 1 MiB and a quarter of that capacity
    // exceeds the last body. Example: an 8 MiB capacity with a 1 MiB body gives 2 MiB > 1 MiB, so
    // a fresh buffer is made. With a 3 MiB body, the buffer is rewound and reused.
    if (!kept || (kept->BufferCapacitySize() > kKeptBodyFloor &&
                  kept->BufferCapacitySize() / kKeptBodySlack > kept->BufferSize()))
        kept = HttpMessageBuffer::CreateOne();
    else
        kept->Rewind();
    return kept;
}

}  // namespace

// These take no lock themselves. Being private, they are reached only from KXSession and its
// friend OperationBase.
SmartPtr<HttpMessageBuffer> KXSession::CallRequestBody() { return Reused(m_requestBody); }
SmartPtr<HttpMessageBuffer> KXSession::CallAnswerBody() { return Reused(m_answerBody); }

std::string KXSession::GetConnectionFailureReason() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_httpClient ? m_httpClient->GetFailureReason() : m_urlRefusal;
}

std::string KXSession::GetHolvexBaseTypeDefinition() const
{
    // Example: with version "16/01", the result is the base namespace URI followed by
    // "16/01/HolvexBaseTypes".
    return kServiceLayerBaseNamespaceURI + m_interfaceVersion + "/HolvexBaseTypes";
}

CriticalSection& KXSession::CallLock() { return m_callLock; }

ILogger* KXSession::GetLogger() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_logger;
}

// The session never deletes the logger, so the caller keeps it alive until another is set or the
// session is gone.
void KXSession::SetLogger(ILogger* logger)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    m_logger = logger;
}
