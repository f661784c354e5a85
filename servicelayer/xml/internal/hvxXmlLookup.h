#pragma once

// Look-up of children and attributes by local name and reading of their
// texts, in place and without temporary strings: the road every reader of
// the library takes. Internal to the service layer (inline, not exported).

#include <cstring>
#include <string>

#include "hvxXmlDocument.h"

// Size of the text of a node or attribute: its value by size, up to a zero byte inside it.
inline size_t XmlTextSize(const XmlBase<char>* item)
{
    const char* value = item->Value();
    const size_t size = item->ValueSize();
    const void* zero = size ? std::memchr(value, '\0', size) : nullptr;
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - value) : size;
}

// Text of a node or attribute.
inline std::string XmlText(const XmlBase<char>* item) { return std::string(item->Value(), XmlTextSize(item)); }

// The same text stored into `out`, reusing its room.
inline void XmlTextTo(const XmlBase<char>* item, std::string* out) { out->assign(item->Value(), XmlTextSize(item)); }

// Whether the local name of `item` (the part after its first ':') is the
// `size` bytes at `wanted`, for a wanted name without a colon. Look-ups run
// this once per child, so it compares in place and looks for a colon in the
// prefix only when the tail already matches.
inline bool XmlHasPlainLocalName(const XmlBase<char>* item, const char* wanted, size_t size)
{
    const char* name = item->Name();
    const size_t nameSize = item->NameSize();
    if (nameSize < size)
        return false;
    const size_t prefix = nameSize - size;
    if (prefix == 0)
        return std::memcmp(name, wanted, size) == 0;  // equal bytes hold no colon
    return name[prefix - 1] == ':' && std::memcmp(name + prefix, wanted, size) == 0 &&
           !std::memchr(name, ':', prefix - 1);
}

// The same for any wanted name; one with a colon can only match the part
// after the first colon of a longer name.
inline bool XmlHasLocalName(const XmlBase<char>* item, const char* wanted, size_t size)
{
    if (!std::memchr(wanted, ':', size))
        return XmlHasPlainLocalName(item, wanted, size);
    const char* name = item->Name();
    const size_t nameSize = item->NameSize();
    const void* colon = nameSize ? std::memchr(name, ':', nameSize) : nullptr;
    if (!colon)
        return false;
    const char* local = static_cast<const char*>(colon) + 1;
    return static_cast<size_t>(name + nameSize - local) == size && std::memcmp(local, wanted, size) == 0;
}

// First node of the sibling chain from `first` on with that local name, or null.
inline XmlNode<char>* XmlFindFrom(XmlNode<char>* first, const char* wanted, size_t size)
{
    if (!std::memchr(wanted, ':', size)) {
        for (XmlNode<char>* node = first; node; node = node->NextSibling()) {
            if (XmlHasPlainLocalName(node, wanted, size))
                return node;
        }
        return nullptr;
    }
    for (XmlNode<char>* node = first; node; node = node->NextSibling()) {
        if (XmlHasLocalName(node, wanted, size))
            return node;
    }
    return nullptr;
}

// First direct child with that local name, or null (a null node has none).
inline XmlNode<char>* XmlFindChild(const XmlNode<char>* node, const char* wanted, size_t size)
{
    return node ? XmlFindFrom(node->FirstNode(), wanted, size) : nullptr;
}
inline XmlNode<char>* XmlFindChild(const XmlNode<char>* node, const char* wanted)
{
    return XmlFindChild(node, wanted, std::strlen(wanted));
}

// The next sibling after `item` with that local name, or null.
inline XmlNode<char>* XmlFindNextSibling(const XmlNode<char>* item, const char* wanted, size_t size)
{
    return XmlFindFrom(item->NextSibling(), wanted, size);
}

