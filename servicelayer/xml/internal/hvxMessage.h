#pragma once

// Shared machinery of the message classes: a writer and a reader that carry
// the presence rules once, the body of CreateOne, and text <-> enumeration
// tables. Internal to the service layer (header-only, nothing exported).
//
// Writer and reader calls come in pairs of the same name; a writer call may
// add a presence suffix (IfAny, IfNotZero, IfGiven, Always) that the reader
// does not need, since a missing child simply leaves the member alone. So a
// class's two bodies read like its member table (PartialTableReference):
//
//     MessageWriter(element)                    // nothing is written unless under a document
//         .IntIfNotZero("hbt:tableIdentity", m_tableID)
//         .TextIfAny("hbt:tableGUID", m_tableGUID)
//         .TextIfAny("hbt:tableName", m_tableName);
//
//     MessageReader(node)                       // a null node reads nothing
//         .Int("tableIdentity", &m_tableID)
//         .Text("tableName", &m_tableName)
//         .Text("tableGUID", &m_tableGUID);

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "SmartPtr.h"
#include "XMLUtilites.h"
#include "hvxBinding.h"
#include "hvxXmlDocument.h"
#include "hvxXmlLookup.h"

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

// Process-wide text <-> value map that a class's StaticInit fills from its
// table at start-up; until then every look-up gives the fallback.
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
    // A text of `value` the map holds, or `fallback`.
    std::string ToString(E value, const std::string& fallback) const
    {
        for (const auto& entry : m_map) {
            if (entry.second == value)
                return entry.first;
        }
        return fallback;
    }

private:
    std::unordered_map<std::string, E> m_map;
};

namespace hvx::internal {

// The texts of an enumeration come as an EnumText table, an EnumTextMap, or
// the class's own ToString / FromString function.
template <class E, class Texts>
std::string EnumTextOf(const Texts& texts, E value)
{
    if constexpr (std::is_invocable_v<const Texts&, E>)
        return texts(value);
    else
        return EnumToText(texts, value);
}

template <class E, std::size_t N>
E EnumValueOf(const EnumText<E> (&table)[N], const std::string& text, E fallback)
{
    return EnumFromText(table, text, fallback);
}
template <class E>
E EnumValueOf(const EnumTextMap<E>& map, const std::string& text, E fallback)
{
    return map.FromString(text, fallback);
}
template <class E>
E EnumValueOf(E (*fromText)(const std::string&), const std::string& text, E)
{
    return fromText(text);
}

}  // namespace hvx::internal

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
// operation does nothing (and Child gives another writer that does nothing).
class MessageWriter {
public:
    explicit MessageWriter(XmlNode<char>* element) : m_element(element), m_document(FindDocument(element)) {}

    explicit operator bool() const { return m_document != nullptr; }
    XmlNode<char>* Element() const { return m_document ? m_element : nullptr; }
    XmlDocument<char>* Document() const { return m_document; }

    // ---- one child element per member

