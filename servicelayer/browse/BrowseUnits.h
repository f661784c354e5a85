/*
 * Declares the unit-browsing requests and their answers: units per database, unit systems with
 * currencies, currencies alone, and unit conversions. GetUnitSystems and GetUnitConversions derive
 * from IRequest and write their fields in CreateXMLNode. The answer types are built from a reply
 * node through the friend MessageFactory. UnitSymbol and Conversion are small structs held by
 * value, while currencies and per-system conversions are held through SmartPtr.
 */
#pragma once

// Messages of GetUnits, GetUnitSystems, GetCurrencies and GetUnitConversions:
// the units, unit systems, currencies and unit conversions a server knows.

#include <map>
#include <string>
#include <vector>

#include "IRequest.h"
#include "KXUnits.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Request of GetUnits. It is no IRequest, so a GetUnits call sends an empty
// body and the database key never reaches the server.
class HVXSL_API GetUnits : public SmartPtrTarget_ts {
public:
    GetUnits();
    ~GetUnits() override;

    GetUnits& operator=(const GetUnits& other);

    // Writes "brow:dbKey"; the operation never calls it.
    void CreateXMLNode(XmlNode<char>* element) const;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);

private:
    std::string m_dbKey;
};

class HVXSL_API GetUnitsResponse : public SmartPtrTarget_ts {
public:
    // Both fields come from required attributes, so each parsed entry had both in the answer; the
    // false default only shows in default-constructed values.
    struct UnitSymbol {
        std::string symbol;
        bool hasCurrency = false;
    };

    GetUnitsResponse();
    ~GetUnitsResponse() override;

    // Goes through MessageFactory, the friend that may call the private node constructor.
    static SmartPtr<GetUnitsResponse> CreateOne(const XmlNode<char>* node);

    GetUnitsResponse& operator=(const GetUnitsResponse& other);

    // Database key -> its units; several "Database" elements with one key add to one list.
    const std::map<std::string, std::vector<UnitSymbol>>& AccessUnits() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetUnitsResponse(const XmlNode<char>* node);

    // Ordered by key string; an entry may be empty when a database listed no valid units.
    std::map<std::string, std::vector<UnitSymbol>> m_units;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

class HVXSL_API GetUnitSystems : public IRequest {
public:
    GetUnitSystems();
    ~GetUnitSystems() override;

    GetUnitSystems& operator=(const GetUnitSystems& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    bool GetExcludeCurrencies() const;
    void SetExcludeCurrencies(bool excludeCurrencies);

private:
    std::string m_dbKey;
    // Always sent, and false unless set.
    bool m_excludeCurrencies = false;
};

// One currency; only ever read.
class HVXSL_API CurrencyDetail : public SmartPtrTarget_ts {
public:
    CurrencyDetail();
    ~CurrencyDetail() override;

    static SmartPtr<CurrencyDetail> CreateOne(const XmlNode<char>* node);

    CurrencyDetail& operator=(const CurrencyDetail& other);

    const std::string& GetCode() const;
    const std::string& GetName() const;
    // 0.0 when the answer gave no factor.
    double GetFactor() const;

private:
    friend struct MessageFactory;
    explicit CurrencyDetail(const XmlNode<char>* node);

    std::string m_code;
    std::string m_name;
    double m_factor = 0.0;
};

class HVXSL_API GetUnitSystemsResponse : public SmartPtrTarget_ts {
public:
    GetUnitSystemsResponse();
    ~GetUnitSystemsResponse() override;

    static SmartPtr<GetUnitSystemsResponse> CreateOne(const XmlNode<char>* node);

    GetUnitSystemsResponse& operator=(const GetUnitSystemsResponse& other);

    const std::string& GetDBKey() const;
    // Unit system names, kept as plain strings.
    const std::vector<std::string>& AccessUnitSystems() const;
    const std::vector<SmartPtr<CurrencyDetail>>& AccessCurrencies() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetUnitSystemsResponse(const XmlNode<char>* node);

