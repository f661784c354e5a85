#pragma once

// Small fixtures shared by the binding and reference tests: a document with
// one element to write into, and an in-place parsed answer to read from.

#include <memory>
#include <string>

#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

inline std::string PrintCompact(const XmlNode<char>* node)
{
    std::string out;
    PrintXmlNode(out, node);
    return out;
}

// A document holding one element "e" that writers fill.
class WriteTarget {
public:
    WriteTarget() : m_document(new XmlDocument<char>())
    {
        m_element = XMLUtilites::CreateNode("e", std::string(), m_document.get());
        m_document->AppendNode(m_element);
    }
    XmlDocument<char>* Document() const { return m_document.get(); }
    XmlNode<char>* Element() const { return m_element; }
    std::string Xml() const { return PrintCompact(m_element); }

private:
    std::unique_ptr<XmlDocument<char>> m_document;
    XmlNode<char>* m_element;
};

// XML text parsed in place; Root() is its first top-level element. Not
// movable: the tree points into the text it owns.
class ParsedXml {
public:
    explicit ParsedXml(const std::string& xml) : m_text(xml), m_document(new XmlDocument<char>())
    {
        m_document->Parse(&m_text[0]);
        m_root = m_document->FirstNode();
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    const XmlNode<char>* Root() const { return m_root; }
    const XmlDocument<char>* Document() const { return m_document.get(); }

private:
    std::string m_text;
    std::unique_ptr<XmlDocument<char>> m_document;
    const XmlNode<char>* m_root;
};
