#pragma once

// Helpers shared by the XML document-layer tests: a compact text form of a
// tree, and parse runs over exact-size buffers.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "hvxXmlDocument.h"

namespace hvx::test {

// Printable ASCII as is, everything else (and the backslash) as \xHH.
inline std::string Escape(const char* p, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Element: name[attr=value;...]=value{children}; data: #value; CDATA: !value.
// With `zeroTerminated`, also checks that every name and value is followed
// by a zero byte, as the in-place parse promises.
inline std::string Shape(const XmlNode<char>* node, bool zeroTerminated)
{
    auto checkTerminated = [&](const XmlBase<char>* item) {
        if (!zeroTerminated)
            return;
        if (item->NameSize()) {
            EXPECT_EQ(item->Name()[item->NameSize()], '\0') << Escape(item->Name(), item->NameSize());
        }
        if (item->ValueSize()) {
            EXPECT_EQ(item->Value()[item->ValueSize()], '\0') << Escape(item->Value(), item->ValueSize());
        }
    };
    checkTerminated(node);
    std::string out;
    switch (node->Type()) {
    case eXMLEntity_Data:
        return "#" + Escape(node->Value(), node->ValueSize());
    case eXMLEntity_CDATA:
        return "!" + Escape(node->Value(), node->ValueSize());
    case eXMLEntity_Element: {
        out = Escape(node->Name(), node->NameSize());
        if (const XmlAttribute<char>* a = node->FirstAttribute()) {
            out += "[";
            for (; a; a = a->NextAttribute()) {
                checkTerminated(a);
                EXPECT_EQ(a->Parent(), node);
                out += Escape(a->Name(), a->NameSize()) + "=" + Escape(a->Value(), a->ValueSize());
                if (a->NextAttribute())
                    out += ";";
            }
            out += "]";
        }
        if (node->ValueSize())
            out += "=" + Escape(node->Value(), node->ValueSize());
        if (node->FirstNode()) {
            out += "{";
            for (const XmlNode<char>* c = node->FirstNode(); c; c = c->NextSibling()) {
                EXPECT_EQ(c->Parent(), node);
                out += Shape(c, zeroTerminated);
                if (c->NextSibling())
                    out += ",";
            }
            out += "}";
        }
        return out;
    }
    case eXMLEntity_Document:
        for (const XmlNode<char>* c = node->FirstNode(); c; c = c->NextSibling()) {
            EXPECT_EQ(c->Parent(), node);
            out += Shape(c, zeroTerminated);
            if (c->NextSibling())
                out += ",";
        }
        return out;
    default:
        return "?" + std::to_string(static_cast<int>(node->Type()));
    }
}

inline const char* const kErrorPrefix = "Failed parsing 'text/xml' with error: ";

// "error: <reason>" from a parse error, failing the test on any other text.
inline std::string ErrorText(const std::runtime_error& e)
{
    const std::string what = e.what();
    EXPECT_EQ(what.rfind(kErrorPrefix, 0), 0u) << what;
    return "error: " + what.substr(std::strlen(kErrorPrefix));
}

enum class Mode { InPlace, NonDestructive };

// Parses `input` from an exact-size heap copy (no trailing zero) with the end
// bound, or from a zero-terminated copy without it; returns the shape or the
// error. The non-destructive mode must leave every byte as it was.
inline std::string ParseToShape(const std::string& input, Mode mode, bool bounded)
{
    const std::size_t size = input.size() + (bounded ? 0 : 1);
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), input.data(), input.size());
    if (!bounded)
        text[input.size()] = '\0';
    char* end = bounded ? text.get() + input.size() : nullptr;

    auto doc = std::make_unique<XmlDocument<char>>();
    std::string result;
    try {
        if (mode == Mode::InPlace)
            doc->Parse(text.get(), end);
        else
            doc->ParseNonDestructive(text.get(), end);
        EXPECT_EQ(doc->EndOfInput(), nullptr);
        result = Shape(doc.get(), mode == Mode::InPlace);
    } catch (const std::runtime_error& e) {
        result = ErrorText(e);
    }
    if (mode == Mode::NonDestructive) {
        EXPECT_EQ(std::memcmp(text.get(), input.data(), input.size()), 0) << "non-destructive parse wrote into its text";
    }
    return result;
}

}  // namespace hvx::test
