#pragma once

// Shared by the message-class tests: a document to write into, an answer to
// read from, the writer / reader / error tables every message test uses,
// object set-up, the round trip, and fixtures for the start-up state.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXDataValue.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTextValues.h"
#include "XMLUtilites.h"
#include "hvxXmlDocument.h"
#include "hvxXmlPrinter.h"
#include "hvxtkKXServiceLayer.h"

inline std::string PrintCompact(const XmlNode<char>* node)
{
    std::string out;
    PrintXmlNode(out, node);
    return out;
}

// The text of a node or attribute as a parsed answer holds it.
inline std::string TextOf(const XmlBase<char>* item) { return std::string(item->Value(), item->ValueSize()); }

// A document holding one element "e" that writers fill.
class WriteTarget {
public:
    WriteTarget() : m_document(new XmlDocument<char>())
    {
        m_element = XMLUtilites::CreateNode("e", std::string(), m_document.get());
        m_document->AppendNode(m_element);
    }
    XmlDocument<char>* Document() const { return m_document.get(); }
    XmlNode<char>* Element() const { return m_element; }
    std::string Xml() const { return PrintCompact(m_element); }

private:
    std::unique_ptr<XmlDocument<char>> m_document;
    XmlNode<char>* m_element;
};

// XML text parsed in place; Root() is its first top-level element. Not
// movable: the tree points into the text it owns.
class ParsedXml {
public:
    explicit ParsedXml(const std::string& xml) : m_text(xml), m_document(new XmlDocument<char>())
    {
        m_document->Parse(&m_text[0]);
        m_root = m_document->FirstNode();
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    const XmlNode<char>* Root() const { return m_root; }
    const XmlDocument<char>* Document() const { return m_document.get(); }

private:
    std::string m_text;
    std::unique_ptr<XmlDocument<char>> m_document;
    const XmlNode<char>* m_root;
};

// What an object writes into the element "e", printed compact.
template <class T>
std::string WrittenXml(const T& object)
{
    WriteTarget target;
    object.CreateXMLNode(target.Element());
    return target.Xml();
}

// A new object of a message class, filled by `setUp`.
template <class T>
SmartPtr<T> Make(std::function<void(T&)> setUp)
{
    SmartPtr<T> object(new T());
    setUp(*object);
    return object;
}

// ---- the three tables of a message test

// Writer table: set-up and writing into "e" -> the filled element, compact.
struct WriterCase {
    const char* what;
    std::function<void(XmlNode<char>*)> write;
    std::string xml;
};

inline void RunWriterTable(const std::vector<WriterCase>& cases)
{
    for (const WriterCase& c : cases) {
        WriteTarget target;
        c.write(target.Element());
        EXPECT_EQ(target.Xml(), c.xml) << c.what;
    }
}

// Reader table: XML of the element -> the fields the reader got, as one text.
struct ReaderCase {
    std::string xml;
    std::function<std::string(const XmlNode<char>*)> read;
    std::string fields;
};

inline void RunReaderTable(const std::vector<ReaderCase>& cases)
{
    for (const ReaderCase& c : cases) {
        ParsedXml xml(c.xml);
        EXPECT_EQ(c.read(xml.Root()), c.fields) << c.xml;
    }
}

// Error table: XML of the element -> the exception its reader lets out and,
// when given, its text.
enum class ReadError { InvalidArgument, OutOfRange, Boolean };

struct ReadErrorCase {
    std::string xml;
    std::function<void(const XmlNode<char>*)> read;
    ReadError error;
    std::string message = std::string();
};

template <class E>
void ExpectReadError(const ReadErrorCase& c, const XmlNode<char>* root, const std::string& message)
{
    try {
        c.read(root);
        ADD_FAILURE() << "no exception for " << c.xml;
    } catch (const E& e) {
        if (!message.empty()) {
            EXPECT_EQ(std::string(e.what()), message) << c.xml;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception for " << c.xml << ": " << e.what();
    }
}

inline void RunReadErrorTable(const std::vector<ReadErrorCase>& cases)
{
    for (const ReadErrorCase& c : cases) {
        ParsedXml xml(c.xml);
        switch (c.error) {
        case ReadError::InvalidArgument:
            ExpectReadError<std::invalid_argument>(c, xml.Root(), c.message);
            break;
        case ReadError::OutOfRange:
            ExpectReadError<std::out_of_range>(c, xml.Root(), c.message);
            break;
        case ReadError::Boolean:
            ExpectReadError<std::runtime_error>(c, xml.Root(), "boolean value not parseable");
            break;
        }
    }
}

// Writes the object, parses the print, reads a new object from it and
// writes that one: both prints must agree.
template <class T>
void ExpectRoundTrip(const SmartPtr<T>& original, const char* what)
{
    const std::string written = WrittenXml(*original);
    ParsedXml parsed(written);
    SmartPtr<T> read = T::CreateOne(parsed.Root());
    ASSERT_TRUE(read) << what;
    EXPECT_EQ(WrittenXml(*read), written) << what;
}

// ---- start-up state

// The library started for each test and shut down after it.
class StartedLibrary : public ::testing::Test {
protected:
    void SetUp() override { hvxtkKXServiceLayer::Initialize(); }
    void TearDown() override { hvxtkKXServiceLayer::Shutdown(); }
};

// Registers the value kinds and the attribute-value registry that are not
// registered yet (another part of the program may have started the library)
// and removes exactly those again.
class ValueRegistries : public ::testing::Test {
protected:
    struct Kind {
        const std::string& code;
        const char* probe;  // an element that the kind reads without error
        void (*init)();
        void (*shutdown)();
    };

    static const std::vector<Kind>& Kinds()
    {
        static const std::vector<Kind> kinds = {
            {AttributeTypes::POINT_TYPE_STRING, "<v/>", &PointDataType::StaticInit, &PointDataType::StaticShutdown},
            {AttributeTypes::RANGE_TYPE_STRING, "<v/>", &RangeDataType::StaticInit, &RangeDataType::StaticShutdown},
            {AttributeTypes::LOGICAL_TYPE_STRING, "<v>1</v>", &LogicalDataType::StaticInit,
             &LogicalDataType::StaticShutdown},
            {AttributeTypes::DISCRETE_TYPE_STRING, "<v/>", &DiscreteDataType::StaticInit,
             &DiscreteDataType::StaticShutdown},
            {AttributeTypes::SHORT_TEXT_TYPE_STRING, "<v/>", &ShortTextDataType::StaticInit,
             &ShortTextDataType::StaticShutdown},
            {AttributeTypes::LONG_TEXT_TYPE_STRING, "<v/>", &LongTextDataType::StaticInit,
             &LongTextDataType::StaticShutdown},
            {AttributeTypes::INTEGER_TYPE_STRING, "<v>1</v>", &IntegerDataType::StaticInit,
             &IntegerDataType::StaticShutdown},
            {AttributeTypes::DATE_TIME_TYPE_STRING, "<v/>", &DateTimeDataType::StaticInit,
             &DateTimeDataType::StaticShutdown},
            {AttributeTypes::HYPERLINK_TYPE_STRING, "<v/>", &HyperlinkDataType::StaticInit,
             &HyperlinkDataType::StaticShutdown},
        };
        return kinds;
    }

    static bool IsRegistered(const Kind& kind)
    {
        ParsedXml probe(kind.probe);
        return static_cast<bool>(DataValueFactoryNew::CreateOne(kind.code, probe.Root()));
    }

    static bool AttributeRegistryExists()
    {
        ParsedXml probe("<a><IntegerDataValue>1</IntegerDataValue></a>");
        return AttributeValue::CreateOne(probe.Root())->GetDataType() == AttributeTypes::INTEGER_TYPE_STRING;
    }

    void SetUp() override
    {
        for (const Kind& kind : Kinds()) {
            if (!IsRegistered(kind)) {
                kind.init();
                m_started.push_back(&kind);
            }
        }
        HyperlinkDataType::HyperlinkDisplay::StaticInit();
        if (!AttributeRegistryExists()) {
            AttributeValue::StaticInit();
            m_startedAttributeRegistry = true;
        }
    }

    void TearDown() override
    {
        if (m_startedAttributeRegistry)
            AttributeValue::StaticShutdown();
        for (auto it = m_started.rbegin(); it != m_started.rend(); ++it)
            (*it)->shutdown();
    }

private:
    std::vector<const Kind*> m_started;
    bool m_startedAttributeRegistry = false;
};
