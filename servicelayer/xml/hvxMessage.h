#pragma once

// Shared machinery of the message classes: a writer and a reader that carry
// the presence rules once, the body of CreateOne, and text <-> enumeration
// tables. Internal to the service layer (header-only, nothing exported).
//
// A class's CreateXMLNode then reads like its member table:
//
//     MessageWriter w(element);            // nothing is written unless under a document
//     w.Always("hbt:dbKey", m_dbKey)
//      .IfNotZero("hbt:tableIdentity", m_tableID)
//      .IfSet("hbt:table", m_table);
//
// and its XML constructor likewise:
//
//     MessageReader r(node);               // a null node reads nothing
//     r.Text("dbKey", &m_dbKey).Int("tableIdentity", &m_tableID).Object("table", &m_table);

#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "SmartPtr.h"
#include "XMLUtilites.h"
#include "hvxBinding.h"
#include "hvxXmlDocument.h"

// ---------------------------------------------------------------- enumerations

template <class E>
struct EnumText {
    E value;
    const char* text;
};

// Text of `value`, or `notFound` when the table has no such value.
template <class E, std::size_t N>
const char* EnumToText(const EnumText<E> (&table)[N], E value, const char* notFound = "")
{
    for (const EnumText<E>& row : table) {
        if (row.value == value)
            return row.text;
    }
    return notFound;
}

// Value of `text` (exact, case-sensitive), or `notFound`.
template <class E, std::size_t N>
E EnumFromText(const EnumText<E> (&table)[N], const std::string& text, E notFound)
{
    for (const EnumText<E>& row : table) {
        if (text == row.text)
            return row.value;
    }
    return notFound;
}

// Process-wide text -> value map that a class's StaticInit fills from its
// table at start-up; until then every text gives the fallback.
template <class E>
class EnumTextMap {
public:
    // Adds the pairs that are missing; entries already present stay.
    template <std::size_t N>
    void StaticInit(const EnumText<E> (&table)[N])
    {
        for (const EnumText<E>& row : table)
            m_map.emplace(row.text, row.value);
    }
    void StaticShutdown() { m_map.clear(); }
    E FromString(const std::string& text, E fallback) const
    {
        auto found = m_map.find(text);
        return found == m_map.end() ? fallback : found->second;
    }

private:
    std::unordered_map<std::string, E> m_map;
};

// ---------------------------------------------------------------- factories

// The body of every CreateOne; classes with a non-public XML constructor
// declare `friend struct MessageFactory;`.
struct MessageFactory {
    // Null for a null element.
    template <class T>
    static SmartPtr<T> CreateOne(const XmlNode<char>* node)
    {
        if (!node)
            return SmartPtr<T>();
        return SmartPtr<T>(new T(node));
    }
    // A new object for any element, default state for a null one.
    template <class T>
    static SmartPtr<T> CreateAlways(const XmlNode<char>* node)
    {
        return SmartPtr<T>(new T(node));
    }
};

// ---------------------------------------------------------------- writer

// Writes the children of one element. The constructor runs the document
// guard once: when the element is null or not under a document node, every
// operation does nothing.
class MessageWriter {
public:
    explicit MessageWriter(XmlNode<char>* element) : m_element(element), m_document(FindDocument(element)) {}

    explicit operator bool() const { return m_document != nullptr; }
    XmlNode<char>* Element() const { return m_document ? m_element : nullptr; }
    XmlDocument<char>* Document() const { return m_document; }

