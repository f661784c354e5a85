#include "ServiceLayerResponse.h"

#include <stdexcept>
#include <utility>

#include "KXCallFailure.h"
#include "KXKeptText.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"

using hvx::internal::KeptBytes;

// The bodies of one call, shared by the outcome and its copies until each
// reads a text. They are parsed in place to be printed, so they are printed
// once, under the lock, and every holder gets the texts.
struct ServiceLayerResponse::KeptBodies {
    std::mutex lock;
    KeptBytes response;
    KeptBytes request;
    bool printed = false;
    std::string responseText;
    std::string requestText;

    KeptBodies(KeptBytes&& kept, KeptBytes&& sent) : response(std::move(kept)), request(std::move(sent)) {}

    // The texts into `responseOut` and `requestOut`; moved there when the
    // caller is the last holder.
    void HandTexts(std::string& responseOut, std::string& requestOut, bool lastHolder)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!printed) {
            {
                // Printed exactly as the call road would have printed them at once.
                XmlDocument<char> responseDocument;
                XmlDocument<char> requestDocument;
                responseText = hvx::internal::ParseAndPrint(response.Data(), response.Size(), responseDocument);
                requestText = hvx::internal::ParseAndPrint(request.Data(), request.Size(), requestDocument);
            }
            printed = true;
            response.Drop();
            request.Drop();
        }
        if (lastHolder) {
            responseOut = std::move(responseText);
            requestOut = std::move(requestText);
        } else {
            responseOut = responseText;
            requestOut = requestText;
        }
    }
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
    // Kept bodies are shared, not printed: most copies are made to read the
    // code alone. Each lock is taken alone, so two outcomes assigned to each
    // other on two threads cannot wait for each other.
    std::shared_ptr<KeptBodies> kept;
    std::string responseMessage;
    std::string requestMessage;
    std::string errorMessage;
    int responseCode;
    {
        std::lock_guard<std::mutex> hold(other.m_lock);
        kept = other.m_kept;
        responseMessage = other.m_responseMessage;
        responseCode = other.m_responseCode;
        requestMessage = other.m_requestMessage;
        errorMessage = other.m_errorMessage;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_kept = std::move(kept);
    m_responseMessage = std::move(responseMessage);
    m_responseCode = responseCode;
    m_requestMessage = std::move(requestMessage);
    m_errorMessage = std::move(errorMessage);
    return *this;
}

int ServiceLayerResponse::GetResponseCode() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_responseCode;
}

std::string ServiceLayerResponse::GetResponseMessage() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    TakePrintedBodies();
    return m_responseMessage;
}

std::string ServiceLayerResponse::GetRequestMessage() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    TakePrintedBodies();
    return m_requestMessage;
}

void ServiceLayerResponse::SetRequestMessage(const std::string& requestMessage)
{
    std::lock_guard<std::mutex> hold(m_lock);
    TakePrintedBodies();
    m_requestMessage = requestMessage;
}

void ServiceLayerResponse::KeepBodies(KeptBytes&& response, KeptBytes&& request)
{
    auto kept = std::make_shared<KeptBodies>(std::move(response), std::move(request));
    std::lock_guard<std::mutex> hold(m_lock);
    m_kept = std::move(kept);
}

void ServiceLayerResponse::TakePrintedBodies() const
{
    if (!m_kept)
        return;
    // Only holders copy m_kept, each under its own lock, which is held here:
    // a count of one cannot grow meanwhile.
    m_kept->HandTexts(m_responseMessage, m_requestMessage, m_kept.use_count() == 1);
    m_kept.reset();
}

void ServiceLayerResponse::SetErrorMessage(const std::string& errorMessage)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_errorMessage = errorMessage;
}

std::string ServiceLayerResponse::GetErrorMessage() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    TakePrintedBodies();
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
