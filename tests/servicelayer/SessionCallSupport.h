#pragma once

// What the operation tests share: the request envelope the server sees for
// a service, scripted XML answers, and numbers as short texts.

#include <sstream>
#include <string>

#include "SessionFixture.h"

namespace hvx::test {

inline const std::string kServiceBase = "http://schemas.holvex.example/KXServiceLayer/";

// The SOAPAction of an operation of a service ("Browse", "Search", ...).
inline std::string SoapActionOf(const std::string& service, const std::string& action)
{
    return kServiceBase + "16/01/" + service + "/" + action;
}

// The whole request of a call without header elements, around its "soapenv:Body".
inline std::string RequestEnvelope(const std::string& prefix, const std::string& service, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:hbt=\"" + kServiceBase +
           "16/01/HolvexBaseTypes\" xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:header=\"" +
           kServiceBase + "headers\" xmlns:" + prefix + "=\"" + kServiceBase + "16/01/" + service +
           "\"><soapenv:Header/>" + body + "</soapenv:Envelope>";
}

inline Answer XmlAnswer(int status, const std::string& body)
{
    Answer a;
    a.status = status;
    a.body = body;
    a.headers = {{"Content-Type", "text/xml"}};
    return a;
}

// Six significant digits, no trailing zeros.
inline std::string ShortNumber(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace hvx::test
