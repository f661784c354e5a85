#include "ServiceLayerResponse.h"

#include <stdexcept>
#include <utility>

#include "KXCallFailure.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"

ServiceLayerResponse::ServiceLayerResponse() = default;

ServiceLayerResponse::ServiceLayerResponse(std::string responseMessage, int responseCode)
    : m_responseMessage(std::move(responseMessage)), m_responseCode(responseCode)
{
}

ServiceLayerResponse::~ServiceLayerResponse() = default;

ServiceLayerResponse& ServiceLayerResponse::operator=(const ServiceLayerResponse& other)
{
    m_responseMessage = other.m_responseMessage;
    m_responseCode = other.m_responseCode;
    m_requestMessage = other.m_requestMessage;
    m_errorMessage = other.m_errorMessage;
    return *this;
}

int ServiceLayerResponse::GetResponseCode() const { return m_responseCode; }
std::string ServiceLayerResponse::GetResponseMessage() const { return m_responseMessage; }
std::string ServiceLayerResponse::GetRequestMessage() const { return m_requestMessage; }
void ServiceLayerResponse::SetRequestMessage(const std::string& requestMessage) { m_requestMessage = requestMessage; }

void ServiceLayerResponse::SetErrorMessage(const std::string& errorMessage) { m_errorMessage = errorMessage; }

std::string ServiceLayerResponse::GetErrorMessage() const
{
    if (m_responseCode == 200 || !m_errorMessage.empty() || m_responseMessage.empty())
        return m_errorMessage;
    // The in-place parse decodes character references, so the caller gets
    // "it's" and not the "it&apos;s" the printer stored; it works on a copy
    // because the stored message must stay as it is.
    std::string text(m_responseMessage);
    XmlDocument<char> document;
    try {
        document.Parse(&text[0], &text[0] + text.size());
    } catch (const std::exception&) {
        return m_errorMessage;
    }
    m_errorMessage = hvx::internal::FaultText(document);
    return m_errorMessage;
}
