/*
 * Builds XML elements and attributes whose names and values are copied into a document's memory
 * pool, and finds children and attributes by local name. It also starts a SOAP request with its
 * declaration and envelope. The int and double overloads only turn the number into text and then
 * take the string path, so every created name and value passes through CopyInto. Created nodes are
 * not attached to anything; the caller appends them, as CreateSOAPHeader does for the declaration
 * and the envelope.
 */
#include "XMLUtilites.h"

#include <cstring>

#include "hvxSLFormat.h"
#include "hvxXmlLookup.h"

namespace {

constexpr const char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// Copies `text` up to its first zero byte into the pool. Pool strings carry no
// terminating zero; an empty text still points at one pool byte so the
// pointer is set and the size is 0.
void CopyInto(XmlDocument<char>* document, const std::string& text, char** data, size_t* size)
{
    // strlen stops at the first zero byte, so a text holding a, b, a zero byte and c is copied as
    // "ab" with size 2, even though its size() is 4.
    const size_t length = std::strlen(text.c_str());
    if (length > 0) {
        *data = document->AllocateString(text.c_str(), length);
        *size = length;
    } else {
        *data = document->AllocateString("", 1);
        *size = 0;
    }
}

// Local name of a name given by pointer and size: the part after the first ':'.
void LocalName(const XmlBase<char>* item, const char** data, size_t* size)
{
    const char* name = item->Name();
    const size_t length = item->NameSize();
    // A zero-length name skips memchr. For "hbt:Value" (9 bytes) the colon is at offset 3, so
    // after points at "Value" and the size is 9 - 4 = 5.
    const void* colon = length ? std::memchr(name, ':', length) : nullptr;
    if (colon) {
        const char* after = static_cast<const char*>(colon) + 1;
        *data = after;
        *size = length - static_cast<size_t>(after - name);
    } else {
        *data = name;
        *size = length;
    }
}

std::string FormatInt(int value)
{
    char buffer[64] = {};
    FormatToFixedBuffer(buffer, "%d", value);
    return std::string(buffer);
}

std::string FormatDouble(double value)
{
    char buffer[64] = {};
    // %.17e gives 18 significant digits, more than the 17 a double needs to be read back
    // unchanged; 0.1 becomes 1.00000000000000006e-01.
    FormatToFixedBuffer(buffer, "%.17e", value);
    return std::string(buffer);
}

}  // namespace

XmlNode<char>* XMLUtilites::CreateNode(const std::string& name, const std::string& value, XmlDocument<char>* document)
{
    // A null document gives a null node; the number overloads format the text first and then also
    // return null.
    if (!document)
        return nullptr;
    XmlNode<char>* node = document->AllocateNode(eXMLEntity_Element);
    char* data;
    size_t size;
    CopyInto(document, name, &data, &size);
    node->SetName(data, size);
    CopyInto(document, value, &data, &size);
    node->SetValue(data, size);
    return node;
}

XmlNode<char>* XMLUtilites::CreateNode(const std::string& name, int value, XmlDocument<char>* document)
{
    return CreateNode(name, FormatInt(value), document);
}

XmlNode<char>* XMLUtilites::CreateNode(const std::string& name, double value, XmlDocument<char>* document)
{
    return CreateNode(name, FormatDouble(value), document);
}

XmlAttribute<char>* XMLUtilites::CreateAttr(const std::string& name, const std::string& value,
                                            XmlDocument<char>* document)
{
    if (!document)
        return nullptr;
    XmlAttribute<char>* attribute = document->AllocateAttribute();
    char* data;
    size_t size;
    CopyInto(document, name, &data, &size);
    attribute->SetName(data, size);
    CopyInto(document, value, &data, &size);
    attribute->SetValue(data, size);
    return attribute;
}

XmlAttribute<char>* XMLUtilites::CreateAttr(const std::string& name, int value, XmlDocument<char>* document)
{
    return CreateAttr(name, FormatInt(value), document);
}

XmlAttribute<char>* XMLUtilites::CreateAttr(const std::string& name, double value, XmlDocument<char>* document)
{
    return CreateAttr(name, FormatDouble(value), document);
}

std::string XMLUtilites::GetName(const XmlBase<char>* item)
{
    if (!item)
        return std::string();
    const char* data;
    size_t size;
    LocalName(item, &data, &size);
    return std::string(data, size);
}

XmlNode<char>* XMLUtilites::GetNode(const std::string& localName, const XmlDocument<char>* document)
{
    // Treats the document as a node, so its top-level nodes are searched the same way as a node's
    // children.
    return GetNode(localName, static_cast<const XmlNode<char>*>(document));
}

XmlNode<char>* XMLUtilites::GetNode(const std::string& localName, const XmlNode<char>* node)
{
    // node must not be null, since it is dereferenced without a check, unlike in GetName and
    // CreateNode.
    return XmlFindFrom(node->FirstNode(), localName.data(), localName.size());
}

void XMLUtilites::GetNodes(const std::string& localName, const XmlNode<char>* node,
                           std::vector<const XmlNode<char>*>& found)
{
    // Appends to found without clearing it, so repeated calls add up their matches.
    for (XmlNode<char>* child = XmlFindFrom(node->FirstNode(), localName.data(), localName.size()); child;
         child = XmlFindNextSibling(child, localName.data(), localName.size()))
        found.push_back(child);
}

XmlAttribute<char>* XMLUtilites::GetAttr(const std::string& localName, const XmlNode<char>* node)
{
    return XmlFindAttribute(node, localName.data(), localName.size());
}

XmlNode<char>* XMLUtilites::CreateSOAPHeader(XmlDocument<char>* document, const std::string& baseTypesNamespace)
{
    XmlNode<char>* declaration = document->AllocateNode(eXMLEntity_Declaration);
    // The declaration is appended before the envelope so that it comes first in the document.
    // document must not be null, because AllocateNode is called before any check.
    document->AppendNode(declaration);
    declaration->AppendAttribute(CreateAttr("version", std::string("1.0"), document));
    declaration->AppendAttribute(CreateAttr("encoding", std::string("UTF-8"), document));

    XmlNode<char>* envelope = CreateNode("soapenv:Envelope", std::string(), document);
    document->AppendNode(envelope);
    envelope->AppendAttribute(CreateAttr("xmlns:hbt", baseTypesNamespace, document));
    envelope->AppendAttribute(CreateAttr("xmlns:soapenv", std::string(kSoapEnvelopeNamespace), document));
    envelope->AppendAttribute(CreateAttr("xmlns:xsi", std::string(kSchemaInstanceNamespace), document));
    envelope->AppendAttribute(
        CreateAttr("xmlns:header", std::string(kServiceLayerBaseNamespaceURI) + "headers", document));
    // Returns the envelope with no children yet, for the caller to fill.
    return envelope;
}
