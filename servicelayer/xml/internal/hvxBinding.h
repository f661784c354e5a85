#pragma once

// The shapes in which message classes read and write their child elements.
// Internal to the service layer: templates and inline functions, not exported.
// MessageWriter and MessageReader (hvxMessage.h) are the road the classes
// take; these are the bodies behind it.

#include <string>
#include <type_traits>
#include <vector>

#include "SmartPtr.h"
#include "XMLUtilites.h"
#include "hvxConvert.h"
#include "hvxNumberText.h"
#include "hvxXmlDocument.h"
#include "hvxXmlLookup.h"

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
    // Sized first: growing a list of shared pointers copies every entry.
    XmlForEachChildSized(
        node, name, [out](std::size_t most) { out->reserve(out->size() + most); },
        [out](const XmlNode<char>* item) {
            SmartPtr<T> object = hvx::internal::ItemFactory<T>::Make(item);
            if (object)
                out->push_back(object);
        });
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
    XmlForEachChild(node, name,
                    [out](const XmlNode<char>* item) { out->emplace_back(item->Value(), XmlTextSize(item)); });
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
        *out = hvx::internal::ReadIntText(child);
}

inline void ReadChildDouble(const XmlNode<char>* node, double* out, const char* name)
{
    if (const XmlNode<char>* child = XmlFindChild(node, name))
        *out = hvx::internal::ReadDoubleText(child);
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

namespace hvx::internal {

// List entries are held by SmartPtr or, in a few lists, by value.
template <class T>
const T* EntryObject(const SmartPtr<T>& entry)
{
    return entry.Get();
}
template <class T>
const T* EntryObject(const T& entry)
{
    return &entry;
}

}  // namespace hvx::internal

// One item element per entry, directly under the parent; a null entry writes
// no item, so the list never sends an empty one.
template <class T>
void WriteChildList(const std::vector<T>& list, XmlNode<char>* parent, XmlDocument<char>* document,
                    const char* itemName)
{
    if (!document || !parent)
        return;
    for (const T& entry : list) {
        const auto* object = hvx::internal::EntryObject(entry);
        if (!object)
            continue;
        XmlNode<char>* item = XMLUtilites::CreateNode(itemName, std::string(), document);
        parent->AppendNode(item);
        object->CreateXMLNode(item);
    }
}

// The container element, also for an empty list, holding the items as above.
template <class T>
void WriteContainedList(const std::vector<SmartPtr<T>>& list, XmlNode<char>* parent, XmlDocument<char>* document,
                        const char* containerName, const char* itemName)
{
    XmlNode<char>* container = XMLUtilites::CreateNode(containerName, std::string(), document);
    if (!container)
        return;
    parent->AppendNode(container);
    WriteChildList(list, container, document, itemName);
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
