/*
 * Writes the bodies of the unit-browsing requests and turns their XML answers into units per
 * database, unit systems, currencies and unit conversions. Request types serialize their fields in
 * CreateXMLNode through MessageWriter. Answer types parse their node in the constructor through
 * MessageReader, and CreateOne reaches that constructor through MessageFactory. Two file-local
 * helpers carry the shared parsing rules: HasAttribute filters out elements that lack a required
 * attribute, and ReadConversion builds one Conversion from an element and a source symbol supplied
 * by its caller. Items lacking a required attribute are skipped, not reported, and each answer's
 * ServiceLayerResponse is left for the caller to set.
 */
#include "BrowseUnits.h"

#include <cstring>

#include "hvxMessage.h"

namespace {

// The && short-circuit returns false for an absent element, so Node() is only queried on a present
// one; name must be NUL-terminated because its length comes from strlen.
bool HasAttribute(const MessageReader& element, const char* name)
{
    return element && XmlFindAttribute(element.Node(), name, std::strlen(name));
}

// A "Conversion" element: factor 1.0 and offset 0.0 unless it gives them.
UnitConversion::Conversion ReadConversion(const MessageReader& element, const std::string& sourceSymbol)
{
    UnitConversion::Conversion conversion;
    // The source symbol comes from the caller rather than this element: UnitConversion reads it
    // from the Conversion element itself, GetUnitConversionsResponse from the enclosing
    // sourceUnit.
    conversion.sourceSymbol = sourceSymbol;
    // Example: with sourceSymbol "m", targetSymbol "km" and a Factor of 0.001 given, the result is
    // m, km, 0.001 and 0.0, the offset keeping its default.
    element.AttrText("targetSymbol", &conversion.targetSymbol)
        .Double("Factor", &conversion.factor)
        .Double("Offset", &conversion.offset);
    return conversion;
}

}  // namespace

// ---------------------------------------------------------------- GetUnits

GetUnits::GetUnits() = default;
GetUnits::~GetUnits() = default;

GetUnits& GetUnits::operator=(const GetUnits& other)
{
    m_dbKey = other.m_dbKey;
    return *this;
}

void GetUnits::CreateXMLNode(XmlNode<char>* element) const { MessageWriter(element).Text("brow:dbKey", m_dbKey); }

std::string GetUnits::GetDBKey() const { return m_dbKey; }
void GetUnits::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }

// ---------------------------------------------------------------- GetUnitsResponse

GetUnitsResponse::GetUnitsResponse() = default;

// Walks Databases/Database; for each database, the "dbKey" child picks the map entry and the
// "Units" child supplies its unit list.
GetUnitsResponse::GetUnitsResponse(const XmlNode<char>* node)
{
    MessageReader(node).Child("Databases").ForEach("Database", [this](const MessageReader& database) {
        const MessageReader key = database.Child("dbKey");
        // A database without a "dbKey" child is dropped entirely, units included.
        if (!key)
            return;
        std::string dbKey;
        key.OwnText(&dbKey);
        // operator[] creates an empty list the first time a key appears, so a database with a key
        // but no valid units still shows up with an empty list, and a repeated key reuses the
        // existing list; the reference stays valid while the inner loop appends, because std::map
        // never moves its elements.
        std::vector<UnitSymbol>& units = m_units[dbKey];
        database.Child("Units").ForEach("Unit", [&units](const MessageReader& unit) {
            // Both attributes are required, and a unit missing either is skipped. Example: a
            // database "A" with three Unit elements, one lacking hasCurrency, ends with two
            // entries under "A".
            if (!HasAttribute(unit, "symbol") || !HasAttribute(unit, "hasCurrency"))
                return;
            UnitSymbol symbol;
            unit.AttrText("symbol", &symbol.symbol).AttrBool("hasCurrency", &symbol.hasCurrency);
            units.push_back(symbol);
        });
    });
}

GetUnitsResponse::~GetUnitsResponse() = default;

SmartPtr<GetUnitsResponse> GetUnitsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetUnitsResponse>(node);
}

