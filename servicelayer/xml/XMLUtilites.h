#pragma once

#include <string>
#include <vector>

#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Element and attribute creation in a document's pool, and look-up of
// children and attributes by local name (prefix ignored, case-sensitive).
struct HVXSL_API XMLUtilites {
    static XmlNode<char>* CreateNode(const std::string& name, const std::string& value, XmlDocument<char>* document);
    static XmlNode<char>* CreateNode(const std::string& name, int value, XmlDocument<char>* document);
    static XmlNode<char>* CreateNode(const std::string& name, double value, XmlDocument<char>* document);

    static XmlAttribute<char>* CreateAttr(const std::string& name, const std::string& value, XmlDocument<char>* document);
    static XmlAttribute<char>* CreateAttr(const std::string& name, int value, XmlDocument<char>* document);
    static XmlAttribute<char>* CreateAttr(const std::string& name, double value, XmlDocument<char>* document);

    static std::string GetName(const XmlBase<char>* item);

    static XmlNode<char>* GetNode(const std::string& localName, const XmlDocument<char>* document);
    static XmlNode<char>* GetNode(const std::string& localName, const XmlNode<char>* node);
    static void GetNodes(const std::string& localName, const XmlNode<char>* node,
                         std::vector<const XmlNode<char>*>& found);
    static XmlAttribute<char>* GetAttr(const std::string& localName, const XmlNode<char>* node);

    static XmlNode<char>* CreateSOAPHeader(XmlDocument<char>* document, const std::string& baseTypesNamespace);
};

// Base of every namespace of the service protocol (ends with a slash); the
// header namespace is this followed by "headers".
inline constexpr const char kServiceLayerBaseNamespaceURI[] = "http://schemas.holvex.example/KXServiceLayer/";
