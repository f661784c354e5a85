/*
 * Test support for the typed-value tests. RunTypesWriterTable checks each writer against compact
 * XML, and MakeTyped builds and sets up one object. ValueRegistries probes each value kind by
 * reading a small element through the factory, starts the kinds that fail, then starts the
 * hyperlink display table and, if needed, the attribute-value registry. TearDown shuts down only
 * what SetUp started, in reverse order, so a registry started elsewhere in the process survives
 * the test.
 */
#pragma once

// Shared by the base-type and typed-value tests: writer tables, object
// set-up, and the value registries made for a test and undone after it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "KXDataValue.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTextValues.h"

// One writer case: a label printed on failure, a writer that fills the element, and the expected
// text.
struct TypesWriterCase {
    const char* what;
    std::function<void(XmlNode<char>*)> write;
    const char* xml;  // the filled element "e", printed compact
};

inline void RunTypesWriterTable(const std::vector<TypesWriterCase>& cases)
{
    for (const TypesWriterCase& c : cases) {
        // Each case writes into its own target, so output never carries over between cases.
        WriteTarget target;
        c.write(target.Element());
        EXPECT_EQ(target.Xml(), c.xml) << c.what;
    }
}

// Default-constructs a T, lets the caller set it up, and returns it in an owning pointer.
template <class T>
SmartPtr<T> MakeTyped(std::function<void(T&)> setUp)
{
    SmartPtr<T> object(new T());
    setUp(*object);
    return object;
}

// Registers the value kinds and the attribute-value registry that are not
// registered yet (another part of the program may have started the library)
// and removes exactly those again.
class ValueRegistries : public ::testing::Test {
protected:
    // One value kind: its registry code, a probe element, and its start and shutdown functions.
    struct Kind {
        // A reference to a registry code string, so the string it names must live as long as the
        // static table below.
        const std::string& code;
        const char* probe;  // an element that the kind reads without error
        void (*init)();
        void (*shutdown)();
    };

    // The table is a function-local static built once, so the Kind addresses kept in m_started
    // stay valid for every test.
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

    // A kind counts as registered when the factory builds a value from its probe. The Logical and
    // Integer probes hold "1" so that reading them succeeds once the kind is known.
    static bool IsRegistered(const Kind& kind)
    {
        ParsedXml probe(kind.probe);
        return static_cast<bool>(DataValueFactoryNew::CreateOne(kind.code, probe.Root()));
    }

    // The registry counts as present when an IntegerDataValue element is read back as the integer
    // type.
    static bool AttributeRegistryExists()
    {
        ParsedXml probe("<a><IntegerDataValue>1</IntegerDataValue></a>");
        return AttributeValue::CreateOne(probe.Root())->GetDataType() == AttributeTypes::INTEGER_TYPE_STRING;
    }

    // The kinds are started first because the attribute-registry probe reads an integer value.
    void SetUp() override
    {
        for (const Kind& kind : Kinds()) {
            if (!IsRegistered(kind)) {
                kind.init();
                m_started.push_back(&kind);
            }
        }
        // The display table is started on every SetUp and has no matching shutdown in TearDown.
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
        // Kinds are shut down in reverse of the order they were started, after the attribute
        // registry.
        for (auto it = m_started.rbegin(); it != m_started.rend(); ++it)
            (*it)->shutdown();
    }

private:
    // Points into the static Kinds table; it holds only the kinds this test started.
    std::vector<const Kind*> m_started;
    bool m_startedAttributeRegistry = false;
};