// Copies the map and the outcome together.
GetUnitsResponse& GetUnitsResponse::operator=(const GetUnitsResponse& other)
{
    m_units = other.m_units;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

// Keys iterate in std::map's string order, not in their order in the answer.
const std::map<std::string, std::vector<GetUnitsResponse::UnitSymbol>>& GetUnitsResponse::AccessUnits() const
{
    return m_units;
}
SmartPtr<ServiceLayerResponse> GetUnitsResponse::GetServiceLayerResponse() const { return m_serviceLayerResponse; }
void GetUnitsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetUnitSystems

GetUnitSystems::GetUnitSystems() = default;
GetUnitSystems::~GetUnitSystems() = default;

GetUnitSystems& GetUnitSystems::operator=(const GetUnitSystems& other)
{
    m_dbKey = other.m_dbKey;
    m_excludeCurrencies = other.m_excludeCurrencies;
    return *this;
}

// Both elements are always written, and excludeCurrencies is sent as false unless
// SetExcludeCurrencies(true) was called.
void GetUnitSystems::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter(element).Text("brow:dbKey", m_dbKey).Bool("brow:excludeCurrencies", m_excludeCurrencies);
}

std::string GetUnitSystems::GetDBKey() const { return m_dbKey; }
void GetUnitSystems::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
bool GetUnitSystems::GetExcludeCurrencies() const { return m_excludeCurrencies; }
void GetUnitSystems::SetExcludeCurrencies(bool excludeCurrencies) { m_excludeCurrencies = excludeCurrencies; }

// ---------------------------------------------------------------- CurrencyDetail

CurrencyDetail::CurrencyDetail() = default;

// Reads the three fields in one chain from a currency node; items of both GetUnitSystemsResponse
// and GetCurrenciesResponse are built this way.
CurrencyDetail::CurrencyDetail(const XmlNode<char>* node)
{
    MessageReader(node).Text("code", &m_code).Text("name", &m_name).Double("factor", &m_factor);
}

CurrencyDetail::~CurrencyDetail() = default;

SmartPtr<CurrencyDetail> CurrencyDetail::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<CurrencyDetail>(node);
}

CurrencyDetail& CurrencyDetail::operator=(const CurrencyDetail& other)
{
    m_code = other.m_code;
    m_name = other.m_name;
    m_factor = other.m_factor;
    return *this;
}

const std::string& CurrencyDetail::GetCode() const { return m_code; }
const std::string& CurrencyDetail::GetName() const { return m_name; }
double CurrencyDetail::GetFactor() const { return m_factor; }

// ---------------------------------------------------------------- GetUnitSystemsResponse

GetUnitSystemsResponse::GetUnitSystemsResponse() = default;

// Unit systems are kept as plain strings from "unitSystem" texts under "unitSystems"; currencies
// become CurrencyDetail objects from "currency" items under "currencies".
GetUnitSystemsResponse::GetUnitSystemsResponse(const XmlNode<char>* node)
{
    MessageReader(node)
        .Text("dbKey", &m_dbKey)
        .TextList("unitSystems", "unitSystem", &m_unitSystems)
        .List("currencies", "currency", &m_currencies);
}

GetUnitSystemsResponse::~GetUnitSystemsResponse() = default;

SmartPtr<GetUnitSystemsResponse> GetUnitSystemsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetUnitSystemsResponse>(node);
}

GetUnitSystemsResponse& GetUnitSystemsResponse::operator=(const GetUnitSystemsResponse& other)
{
    m_dbKey = other.m_dbKey;
    m_unitSystems = other.m_unitSystems;
    m_currencies = other.m_currencies;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

const std::string& GetUnitSystemsResponse::GetDBKey() const { return m_dbKey; }
const std::vector<std::string>& GetUnitSystemsResponse::AccessUnitSystems() const { return m_unitSystems; }
const std::vector<SmartPtr<CurrencyDetail>>& GetUnitSystemsResponse::AccessCurrencies() const
{
    return m_currencies;
}
SmartPtr<ServiceLayerResponse> GetUnitSystemsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetUnitSystemsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetCurrenciesResponse

GetCurrenciesResponse::GetCurrenciesResponse() = default;

// The currencies stand directly under the answer element, without a container.
GetCurrenciesResponse::GetCurrenciesResponse(const XmlNode<char>* node)
{
    // Each "currency" child becomes a CurrencyDetail, as in GetUnitSystemsResponse, where the same
    // items sit inside a "currencies" wrapper instead.
    MessageReader(node).Items("currency", &m_currencies);
}

GetCurrenciesResponse::~GetCurrenciesResponse() = default;

SmartPtr<GetCurrenciesResponse> GetCurrenciesResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetCurrenciesResponse>(node);
}

