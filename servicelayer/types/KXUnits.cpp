/*
 * Implements three message values about units: two contexts that say how returned values are
 * converted, and one description of a unit by name and symbol. Each is read from a received
 * element by its private node constructor, which MessageFactory reaches through CreateOne, and
 * written back by CreateXMLNode into an element the caller has made. Read names carry no prefix,
 * while written names carry "hbt:", the prefix that XMLUtilites::CreateSOAPHeader binds to the
 * base-types namespace on the envelope. The two contexts keep absoluteUnits as a value plus a
 * separate flag that tells whether it was ever given.
 */
#include "KXUnits.h"

#include "hvxMessage.h"

// ---- UnitConversionContext

UnitConversionContext::UnitConversionContext() = default;
UnitConversionContext::~UnitConversionContext() = default;

UnitConversionContext::UnitConversionContext(const XmlNode<char>* node)
{
    // Optional receives both the value pointer and its flag pointer, so absoluteUnits and
    // m_absoluteUnitsSet are filled by one call.
    MessageReader(node)
        .Text("unitSystem", &m_unitSystem)
        .Text("currency", &m_currency)
        .Optional("absoluteUnits", &m_absoluteUnits, &m_absoluteUnitsSet);
}

SmartPtr<UnitConversionContext> UnitConversionContext::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<UnitConversionContext>(node);
}

void UnitConversionContext::CreateXMLNode(XmlNode<char>* element) const
{
    // Fields are written in the same order they are read: system, then currency, then
    // absoluteUnits, which is handed over together with its flag rather than alone.
    MessageWriter(element)
        .TextIfAny("hbt:unitSystem", m_unitSystem)
        .TextIfAny("hbt:currency", m_currency)
        .Optional("hbt:absoluteUnits", m_absoluteUnits, m_absoluteUnitsSet);
}

UnitConversionContext& UnitConversionContext::operator=(const UnitConversionContext& other)
{
    m_unitSystem = other.m_unitSystem;
    m_currency = other.m_currency;
    m_absoluteUnits = other.m_absoluteUnits;
    // The flag is copied along with the value; otherwise a copy could report IsAbsoluteUnitsSet
    // from its own earlier state while holding the other object's value.
    m_absoluteUnitsSet = other.m_absoluteUnitsSet;
    return *this;
}

const std::string& UnitConversionContext::GetUnitSystem() const { return m_unitSystem; }
void UnitConversionContext::SetUnitSystem(const std::string& unitSystem) { m_unitSystem = unitSystem; }
const std::string& UnitConversionContext::GetCurrency() const { return m_currency; }
void UnitConversionContext::SetCurrency(const std::string& currency) { m_currency = currency; }
bool UnitConversionContext::GetAbsoluteUnits() const { return m_absoluteUnits; }
bool UnitConversionContext::IsAbsoluteUnitsSet() const { return m_absoluteUnitsSet; }
void UnitConversionContext::SetAbsoluteUnits(bool absoluteUnits)
{
    m_absoluteUnits = absoluteUnits;
    // Any explicit set, even to false, marks the value as given. The flag has no setter of its
    // own, so once set it is cleared only by assigning from an object whose flag is unset.
    m_absoluteUnitsSet = true;
}

// ---- SpecificUnitConversionContext

SpecificUnitConversionContext::SpecificUnitConversionContext() = default;
SpecificUnitConversionContext::~SpecificUnitConversionContext() = default;

SpecificUnitConversionContext::SpecificUnitConversionContext(const XmlNode<char>* node)
{
    // Same layout as UnitConversionContext, with unitSymbol in place of unitSystem.
    MessageReader(node)
        .Text("unitSymbol", &m_unitSymbol)
        .Text("currency", &m_currency)
        .Optional("absoluteUnits", &m_absoluteUnits, &m_absoluteUnitsSet);
}

SmartPtr<SpecificUnitConversionContext> SpecificUnitConversionContext::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<SpecificUnitConversionContext>(node);
}

void SpecificUnitConversionContext::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element)
        .TextIfAny("hbt:unitSymbol", m_unitSymbol)
        .TextIfAny("hbt:currency", m_currency)
        .Optional("hbt:absoluteUnits", m_absoluteUnits, m_absoluteUnitsSet);
}

SpecificUnitConversionContext& SpecificUnitConversionContext::operator=(const SpecificUnitConversionContext& other)
{
    m_unitSymbol = other.m_unitSymbol;
    m_currency = other.m_currency;
    m_absoluteUnits = other.m_absoluteUnits;
    m_absoluteUnitsSet = other.m_absoluteUnitsSet;
    return *this;
}

const std::string& SpecificUnitConversionContext::GetUnitSymbol() const { return m_unitSymbol; }
void SpecificUnitConversionContext::SetUnitSymbol(const std::string& unitSymbol) { m_unitSymbol = unitSymbol; }
const std::string& SpecificUnitConversionContext::GetCurrency() const { return m_currency; }
void SpecificUnitConversionContext::SetCurrency(const std::string& currency) { m_currency = currency; }
bool SpecificUnitConversionContext::GetAbsoluteUnits() const { return m_absoluteUnits; }
bool SpecificUnitConversionContext::IsAbsoluteUnitsSet() const { return m_absoluteUnitsSet; }
void SpecificUnitConversionContext::SetAbsoluteUnits(bool absoluteUnits)
{
    m_absoluteUnits = absoluteUnits;
    m_absoluteUnitsSet = true;
}

// ---- UnitInformation

UnitInformation::UnitInformation() = default;
UnitInformation::~UnitInformation() = default;

UnitInformation::UnitInformation(const XmlNode<char>* node)
{
    // These names start with a capital letter, unlike the camel-case names of the two contexts,
    // and the writer below must keep the same spelling for a round trip.
    MessageReader(node).Text("UnitName", &m_unitName).Text("UnitSymbol", &m_unitSymbol);
}

SmartPtr<UnitInformation> UnitInformation::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<UnitInformation>(node);
}

void UnitInformation::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).TextIfAny("hbt:UnitName", m_unitName).TextIfAny("hbt:UnitSymbol", m_unitSymbol);
}

UnitInformation& UnitInformation::operator=(const UnitInformation& other)
{
    m_unitName = other.m_unitName;
    m_unitSymbol = other.m_unitSymbol;
    return *this;
}

// Both getters return copies, where the two contexts return references.
std::string UnitInformation::GetUnitName() const { return m_unitName; }
void UnitInformation::SetUnitName(const std::string& unitName) { m_unitName = unitName; }
std::string UnitInformation::GetUnitSymbol() const { return m_unitSymbol; }
void UnitInformation::SetUnitSymbol(const std::string& unitSymbol) { m_unitSymbol = unitSymbol; }
