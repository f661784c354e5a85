#include "KXSession.h"

#include <cctype>

#include "KXKeptText.h"
#include "KXUrlText.h"
#include "XMLUtilites.h"
#include "hvxSLFormat.h"
#include "hvxString.h"
#include "hvxSync.h"
#include "hvxTime.h"
#include "hvxXmlDocument.h"

namespace {

// Why HttpClient::CreateOneFromURL gives no client for this URL, in words a
// user can act on. The checks mirror the client's and the URL splitter's
// rules; the client itself is the gate.
std::string WhyUrlIsNotUsable(const std::wstring& url)
{
    for (wchar_t c : url)
        if (c < 0x20 || c == 0x7F || c == L' ')
            return "the session URL holds a control character or a space";
    const std::string text = ConvertString_Wide_to_UTF8(url);
    // The reason is shown and logged: credentials written into the URL stay out of it.
    const std::string quoted = "the session URL \"" + hvx::internal::HideUrlCredentials(text) + "\"";
    const size_t schemeEnd = text.find("://");
    std::string scheme = text.substr(0, schemeEnd == std::string::npos ? 0 : schemeEnd);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return quoted + " must start with http:// or https://";
    const size_t hostStart = schemeEnd + 3;
    const size_t pathStart = text.find('/', hostStart);
    const std::string authority =
        text.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    if (authority.find('@') != std::string::npos)
        return quoted + " must not carry a user name or password; credentials go through the session's "
                        "authentication (KXSession_SetCredentials, or an authentication module)";
    if (pathStart == std::string::npos)
        return quoted + " needs a path after the host (for example \"http://host:port/\")";
    // A bracketed IPv6 host holds colons of its own: the port follows its "]".
    size_t hostEnd = 0;
    if (!authority.empty() && authority[0] == '[') {
        hostEnd = authority.find(']');
        if (hostEnd == std::string::npos)
            return "the IPv6 host of " + quoted + " lacks its closing \"]\"";
        if (++hostEnd < authority.size() && authority[hostEnd] != ':')
            return quoted + " does not split into scheme, host, port and path";
    }
    const size_t colon = authority.find(':', hostEnd);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        const bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const int number = digits && !port.empty() ? std::stoi(port) : 1;
        if (!digits || number < 1 || number > 65535)
            return "the port of " + quoted + " must be a number from 1 to 65535";
    }
    return quoted + " does not split into scheme, host, port and path";
}

}  // namespace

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
    if (m_httpClient)
        return;
    // The client refuses a URL that would break its request line.
    m_httpClient = HttpClient::CreateOneFromURL(nullptr, m_url, std::wstring(), std::wstring(), false);
    if (!m_httpClient) {
        m_urlRefusal = WhyUrlIsNotUsable(m_url);
        return;
    }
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

bool KXSession::ConnectionIsValid(eHttpStatusCode* status, std::string* reason)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    if (!m_httpClient) {
        if (reason)
            *reason = m_urlRefusal;
        return false;
    }
    SmartPtr<HttpMessage> message = HttpMessage::CreateOne();
    const std::string failure = Exchange(L"/", eHttpVerb_GET, message);
    if (reason)
        *reason = failure;
    // A status line followed by broken headers is no answer either: calls fail on it.
    const eHttpStatusCode answered = failure.empty() ? message->StatusCode() : eHttpStatusCode_Unknown;
    if (status)
        *status = answered;
    return answered == eHttpStatusCode_OK;
}

std::string KXSession::Exchange(const std::wstring& path, eHttpVerb verb, SmartPtr<HttpMessage>& message)
{
    if (!m_httpClient)
        return m_urlRefusal.empty() ? std::string("the session has no HTTP client") : m_urlRefusal;
    const HttpClient::SendRequestResult result = m_httpClient->SendRequest(path, verb, message);
    std::string failure = m_httpClient->GetFailureReason();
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
    if (!kept || (kept->BufferCapacitySize() > kKeptBodyFloor &&
                  kept->BufferCapacitySize() / kKeptBodySlack > kept->BufferSize()))
        kept = HttpMessageBuffer::CreateOne();
    else
        kept->Rewind();
    return kept;
}

}  // namespace

SmartPtr<HttpMessageBuffer> KXSession::CallRequestBody() { return Reused(m_requestBody); }
SmartPtr<HttpMessageBuffer> KXSession::CallAnswerBody() { return Reused(m_answerBody); }

std::string KXSession::GetConnectionFailureReason() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_httpClient ? m_httpClient->GetFailureReason() : m_urlRefusal;
}

std::string KXSession::GetHolvexBaseTypeDefinition() const
{
    return kServiceLayerBaseNamespaceURI + m_interfaceVersion + "/HolvexBaseTypes";
}

CriticalSection& KXSession::CallLock() { return m_callLock; }

ILogger* KXSession::GetLogger() const
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    return m_logger;
}

void KXSession::SetLogger(ILogger* logger)
{
    const hvx::internal::LockHold<CriticalSection> hold(m_callLock);
    m_logger = logger;
}
