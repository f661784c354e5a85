/*
 * Implements the parameter types used by point values. ParameterInformation describes one
 * parameter, Parameters lists them, ParameterValue holds one numeric or discrete value,
 * ParameterReferenceAndValue ties a reference to a value, and ParameterReferencesAndValues lists
 * those pairs. Each type reads itself from an XML node through a constructor that CreateOne
 * reaches via MessageFactory, and writes itself under "hbt:" names with CreateXMLNode; the lists
 * hand their children to the Items helpers. ParameterValue is the only type that makes a choice:
 * its type decides which value member is read, written and reported, and its text form is mapped
 * through a two-row table.
 */
#include "KXParameters.h"

#include <stdexcept>

#include "hvxMessage.h"

namespace {

// Maps each enum value to the exact text that TypeFromString accepts and TypeAsString returns; a
// new type needs a row here.
const EnumText<ParameterValue::eParameterValueType> kParameterValueTypeTexts[] = {
    {ParameterValue::Numeric, "Numeric"},
    {ParameterValue::Discrete, "Discrete"},
};

}  // namespace

// ---- ParameterInformation

ParameterInformation::ParameterInformation()
    : m_parameterReference(new ParameterReference()), m_unit(new UnitInformation())
{
}
ParameterInformation::~ParameterInformation() = default;

// Unlike the default constructor, this one does not allocate the reference and the unit; they come
// from the "ParameterReference" and "Unit" children as the reader sets them.
ParameterInformation::ParameterInformation(const XmlNode<char>* node)
{
    MessageReader(node)
        .EagerObject("ParameterReference", &m_parameterReference)
        .Text("Name", &m_name)
        .EagerObject("Unit", &m_unit);
}

SmartPtr<ParameterInformation> ParameterInformation::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterInformation>(node);
}

void ParameterInformation::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .Object("hbt:ParameterReference", m_parameterReference)
        .TextIfAny("hbt:Name", m_name)
        .Object("hbt:Unit", m_unit);
}

ParameterInformation& ParameterInformation::operator=(const ParameterInformation& other)
{
    m_parameterReference = other.m_parameterReference;
    m_name = other.m_name;
    m_unit = other.m_unit;
    return *this;
}

std::string ParameterInformation::GetName() const { return m_name; }
void ParameterInformation::SetName(const std::string& name) { m_name = name; }
SmartPtr<ParameterReference> ParameterInformation::GetParameterReference() const { return m_parameterReference; }
void ParameterInformation::SetParameterReference(const SmartPtr<ParameterReference>& parameterReference)
{
    m_parameterReference = parameterReference;
}
SmartPtr<UnitInformation> ParameterInformation::GetUnit() const { return m_unit; }
void ParameterInformation::SetUnit(const SmartPtr<UnitInformation>& unit) { m_unit = unit; }

// ---- Parameters

Parameters::Parameters() = default;
Parameters::~Parameters() = default;

Parameters::Parameters(const XmlNode<char>* node)
{
    MessageReader(node).Items("Parameter", &m_parameters);
}

SmartPtr<Parameters> Parameters::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<Parameters>(node);
}

void Parameters::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Items("hbt:Parameter", m_parameters);
}

Parameters& Parameters::operator=(const Parameters& other)
{
    m_parameters = other.m_parameters;
    return *this;
}

// Returns the stored vector by reference, so edits made through it bypass the null check in
// AddParameter.
std::vector<SmartPtr<ParameterInformation>>& Parameters::AccessParameters() { return m_parameters; }

void Parameters::AddParameter(SmartPtr<ParameterInformation> parameter)
{
    if (parameter)
        m_parameters.push_back(parameter);
}

// ---- ParameterValue

ParameterValue::ParameterValue() = default;
ParameterValue::~ParameterValue() = default;

// Unless the "type" attribute contains "Numeric", m_type keeps its Discrete default. So
// "hbt:DiscreteParameterValue", an unknown word or a missing attribute all read "Value" as text,
// while "hbt:NumericParameterValue", the form CreateXMLNode writes, reads "Value" as a double.
ParameterValue::ParameterValue(const XmlNode<char>* node)
{
    MessageReader r(node);
    std::string type;
    r.AttrText("type", &type);
    // The subtype marker is matched by its word, so any prefix is accepted.
    if (type.find("Numeric") != std::string::npos)
        m_type = Numeric;
    if (m_type == Numeric)
        r.Double("Value", &m_numericValue);
    else
        r.Text("Value", &m_discreteValue);
}

SmartPtr<ParameterValue> ParameterValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterValue>(node);
}

void ParameterValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // Only the member chosen by m_type is written; the other value is kept in the object but left
    // out of the XML.
    if (m_type == Numeric)
        w.AttrText("xsi:type", "hbt:NumericParameterValue").Double("hbt:Value", m_numericValue);
    else
        w.AttrText("xsi:type", "hbt:DiscreteParameterValue").Text("hbt:Value", m_discreteValue);
}

