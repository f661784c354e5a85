#pragma once

// What the C++ hosts of the C interface use to look at messages: an element
// written by an object, printed compact.

#include <memory>
#include <string>

#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

// What an object writes into an element "e".
template <class T>
std::string Written(const T& object)
{
    std::unique_ptr<XmlDocument<char>> document(new XmlDocument<char>());
    XmlNode<char>* element = XMLUtilites::CreateNode("e", std::string(), document.get());
    document->AppendNode(element);
    object.CreateXMLNode(element);
    std::string out;
    PrintXmlNode(out, element);
    return out;
}
