/*
 * Declares the parameter message types: descriptions of parameters by reference, name and unit,
 * and parameter values paired with references, each with a list wrapper. Every type is
 * reference-counted through SmartPtrTarget_ts. Objects are parsed only through CreateOne, because
 * MessageFactory is the friend that reaches the XML constructor, and CreateXMLNode writes them
 * into an element the caller supplies. Assignment operators copy the members one by one, and the
 * lists hold SmartPtrs to their items.
 */
#pragma once

#include <string>
#include <vector>

#include "KXEntityReference.h"
#include "KXUnits.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One parameter: its reference, name and unit.
class HVXSL_API ParameterInformation : public SmartPtrTarget_ts {
public:
    ParameterInformation();
    ~ParameterInformation() override;

    static SmartPtr<ParameterInformation> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    ParameterInformation& operator=(const ParameterInformation& other);

    std::string GetName() const;
    void SetName(const std::string& name);
    SmartPtr<ParameterReference> GetParameterReference() const;
    void SetParameterReference(const SmartPtr<ParameterReference>& parameterReference);
    SmartPtr<UnitInformation> GetUnit() const;
    void SetUnit(const SmartPtr<UnitInformation>& unit);

protected:
    friend struct MessageFactory;
    explicit ParameterInformation(const XmlNode<char>* node);

private:
    // Allocated by the default constructor, together with m_unit.
    SmartPtr<ParameterReference> m_parameterReference;
    std::string m_name;
    SmartPtr<UnitInformation> m_unit;
};

// A list of parameters, written as repeated "hbt:Parameter" under the owner's element.
class HVXSL_API Parameters : public SmartPtrTarget_ts {
public:
    Parameters();
    ~Parameters() override;

    static SmartPtr<Parameters> CreateOne(const XmlNode<char>* node);

    // Virtual, unlike the writers of the other types here, so a subclass can change how the list
    // is written.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    Parameters& operator=(const Parameters& other);

    std::vector<SmartPtr<ParameterInformation>>& AccessParameters();
    // A null pointer is ignored.
    void AddParameter(SmartPtr<ParameterInformation> parameter);

private:
    // Private rather than protected as in the sibling types, so only MessageFactory, and no
    // subclass, can build one from XML.
    friend struct MessageFactory;
    explicit Parameters(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterInformation>> m_parameters;
};

// One value of a parameter, numeric or discrete; both values are kept and
// the type says which one counts.
class HVXSL_API ParameterValue : public SmartPtrTarget_ts {
public:
    // The explicit values 0 and 1 are the ones the text table in the source maps to "Numeric" and
    // "Discrete".
    enum eParameterValueType : int { Numeric = 0, Discrete = 1 };

    ParameterValue();
    ~ParameterValue() override;

    static SmartPtr<ParameterValue> CreateOne(const XmlNode<char>* node);

    // Also puts "xsi:type" on the element.
    void CreateXMLNode(XmlNode<char>* element) const;

    ParameterValue& operator=(const ParameterValue& other);

    void SetValue_Numeric(double value);
    double GetValue_Numeric() const;
    void SetValue_Discrete(const std::string& value);
    std::string GetValue_Discrete() const;
    // The enum form of the type; GetType and TypeAsString give the same value as text.
    eParameterValueType eGetType() const;
    std::string GetType() const;
    // Exact "Numeric" or "Discrete"; any other text throws and the type stays.
    void SetType(const std::string& type);
    std::string TypeAsString() const;
    static eParameterValueType TypeFromString(const std::string& type);

private:
    friend struct MessageFactory;
    explicit ParameterValue(const XmlNode<char>* node);

    // Discrete by default, so a new value is discrete with empty text, and XML without a numeric
    // type marker also stays discrete.
    eParameterValueType m_type = Discrete;
    std::string m_discreteValue;
    // Kept even while the type is Discrete.
    double m_numericValue = 0.0;
};

// A parameter reference with a value.
class HVXSL_API ParameterReferenceAndValue : public SmartPtrTarget_ts {
public:
    ParameterReferenceAndValue();
    ~ParameterReferenceAndValue() override;

    static SmartPtr<ParameterReferenceAndValue> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    ParameterReferenceAndValue& operator=(const ParameterReferenceAndValue& other);

    SmartPtr<ParameterReference> GetParameter() const;
    void SetParameter(SmartPtr<ParameterReference> parameter);
    SmartPtr<ParameterValue> GetParameterValue() const;
    void SetParameterValue(SmartPtr<ParameterValue> parameterValue);

protected:
    friend struct MessageFactory;
    explicit ParameterReferenceAndValue(const XmlNode<char>* node);

private:
    SmartPtr<ParameterValue> m_parameterValue;
    // The default constructor allocates both pointers, each from its own default constructor.
    SmartPtr<ParameterReference> m_parameter;
};

// A list of parameters with values, written as repeated "hbt:ParameterWithValue".
class HVXSL_API ParameterReferencesAndValues : public SmartPtrTarget_ts {
public:
    ParameterReferencesAndValues();
    ~ParameterReferencesAndValues() override;

    static SmartPtr<ParameterReferencesAndValues> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const;

    ParameterReferencesAndValues& operator=(const ParameterReferencesAndValues& other);

    std::vector<SmartPtr<ParameterReferenceAndValue>>& AccessParameterWithValue();
    // A null pointer is ignored.
    void AddParameterWithValue(const SmartPtr<ParameterReferenceAndValue>& parameterWithValue);

protected:
    friend struct MessageFactory;
    explicit ParameterReferencesAndValues(const XmlNode<char>* node);

private:
    // Filled from XML, or through AccessParameterWithValue and AddParameterWithValue.
    std::vector<SmartPtr<ParameterReferenceAndValue>> m_parametersWithValues;
};