    // Read from the answer itself, not copied from the request.
    std::string m_dbKey;
    std::vector<std::string> m_unitSystems;
    std::vector<SmartPtr<CurrencyDetail>> m_currencies;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

class HVXSL_API GetCurrenciesResponse : public SmartPtrTarget_ts {
public:
    GetCurrenciesResponse();
    ~GetCurrenciesResponse() override;

    static SmartPtr<GetCurrenciesResponse> CreateOne(const XmlNode<char>* node);

    GetCurrenciesResponse& operator=(const GetCurrenciesResponse& other);

    const std::vector<SmartPtr<CurrencyDetail>>& AccessCurrencies() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetCurrenciesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<CurrencyDetail>> m_currencies;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

class HVXSL_API GetUnitConversions : public IRequest {
public:
    GetUnitConversions();
    ~GetUnitConversions() override;

    GetUnitConversions& operator=(const GetUnitConversions& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    const std::string& GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    const std::string& GetSourceCurrency() const;
    void SetSourceCurrency(const std::string& sourceCurrency);
    const std::vector<SmartPtr<UnitConversionContext>>& GetUnitConversionContexts();
    void SetUnitConversionContexts(const std::vector<SmartPtr<UnitConversionContext>>& contexts);
    void AddUnitConversionContext(SmartPtr<UnitConversionContext> context);
    const std::string& GetTargetCurrency() const;
    void SetTargetCurrency(const std::string& targetCurrency);
    const std::vector<std::string>& AccessUnitSymbols() const;
    void SetUnitSymbols(const std::vector<std::string>& unitSymbols);
    void AddUnitSymbol(const std::string& unitSymbol);

private:
    std::string m_dbKey;
    // Setting it alone, with no contexts, is enough to make its wrapper appear.
    std::string m_sourceCurrency;
    std::vector<SmartPtr<UnitConversionContext>> m_unitConversionContexts;
    // Likewise enough on its own to write the "brow:sourceUnits" wrapper.
    std::string m_targetCurrency;
    // Written as repeated "brow:unitSymbol" texts in insertion order.
    std::vector<std::string> m_unitSymbols;
};

// The conversions of one unit system; only ever read.
class HVXSL_API UnitConversion : public SmartPtrTarget_ts {
public:
    // One source-to-target pair with its factor and offset, copied by value into vectors.
    struct Conversion {
        std::string sourceSymbol;
        std::string targetSymbol;
        double factor = 1.0;
        double offset = 0.0;
    };

    UnitConversion();
    ~UnitConversion() override;

    static SmartPtr<UnitConversion> CreateOne(const XmlNode<char>* node);

    UnitConversion& operator=(const UnitConversion& other);

    SmartPtr<UnitConversionContext> GetUnitSystem() const;
    const std::vector<Conversion>& AccessConversions() const;

private:
    friend struct MessageFactory;
    explicit UnitConversion(const XmlNode<char>* node);

    // Taken from the "UnitConversionContext" child; it is the same type the request sends as
    // contexts.
    SmartPtr<UnitConversionContext> m_unitSystem;
    // Only Conversion elements naming both symbols are stored here.
    std::vector<Conversion> m_conversions;
};

class HVXSL_API GetUnitConversionsResponse : public SmartPtrTarget_ts {
public:
    GetUnitConversionsResponse();
    ~GetUnitConversionsResponse() override;

    static SmartPtr<GetUnitConversionsResponse> CreateOne(const XmlNode<char>* node);

    GetUnitConversionsResponse& operator=(const GetUnitConversionsResponse& other);

    const std::string& GetDBKey() const;
    const std::vector<SmartPtr<UnitConversion>>& AccessConversions() const;
    const std::vector<UnitConversion::Conversion>& AccessSourceUnits() const;
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetUnitConversionsResponse(const XmlNode<char>* node);

    std::string m_dbKey;
    // One UnitConversion per "unitConversionContext" item.
    std::vector<SmartPtr<UnitConversion>> m_conversions;
    // Not grouped by unit system; each entry carries its own source and target symbols.
    std::vector<UnitConversion::Conversion> m_sourceUnits;
    // Never read from XML; only SetServiceLayerResponse fills it.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
