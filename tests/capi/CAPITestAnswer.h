#pragma once

// What the C++ hosts of the C interface use to get answers that no export
// builds: an answer element parsed in place and read into a response the
// caller owns, as a service call hands it out.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "SmartPtr.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayerCAPI.h"

// An answer element parsed in place; the tree points into the text.
class Answer {
public:
    explicit Answer(std::string xml) : m_text(std::move(xml)) { m_document.Parse(&m_text[0]); }
    const XmlNode<char>* Root() const { return m_document.FirstNode(); }

private:
    std::string m_text;
    XmlDocument<char> m_document;
};

// An answer read into a response the caller owns; null when the answer makes none.
template <class R>
R* Received(const std::string& xml, R* (*create)())
{
    Answer answer(xml);
    SmartPtr<R> parsed = R::CreateOne(answer.Root());
    if (!parsed)
        return nullptr;
    R* response = create();
    *response = *parsed;
    return response;
}

// A string result as text, freed.
inline std::string Take(char* text)
{
    EXPECT_NE(text, nullptr);
    std::string copy = text ? text : "";
    Char_Destroy(&text);
    return copy;
}
