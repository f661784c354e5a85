/*
 * Declares the three unit types implemented in KXUnits.cpp, each a SmartPtrTarget_ts so that a
 * SmartPtr can hold it. None has a public constructor from XML; MessageFactory is a friend so that
 * CreateOne can build one from a node.
 */
#pragma once

#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Unit system, currency and absolute-units choice for returned values.
class HVXSL_API UnitConversionContext : public SmartPtrTarget_ts {
public:
    UnitConversionContext();
    ~UnitConversionContext() override;

    static SmartPtr<UnitConversionContext> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    UnitConversionContext& operator=(const UnitConversionContext& other);

    const std::string& GetUnitSystem() const;
    void SetUnitSystem(const std::string& unitSystem);
    const std::string& GetCurrency() const;
    void SetCurrency(const std::string& currency);
    bool GetAbsoluteUnits() const;
    // True once SetAbsoluteUnits has run, or when the flag came from reading or from assignment.
    // GetAbsoluteUnits alone cannot tell false apart from never given.
    bool IsAbsoluteUnitsSet() const;
    void SetAbsoluteUnits(bool absoluteUnits);

private:
    friend struct MessageFactory;
    // Private, not protected as in the text values, so only the class itself and MessageFactory
    // can call it.
    explicit UnitConversionContext(const XmlNode<char>* node);

    std::string m_unitSystem;
    std::string m_currency;
    bool m_absoluteUnits = false;
    // Both flags start false, so a default-made context reports absoluteUnits as not given.
    bool m_absoluteUnitsSet = false;
};

// The same choice for one exported attribute, by unit symbol.
class HVXSL_API SpecificUnitConversionContext : public SmartPtrTarget_ts {
public:
    SpecificUnitConversionContext();
    ~SpecificUnitConversionContext() override;

    static SmartPtr<SpecificUnitConversionContext> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    SpecificUnitConversionContext& operator=(const SpecificUnitConversionContext& other);

    const std::string& GetUnitSymbol() const;
    void SetUnitSymbol(const std::string& unitSymbol);
    const std::string& GetCurrency() const;
    void SetCurrency(const std::string& currency);
    bool GetAbsoluteUnits() const;
    bool IsAbsoluteUnitsSet() const;
    void SetAbsoluteUnits(bool absoluteUnits);

private:
    friend struct MessageFactory;
    explicit SpecificUnitConversionContext(const XmlNode<char>* node);

    std::string m_unitSymbol;
    std::string m_currency;
    bool m_absoluteUnits = false;
    bool m_absoluteUnitsSet = false;
};

// A unit by name and symbol.
class HVXSL_API UnitInformation : public SmartPtrTarget_ts {
public:
    UnitInformation();
    ~UnitInformation() override;

    static SmartPtr<UnitInformation> CreateOne(const XmlNode<char>* node);

    // Virtual here, unlike CreateXMLNode in the two contexts, so a class derived from
    // UnitInformation can override how it is written.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    UnitInformation& operator=(const UnitInformation& other);

    std::string GetUnitName() const;
    void SetUnitName(const std::string& unitName);
    std::string GetUnitSymbol() const;
    void SetUnitSymbol(const std::string& unitSymbol);

private:
    friend struct MessageFactory;
    explicit UnitInformation(const XmlNode<char>* node);

    std::string m_unitName;
    std::string m_unitSymbol;
};
