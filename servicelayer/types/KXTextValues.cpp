/*
 * Implements the simple text-like attribute values and the hyperlink value. Short text, long text
 * and date-time each keep their value as a single string: the node constructor loads the
 * attributes common to all values and then takes the element's own text, and CreateXMLNode writes
 * that text back. The hyperlink value reads a display-mode attribute and Value and Description
 * children, converting the mode through a text map that HyperlinkDisplay::StaticInit fills. Each
 * type registers its own factory under its type string in StaticInit.
 */
#include "KXTextValues.h"

#include <utility>

#include "KXValueRegistration.h"
#include "hvxMessage.h"

// ---- ShortTextDataType

TypedDataValueFactory<ShortTextDataType>* ShortTextDataType::s_factory = nullptr;

ShortTextDataType::ShortTextDataType() = default;
ShortTextDataType::~ShortTextDataType() = default;

ShortTextDataType::ShortTextDataType(const XmlNode<char>* node)
{
    // Common attributes are loaded first, then the element's own text becomes the value.
    LoadCommonAttributes(node);
    MessageReader(node).OwnText(&m_value);
}

SmartPtr<ShortTextDataType> ShortTextDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ShortTextDataType>(node);
}

// Writes only the value as the element's own text; nothing read by LoadCommonAttributes is written
// by this method.
void ShortTextDataType::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText(m_value); }
std::string ShortTextDataType::GetNodeName() const { return "ShortTextDataValue"; }
std::string ShortTextDataType::GetTypeString() const { return AttributeTypes::SHORT_TEXT_TYPE_STRING; }

ShortTextDataType& ShortTextDataType::operator=(const ShortTextDataType& other)
{
    // The base part is assigned first, then the value; every value type in this file follows this
    // pattern.
    IDataValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

std::string ShortTextDataType::GetValue() const { return m_value; }
void ShortTextDataType::SetValue(const std::string& value) { m_value = value; }

// Registers this type's factory under its type string; pair it with StaticShutdown.
void ShortTextDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::SHORT_TEXT_TYPE_STRING); }

void ShortTextDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- LongTextDataType

TypedDataValueFactory<LongTextDataType>* LongTextDataType::s_factory = nullptr;

LongTextDataType::LongTextDataType() = default;
LongTextDataType::~LongTextDataType() = default;

LongTextDataType::LongTextDataType(const XmlNode<char>* node)
{
    // Read the same way as short text; the two types differ only in node name and type string.
    LoadCommonAttributes(node);
    MessageReader(node).OwnText(&m_value);
}

SmartPtr<LongTextDataType> LongTextDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<LongTextDataType>(node);
}

void LongTextDataType::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText(m_value); }
std::string LongTextDataType::GetNodeName() const { return "LongTextDataValue"; }
std::string LongTextDataType::GetTypeString() const { return AttributeTypes::LONG_TEXT_TYPE_STRING; }

LongTextDataType& LongTextDataType::operator=(const LongTextDataType& other)
{
    IDataValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

std::string LongTextDataType::GetValue() const { return m_value; }
void LongTextDataType::SetValue(const std::string& value) { m_value = value; }

void LongTextDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::LONG_TEXT_TYPE_STRING); }

void LongTextDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- DateTimeDataType

TypedDataValueFactory<DateTimeDataType>* DateTimeDataType::s_factory = nullptr;

DateTimeDataType::DateTimeDataType() = default;
DateTimeDataType::~DateTimeDataType() = default;

DateTimeDataType::DateTimeDataType(const XmlNode<char>* node)
{
    LoadCommonAttributes(node);
    // The date and time stay as the text found in the element; nothing here parses or checks them.
    MessageReader(node).OwnText(&m_value);
}

SmartPtr<DateTimeDataType> DateTimeDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<DateTimeDataType>(node);
}

void DateTimeDataType::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).OwnText(m_value); }
// The node name is "DateDataValue", so it does not follow the class name.
std::string DateTimeDataType::GetNodeName() const { return "DateDataValue"; }
std::string DateTimeDataType::GetTypeString() const { return AttributeTypes::DATE_TIME_TYPE_STRING; }

