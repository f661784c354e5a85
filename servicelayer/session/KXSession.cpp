#include "KXSession.h"

#include "KXLockHold.h"
#include "XMLUtilites.h"
#include "hvxString.h"
#include "hvxTime.h"

ILogger::ILogger() = default;
ILogger::~ILogger() = default;

KXSession::KXSession(const std::string& url, SmartPtr<IKXSLAuthModule> module, ILogger* logger)
    : m_url(ConvertString_UTF8_to_Wide(url)),
      m_authModule(module),
      m_logger(logger),
      m_actAsReadUser(HeaderVals::eNotSet)
{
    m_interfaceVersion = "16/01";
    CreateHttpClientPtr();
    Time::StaticInit();
}

KXSession::~KXSession()
{
    Time::StaticShutdown();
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
    if (m_httpClient)
        return;
    m_httpClient = HttpClient::CreateOneFromURL(nullptr, m_url, std::wstring(), std::wstring(), false);
    if (!m_httpClient)
        return;
    if (m_authModule)
        m_authModule->ApplyAuthentication(m_httpClient);
    m_httpClient->SetTimeouts(10000, 600000, 300000, 300000);
}

void KXSession::ApplyAuthenticationModule(SmartPtr<IKXSLAuthModule> module)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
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

void KXSession::FillRequestHeaders(SmartPtr<HttpMessage>& message, const std::string& soapAction)
{
    message->SetRequestVerb(eHttpVerb_POST);
    message->AddRequestHeader("Accept", eHttpMimeType_ToString(eHttpMimeType_TextXml));
    message->AddRequestHeader("Connection", "keep-alive");
    message->AddRequestHeader("Content-Type", "text/xml;charset=UTF-8");
    message->AddRequestHeader("SOAPAction", soapAction);
}

void KXSession::SetActAsReadUser(HeaderVals::eOptionalBool actAsReadUser) { m_actAsReadUser = actAsReadUser; }
HeaderVals::eOptionalBool KXSession::GetActAsReadUser() const { return m_actAsReadUser; }

void KXSession::SetApplicationName(const std::string& applicationName)
{
    if (applicationName.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return;
    m_applicationName = applicationName;
}

std::string KXSession::GetApplicationName() const { return m_applicationName; }

bool KXSession::ConnectionIsValid(eHttpStatusCode* status)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    if (!m_httpClient)
        return false;
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    if (m_httpClient->SendRequest(L"/", eHttpVerb_GET, message) != HttpClient::eResponseReceived) {
        if (status)
            *status = eHttpStatusCode_Unknown;
        return false;
    }
    if (status)
        *status = message->StatusCode();
    return message->StatusCode() == eHttpStatusCode_OK;
}

std::string KXSession::GetHolvexBaseTypeDefinition() const
{
    return kServiceLayerBaseNamespaceURI + m_interfaceVersion + "/HolvexBaseTypes";
}

CriticalSection& KXSession::CallLock() { return m_callLock; }

ILogger* KXSession::GetLogger() const { return m_logger; }
void KXSession::SetLogger(ILogger* logger) { m_logger = logger; }
