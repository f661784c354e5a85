/*
 * Declares the logical and discrete value types, each an IDataValue with its own node name, type
 * string and static factory hooks, and the DiscreteValue item that a discrete value is made of.
 * Each of the three is built from XML only through its CreateOne or the friend MessageFactory,
 * because the node constructors are protected.
 */
#pragma once

#include <string>
#include <vector>

#include "KXDataValue.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// "LOGI": one boolean, written as the owner element's own text.
class HVXSL_API LogicalDataType : public IDataValue {
public:
    LogicalDataType();
    ~LogicalDataType() override;

    static SmartPtr<LogicalDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    LogicalDataType& operator=(const LogicalDataType& other);

    bool GetValue() const;
    void SetValue(bool value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit LogicalDataType(const XmlNode<char>* node);

private:
    // Stays false when the value is built from a null node.
    bool m_value = false;

    static TypedDataValueFactory<LogicalDataType>* s_factory;
};

// One named choice with its order number.
class HVXSL_API DiscreteValue : public SmartPtrTarget_ts {
public:
    DiscreteValue();
    ~DiscreteValue() override;

    static SmartPtr<DiscreteValue> CreateOne(const XmlNode<char>* node);

    virtual void CreateXMLNode(XmlNode<char>* element) const;

    DiscreteValue& operator=(const DiscreteValue& other);

    std::string GetValue() const;
    void SetValue(const std::string& value);
    int GetOrder() const;
    void SetOrder(int order);

protected:
    friend struct MessageFactory;
    // Protected, so only MessageFactory, derived classes or CreateOne build an item from a node.
    explicit DiscreteValue(const XmlNode<char>* node);

private:
    // The choice text, read from and written to the element's own text.
    std::string m_value;
    // Written as the order attribute; 0 until it is set or read.
    int m_order = 0;
};

// "DISC": one or more named choices.
class HVXSL_API DiscreteDataType : public IDataValue {
public:
    DiscreteDataType();
    ~DiscreteDataType() override;

    static SmartPtr<DiscreteDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    DiscreteDataType& operator=(const DiscreteDataType& other);

    std::vector<SmartPtr<DiscreteValue>>& AccessDiscreteValues();
    // A null pointer is ignored.
    void AddDiscreteValue(const SmartPtr<DiscreteValue>& value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit DiscreteDataType(const XmlNode<char>* node);

private:
    // Nothing in this class sorts the vector by the items' order numbers.
    std::vector<SmartPtr<DiscreteValue>> m_discreteValues;

    static TypedDataValueFactory<DiscreteDataType>* s_factory;
};
