#pragma once

// Compact XML printer: no indentation and no line breaks, nothing but what
// the nodes hold. Output is gathered in a 2 KiB buffer and handed on in
// blocks, so printing into a stream or a string costs one write per block.

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>

#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Receives each block of printed text.
typedef void (*XmlPrintSink)(void* context, const char* data, std::size_t size);

// Prints the node and everything below it to `sink`.
HVXSL_API void PrintXmlTree(XmlPrintSink sink, void* context, const XmlNode<char>* node);

// Writes [first, last) with < > & " ' replaced by references, except
// `exempt`, which is written as it is (0 replaces all five).
HVXSL_API void PrintXmlEscapedTo(XmlPrintSink sink, void* context, const char* first, const char* last, char exempt);

// The printer over a character output iterator; returns it advanced past
// what was written. `flags` is accepted for callers that pass the no-indent
// flag: compact output is the only form there is.
template <class OutIt,
          typename std::enable_if<!std::is_base_of<std::ios_base, OutIt>::value &&
                                      !std::is_same<OutIt, std::string>::value,
                                  int>::type = 0>
OutIt PrintXmlNode(OutIt out, const XmlNode<char>* node, int flags = 0)
{
    (void)flags;
    PrintXmlTree(
        [](void* context, const char* data, std::size_t size) {
            OutIt& it = *static_cast<OutIt*>(context);
            it = std::copy(data, data + size, it);
        },
        &out, node);
    return out;
}

// The printer into a stream (written in blocks) or appended to a string.
HVXSL_API std::ostream& PrintXmlNode(std::ostream& out, const XmlNode<char>* node, int flags = 0);
HVXSL_API std::string& PrintXmlNode(std::string& out, const XmlNode<char>* node, int flags = 0);

template <class OutIt>
OutIt PrintXmlEscaped(OutIt out, const char* first, const char* last, char exempt)
{
    PrintXmlEscapedTo(
        [](void* context, const char* data, std::size_t size) {
            OutIt& it = *static_cast<OutIt*>(context);
            it = std::copy(data, data + size, it);
        },
        &out, first, last, exempt);
    return out;
}
