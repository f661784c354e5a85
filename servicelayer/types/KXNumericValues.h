/*
 * Declares the numeric value types that are carried in XML messages. UnittedRealDataType adds a
 * unit symbol and an estimated flag to IDataValue. It is the base of PointDataType, which holds a
 * list of PointValueWithParameters plus a Parameters list, and of RangeDataType, which holds two
 * optional bounds; IntegerDataType derives from IDataValue directly. The XML constructors are
 * protected or private and MessageFactory is a friend, so parsing goes through each type's
 * CreateOne, while the public default constructors are for building values in code. Each concrete
 * value type keeps a static TypedDataValueFactory that its StaticInit and StaticShutdown pass to
 * the registration helpers.
 */
#pragma once

#include <string>
#include <vector>

#include "KXDataValue.h"
#include "KXParameters.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Real numbers with a unit symbol and an estimated flag.
class HVXSL_API UnittedRealDataType : public IDataValue {
public:
    UnittedRealDataType();
    ~UnittedRealDataType() override;

    void CreateXMLNode(XmlNode<char>* element) const override;

    UnittedRealDataType& operator=(const UnittedRealDataType& other);

    bool IsEstimated() const;
    void SetIsEstimated(bool estimated);
    std::string GetUnitSymbol() const;
    void SetUnitSymbol(const std::string& unitSymbol);

protected:
    // Protected so that only derived XML constructors can reach it; it reads the common
    // attributes, Estimated and UnitSymbol.
    explicit UnittedRealDataType(const XmlNode<char>* node);

private:
    std::string m_unitSymbol;
    // Stays false unless the XML or SetIsEstimated sets it.
    bool m_estimated = false;
};

// One point of a point value, with the parameter values at which it holds.
class HVXSL_API PointValueWithParameters : public SmartPtrTarget_ts {
public:
    PointValueWithParameters();
    ~PointValueWithParameters() override;

    static SmartPtr<PointValueWithParameters> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    PointValueWithParameters& operator=(const PointValueWithParameters& other);

    double GetValue() const;
    void SetValue(double value);
    SmartPtr<ParameterReferencesAndValues> GetValueParameters() const;
    void SetValueParameters(const SmartPtr<ParameterReferencesAndValues>& valueParameters);

protected:
    friend struct MessageFactory;
    explicit PointValueWithParameters(const XmlNode<char>* node);

private:
    double m_value = 0.0;
    // Allocated by the default constructor; after XML reading it holds whatever the
    // "ValueParameters" child yields.
    SmartPtr<ParameterReferencesAndValues> m_valueParameters;
};

// "POIN": one or more numbers, each optionally at parameter values.
class HVXSL_API PointDataType : public UnittedRealDataType {
public:
    PointDataType();
    ~PointDataType() override;

    static SmartPtr<PointDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    PointDataType& operator=(const PointDataType& other);

    // A mutable reference: changes go straight into the stored list with no null check.
    std::vector<SmartPtr<PointValueWithParameters>>& AccessPoints();
    // A null pointer is ignored.
    void AddPoint(SmartPtr<PointValueWithParameters> point);
    SmartPtr<Parameters> GetParameters() const;
    void SetParameters(const SmartPtr<Parameters>& parameters);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit PointDataType(const XmlNode<char>* node);

private:
    // Created empty by the default constructor and always written out as hbt:Parameters.
    SmartPtr<Parameters> m_parameters;
    std::vector<SmartPtr<PointValueWithParameters>> m_points;

    static TypedDataValueFactory<PointDataType>* s_factory;
};

// "RNGE": an interval whose bounds may be absent.
class HVXSL_API RangeDataType : public UnittedRealDataType {
public:
    RangeDataType();
    ~RangeDataType() override;

    static SmartPtr<RangeDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    RangeDataType& operator=(const RangeDataType& other);

    // Bit 1: low bound present; bit 2: high bound present.
    unsigned GetRangeType() const;
    bool IsEmptyRange() const;
    // True only when the low bound alone is present (m_rangeType 1); a complete range gives false.
    bool IsOpenEndedLow() const;
    bool IsOpenEndedHigh() const;
    bool IsCompleteRange() const;
    bool HasLowBound() const;
    bool HasHighBound() const;
    // NaN when the bound is absent.
    double GetLow() const;
    double GetHigh() const;
    void SetLow(double low);
    void SetHigh(double high);
    void ClearLow();
    void ClearHigh();

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit RangeDataType(const XmlNode<char>* node);

private:
    // Starts at 0, meaning no bounds; ReadBound, SetLow/SetHigh and ClearLow/ClearHigh keep it in
    // step with m_low and m_high.
    unsigned m_rangeType = 0;
    // Has no in-class initializer, but both constructors set it to a signaling NaN.
    double m_low;
    double m_high;

    static TypedDataValueFactory<RangeDataType>* s_factory;
};

// "INPT": one whole number, written as the owner element's own text.
class HVXSL_API IntegerDataType : public IDataValue {
public:
    IntegerDataType();
    ~IntegerDataType() override;

    static SmartPtr<IntegerDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    IntegerDataType& operator=(const IntegerDataType& other);

    int GetValue() const;
    void SetValue(int value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit IntegerDataType(const XmlNode<char>* node);

private:
    // Stays 0 when the object is built from a null node.
    int m_value = 0;

    static TypedDataValueFactory<IntegerDataType>* s_factory;
};