// First attribute with that local name, or null.
inline XmlAttribute<char>* XmlFindAttribute(const XmlNode<char>* node, const char* wanted, size_t size)
{
    for (XmlAttribute<char>* attribute = node->FirstAttribute(); attribute; attribute = attribute->NextAttribute()) {
        if (XmlHasLocalName(attribute, wanted, size))
            return attribute;
    }
    return nullptr;
}

// The namespace of SOAP 1.1 envelopes.
inline constexpr char kSoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Whether the prefix of the element's name (none: the default namespace) is
// bound to the `size` bytes at `uri` by the nearest declaration of it, on
// the element or an ancestor. Walks the attributes in place.
inline bool XmlElementIsIn(const XmlNode<char>* element, const char* uri, size_t size)
{
    const char* name = element->Name();
    const void* colon = element->NameSize() ? std::memchr(name, ':', element->NameSize()) : nullptr;
    const size_t prefix = colon ? static_cast<size_t>(static_cast<const char*>(colon) - name) : 0;
    for (const XmlNode<char>* e = element; e && e->Type() == eXMLEntity_Element; e = e->Parent()) {
        for (const XmlAttribute<char>* a = e->FirstAttribute(); a; a = a->NextAttribute()) {
            const char* declared = a->Name();
            const bool declares = colon ? a->NameSize() == 6 + prefix && std::memcmp(declared, "xmlns:", 6) == 0 &&
                                              std::memcmp(declared + 6, name, prefix) == 0
                                        : a->NameSize() == 5 && std::memcmp(declared, "xmlns", 5) == 0;
            if (declares)
                return XmlTextSize(a) == size && std::memcmp(a->Value(), uri, size) == 0;
        }
    }
    return false;
}

// First child of `parent` that is the SOAP 1.1 envelope element of that
// local name ("Envelope", "Body", "Fault"), whatever prefix the answer binds
// the namespace to. A child named "s:" and the name counts whatever "s"
// stands for, as answers under that prefix were always read.
inline XmlNode<char>* XmlFindSoapChild(const XmlNode<char>* parent, const char* localName)
{
    const size_t size = std::strlen(localName);
    for (XmlNode<char>* node = parent->FirstNode(); node; node = node->NextSibling()) {
        if (!XmlHasPlainLocalName(node, localName, size))
            continue;
        if ((node->NameSize() == size + 2 && node->Name()[0] == 's') ||
            (node->Type() == eXMLEntity_Element &&
             XmlElementIsIn(node, kSoapEnvelopeNamespace, sizeof kSoapEnvelopeNamespace - 1)))
            return node;
    }
    return nullptr;
}

// Stores the text of the child with the given local name; a missing child
// leaves `out` unchanged.
inline void ReadChildText(const XmlNode<char>* node, std::string* out, const char* localName)
{
    if (!node)
        return;
    if (const XmlNode<char>* child = XmlFindChild(node, localName))
        XmlTextTo(child, out);
}

// Calls `visit` with every direct child of that local name, in document
// order; a null node has none.
template <class Visit>
void XmlForEachChild(const XmlNode<char>* node, const char* wanted, Visit&& visit)
{
    const std::size_t size = std::strlen(wanted);
    for (const XmlNode<char>* item = XmlFindChild(node, wanted, size); item;
         item = XmlFindNextSibling(item, wanted, size))
        visit(item);
}

// The same walk for filling a list: `reserve` is told first how many
// children the parse gave the node, the most that can match (0 for a tree
// that was built, not parsed), and only when one does.
// Siblings of a long list lie far apart in memory, so counting them by name
// first would cost a second walk of cache misses.
template <class Reserve, class Visit>
void XmlForEachChildSized(const XmlNode<char>* node, const char* wanted, Reserve&& reserve, Visit&& visit)
{
    const std::size_t size = std::strlen(wanted);
    const XmlNode<char>* item = XmlFindChild(node, wanted, size);
    if (!item)
        return;
    reserve(node->ParsedChildCount());
    for (; item; item = XmlFindNextSibling(item, wanted, size))
        visit(item);
}
