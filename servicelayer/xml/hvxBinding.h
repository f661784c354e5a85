#pragma once

// The shapes in which message classes read and write their child elements.
// Internal to the service layer: templates and inline functions, not exported.

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "SmartPtr.h"
#include "XMLUtilites.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

template <class T, class S>
T ConvertTo(S source);

// "true", "t", "yes", "y", "1" / "false", "f", "no", "n", "0" after lower-casing
// A-Z; any other text throws std::runtime_error("boolean value not parseable").
template <>
HVXSL_API bool ConvertTo<bool, std::string>(std::string text);

// ---- readers: a null node reads nothing; a missing child leaves the target ----

template <class T>
void ReadChildObject(const XmlNode<char>* node, SmartPtr<T>* out, const char* name)
{
    if (const XmlNode<char>* child = XmlFindChild(node, name))
        *out = T::CreateOne(child);
}

namespace hvx::internal {

// Most contained classes are read through their CreateOne; a few have only a
// public XML constructor and are made with new.
template <class T, class = void>
struct ItemFactory {
    static SmartPtr<T> Make(const XmlNode<char>* item) { return SmartPtr<T>(new T(item)); }
};
template <class T>
struct ItemFactory<T, std::void_t<decltype(T::CreateOne(static_cast<const XmlNode<char>*>(nullptr)))>> {
    static SmartPtr<T> Make(const XmlNode<char>* item) { return T::CreateOne(item); }
};

}  // namespace hvx::internal

template <class T>
void ReadChildList(const XmlNode<char>* node, std::vector<SmartPtr<T>>* out, const char* name)
{
    const std::size_t size = std::strlen(name);
    const XmlNode<char>* first = XmlFindChild(node, name, size);
    if (!first)
        return;
    // Counted first: growing a list of shared pointers copies every entry.
    std::size_t count = 0;
    for (const XmlNode<char>* item = first; item; item = XmlFindNextSibling(item, name, size))
        ++count;
    out->reserve(out->size() + count);
    for (const XmlNode<char>* item = first; item; item = XmlFindNextSibling(item, name, size)) {
        SmartPtr<T> object = hvx::internal::ItemFactory<T>::Make(item);
        if (object)
            out->push_back(object);
    }
}

template <class T>
void ReadContainedList(const XmlNode<char>* node, std::vector<SmartPtr<T>>* out, const char* containerName,
                       const char* itemName)
{
    if (const XmlNode<char>* container = XmlFindChild(node, containerName))
        ReadChildList<T>(container, out, itemName);
}

inline void ReadChildTextList(const XmlNode<char>* node, std::vector<std::string>* out, const char* name)
{
    const std::size_t size = std::strlen(name);
    for (const XmlNode<char>* item = XmlFindChild(node, name, size); item; item = XmlFindNextSibling(item, name, size))
        out->emplace_back(item->Value(), XmlTextSize(item));
}

inline void ReadContainedTextList(const XmlNode<char>* node, std::vector<std::string>* out, const char* containerName,
                                  const char* itemName)
{
    if (const XmlNode<char>* container = XmlFindChild(node, containerName))
        ReadChildTextList(container, out, itemName);
}

inline void ReadChildInt(const XmlNode<char>* node, int* out, const char* name)
{
    if (const XmlNode<char>* child = XmlFindChild(node, name))
        *out = std::stoi(XmlText(child));
}

inline void ReadChildDouble(const XmlNode<char>* node, double* out, const char* name)
{
    if (const XmlNode<char>* child = XmlFindChild(node, name))
        *out = std::stod(XmlText(child));
}

inline void ReadChildBool(const XmlNode<char>* node, bool* out, const char* name)
{
    if (const XmlNode<char>* child = XmlFindChild(node, name))
        *out = ConvertTo<bool, std::string>(XmlText(child));
}

// ---- writers: make the element, append it, then let the object fill it ----

template <class T>
void WriteChildObject(XmlNode<char>* parent, XmlDocument<char>* document, const char* name, const SmartPtr<T>* object)
{
    if (!object || !*object || !parent || !document || !name)
        return;
    XmlNode<char>* element = XMLUtilites::CreateNode(name, std::string(), document);
    if (!element)
        return;
    parent->AppendNode(element);
    (*object)->CreateXMLNode(element);
}

template <class T>
void WriteContainedList(const std::vector<SmartPtr<T>>& list, XmlNode<char>* parent, XmlDocument<char>* document,
                        const char* containerName, const char* itemName)
{
    XmlNode<char>* container = XMLUtilites::CreateNode(containerName, std::string(), document);
    if (!container)
        return;
    parent->AppendNode(container);
    for (const SmartPtr<T>& entry : list) {
        XmlNode<char>* item = XMLUtilites::CreateNode(itemName, std::string(), document);
        container->AppendNode(item);
        // A null entry leaves its item element empty.
        if (entry)
            entry->CreateXMLNode(item);
    }
}

template <class T>
void WriteChildList(const std::vector<T>& list, XmlNode<char>* parent, XmlDocument<char>* document,
                    const char* itemName)
{
    if (!document)
        return;
    for (const T& entry : list) {
        XmlNode<char>* item = XMLUtilites::CreateNode(itemName, std::string(), document);
        parent->AppendNode(item);
        entry.CreateXMLNode(item);
    }
}

inline void WriteChildText(XmlNode<char>* parent, XmlDocument<char>* document, const char* name,
                           const std::string& value)
{
    if (XmlNode<char>* element = XMLUtilites::CreateNode(name, value, document))
        parent->AppendNode(element);
}

inline void WriteChildBool(XmlNode<char>* parent, XmlDocument<char>* document, const char* name, bool flag)
{
    if (XmlNode<char>* element = XMLUtilites::CreateNode(name, flag ? 1 : 0, document))
        parent->AppendNode(element);
}