    // Written even when empty.
    const MessageWriter& Text(const char* name, const std::string& text) const
    {
        if (m_document)
            WriteChildText(m_element, m_document, name, text);
        return *this;
    }
    const MessageWriter& TextIfAny(const char* name, const std::string& text) const
    {
        return text.empty() ? *this : Text(name, text);
    }
    // "%d", written even at 0.
    const MessageWriter& Int(const char* name, int value) const
    {
        return Append(XMLUtilites::CreateNode(name, value, m_document));
    }
    // Identities and counts that mean "not given" at 0.
    const MessageWriter& IntIfNotZero(const char* name, int value) const
    {
        return value == 0 ? *this : Int(name, value);
    }
    // "%.17e".
    const MessageWriter& Double(const char* name, double value) const
    {
        return Append(XMLUtilites::CreateNode(name, value, m_document));
    }
    // "true" / "false".
    const MessageWriter& Bool(const char* name, bool flag) const
    {
        return Text(name, flag ? "true" : "false");
    }
    // "1" / "0".
    const MessageWriter& Bit(const char* name, bool flag) const
    {
        if (m_document)
            WriteChildBool(m_element, m_document, name, flag);
        return *this;
    }
    // Text, number or flag, written only when its is-set flag is set.
    template <class V>
    const MessageWriter& Optional(const char* name, const V& value, bool isSet) const
    {
        return isSet ? WriteValue(name, value) : *this;
    }
    // Enumeration as its text (empty for a value the texts do not hold).
    template <class E, class Texts>
    const MessageWriter& Enum(const char* name, E value, const Texts& texts) const
    {
        return Text(name, hvx::internal::EnumTextOf(texts, value));
    }
    // Omitted at the value that means "not given".
    template <class E, class Texts>
    const MessageWriter& EnumIfGiven(const char* name, E value, E notGiven, const Texts& texts) const
    {
        return value == notGiven ? *this : Enum(name, value, texts);
    }
    // Contained object, written only when not null and filled by its CreateXMLNode.
    template <class T>
    const MessageWriter& Object(const char* name, const SmartPtr<T>& object) const
    {
        if (m_document)
            WriteChildObject(m_element, m_document, name, &object);
        return *this;
    }
    // The element always, filled only when the object is not null.
    template <class T>
    const MessageWriter& ObjectAlways(const char* name, const SmartPtr<T>& object) const
    {
        MessageWriter child = Child(name);
        if (child && object)
            object->CreateXMLNode(child.Element());
        return *this;
    }

    // ---- lists; null entries write no item

