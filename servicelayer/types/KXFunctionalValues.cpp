/*
 * Implements single functional values and FloatFunctionalValues, the list of them used by a
 * gridded value. A point holds one Value and a range holds Low and High, both on top of a base
 * with constraints and an Estimated flag. Reading picks the subclass for each Value child by its
 * type attribute. Writing emits one hbt:Value child for each non-null entry and tags it with an
 * xsi:type built from GetNodeType. kPointNodeType and kRangeNodeType link the two directions.
 */
#include "KXFunctionalValues.h"

#include "hvxMessage.h"

namespace {

// Used both to recognise a read type by substring and to build xsi:type on write.
const char kPointNodeType[] = "FloatFunctionalPointValue";
// "Ranged", unlike the class name: the service's type name.
const char kRangeNodeType[] = "FloatFunctionalRangedValue";

}  // namespace

// ---- FloatFunctionalValue

FloatFunctionalValue::FloatFunctionalValue() : m_constraints(new Constraints()) {}
FloatFunctionalValue::~FloatFunctionalValue() = default;

// Derived node constructors run this on the same node before they read their own numbers.
FloatFunctionalValue::FloatFunctionalValue(const XmlNode<char>* node)
{
    MessageReader(node).EagerObject("Constraints", &m_constraints).Bool("Estimated", &m_estimated);
}

void FloatFunctionalValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // Constraints are written every time, followed by the Estimated flag; derived writers append
    // their numbers after these.
    w.ObjectAlways("hbt:Constraints", m_constraints);
    w.Bool("hbt:Estimated", m_estimated);
}

FloatFunctionalValue& FloatFunctionalValue::operator=(const FloatFunctionalValue& other)
{
    m_constraints = other.m_constraints;
    m_estimated = other.m_estimated;
    return *this;
}

SmartPtr<Constraints> FloatFunctionalValue::GetConstraints() const { return m_constraints; }
void FloatFunctionalValue::SetConstraints(const SmartPtr<Constraints>& constraints) { m_constraints = constraints; }
bool FloatFunctionalValue::GetEstimated() const { return m_estimated; }
void FloatFunctionalValue::SetEstimated(bool estimated) { m_estimated = estimated; }

// ---- FloatFunctionalPointValue

FloatFunctionalPointValue::FloatFunctionalPointValue() = default;
FloatFunctionalPointValue::~FloatFunctionalPointValue() = default;

FloatFunctionalPointValue::FloatFunctionalPointValue(const XmlNode<char>* node) : FloatFunctionalValue(node)
{
    // The Constraints and Estimated children were already read by the base constructor on the same
    // node.
    MessageReader(node).Double("Value", &m_value);
}

SmartPtr<FloatFunctionalPointValue> FloatFunctionalPointValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalPointValue>(node);
}

// FloatFunctionalValues::GetType reports this for a list whose first non-null entry is a point.
FloatFunctionalValue::eType FloatFunctionalPointValue::GetType() const { return PointValue; }
std::string FloatFunctionalPointValue::GetNodeType() const { return kPointNodeType; }

void FloatFunctionalPointValue::CreateXMLNode(XmlNode<char>* element) const
{
    FloatFunctionalValue::CreateXMLNode(element);
    // A fresh writer on the same element, so Value follows the base children.
    MessageWriter(element).Double("hbt:Value", m_value);
}

FloatFunctionalPointValue& FloatFunctionalPointValue::operator=(const FloatFunctionalPointValue& other)
{
    FloatFunctionalValue::operator=(other);
    m_value = other.m_value;
    return *this;
}

double FloatFunctionalPointValue::GetValue() const { return m_value; }
void FloatFunctionalPointValue::SetValue(double value) { m_value = value; }

// ---- FloatFunctionalRangeValue

FloatFunctionalRangeValue::FloatFunctionalRangeValue() = default;
FloatFunctionalRangeValue::~FloatFunctionalRangeValue() = default;

FloatFunctionalRangeValue::FloatFunctionalRangeValue(const XmlNode<char>* node) : FloatFunctionalValue(node)
{
    // Low is read before High, and the same order is used for writing.
    MessageReader(node).Double("Low", &m_lowValue).Double("High", &m_highValue);
}

