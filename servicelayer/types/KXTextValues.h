/*
 * Declares four typed values carried in service messages, each an IDataValue that keeps its
 * payload as text and turns it into an XML element and back. Each class pairs a public default
 * constructor with a protected constructor from an XML node. CreateOne is the public way to build
 * an instance from a received node. Each class also owns one static TypedDataValueFactory pointer
 * that all its instances share, and StaticInit and StaticShutdown act on the class as a whole.
 */
#pragma once

#include <string>

#include "KXDataValue.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// "STXT": written as the owner element's own text.
class HVXSL_API ShortTextDataType : public IDataValue {
public:
    ShortTextDataType();
    ~ShortTextDataType() override;

    // Builds an instance from a received element; code outside the class and MessageFactory has to
    // come through here because the node constructor is protected.
    static SmartPtr<ShortTextDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    ShortTextDataType& operator=(const ShortTextDataType& other);

    std::string GetValue() const;
    void SetValue(const std::string& value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    // MessageFactory is a friend so that its CreateOne template can call the protected node
    // constructor below.
    friend struct MessageFactory;
    explicit ShortTextDataType(const XmlNode<char>* node);

private:
    // A default-constructed instance holds an empty string here.
    std::string m_value;

    // There is one pointer per class, not per instance. StartTypedFactory in KXValueRegistration.h
    // makes such a factory from a type code only while the pointer is null, and StopRegistry
    // deletes it and sets the pointer back to null.
    static TypedDataValueFactory<ShortTextDataType>* s_factory;
};

// "LTXT": written as the owner element's own text.
class HVXSL_API LongTextDataType : public IDataValue {
public:
    LongTextDataType();
    ~LongTextDataType() override;

    static SmartPtr<LongTextDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    LongTextDataType& operator=(const LongTextDataType& other);

    std::string GetValue() const;
    void SetValue(const std::string& value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit LongTextDataType(const XmlNode<char>* node);

private:
    std::string m_value;

    static TypedDataValueFactory<LongTextDataType>* s_factory;
};

// "DTTM": the date and time as the service sent it, neither parsed nor checked.
class HVXSL_API DateTimeDataType : public IDataValue {
public:
    DateTimeDataType();
    ~DateTimeDataType() override;

    static SmartPtr<DateTimeDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    DateTimeDataType& operator=(const DateTimeDataType& other);

    // Unlike the other text getters, this returns a reference into the object, so it stays valid
    // only while this object lives and m_value is not changed by SetValue or assignment.
    const std::string& GetValue() const;
    void SetValue(const std::string& value);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit DateTimeDataType(const XmlNode<char>* node);

private:
    std::string m_value;

    static TypedDataValueFactory<DateTimeDataType>* s_factory;
};

// "HLNK": a link address with a description and how the link opens.
class HVXSL_API HyperlinkDataType : public IDataValue {
public:
    // Scoped holder for the display enum and its text conversions; m_display stores one of its
    // values 0 to 2.
    struct HVXSL_API HyperlinkDisplay {
        enum eHyperlinkDisplay : int { New = 0, Top = 1, Content = 2 };

        // Fills the text table; texts already present keep their values.
        static void StaticInit();
        // New for a text the table does not hold (or before StaticInit).
        static eHyperlinkDisplay FromString(const std::string& text);
        // Empty when no entry has the value (or before StaticInit).
        static std::string ToString(eHyperlinkDisplay value);
    };

    HyperlinkDataType();
    ~HyperlinkDataType() override;

    static SmartPtr<HyperlinkDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    HyperlinkDataType& operator=(const HyperlinkDataType& other);

    std::string GetValue() const;
    void SetValue(const std::string& value);
    std::string GetDescription() const;
    void SetDescription(std::string description);
    HyperlinkDisplay::eHyperlinkDisplay GetDisplay() const;
    void SetDisplay(HyperlinkDisplay::eHyperlinkDisplay display);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    explicit HyperlinkDataType(const XmlNode<char>* node);

private:
    std::string m_value;
    std::string m_description;
    // Starts as New, the same value FromString gives for an unknown text, so an instance that is
    // never given a display reports New.
    HyperlinkDisplay::eHyperlinkDisplay m_display = HyperlinkDisplay::New;

    static TypedDataValueFactory<HyperlinkDataType>* s_factory;
};
