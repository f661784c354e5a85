#pragma once

// Typed values that are a single text give their owner's element that text
// instead of a child. Internal to the service layer.

#include <string>

#include "hvxMessage.h"

// Copies `text` with its zero byte into the document's pool and makes it the
// element's own text; an empty text leaves the element without text.
inline void WriteOwnText(const MessageWriter& writer, const std::string& text)
{
    if (!writer)
        return;
    char* copy = writer.Document()->AllocateString(text.c_str(), text.size() + 1);
    writer.Element()->SetValue(copy, text.size());
}

// The element's own text (its first data text), empty when it has none.
inline std::string ReadOwnText(const XmlNode<char>* node)
{
    return node ? XmlText(node) : std::string();
}
