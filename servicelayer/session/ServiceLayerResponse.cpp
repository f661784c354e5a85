#include "ServiceLayerResponse.h"

#include <stdexcept>
#include <utility>

#include "KXCallFailure.h"
#include "KXKeptText.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"

using hvx::internal::KeptBytes;

struct ServiceLayerResponse::KeptBodies {
    KeptBytes response;
    KeptBytes request;
};

ServiceLayerResponse::ServiceLayerResponse() = default;

ServiceLayerResponse::ServiceLayerResponse(std::string responseMessage, int responseCode)
    : m_responseMessage(std::move(responseMessage)), m_responseCode(responseCode)
{
}

ServiceLayerResponse::~ServiceLayerResponse() = default;

ServiceLayerResponse& ServiceLayerResponse::operator=(const ServiceLayerResponse& other)
{
    if (this == &other)
        return *this;
    other.PrintKeptBodies();
    {
        std::lock_guard<std::mutex> lock(m_printLock);
        m_kept.reset();
    }
    m_responseMessage = other.m_responseMessage;
    m_responseCode = other.m_responseCode;
    m_requestMessage = other.m_requestMessage;
    m_errorMessage = other.m_errorMessage;
    return *this;
}

int ServiceLayerResponse::GetResponseCode() const { return m_responseCode; }

std::string ServiceLayerResponse::GetResponseMessage() const
{
    PrintKeptBodies();
    return m_responseMessage;
}

std::string ServiceLayerResponse::GetRequestMessage() const
{
    PrintKeptBodies();
    return m_requestMessage;
}

void ServiceLayerResponse::SetRequestMessage(const std::string& requestMessage)
{
    PrintKeptBodies();
    m_requestMessage = requestMessage;
}

void ServiceLayerResponse::KeepBodies(KeptBytes&& response, KeptBytes&& request)
{
    std::lock_guard<std::mutex> lock(m_printLock);
    m_kept.reset(new KeptBodies{std::move(response), std::move(request)});
}

void ServiceLayerResponse::PrintKeptBodies() const
{
    std::lock_guard<std::mutex> lock(m_printLock);
    if (!m_kept)
        return;
    // Printed exactly as the call road would have printed them at once.
    XmlDocument<char> responseDocument;
    XmlDocument<char> requestDocument;
    std::string response = hvx::internal::ParseAndPrint(m_kept->response.Data(), m_kept->response.Size(),
                                                        responseDocument);
    std::string request = hvx::internal::ParseAndPrint(m_kept->request.Data(), m_kept->request.Size(),
                                                       requestDocument);
    m_responseMessage = std::move(response);
    m_requestMessage = std::move(request);
    m_kept.reset();
}

void ServiceLayerResponse::SetErrorMessage(const std::string& errorMessage) { m_errorMessage = errorMessage; }

std::string ServiceLayerResponse::GetErrorMessage() const
{
    PrintKeptBodies();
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
