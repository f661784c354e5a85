/*
 * Implements the logical (boolean) and discrete (named-choice) value types and the DiscreteValue
 * items that a discrete value holds. LogicalDataType reads the common value attributes, turns the
 * node's own text into a bool with ConvertTo, and writes it back as "true" or "false".
 * DiscreteDataType reads its common attributes and then one DiscreteValue per Discrete child, each
 * holding its own text and an order attribute. It writes those children back with an hbt: prefix.
 * Both value types start their typed factory under their type string in StaticInit and stop it in
 * StaticShutdown.
 */
#include "KXLogicalValues.h"

#include "KXValueRegistration.h"
#include "hvxMessage.h"

// ---- LogicalDataType

TypedDataValueFactory<LogicalDataType>* LogicalDataType::s_factory = nullptr;

LogicalDataType::LogicalDataType() = default;
LogicalDataType::~LogicalDataType() = default;

LogicalDataType::LogicalDataType(const XmlNode<char>* node)
{
    // A null node returns before any read, leaving the value false.
    if (!node)
        return;
    LoadCommonAttributes(node);
    // Read also when the value is marked not applicable: an empty text throws.
    std::string text;
    MessageReader(node).OwnText(&text);
    m_value = ConvertTo<bool, std::string>(text);
}

SmartPtr<LogicalDataType> LogicalDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<LogicalDataType>(node);
}

void LogicalDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // Only these two spellings are written, so any other text that ConvertTo accepted on reading
    // does not survive a round trip.
    MessageWriter(element).OwnText(m_value ? "true" : "false");
}

std::string LogicalDataType::GetNodeName() const { return "LogicalDataValue"; }
std::string LogicalDataType::GetTypeString() const { return AttributeTypes::LOGICAL_TYPE_STRING; }

LogicalDataType& LogicalDataType::operator=(const LogicalDataType& other)
{
    IDataValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

bool LogicalDataType::GetValue() const { return m_value; }
void LogicalDataType::SetValue(bool value) { m_value = value; }

// Registered under the same string that GetTypeString returns, so the two must stay equal.
void LogicalDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::LOGICAL_TYPE_STRING); }

void LogicalDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- DiscreteValue

DiscreteValue::DiscreteValue() = default;
DiscreteValue::~DiscreteValue() = default;

DiscreteValue::DiscreteValue(const XmlNode<char>* node)
{
    if (!node)
        return;
    // The text and the order come from the same node; a null node leaves an empty text and an
    // order of 0.
    MessageReader(node).OwnText(&m_value).AttrInt("order", &m_order);
}

SmartPtr<DiscreteValue> DiscreteValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<DiscreteValue>(node);
}

void DiscreteValue::CreateXMLNode(XmlNode<char>* element) const
{
    // The order goes out as an attribute and the choice as the element's own text, the same layout
    // the constructor reads.
    MessageWriter(element).AttrInt("hbt:order", m_order).OwnText(m_value);
}

// Copies both fields only; the SmartPtrTarget_ts base part is left as it was.
DiscreteValue& DiscreteValue::operator=(const DiscreteValue& other)
{
    m_value = other.m_value;
    m_order = other.m_order;
    return *this;
}

std::string DiscreteValue::GetValue() const { return m_value; }
void DiscreteValue::SetValue(const std::string& value) { m_value = value; }
int DiscreteValue::GetOrder() const { return m_order; }
void DiscreteValue::SetOrder(int order) { m_order = order; }

// ---- DiscreteDataType

TypedDataValueFactory<DiscreteDataType>* DiscreteDataType::s_factory = nullptr;

DiscreteDataType::DiscreteDataType() = default;
DiscreteDataType::~DiscreteDataType() = default;

DiscreteDataType::DiscreteDataType(const XmlNode<char>* node)
{
    // Common value attributes are read before the Discrete children.
    LoadCommonAttributes(node);
    MessageReader(node).Items("Discrete", &m_discreteValues);
}

SmartPtr<DiscreteDataType> DiscreteDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<DiscreteDataType>(node);
}

void DiscreteDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // Only the Discrete children are written; the common attributes read by the constructor have
    // no counterpart here.
    MessageWriter(element).Items("hbt:Discrete", m_discreteValues);
}

std::string DiscreteDataType::GetNodeName() const { return "DiscreteDataValue"; }
std::string DiscreteDataType::GetTypeString() const { return AttributeTypes::DISCRETE_TYPE_STRING; }

DiscreteDataType& DiscreteDataType::operator=(const DiscreteDataType& other)
{
    IDataValue::operator=(other);
    m_discreteValues = other.m_discreteValues;
    return *this;
}

// Returns the stored vector itself, so values pushed through it skip AddDiscreteValue's null
// check.
std::vector<SmartPtr<DiscreteValue>>& DiscreteDataType::AccessDiscreteValues() { return m_discreteValues; }

void DiscreteDataType::AddDiscreteValue(const SmartPtr<DiscreteValue>& value)
{
    if (value)
        m_discreteValues.push_back(value);
}

void DiscreteDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::DISCRETE_TYPE_STRING); }

void DiscreteDataType::StaticShutdown() { StopRegistry(s_factory); }
