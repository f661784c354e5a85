// Feeds arbitrary bytes to both parse modes from an exact-size heap buffer
// without a trailing zero, so that any read or write past the end bound is
// caught. The only exception allowed out of a parse is the parse error.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"

namespace {

const char kErrorPrefix[] = "Failed parsing 'text/xml' with error: ";

void CheckParseError(const std::runtime_error& e)
{
    if (std::strncmp(e.what(), kErrorPrefix, sizeof(kErrorPrefix) - 1) != 0)
        std::abort();
}

// Parses `text` in place and prints the tree; false on a parse error.
bool ParseAndPrint(std::string text, std::string& printed)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    try {
        doc->Parse(&text[0], &text[0] + text.size());
    } catch (const std::runtime_error& e) {
        CheckParseError(e);
        return false;
    }
    printed.clear();
    PrintXmlNode(printed, doc.get());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<char[]> text(new char[size]);
    if (size)
        std::memcpy(text.get(), data, size);

    {
        auto doc = std::make_unique<XmlDocument<char>>();
        try {
            doc->ParseNonDestructive(text.get(), text.get() + size);
            std::string printed;
            PrintXmlNode(printed, doc.get());
        } catch (const std::runtime_error& e) {
            CheckParseError(e);
        }
        if (size && std::memcmp(text.get(), data, size) != 0)
            std::abort();  // the non-destructive mode wrote into its text
    }

    std::string once;
    {
        auto doc = std::make_unique<XmlDocument<char>>();
        try {
            doc->Parse(text.get(), text.get() + size);
            PrintXmlNode(once, doc.get());
        } catch (const std::runtime_error& e) {
            CheckParseError(e);
            return 0;
        }
    }

    // Printed output parses again, and printing is stable from then on. A
    // zero byte (decoded from "&#0;") is printed as it is and would end the
    // text, so such output is not fed back.
    if (once.find('\0') != std::string::npos)
        return 0;
    std::string twice, thrice;
    if (!ParseAndPrint(once, twice) || !ParseAndPrint(twice, thrice) || twice != thrice)
        std::abort();
    return 0;
}