GetCurrenciesResponse& GetCurrenciesResponse::operator=(const GetCurrenciesResponse& other)
{
    m_currencies = other.m_currencies;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

const std::vector<SmartPtr<CurrencyDetail>>& GetCurrenciesResponse::AccessCurrencies() const { return m_currencies; }
SmartPtr<ServiceLayerResponse> GetCurrenciesResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetCurrenciesResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}

// ---------------------------------------------------------------- GetUnitConversions

GetUnitConversions::GetUnitConversions() = default;
GetUnitConversions::~GetUnitConversions() = default;

GetUnitConversions& GetUnitConversions::operator=(const GetUnitConversions& other)
{
    m_dbKey = other.m_dbKey;
    m_sourceCurrency = other.m_sourceCurrency;
    m_unitConversionContexts = other.m_unitConversionContexts;
    m_targetCurrency = other.m_targetCurrency;
    m_unitSymbols = other.m_unitSymbols;
    return *this;
}

// The source currency travels inside the contexts' container, the target
// currency inside the source units' container.
void GetUnitConversions::CreateXMLNode(XmlNode<char>* element) const
{
    // The key is written unconditionally, the two containers only when they would hold something.
    MessageWriter w(element);
    w.Text("brow:dbKey", m_dbKey);
    // The wrapper appears if either the source currency or at least one context is set. Example:
    // source currency "EUR" with no contexts still writes the wrapper for the currency, while both
    // empty writes nothing.
    if (!m_sourceCurrency.empty() || !m_unitConversionContexts.empty()) {
        w.Child("brow:unitConversionContexts")
            .TextIfAny("brow:sourceCurrency", m_sourceCurrency)
            .Items("brow:unitConversionContext", m_unitConversionContexts);
    }
    // The same rule applies to the units' wrapper: a target currency alone, or any unit symbol, is
    // enough to write it.
    if (!m_targetCurrency.empty() || !m_unitSymbols.empty()) {
        w.Child("brow:sourceUnits")
            .TextIfAny("brow:targetCurrency", m_targetCurrency)
            .TextItems("brow:unitSymbol", m_unitSymbols);
    }
}

const std::string& GetUnitConversions::GetDBKey() const { return m_dbKey; }
void GetUnitConversions::SetDBKey(const std::string& dbKey) { m_dbKey = dbKey; }
const std::string& GetUnitConversions::GetSourceCurrency() const { return m_sourceCurrency; }
void GetUnitConversions::SetSourceCurrency(const std::string& sourceCurrency) { m_sourceCurrency = sourceCurrency; }
const std::vector<SmartPtr<UnitConversionContext>>& GetUnitConversions::GetUnitConversionContexts()
{
    return m_unitConversionContexts;
}
void GetUnitConversions::SetUnitConversionContexts(const std::vector<SmartPtr<UnitConversionContext>>& contexts)
{
    m_unitConversionContexts = contexts;
}
// Appends, so contexts are written in the order added.
void GetUnitConversions::AddUnitConversionContext(SmartPtr<UnitConversionContext> context)
{
    m_unitConversionContexts.push_back(context);
}
const std::string& GetUnitConversions::GetTargetCurrency() const { return m_targetCurrency; }
void GetUnitConversions::SetTargetCurrency(const std::string& targetCurrency) { m_targetCurrency = targetCurrency; }
const std::vector<std::string>& GetUnitConversions::AccessUnitSymbols() const { return m_unitSymbols; }
void GetUnitConversions::SetUnitSymbols(const std::vector<std::string>& unitSymbols) { m_unitSymbols = unitSymbols; }
void GetUnitConversions::AddUnitSymbol(const std::string& unitSymbol) { m_unitSymbols.push_back(unitSymbol); }