DateTimeDataType& DateTimeDataType::operator=(const DateTimeDataType& other)
{
    IDataValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

// Returns a reference that stays valid while the object lives and until the next SetValue.
const std::string& DateTimeDataType::GetValue() const { return m_value; }
void DateTimeDataType::SetValue(const std::string& value) { m_value = value; }

void DateTimeDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::DATE_TIME_TYPE_STRING); }

void DateTimeDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- HyperlinkDataType::HyperlinkDisplay

namespace {

// Only these three texts map to display modes.
const EnumText<HyperlinkDataType::HyperlinkDisplay::eHyperlinkDisplay> kHyperlinkDisplayTexts[] = {
    {HyperlinkDataType::HyperlinkDisplay::New, "New"},
    {HyperlinkDataType::HyperlinkDisplay::Top, "Top"},
    {HyperlinkDataType::HyperlinkDisplay::Content, "Content"},
};

// Filled at start-up and read without a lock afterwards; both directions
// answer from it, so before start-up neither knows any text.
EnumTextMap<HyperlinkDataType::HyperlinkDisplay::eHyperlinkDisplay> s_hyperlinkDisplays;

}  // namespace

// Must run before any hyperlink is parsed or written; otherwise every display text reads as New
// and every mode writes as an empty string.
void HyperlinkDataType::HyperlinkDisplay::StaticInit() { s_hyperlinkDisplays.StaticInit(kHyperlinkDisplayTexts); }

HyperlinkDataType::HyperlinkDisplay::eHyperlinkDisplay HyperlinkDataType::HyperlinkDisplay::FromString(
    const std::string& text)
{
    // Text not in the map gives New.
    return s_hyperlinkDisplays.FromString(text, New);
}

std::string HyperlinkDataType::HyperlinkDisplay::ToString(eHyperlinkDisplay value)
{
    // A value not in the map gives an empty string.
    return s_hyperlinkDisplays.ToString(value, std::string());
}

// ---- HyperlinkDataType

TypedDataValueFactory<HyperlinkDataType>* HyperlinkDataType::s_factory = nullptr;

HyperlinkDataType::HyperlinkDataType() = default;
HyperlinkDataType::~HyperlinkDataType() = default;

HyperlinkDataType::HyperlinkDataType(const XmlNode<char>* node)
{
    LoadCommonAttributes(node);
    // The display attribute goes through FromString, so unknown text becomes New; the value and
    // description come from the Value and Description children.
    MessageReader(node)
        .AttrEnum("display", &m_display, HyperlinkDisplay::FromString)
        .Text("Value", &m_value)
        .Text("Description", &m_description);
}

SmartPtr<HyperlinkDataType> HyperlinkDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<HyperlinkDataType>(node);
}

void HyperlinkDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // Names are written with the "hbt:" prefix, which the reader does not use, and the display
    // mode is converted back through ToString.
    MessageWriter(element)
        .AttrEnum("hbt:display", m_display, HyperlinkDisplay::ToString)
        .Text("hbt:Value", m_value)
        .Text("hbt:Description", m_description);
}

std::string HyperlinkDataType::GetNodeName() const { return "HyperlinkDataValue"; }
std::string HyperlinkDataType::GetTypeString() const { return AttributeTypes::HYPERLINK_TYPE_STRING; }

HyperlinkDataType& HyperlinkDataType::operator=(const HyperlinkDataType& other)
{
    IDataValue::operator=(other);
    m_value = other.m_value;
    m_description = other.m_description;
    m_display = other.m_display;
    return *this;
}

std::string HyperlinkDataType::GetValue() const { return m_value; }
void HyperlinkDataType::SetValue(const std::string& value) { m_value = value; }
std::string HyperlinkDataType::GetDescription() const { return m_description; }
// Takes the text by value and moves it in, so a caller passing a temporary avoids a second copy.
void HyperlinkDataType::SetDescription(std::string description) { m_description = std::move(description); }
HyperlinkDataType::HyperlinkDisplay::eHyperlinkDisplay HyperlinkDataType::GetDisplay() const { return m_display; }
void HyperlinkDataType::SetDisplay(HyperlinkDisplay::eHyperlinkDisplay display) { m_display = display; }

void HyperlinkDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::HYPERLINK_TYPE_STRING); }

void HyperlinkDataType::StaticShutdown() { StopRegistry(s_factory); }
