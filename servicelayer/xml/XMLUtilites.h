#pragma once

#include <cstring>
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

// Text of a node or attribute: its value by size, up to a zero byte inside it.
inline std::string XmlText(const XmlBase<char>* item)
{
    const char* value = item->Value();
    const size_t size = item->ValueSize();
    const void* zero = size ? std::memchr(value, '\0', size) : nullptr;
    return std::string(value, zero ? static_cast<size_t>(static_cast<const char*>(zero) - value) : size);
}

// Stores the text of the child with the given local name; a missing child
// leaves `out` unchanged. Internal to the library (inline, not exported).
inline void ReadChildText(const XmlNode<char>* node, std::string* out, const char* localName)
{
    if (!node)
        return;
    if (const XmlNode<char>* child = XMLUtilites::GetNode(localName, node))
        *out = XmlText(child);
}