    // Written even when empty or 0.
    const MessageWriter& Always(const char* name, const std::string& text) const
    {
        if (m_document)
            WriteChildText(m_element, m_document, name, text);
        return *this;
    }
    const MessageWriter& Always(const char* name, int value) const
    {
        return Append(XMLUtilites::CreateNode(name, value, m_document));
    }
    const MessageWriter& Always(const char* name, double value) const
    {
        return Append(XMLUtilites::CreateNode(name, value, m_document));
    }
    const MessageWriter& IfNotEmpty(const char* name, const std::string& text) const
    {
        return text.empty() ? *this : Always(name, text);
    }
    // Identities and counts that mean "not given" at 0.
    const MessageWriter& IfNotZero(const char* name, int value) const
    {
        return value == 0 ? *this : Always(name, value);
    }
    // Optional values: written only when their is-set flag is set.
    template <class V>
    const MessageWriter& IfSet(const char* name, const V& value, bool isSet) const
    {
        return isSet ? Always(name, value) : *this;
    }
    // Contained object: written only when not null, filled by its CreateXMLNode.
    template <class T>
    const MessageWriter& IfSet(const char* name, const SmartPtr<T>& object) const
    {
        if (m_document)
            WriteChildObject(m_element, m_document, name, &object);
        return *this;
    }
    // Flags as "true"/"false".
    const MessageWriter& Flag(const char* name, bool flag) const
    {
        return Always(name, std::string(flag ? "true" : "false"));
    }
    // Flags as "1"/"0".
    const MessageWriter& Bit(const char* name, bool flag) const
    {
        if (m_document)
            WriteChildBool(m_element, m_document, name, flag);
        return *this;
    }
    // Enumeration written as its text, always.
    template <class E, std::size_t N>
    const MessageWriter& Enum(const char* name, E value, const EnumText<E> (&table)[N]) const
    {
        return Always(name, std::string(EnumToText(table, value)));
    }
    // Enumeration omitted at its "not given" value.
    template <class E, std::size_t N>
    const MessageWriter& EnumIfGiven(const char* name, E value, E notGiven, const EnumText<E> (&table)[N]) const
    {
        return value == notGiven ? *this : Enum(name, value, table);
    }
    // Container always written, one item per entry.
    template <class T>
    const MessageWriter& List(const char* container, const char* item, const std::vector<SmartPtr<T>>& list) const
    {
        if (m_document)
            WriteContainedList(list, m_element, m_document, container, item);
        return *this;
    }
    // Container written only when the list has entries.
    template <class T>
    const MessageWriter& ListIfAny(const char* container, const char* item, const std::vector<SmartPtr<T>>& list) const
    {
        return list.empty() ? *this : List(container, item, list);
    }
    // Items directly under the element, no container.
    template <class T>
    const MessageWriter& Items(const char* item, const std::vector<T>& list) const
    {
        if (!m_document)
            return *this;
        for (const T& entry : list) {
            XmlNode<char>* element = XMLUtilites::CreateNode(item, std::string(), m_document);
            m_element->AppendNode(element);
            FillItem(entry, element);
        }
        return *this;
    }
    // Texts, one item element each, inside a container.
    const MessageWriter& TextList(const char* container, const char* item, const std::vector<std::string>& texts) const
    {
        MessageWriter inner = Child(container);
        for (const std::string& text : texts)
            inner.Always(item, text);
        return *this;
    }
    const MessageWriter& TextListIfAny(const char* container, const char* item,
                                       const std::vector<std::string>& texts) const
    {
        return texts.empty() ? *this : TextList(container, item, texts);
    }

    // XML attribute on this element.
    const MessageWriter& Attr(const char* name, const std::string& value) const
    {
        if (m_document)
            m_element->AppendAttribute(XMLUtilites::CreateAttr(name, value, m_document));
        return *this;
    }
    const MessageWriter& AttrFlag(const char* name, bool flag) const
    {
        return Attr(name, std::string(flag ? "true" : "false"));
    }

    // A new child element (empty, or with a text) and a writer on it, for
    // nested blocks; a writer that writes nothing gives one that writes nothing.
    MessageWriter Child(const char* name, const std::string& text = std::string()) const
    {
        if (!m_document)
            return MessageWriter();
        XmlNode<char>* element = XMLUtilites::CreateNode(name, text, m_document);
        m_element->AppendNode(element);
        return MessageWriter(element, m_document);
    }
    MessageWriter Child(const char* name, int value) const
    {
        if (!m_document)
            return MessageWriter();
        XmlNode<char>* element = XMLUtilites::CreateNode(name, value, m_document);
        m_element->AppendNode(element);
        return MessageWriter(element, m_document);
    }

    // The document an element belongs to: the topmost node when it is a document.
    static XmlDocument<char>* FindDocument(XmlNode<char>* element)
    {
        if (!element)
            return nullptr;
        XmlNode<char>* top = element;
        while (top->Parent())
            top = top->Parent();
        if (top->Type() != eXMLEntity_Document)
            return nullptr;
        return static_cast<XmlDocument<char>*>(top);
    }

private:
    MessageWriter() = default;
    MessageWriter(XmlNode<char>* element, XmlDocument<char>* document) : m_element(element), m_document(document) {}

    const MessageWriter& Append(XmlNode<char>* child) const
    {
        if (child)
            m_element->AppendNode(child);
        return *this;
    }
    template <class T>
    static void FillItem(const SmartPtr<T>& entry, XmlNode<char>* element)
    {
        if (entry)
            entry->CreateXMLNode(element);
    }
    template <class T>
    static void FillItem(const T& entry, XmlNode<char>* element)
    {
        entry.CreateXMLNode(element);
    }

