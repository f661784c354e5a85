#pragma once

// The typed-value family: type codes, the common base of every value, and the
// registries that turn a type code or a value element's name into a value.

#include <string>
#include <unordered_map>

#include "KXNamedTypes.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxString.h"
#include "hvxXmlDocument.h"

// Type codes of the attribute values.
class HVXSL_API AttributeTypes {
public:
    static const std::string POINT_TYPE_STRING;
    static const std::string RANGE_TYPE_STRING;
    static const std::string FLOAT_FUNCTIONAL_TYPE_STRING;
    static const std::string INTEGER_TYPE_STRING;
    static const std::string LOGICAL_TYPE_STRING;
    static const std::string DISCRETE_TYPE_STRING;
    static const std::string SHORT_TEXT_TYPE_STRING;
    static const std::string LONG_TEXT_TYPE_STRING;
    static const std::string DATE_TIME_TYPE_STRING;
    static const std::string HYPERLINK_TYPE_STRING;
    static const std::string PICTURE_TYPE_STRING;
    static const std::string FILE_TYPE_STRING;
    static const std::string DISCRETE_FUNCTIONAL_TYPE_STRING;
    static const std::string MATHS_FUNCTIONAL_TYPE_STRING;
    static const std::string TABULAR_TYPE_STRING;
    static const std::string LIST_TYPE_STRING;
    static const std::string EMPTY_TYPE_STRING;
    static const std::string LINK_TYPE_STRING;
    static const std::string FLOAT_FUNCTIONAL_SERIES_TYPE_STRING;
    static const std::string FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING;
};

// Base of every typed value, with the fields that the value element's
// attributes "dataVersionNumber", "isNotApplicable" and "isFallback" carry.
class HVXSL_API IDataValue : public SmartPtrTarget_ts {
public:
    ~IDataValue() override;

    // Fills an element that the caller created and named.
    virtual void CreateXMLNode(XmlNode<char>* element) const = 0;
    // Local name of the element that holds this kind of value.
    virtual std::string GetNodeName() const = 0;
    virtual std::string GetTypeString() const = 0;
    // Local name of the element in an import request; the node name unless overridden.
    virtual std::string GetImportNodeName() const;

    int GetDataVersionNo() const;
    bool IsApplicable() const;
    bool IsFallback() const;
    bool IsDataVersionAvailable() const;

protected:
    IDataValue();
    // Reads the three common attributes of the value's own element.
    void LoadCommonAttributes(const XmlNode<char>* element);
    // Copies the common fields only.
    IDataValue& operator=(const IDataValue& other);

private:
    int m_dataVersionNumber = -1;
    bool m_notApplicable = false;
    bool m_fallback = false;
    bool m_dataVersionAvailable = false;
};

// Reads one kind of value; registered under its type code. Owned by plain
// pointers and deleted explicitly.
class HVXSL_API DataValueFactoryNew {
public:
    virtual ~DataValueFactoryNew();
    DataValueFactoryNew(const DataValueFactoryNew&) = delete;
    DataValueFactoryNew& operator=(const DataValueFactoryNew&) = delete;

    // A value of that type (code matched without letter case) read from the
    // element; null when no factory serves the code.
    static SmartPtr<IDataValue> CreateOne(const std::string& type, const XmlNode<char>* element);

protected:
    explicit DataValueFactoryNew(const std::string& type);

    virtual SmartPtr<IDataValue> CreateInstance(const XmlNode<char>* element) = 0;

    std::string m_type;

    // Not owning; written only at start-up and shutdown.
    static std::unordered_map<std::string, DataValueFactoryNew*, StringAHashI, StringACompareI> s_factories;
};

// Factory of the kind T; the first factory made for a code keeps the entry.
template <class T>
class TypedDataValueFactory : public DataValueFactoryNew {
public:
    explicit TypedDataValueFactory(const char* type) : DataValueFactoryNew(type)
    {
        if (s_factories.find(m_type) == s_factories.end())
            s_factories.emplace(m_type, this);
    }
    // Removes the entry of its code, whichever factory it names.
    ~TypedDataValueFactory() override { s_factories.erase(m_type); }

protected:
    SmartPtr<IDataValue> CreateInstance(const XmlNode<char>* element) override
    {
        return SmartPtr<IDataValue>(T::CreateOne(element));
    }
};

// Maps a value element's local name (exact, with letter case) to a type code.
class HVXSL_API ContainedDataValueFactory {
public:
    ContainedDataValueFactory();
    ~ContainedDataValueFactory();
    ContainedDataValueFactory(const ContainedDataValueFactory&) = delete;
    ContainedDataValueFactory& operator=(const ContainedDataValueFactory&) = delete;

    // An existing entry for the name is kept.
    void RegisterType(const std::string& name, const std::string& type);
    // The value read from the element, or null. For a known name the code is
    // stored into *type (when given) even when no value results.
    SmartPtr<IDataValue> CreateOne(const XmlNode<char>* element, std::string* type);

private:
    std::unordered_map<std::string, std::string> m_types;
};

// One attribute of an answer record with its typed value; only ever read.
class HVXSL_API AttributeValue : public AttributeIdentifier {
public:
    AttributeValue();
    ~AttributeValue() override;

    static SmartPtr<AttributeValue> CreateOne(const XmlNode<char>* element);

    AttributeValue& operator=(const AttributeValue& other);

    std::string GetDataType() const;
    SmartPtr<IDataValue> GetDataValue() const;
    void SetDataValue(IDataValue* value);
    bool IsApplicable() const;

    static void StaticInit();
    static void StaticShutdown();
    static void RegisterTypes();

private:
    friend struct MessageFactory;
    explicit AttributeValue(const XmlNode<char>* element);

    std::string m_dataType;
    SmartPtr<IDataValue> m_dataValue;

    static ContainedDataValueFactory* s_factory;
};
