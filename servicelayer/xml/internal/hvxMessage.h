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
// member keeps its default. Conversion errors pass through untouched; a
// number that does not read names its element and text.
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
    // A member a fresh object always holds: read from the child, or a new
    // empty object when the child is missing (also on a missing element).
    // The XML constructor leaves it null until here, so no empty object is
    // made only to be replaced. `Made` is the class of the empty object when
    // it is not the member's own.
    template <class Made = void, class T>
    const MessageReader& EagerObject(const char* name, SmartPtr<T>* out) const
    {
        using Empty = std::conditional_t<std::is_void_v<Made>, T, Made>;
        ReadChildObject(m_node, out, name);
        if (!*out)
            *out = SmartPtr<T>(new Empty());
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

// ---------------------------------------------------------------- one-pass reader

// For classes that read many members: the children are walked once, each
// one offered to every member by its local name, instead of one search from
// the first child per member. The rules stay those of MessageReader: the
// first child of a name counts (lists take every one, in document order),
// prefixes are ignored, names compare byte for byte with letter case, and a
// missing child leaves its member alone. Members are read in document order,
// so of two malformed members the first in the answer is reported. Wanted
// names hold no colon.
//
//     ReadMembers(node,
//                 Member::Int("tableIdentity", &m_tableID),
//                 Member::Text("tableName", &m_tableName),
//                 Member::Text("tableGUID", &m_tableGUID));

namespace hvx::internal {

struct NoFinish {
    void operator()() const {}
};

// One member: its local name, how a child of that name is read, and what
// happens after the walk (an eager member is made when no child came).
template <class Read, class Finish = NoFinish>
struct OnePassMember {
    const char* name;
    std::size_t size;
    bool repeated;
    Read read;
    Finish finish;
    bool seen = false;

    void Offer(const XmlNode<char>* child, const char* local, std::size_t localSize)
    {
        if (localSize != size || (seen && !repeated) || std::memcmp(local, name, size) != 0)
            return;
        seen = true;
        read(child);
    }
};

template <class Read, class Finish = NoFinish>
OnePassMember<Read, Finish> MakeMember(const char* name, bool repeated, Read read, Finish finish = Finish())
{
    return OnePassMember<Read, Finish>{name, std::strlen(name), repeated, read, finish};
}

}  // namespace hvx::internal

template <class... Members>
void ReadMembers(const XmlNode<char>* node, Members... members)
{
    if (node) {
        for (const XmlNode<char>* child = node->FirstNode(); child; child = child->NextSibling()) {
            const char* local = child->Name();
            std::size_t size = child->NameSize();
            if (const void* colon = size ? std::memchr(local, ':', size) : nullptr) {
                const char* after = static_cast<const char*>(colon) + 1;
                size -= static_cast<std::size_t>(after - local);
                local = after;
            }
            (members.Offer(child, local, size), ...);
        }
    }
    (members.finish(), ...);
}

// The members ReadMembers takes, one per MessageReader call of the same name.
namespace Member {

inline auto Text(const char* name, std::string* out)
{
    return hvx::internal::MakeMember(name, false, [out](const XmlNode<char>* child) { XmlTextTo(child, out); });
}
inline auto Int(const char* name, int* out)
{
    return hvx::internal::MakeMember(name, false,
                                     [out](const XmlNode<char>* child) { *out = hvx::internal::ReadIntText(child); });
}
inline auto Double(const char* name, double* out)
{
    return hvx::internal::MakeMember(
        name, false, [out](const XmlNode<char>* child) { *out = hvx::internal::ReadDoubleText(child); });
}
inline auto Bool(const char* name, bool* out)
{
    return hvx::internal::MakeMember(
        name, false, [out](const XmlNode<char>* child) { *out = ConvertTo<bool, std::string>(XmlText(child)); });
}
template <class T>
auto Object(const char* name, SmartPtr<T>* out)
{
    return hvx::internal::MakeMember(name, false, [out](const XmlNode<char>* child) { *out = T::CreateOne(child); });
}
// The object read from its child, or a new empty one (of class `Made` when
// given) when no child came.
template <class Made = void, class T>
auto EagerObject(const char* name, SmartPtr<T>* out)
{
    using Empty = std::conditional_t<std::is_void_v<Made>, T, Made>;
    return hvx::internal::MakeMember(
        name, false, [out](const XmlNode<char>* child) { *out = T::CreateOne(child); },
        [out]() {
            if (!*out)
                *out = SmartPtr<T>(new Empty());
        });
}
// Every child of the name, appended in document order; null results are skipped.
template <class T>
auto Items(const char* name, std::vector<SmartPtr<T>>* out)
{
    return hvx::internal::MakeMember(name, true, [out, first = true](const XmlNode<char>* item) mutable {
        if (first) {
            first = false;
            out->reserve(out->size() + item->Parent()->ParsedChildCount());
        }
        SmartPtr<T> object = hvx::internal::ItemFactory<T>::Make(item);
        if (object)
            out->push_back(object);
    });
}
template <class T>
auto List(const char* container, const char* item, std::vector<SmartPtr<T>>* out)
{
    return hvx::internal::MakeMember(container, false,
                                     [out, item](const XmlNode<char>* child) { ReadChildList(child, out, item); });
}
// A nested element read by `read` (given a MessageReader on it), when it is there.
template <class Read>
auto Child(const char* name, Read read)
{
    return hvx::internal::MakeMember(name, false, [read](const XmlNode<char>* child) { read(MessageReader(child)); });
}

}  // namespace Member