    XmlNode<char>* m_element = nullptr;
    XmlDocument<char>* m_document = nullptr;
};

// ---------------------------------------------------------------- reader

// Reads members from the direct children of one element by local name. A
// null element (or a missing child taken with Child) reads nothing, so every
// member keeps its default.
class MessageReader {
public:
    explicit MessageReader(const XmlNode<char>* node) : m_node(node) {}

    explicit operator bool() const { return m_node != nullptr; }
    const XmlNode<char>* Node() const { return m_node; }

    // The first child with that local name (or nothing).
    MessageReader Child(const char* name) const
    {
        return MessageReader(XmlFindChild(m_node, name));
    }

    const MessageReader& Text(const char* name, std::string* out) const
    {
        ReadChildText(m_node, out, name);
        return *this;
    }
    const MessageReader& Int(const char* name, int* out) const
    {
        ReadChildInt(m_node, out, name);
        return *this;
    }
    const MessageReader& Double(const char* name, double* out) const
    {
        ReadChildDouble(m_node, out, name);
        return *this;
    }
    const MessageReader& Bool(const char* name, bool* out) const
    {
        ReadChildBool(m_node, out, name);
        return *this;
    }
    // Optional value: read and marked set when the child exists.
    template <class V>
    const MessageReader& Optional(const char* name, V* out, bool* isSet) const
    {
        if (!XmlFindChild(m_node, name))
            return *this;
        ReadValue(name, out);
        *isSet = true;
        return *this;
    }
    template <class E, std::size_t N>
    const MessageReader& Enum(const char* name, E* out, const EnumText<E> (&table)[N], E notFound) const
    {
        std::string text;
        if (ReadText(name, &text))
            *out = EnumFromText(table, text, notFound);
        return *this;
    }
    template <class E>
    const MessageReader& Enum(const char* name, E* out, const EnumTextMap<E>& map, E notFound) const
    {
        std::string text;
        if (ReadText(name, &text))
            *out = map.FromString(text, notFound);
        return *this;
    }
    template <class T>
    const MessageReader& Object(const char* name, SmartPtr<T>* out) const
    {
        ReadChildObject(m_node, out, name);
        return *this;
    }
    // Items directly under this element.
    template <class T>
    const MessageReader& Items(const char* item, std::vector<SmartPtr<T>>* out) const
    {
        ReadChildList(m_node, out, item);
        return *this;
    }
    // Items inside a container child.
    template <class T>
    const MessageReader& List(const char* container, const char* item, std::vector<SmartPtr<T>>* out) const
    {
        ReadContainedList(m_node, out, container, item);
        return *this;
    }
    const MessageReader& TextItems(const char* item, std::vector<std::string>* out) const
    {
        ReadChildTextList(m_node, out, item);
        return *this;
    }
    const MessageReader& TextList(const char* container, const char* item, std::vector<std::string>* out) const
    {
        ReadContainedTextList(m_node, out, container, item);
        return *this;
    }

    // XML attributes of this element.
    const MessageReader& AttrText(const char* name, std::string* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            XmlTextTo(attribute, out);
        return *this;
    }
    const MessageReader& AttrBool(const char* name, bool* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = ConvertTo<bool, std::string>(XmlText(attribute));
        return *this;
    }
    const MessageReader& AttrInt(const char* name, int* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = std::stoi(XmlText(attribute));
        return *this;
    }
    template <class E, std::size_t N>
    const MessageReader& AttrEnum(const char* name, E* out, const EnumText<E> (&table)[N], E notFound) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = EnumFromText(table, XmlText(attribute), notFound);
        return *this;
    }

private:
    const XmlAttribute<char>* FindAttr(const char* name) const
    {
        return m_node ? XmlFindAttribute(m_node, name, std::strlen(name)) : nullptr;
    }
    bool ReadText(const char* name, std::string* out) const
    {
        const XmlNode<char>* child = XmlFindChild(m_node, name);
        if (child)
            XmlTextTo(child, out);
        return child != nullptr;
    }
    void ReadValue(const char* name, std::string* out) const { ReadChildText(m_node, out, name); }
    void ReadValue(const char* name, int* out) const { ReadChildInt(m_node, out, name); }
    void ReadValue(const char* name, double* out) const { ReadChildDouble(m_node, out, name); }
    void ReadValue(const char* name, bool* out) const { ReadChildBool(m_node, out, name); }

    const XmlNode<char>* m_node;
};