    // Items directly under the element (SmartPtr or value entries).
    template <class T>
    const MessageWriter& Items(const char* item, const std::vector<T>& list) const
    {
        if (m_document)
            WriteChildList(list, m_element, m_document, item);
        return *this;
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
    const MessageWriter& TextItems(const char* item, const std::vector<std::string>& texts) const
    {
        for (const std::string& text : texts)
            Text(item, text);
        return *this;
    }
    const MessageWriter& TextList(const char* container, const char* item, const std::vector<std::string>& texts) const
    {
        Child(container).TextItems(item, texts);
        return *this;
    }
    const MessageWriter& TextListIfAny(const char* container, const char* item,
                                       const std::vector<std::string>& texts) const
    {
        return texts.empty() ? *this : TextList(container, item, texts);
    }
    template <class E, class Texts>
    const MessageWriter& EnumItems(const char* item, const std::vector<E>& values, const Texts& texts) const
    {
        for (E value : values)
            Enum(item, value, texts);
        return *this;
    }
    template <class E, class Texts>
    const MessageWriter& EnumList(const char* container, const char* item, const std::vector<E>& values,
                                  const Texts& texts) const
    {
        Child(container).EnumItems(item, values, texts);
        return *this;
    }
    template <class E, class Texts>
    const MessageWriter& EnumListIfAny(const char* container, const char* item, const std::vector<E>& values,
                                       const Texts& texts) const
    {
        return values.empty() ? *this : EnumList(container, item, values, texts);
    }

    // ---- the element's own text and attributes

    // Values that are a single text give it to their element instead of a
    // child; an empty text leaves the element without text.
    const MessageWriter& OwnText(const std::string& text) const
    {
        if (m_document) {
            // Copied with its zero byte, like every parsed text.
            char* copy = m_document->AllocateString(text.c_str(), text.size() + 1);
            m_element->SetValue(copy, text.size());
        }
        return *this;
    }
    const MessageWriter& AttrText(const char* name, const std::string& value) const
    {
        return AppendAttr(XMLUtilites::CreateAttr(name, value, m_document));
    }
    const MessageWriter& AttrInt(const char* name, int value) const
    {
        return AppendAttr(XMLUtilites::CreateAttr(name, value, m_document));
    }
    const MessageWriter& AttrBool(const char* name, bool flag) const
    {
        return AttrText(name, flag ? "true" : "false");
    }
    template <class E, class Texts>
    const MessageWriter& AttrEnum(const char* name, E value, const Texts& texts) const
    {
        return AttrText(name, hvx::internal::EnumTextOf(texts, value));
    }

    // ---- nesting

    // A new child element (empty, or with a text or number) and a writer on it.
    MessageWriter Child(const char* name, const std::string& text = std::string()) const
    {
        return Nested(XMLUtilites::CreateNode(name, text, m_document));
    }
    MessageWriter Child(const char* name, int value) const
    {
        return Nested(XMLUtilites::CreateNode(name, value, m_document));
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

    // XMLUtilites gives null for a null document, so a writer that writes
    // nothing appends nothing here.
    const MessageWriter& Append(XmlNode<char>* child) const
    {
        if (child)
            m_element->AppendNode(child);
        return *this;
    }
    const MessageWriter& AppendAttr(XmlAttribute<char>* attribute) const
    {
        if (attribute)
            m_element->AppendAttribute(attribute);
        return *this;
    }
    MessageWriter Nested(XmlNode<char>* child) const
    {
        if (!child)
            return MessageWriter();
        m_element->AppendNode(child);
        return MessageWriter(child, m_document);
    }
    const MessageWriter& WriteValue(const char* name, const std::string& value) const { return Text(name, value); }
    const MessageWriter& WriteValue(const char* name, int value) const { return Int(name, value); }
    const MessageWriter& WriteValue(const char* name, double value) const { return Double(name, value); }
    const MessageWriter& WriteValue(const char* name, bool value) const { return Bool(name, value); }

    XmlNode<char>* m_element = nullptr;
    XmlDocument<char>* m_document = nullptr;
};

// ---------------------------------------------------------------- reader

// Reads members from the direct children of one element by local name. A
// null element (or a missing child taken with Child) reads nothing, so every
// member keeps its default. Conversion errors pass through untouched.
class MessageReader {
public:
    explicit MessageReader(const XmlNode<char>* node) : m_node(node) {}

    explicit operator bool() const { return m_node != nullptr; }
    const XmlNode<char>* Node() const { return m_node; }

    // ---- one child element per member

    const MessageReader& Text(const char* name, std::string* out) const
    {
        ReadChildText(m_node, out, name);
        return *this;
    }
    // By the rules of std::stoi.
    const MessageReader& Int(const char* name, int* out) const
    {
        ReadChildInt(m_node, out, name);
        return *this;
    }
    // By the rules of std::stod.
    const MessageReader& Double(const char* name, double* out) const
    {
        ReadChildDouble(m_node, out, name);
        return *this;
    }
    // ConvertTo<bool, std::string>, which takes "true"/"false" and "1"/"0" alike.
    const MessageReader& Bool(const char* name, bool* out) const
    {
        ReadChildBool(m_node, out, name);
        return *this;
    }
    const MessageReader& Bit(const char* name, bool* out) const { return Bool(name, out); }
    // Read and marked set when the child exists.
    template <class V>
    const MessageReader& Optional(const char* name, V* out, bool* isSet) const
    {
        if (!XmlFindChild(m_node, name))
            return *this;
        ReadValue(name, out);
        *isSet = true;
        return *this;
    }
    // From an EnumText table or an EnumTextMap; a text they do not hold gives `notFound`.
    template <class E, class Texts>
    const MessageReader& Enum(const char* name, E* out, const Texts& texts, E notFound) const
    {
        if (const XmlNode<char>* child = XmlFindChild(m_node, name))
            *out = hvx::internal::EnumValueOf(texts, XmlText(child), notFound);
        return *this;
    }
    // Through the class's own FromString.
    template <class E>
    const MessageReader& Enum(const char* name, E* out, E (*fromText)(const std::string&)) const
    {
        return Enum(name, out, fromText, *out);
    }
    template <class T>
    const MessageReader& Object(const char* name, SmartPtr<T>* out) const
    {
        ReadChildObject(m_node, out, name);
        return *this;
    }

    // ---- lists; entries are appended in document order

    template <class T>
    const MessageReader& Items(const char* item, std::vector<SmartPtr<T>>* out) const
    {
        ReadChildList(m_node, out, item);
        return *this;
    }
    // Value entries, each made from its element.
    template <class T>
    const MessageReader& Items(const char* item, std::vector<T>* out) const
    {
        XmlForEachChild(m_node, item, [out](const XmlNode<char>* element) { out->emplace_back(element); });
        return *this;
    }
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
    template <class E, class Texts>
    const MessageReader& EnumItems(const char* item, std::vector<E>* out, const Texts& texts, E notFound) const
    {
        XmlForEachChild(m_node, item, [&](const XmlNode<char>* element) {
            out->push_back(hvx::internal::EnumValueOf(texts, XmlText(element), notFound));
        });
        return *this;
    }
    template <class E>
    const MessageReader& EnumItems(const char* item, std::vector<E>* out, E (*fromText)(const std::string&)) const
    {
        return EnumItems(item, out, fromText, E());
    }
    template <class E, class Texts>
    const MessageReader& EnumList(const char* container, const char* item, std::vector<E>* out, const Texts& texts,
                                  E notFound) const
    {
        Child(container).EnumItems(item, out, texts, notFound);
        return *this;
    }
    template <class E>
    const MessageReader& EnumList(const char* container, const char* item, std::vector<E>* out,
                                  E (*fromText)(const std::string&)) const
    {
        Child(container).EnumItems(item, out, fromText);
        return *this;
    }
    // Each item element, for lists whose entries are not read by one rule
    // (subtype markers, entries that need their owner).
    template <class Visit>
    const MessageReader& ForEach(const char* item, Visit&& visit) const
    {
        XmlForEachChild(m_node, item, [&visit](const XmlNode<char>* element) { visit(MessageReader(element)); });
        return *this;
    }

    // ---- the element's own text and attributes

    const MessageReader& OwnText(std::string* out) const
    {
        if (m_node)
            XmlTextTo(m_node, out);
        return *this;
    }
    const MessageReader& AttrText(const char* name, std::string* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            XmlTextTo(attribute, out);
        return *this;
    }
    const MessageReader& AttrInt(const char* name, int* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = hvx::internal::ReadIntText(attribute);
        return *this;
    }
    const MessageReader& AttrBool(const char* name, bool* out) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = ConvertTo<bool, std::string>(XmlText(attribute));
        return *this;
    }
    template <class E, class Texts>
    const MessageReader& AttrEnum(const char* name, E* out, const Texts& texts, E notFound) const
    {
        if (const XmlAttribute<char>* attribute = FindAttr(name))
            *out = hvx::internal::EnumValueOf(texts, XmlText(attribute), notFound);
        return *this;
    }
    template <class E>
    const MessageReader& AttrEnum(const char* name, E* out, E (*fromText)(const std::string&)) const
    {
        return AttrEnum(name, out, fromText, *out);
    }
    // An attribute whose presence the class records.
    const MessageReader& AttrOptional(const char* name, int* out, bool* isSet) const
    {
        if (!FindAttr(name))
            return *this;
        *isSet = true;
        return AttrInt(name, out);
    }

    // ---- nesting

    // The first child with that local name (or nothing).
    MessageReader Child(const char* name) const { return MessageReader(XmlFindChild(m_node, name)); }

private:
    const XmlAttribute<char>* FindAttr(const char* name) const
    {
        return m_node ? XmlFindAttribute(m_node, name, std::strlen(name)) : nullptr;
    }
    void ReadValue(const char* name, std::string* out) const { Text(name, out); }
    void ReadValue(const char* name, int* out) const { Int(name, out); }
    void ReadValue(const char* name, double* out) const { Double(name, out); }
    void ReadValue(const char* name, bool* out) const { Bool(name, out); }

    const XmlNode<char>* m_node;
};
