#include "hvxNumberText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "XMLUtilites.h"
#include "hvxXmlLookup.h"

namespace hvx::internal {

namespace {

// Longest text quoted in a message: a bad value can be any size.
constexpr std::size_t kQuotedTextMax = 64;

std::string Describe(const XmlBase<char>* item, const char* text, std::size_t size, const char* what)
{
    std::string message = "\"" + XMLUtilites::GetName(item) + "\": \"";
    if (size > kQuotedTextMax) {
        message.append(text, kQuotedTextMax);
        message += "...";
    } else {
        message.append(text, size);
    }
    message += "\" ";
    message += what;
    return message;
}

// The C library's parsers want a zero byte after the text, which pool copies
// do not have: short texts are copied to the stack, longer ones to the heap.
template <class Parse>
auto WithTerminatedText(const char* text, std::size_t size, Parse parse)
{
    char buffer[64];
    if (size < sizeof(buffer)) {
        std::memcpy(buffer, text, size);
        buffer[size] = '\0';
        return parse(buffer);
    }
    const std::string copy(text, size);
    return parse(copy.c_str());
}

// Runs a C library parser over the text by the rules of std::stoi and
// std::stod: no digits is invalid, ERANGE or a value `fits` refuses is out of
// range. errno is left as the caller had it.
template <class Parse, class Fits>
auto ReadNumber(const XmlBase<char>* item, Parse parse, Fits fits, const char* notNumber, const char* outOfRange)
{
    const char* text = item->Value();
    const std::size_t size = XmlTextSize(item);
    bool parsed = false;
    bool inRange = false;
    const auto value = WithTerminatedText(text, size, [&](const char* start) {
        char* end = nullptr;
        const int saved = errno;
        errno = 0;
        const auto number = parse(start, &end);
        parsed = end != start;
        inRange = errno != ERANGE && fits(number);
        errno = saved;
        return number;
    });
    if (!parsed)
        throw std::invalid_argument(Describe(item, text, size, notNumber));
    if (!inRange)
        throw std::out_of_range(Describe(item, text, size, outOfRange));
    return value;
}

}  // namespace

int ReadIntText(const XmlBase<char>* item)
{
    const long value = ReadNumber(
        item, [](const char* start, char** end) { return std::strtol(start, end, 10); },
        [](long number) { return number >= INT_MIN && number <= INT_MAX; }, "is not an integer",
        "is out of range for an integer");
    return static_cast<int>(value);
}

double ReadDoubleText(const XmlBase<char>* item)
{
    return ReadNumber(
        item, [](const char* start, char** end) { return std::strtod(start, end); }, [](double) { return true; },
        "is not a number", "is out of range for a double");
}

bool IsNaNText(const XmlBase<char>* item)
{
    const char* text = item->Value();
    return XmlTextSize(item) == 3 && (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'n';
}

}  // namespace hvx::internal