ParameterValue& ParameterValue::operator=(const ParameterValue& other)
{
    // Both value members are copied whatever the type, so switching the type on the copy later
    // still finds the other value.
    m_type = other.m_type;
    m_discreteValue = other.m_discreteValue;
    m_numericValue = other.m_numericValue;
    return *this;
}

// Setting a value also switches the type: SetValue_Numeric(2.5) on a discrete value makes it
// numeric, and the old text stays stored.
void ParameterValue::SetValue_Numeric(double value)
{
    m_numericValue = value;
    m_type = Numeric;
}
double ParameterValue::GetValue_Numeric() const { return m_numericValue; }
void ParameterValue::SetValue_Discrete(const std::string& value)
{
    m_discreteValue = value;
    m_type = Discrete;
}
std::string ParameterValue::GetValue_Discrete() const { return m_discreteValue; }
ParameterValue::eParameterValueType ParameterValue::eGetType() const { return m_type; }
std::string ParameterValue::GetType() const { return TypeAsString(); }
void ParameterValue::SetType(const std::string& type) { m_type = TypeFromString(type); }
// Passes "Unknown" to EnumToText as the text for a value that is not in the table.
std::string ParameterValue::TypeAsString() const { return EnumToText(kParameterValueTypeTexts, m_type, "Unknown"); }

// Matches exactly and case-sensitively against the table: "Discrete" gives Discrete, while
// "discrete" or "hbt:NumericParameterValue" throws std::runtime_error and returns nothing.
ParameterValue::eParameterValueType ParameterValue::TypeFromString(const std::string& type)
{
    for (const auto& row : kParameterValueTypeTexts) {
        if (type == row.text)
            return row.value;
    }
    throw std::runtime_error("unknown parameter value type valid types are Numeric and Discrete");
}

// ---- ParameterReferenceAndValue

ParameterReferenceAndValue::ParameterReferenceAndValue()
    : m_parameterValue(new ParameterValue()), m_parameter(new ParameterReference())
{
}
ParameterReferenceAndValue::~ParameterReferenceAndValue() = default;

// The reference and the value come from the "Parameter" and "ParameterValue" children; the default
// constructor's allocations are not made here.
ParameterReferenceAndValue::ParameterReferenceAndValue(const XmlNode<char>* node)
{
    MessageReader(node).EagerObject("Parameter", &m_parameter).EagerObject("ParameterValue", &m_parameterValue);
}

SmartPtr<ParameterReferenceAndValue> ParameterReferenceAndValue::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterReferenceAndValue>(node);
}

void ParameterReferenceAndValue::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Object("hbt:Parameter", m_parameter).Object("hbt:ParameterValue", m_parameterValue);
}

ParameterReferenceAndValue& ParameterReferenceAndValue::operator=(const ParameterReferenceAndValue& other)
{
    m_parameterValue = other.m_parameterValue;
    m_parameter = other.m_parameter;
    return *this;
}

SmartPtr<ParameterReference> ParameterReferenceAndValue::GetParameter() const { return m_parameter; }
void ParameterReferenceAndValue::SetParameter(SmartPtr<ParameterReference> parameter) { m_parameter = parameter; }
SmartPtr<ParameterValue> ParameterReferenceAndValue::GetParameterValue() const { return m_parameterValue; }
void ParameterReferenceAndValue::SetParameterValue(SmartPtr<ParameterValue> parameterValue)
{
    m_parameterValue = parameterValue;
}

// ---- ParameterReferencesAndValues

ParameterReferencesAndValues::ParameterReferencesAndValues() = default;
ParameterReferencesAndValues::~ParameterReferencesAndValues() = default;

ParameterReferencesAndValues::ParameterReferencesAndValues(const XmlNode<char>* node)
{
    MessageReader(node).Items("ParameterWithValue", &m_parametersWithValues);
}

SmartPtr<ParameterReferencesAndValues> ParameterReferencesAndValues::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ParameterReferencesAndValues>(node);
}

void ParameterReferencesAndValues::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Items("hbt:ParameterWithValue", m_parametersWithValues);
}

ParameterReferencesAndValues& ParameterReferencesAndValues::operator=(const ParameterReferencesAndValues& other)
{
    m_parametersWithValues = other.m_parametersWithValues;
    return *this;
}

// Returns the stored vector by reference, so edits made through it bypass the null check in
// AddParameterWithValue.
std::vector<SmartPtr<ParameterReferenceAndValue>>& ParameterReferencesAndValues::AccessParameterWithValue()
{
    return m_parametersWithValues;
}

void ParameterReferencesAndValues::AddParameterWithValue(const SmartPtr<ParameterReferenceAndValue>& parameterWithValue)
{
    if (parameterWithValue)
        m_parametersWithValues.push_back(parameterWithValue);
}