SmartPtr<FloatFunctionalRangeValue> FloatFunctionalRangeValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalRangeValue>(node);
}

FloatFunctionalValue::eType FloatFunctionalRangeValue::GetType() const { return RangeValue; }
std::string FloatFunctionalRangeValue::GetNodeType() const { return kRangeNodeType; }

void FloatFunctionalRangeValue::CreateXMLNode(XmlNode<char>* element) const
{
    FloatFunctionalValue::CreateXMLNode(element);
    // The same element as the base writer, so the Low and High children follow Constraints and
    // Estimated.
    MessageWriter(element).Double("hbt:Low", m_lowValue).Double("hbt:High", m_highValue);
}

FloatFunctionalRangeValue& FloatFunctionalRangeValue::operator=(const FloatFunctionalRangeValue& other)
{
    FloatFunctionalValue::operator=(other);
    m_lowValue = other.m_lowValue;
    m_highValue = other.m_highValue;
    return *this;
}

double FloatFunctionalRangeValue::GetLowValue() const { return m_lowValue; }
void FloatFunctionalRangeValue::SetLowValue(double lowValue) { m_lowValue = lowValue; }
double FloatFunctionalRangeValue::GetHighValue() const { return m_highValue; }
void FloatFunctionalRangeValue::SetHighValue(double highValue) { m_highValue = highValue; }

// ---- FloatFunctionalValues

FloatFunctionalValues::FloatFunctionalValues() = default;
FloatFunctionalValues::~FloatFunctionalValues() = default;

FloatFunctionalValues::FloatFunctionalValues(const XmlNode<char>* node)
{
    MessageReader(node).ForEach("Value", [this](const MessageReader& item) {
        // Any prefix is accepted: the type is found by substring. A value
        // without a type holds neither name and is skipped.
        std::string type;
        item.AttrText("type", &type);
        // A type of "hbt:FloatFunctionalRangedValue" does not contain "FloatFunctionalPointValue"
        // but does contain kRangeNodeType, so it becomes a range value.
        if (type.find(kPointNodeType) != std::string::npos)
            m_values.push_back(FloatFunctionalPointValue::CreateOne(item.Node()));
        else if (type.find(kRangeNodeType) != std::string::npos)
            m_values.push_back(FloatFunctionalRangeValue::CreateOne(item.Node()));
    });
}

SmartPtr<FloatFunctionalValues> FloatFunctionalValues::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FloatFunctionalValues>(node);
}

void FloatFunctionalValues::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    for (const SmartPtr<FloatFunctionalValue>& value : m_values) {
        // Entries added through AccessValues can be null, so a null entry is skipped rather than
        // written as an empty Value.
        if (!value)
            continue;
        MessageWriter item = w.Child("hbt:Value");
        // The subclass writes its contents first, and the tag is set afterwards; for a range value
        // this gives xsi:type "hbt:FloatFunctionalRangedValue".
        value->CreateXMLNode(item.Element());
        item.AttrText("xsi:type", "hbt:" + value->GetNodeType());
    }
}

FloatFunctionalValues& FloatFunctionalValues::operator=(const FloatFunctionalValues& other)
{
    m_values = other.m_values;
    return *this;
}

// Returns the live vector, so callers can add entries without AddValue's null check.
std::vector<SmartPtr<FloatFunctionalValue>>& FloatFunctionalValues::AccessValues() { return m_values; }

void FloatFunctionalValues::AddValue(const SmartPtr<FloatFunctionalValue>& value)
{
    if (value)
        m_values.push_back(value);
}

// Reports the type of the first non-null entry only; later entries are not checked.
FloatFunctionalValue::eType FloatFunctionalValues::GetType() const
{
    for (const SmartPtr<FloatFunctionalValue>& value : m_values) {
        if (value)
            return value->GetType();
    }
    // An empty or all-null list gives the eType with the value 0, reached by a cast rather than by
    // name.
    return static_cast<FloatFunctionalValue::eType>(0);
}