// ---------------------------------------------------------------- UnitConversion

UnitConversion::UnitConversion() = default;

UnitConversion::UnitConversion(const XmlNode<char>* node)
{
    MessageReader r(node);
    // The unit system of this block comes from its "UnitConversionContext" child.
    r.Object("UnitConversionContext", &m_unitSystem);
    r.Child("Conversions").ForEach("Conversion", [this](const MessageReader& conversion) {
        // Each Conversion must name both symbols; one missing either is skipped rather than stored
        // with an empty symbol.
        if (!HasAttribute(conversion, "targetSymbol") || !HasAttribute(conversion, "sourceSymbol"))
            return;
        std::string sourceSymbol;
        // Read here because ReadConversion takes the source symbol from its caller; in this answer
        // it sits on the same element as targetSymbol.
        conversion.AttrText("sourceSymbol", &sourceSymbol);
        m_conversions.push_back(ReadConversion(conversion, sourceSymbol));
    });
}

UnitConversion::~UnitConversion() = default;

SmartPtr<UnitConversion> UnitConversion::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<UnitConversion>(node);
}

UnitConversion& UnitConversion::operator=(const UnitConversion& other)
{
    m_unitSystem = other.m_unitSystem;
    m_conversions = other.m_conversions;
    return *this;
}

SmartPtr<UnitConversionContext> UnitConversion::GetUnitSystem() const { return m_unitSystem; }
const std::vector<UnitConversion::Conversion>& UnitConversion::AccessConversions() const { return m_conversions; }

// ---------------------------------------------------------------- GetUnitConversionsResponse

GetUnitConversionsResponse::GetUnitConversionsResponse() = default;

GetUnitConversionsResponse::GetUnitConversionsResponse(const XmlNode<char>* node)
{
    MessageReader r(node);
    // Per-system conversions come from "unitConversionContext" items, each parsed as a
    // UnitConversion.
    r.Text("dbKey", &m_dbKey).List("unitConversionContexts", "unitConversionContext", &m_conversions);
    // Flattens every sourceUnit into m_sourceUnits: each Conversion child that has a targetSymbol
    // becomes one entry carrying the parent's sourceSymbol.
    r.Child("sourceUnits").ForEach("sourceUnit", [this](const MessageReader& sourceUnit) {
        // A sourceUnit without sourceSymbol is skipped together with all its conversions.
        if (!HasAttribute(sourceUnit, "sourceSymbol"))
            return;
        std::string sourceSymbol;
        sourceUnit.AttrText("sourceSymbol", &sourceSymbol);
        // Example: a sourceUnit "m" whose Conversion children target "km" and "cm", plus a third
        // lacking targetSymbol, adds two entries, both with source "m".
        sourceUnit.ForEach("Conversion", [this, &sourceSymbol](const MessageReader& conversion) {
            if (HasAttribute(conversion, "targetSymbol"))
                m_sourceUnits.push_back(ReadConversion(conversion, sourceSymbol));
        });
    });
}

GetUnitConversionsResponse::~GetUnitConversionsResponse() = default;

SmartPtr<GetUnitConversionsResponse> GetUnitConversionsResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<GetUnitConversionsResponse>(node);
}

GetUnitConversionsResponse& GetUnitConversionsResponse::operator=(const GetUnitConversionsResponse& other)
{
    m_dbKey = other.m_dbKey;
    m_conversions = other.m_conversions;
    m_sourceUnits = other.m_sourceUnits;
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    return *this;
}

const std::string& GetUnitConversionsResponse::GetDBKey() const { return m_dbKey; }
const std::vector<SmartPtr<UnitConversion>>& GetUnitConversionsResponse::AccessConversions() const
{
    return m_conversions;
}
// A flat list; which conversions belonged to one sourceUnit shows only through equal sourceSymbol
// values.
const std::vector<UnitConversion::Conversion>& GetUnitConversionsResponse::AccessSourceUnits() const
{
    return m_sourceUnits;
}
SmartPtr<ServiceLayerResponse> GetUnitConversionsResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
void GetUnitConversionsResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
