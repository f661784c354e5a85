/*
 * Models the values of a gridded functional value as reference-counted objects that can be read
 * from and written to XML. FloatFunctionalValue holds what both kinds share, the parameter
 * constraints and the estimated flag, while FloatFunctionalPointValue adds one number and
 * FloatFunctionalRangeValue adds a low and a high bound. FloatFunctionalValues keeps both kinds in
 * one vector of base pointers. Code that walks the grid tells them apart at run time through
 * GetType, and writes each one through its own CreateXMLNode and GetNodeType. Objects are built
 * from XML only through the static CreateOne functions or the friend MessageFactory, because every
 * node constructor is protected or private.
 */
#pragma once

#include <string>
#include <vector>

#include "KXGraphs.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One value of a gridded functional value, under its parameter constraints.
class HVXSL_API FloatFunctionalValue : public SmartPtrTarget_ts {
public:
    // The numbering starts at 1, so the 0 that FloatFunctionalValues::GetType gives for an empty
    // grid matches neither enumerator and must be checked for before the result is treated as a
    // kind.
    enum eType : int { PointValue = 1, RangeValue = 2 };

    FloatFunctionalValue();
    ~FloatFunctionalValue() override;

    virtual eType GetType() const = 0;
    // Virtual so that writing a value held through a base pointer in the grid reaches the point or
    // range override.
    virtual void CreateXMLNode(XmlNode<char>* element) const;
    // Type name written into the list item's xsi:type.
    virtual std::string GetNodeType() const = 0;

    FloatFunctionalValue& operator=(const FloatFunctionalValue& other);

    SmartPtr<Constraints> GetConstraints() const;
    void SetConstraints(const SmartPtr<Constraints>& constraints);
    bool GetEstimated() const;
    void SetEstimated(bool estimated);

protected:
    explicit FloatFunctionalValue(const XmlNode<char>* node);

private:
    SmartPtr<Constraints> m_constraints;
    bool m_estimated = false;
};

class HVXSL_API FloatFunctionalPointValue : public FloatFunctionalValue {
public:
    FloatFunctionalPointValue();
    ~FloatFunctionalPointValue() override;

    static SmartPtr<FloatFunctionalPointValue> CreateOne(const XmlNode<char>* node);

    eType GetType() const override;
    std::string GetNodeType() const override;
    void CreateXMLNode(XmlNode<char>* element) const override;

    FloatFunctionalPointValue& operator=(const FloatFunctionalPointValue& other);

    double GetValue() const;
    void SetValue(double value);

private:
    friend struct MessageFactory;
    explicit FloatFunctionalPointValue(const XmlNode<char>* node);

    double m_value = 0.0;
};

class HVXSL_API FloatFunctionalRangeValue : public FloatFunctionalValue {
public:
    FloatFunctionalRangeValue();
    ~FloatFunctionalRangeValue() override;

    static SmartPtr<FloatFunctionalRangeValue> CreateOne(const XmlNode<char>* node);

    eType GetType() const override;
    std::string GetNodeType() const override;
    void CreateXMLNode(XmlNode<char>* element) const override;

    FloatFunctionalRangeValue& operator=(const FloatFunctionalRangeValue& other);

    double GetLowValue() const;
    void SetLowValue(double lowValue);
    double GetHighValue() const;
    void SetHighValue(double highValue);

private:
    friend struct MessageFactory;
    explicit FloatFunctionalRangeValue(const XmlNode<char>* node);

    double m_lowValue = 0.0;
    double m_highValue = 0.0;
};

// The grid of a gridded functional value; points and ranges may be mixed.
class HVXSL_API FloatFunctionalValues : public SmartPtrTarget_ts {
public:
    FloatFunctionalValues();
    ~FloatFunctionalValues() override;

    static SmartPtr<FloatFunctionalValues> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    FloatFunctionalValues& operator=(const FloatFunctionalValues& other);

    // Returns the stored vector itself, so items pushed through it bypass AddValue's null check
    // and can even put a null first in the grid.
    std::vector<SmartPtr<FloatFunctionalValue>>& AccessValues();
    // A null value is not added.
    void AddValue(const SmartPtr<FloatFunctionalValue>& value);
    // Type of the first value; 0 when there is none.
    FloatFunctionalValue::eType GetType() const;

private:
    friend struct MessageFactory;
    explicit FloatFunctionalValues(const XmlNode<char>* node);

    std::vector<SmartPtr<FloatFunctionalValue>> m_values;
};
