/*
 * Checks that the service layer's start-up registers one factory per value kind, so that
 * DataValueFactoryNew::CreateOne builds the matching class from a type code and an XML element,
 * and that shutdown removes those factories again. Every test calls
 * hvxtkKXServiceLayer::Initialize before reading values and Shutdown at the end. RegisteredKinds
 * is a single table shared by all tests: each row holds a code, a sample element and a class
 * check. ByCode feeds one row's code and element to the factory. The tests cover repeated and
 * out-of-order start-up and shutdown, lower-case codes, and reading a full answer document through
 * AttributeValue.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFilters.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "MessageTestSupport.h"
#include "hvxtkKXServiceLayer.h"

namespace {

// True only for a non-null value whose dynamic type is T or a class derived from T, so a null
// result and a wrong class both fail the check.
template <class T>
bool Is(const SmartPtr<IDataValue>& value)
{
    return value && dynamic_cast<T*>(value.Get()) != nullptr;
}

// One row per registered kind; code is a reference to the AttributeTypes string itself.
struct Kind {
    const std::string& code;
    const char* element;  // a value element this kind reads
    // Tells whether the factory built the class expected for this code.
    std::function<bool(const SmartPtr<IDataValue>&)> isRight;
};

const std::vector<Kind>& RegisteredKinds()
{
    // Built once, on the first call, and shared by every test. The row order matters: the answer
    // test pairs attributeValue nodes with rows by position. The list and empty rows are skipped
    // there and reached only as table cells.
    static const std::vector<Kind> kinds = {
        {AttributeTypes::POINT_TYPE_STRING, "<PointDataValue/>", Is<PointDataType>},
        {AttributeTypes::RANGE_TYPE_STRING, "<RangeDataValue/>", Is<RangeDataType>},
        {AttributeTypes::LOGICAL_TYPE_STRING, "<LogicalDataValue>true</LogicalDataValue>", Is<LogicalDataType>},
        {AttributeTypes::DISCRETE_TYPE_STRING, "<DiscreteDataValue/>", Is<DiscreteDataType>},
        {AttributeTypes::SHORT_TEXT_TYPE_STRING, "<ShortTextDataValue>s</ShortTextDataValue>", Is<ShortTextDataType>},
        {AttributeTypes::LONG_TEXT_TYPE_STRING, "<LongTextDataValue>l</LongTextDataValue>", Is<LongTextDataType>},
        {AttributeTypes::INTEGER_TYPE_STRING, "<IntegerDataValue>7</IntegerDataValue>", Is<IntegerDataType>},
        {AttributeTypes::DATE_TIME_TYPE_STRING, "<DateDataValue/>", Is<DateTimeDataType>},
        {AttributeTypes::HYPERLINK_TYPE_STRING, "<HyperlinkDataValue/>", Is<HyperlinkDataType>},
        {AttributeTypes::PICTURE_TYPE_STRING, "<PictureDataValue/>", Is<PictureDataType>},
        {AttributeTypes::FILE_TYPE_STRING, "<FileDataValue/>", Is<FileDataType>},
        {AttributeTypes::TABULAR_TYPE_STRING, "<TabularDataValue><columns/><summaryRow/></TabularDataValue>",
         Is<TabularDataType>},
        {AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING, "<FloatFunctionalSeriesDataValue/>",
         Is<FloatFunctionalSeriesDataType>},
        {AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING, "<FloatFunctionalGriddedDataValue/>",
         Is<FloatFunctionalGriddedDataType>},
        {AttributeTypes::LIST_TYPE_STRING, "<ListDataValue/>", Is<ListDataType>},
        {AttributeTypes::EMPTY_TYPE_STRING, "<Empty/>", Is<EmptyDataType>},
    };
    return kinds;
}

// Lower-cases each byte, so "AbC" becomes "abc". The cast to unsigned char keeps std::tolower from
// receiving a negative value for bytes above 127.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Parses the element and asks the factory for the kind registered under code; the tests expect a
// null result when no factory is registered for it.
SmartPtr<IDataValue> ByCode(const std::string& code, const char* element)
{
    ParsedXml xml(element);
    return DataValueFactoryNew::CreateOne(code, xml.Root());
}

TEST(SessionStartup, InitializeRegistersEveryKindAndShutdownRemovesThem)
{
    hvxtkKXServiceLayer::Initialize();
    for (const Kind& kind : RegisteredKinds()) {
        EXPECT_TRUE(kind.isRight(ByCode(kind.code, kind.element))) << kind.code;
        // Passes only if the factory lookup ignores letter case.
        EXPECT_TRUE(kind.isRight(ByCode(Lower(kind.code), kind.element))) << kind.code << " in lower case";
    }
    // These codes get no factory, so the result must be null whatever the element says.
    for (const std::string* code : {&AttributeTypes::LINK_TYPE_STRING, &AttributeTypes::FLOAT_FUNCTIONAL_TYPE_STRING,
                                    &AttributeTypes::DISCRETE_FUNCTIONAL_TYPE_STRING,
                                    &AttributeTypes::MATHS_FUNCTIONAL_TYPE_STRING})
        EXPECT_FALSE(ByCode(*code, "<LinkedRecordsDataValue/>")) << *code;

    // A second start-up neither replaces nor leaks (the sanitizer build checks the leak).
    hvxtkKXServiceLayer::Initialize();
    // Still a point after the second start-up; the element name "<v/>" does not affect how a point
    // is built.
    EXPECT_TRUE(Is<PointDataType>(ByCode(AttributeTypes::POINT_TYPE_STRING, "<v/>")));

    hvxtkKXServiceLayer::Shutdown();
    // After shutdown no code resolves; AttributeValue still returns an object but reports
    // "UNSUPPORTED DATA TYPE", and list items get no value.
    for (const Kind& kind : RegisteredKinds())
        EXPECT_FALSE(ByCode(kind.code, kind.element)) << kind.code;
    ParsedXml attribute("<a><IntegerDataValue>1</IntegerDataValue></a>");
    EXPECT_EQ(AttributeValue::CreateOne(attribute.Root())->GetDataType(), "UNSUPPORTED DATA TYPE");
    ParsedXml item("<l><listItem><ShortText>a</ShortText></listItem></l>");
    EXPECT_FALSE(ListDataType::CreateOne(item.Root())->GetItems()[0].GetDataValue());
    // Text maps stay filled.
    EXPECT_EQ(TableFilters::FromString("PartsTablesOnly"), TableFilters::PartsTablesOnly);

    // A second shutdown, and one without start-up, free nothing twice.
    hvxtkKXServiceLayer::Shutdown();

    // A start-up after shutdown registers every kind again.
    hvxtkKXServiceLayer::Initialize();
    for (const Kind& kind : RegisteredKinds())
        EXPECT_TRUE(kind.isRight(ByCode(kind.code, kind.element))) << kind.code << " after a restart";
    hvxtkKXServiceLayer::Shutdown();
}

TEST(SessionStartup, AnswerWithEveryKindIsReadIntoItsClass)
{
    hvxtkKXServiceLayer::Initialize();
    // Builds one answer document holding an attributeValue for each attribute kind, followed by a
    // table whose two cells carry a list and an empty value.
    std::string answer = "<record>";
    std::vector<const Kind*> attributeKinds;
    for (const Kind& kind : RegisteredKinds()) {
        if (kind.code == AttributeTypes::LIST_TYPE_STRING || kind.code == AttributeTypes::EMPTY_TYPE_STRING)
            continue;  // reached only as table cells
        // Adds the "hbt:" prefix to the element names. For example
        // "<IntegerDataValue>7</IntegerDataValue>" becomes
        // "<hbt:IntegerDataValue>7</hbt:IntegerDataValue>". A self-closing element like
        // "<PointDataValue/>" has no "</" and gets only the first insert. In the tabular sample
        // the first "</" is its own closing tag, because the elements inside it are self-closing.
        std::string element = kind.element;
        element.insert(1, "hbt:");
        const std::string::size_type close = element.find("</");
        if (close != std::string::npos)
            element.insert(close + 2, "hbt:");
        answer += "<attributeValue><AttributeName>a</AttributeName>" + element + "</attributeValue>";
        attributeKinds.push_back(&kind);
    }
    answer +=
        "<attributeValue><TabularDataValue><columns><column>L</column><column>E</column></columns><rows><row><Cells>"
        "<TabularDataCell><List><listItem><Integer>3</Integer></listItem></List></TabularDataCell>"
        "<TabularDataCell><Empty/></TabularDataCell></Cells></row></rows><summaryRow/></TabularDataValue>"
        "</attributeValue></record>";

    ParsedXml xml(answer);
    std::vector<const XmlNode<char>*> values;
    XMLUtilites::GetNodes("attributeValue", xml.Root(), values);
    // One node per attribute kind plus the trailing table; the loop below relies on document order
    // to pair nodes with rows.
    ASSERT_EQ(values.size(), attributeKinds.size() + 1);
    for (size_t i = 0; i < attributeKinds.size(); ++i) {
        SmartPtr<AttributeValue> value = AttributeValue::CreateOne(values[i]);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetDataType(), attributeKinds[i]->code);
        EXPECT_TRUE(attributeKinds[i]->isRight(value->GetDataValue())) << attributeKinds[i]->code;
    }
    // The last node is the unprefixed table; the static_cast after it relies on the assert that
    // follows.
    SmartPtr<IDataValue> table = AttributeValue::CreateOne(values.back())->GetDataValue();
    ASSERT_TRUE(Is<TabularDataType>(table));
    const SmartPtr<TabularDataRow>& row = static_cast<TabularDataType&>(*table).GetRows().at(0);
    EXPECT_TRUE(Is<ListDataType>(row->At(0)->GetData()));
    EXPECT_TRUE(Is<EmptyDataType>(row->At(1)->GetData()));
    // Inside a list the item element is the short name "Integer", yet it still yields an
    // IntegerDataType.
    const ListItem& item = static_cast<ListDataType&>(*row->At(0)->GetData()).GetItems().at(0);
    EXPECT_TRUE(Is<IntegerDataType>(item.GetDataValue()));
    hvxtkKXServiceLayer::Shutdown();
}

// Each registration guards a second call on its own, so a host or a test
// that starts one kind twice neither replaces nor leaks (the sanitizer build
// checks the leak), and each shutdown frees once.
TEST(SessionStartup, EveryRegistrationGuardsASecondCall)
{
    // Calls StaticInit a second time on five classes after full start-up; the registrations from
    // the first call must keep working.
    hvxtkKXServiceLayer::Initialize();
    for (void (*init)() : {&PointDataType::StaticInit, &TabularDataType::StaticInit, &ListDataType::StaticInit,
                           &AttributeValue::StaticInit, &TabularDataCell::StaticInit})
        init();
    EXPECT_TRUE(Is<PointDataType>(ByCode(AttributeTypes::POINT_TYPE_STRING, "<v/>")));
    ParsedXml attribute("<a><IntegerDataValue>1</IntegerDataValue></a>");
    EXPECT_EQ(AttributeValue::CreateOne(attribute.Root())->GetDataType(), AttributeTypes::INTEGER_TYPE_STRING);

    // A repeated StaticShutdown on one class, and a later full Shutdown after partial ones, must
    // each free only what is still registered.
    PointDataType::StaticShutdown();
    PointDataType::StaticShutdown();
    AttributeValue::StaticShutdown();
    EXPECT_FALSE(ByCode(AttributeTypes::POINT_TYPE_STRING, "<v/>"));
    hvxtkKXServiceLayer::Shutdown();
    EXPECT_FALSE(ByCode(AttributeTypes::TABULAR_TYPE_STRING, "<TabularDataValue><columns/><summaryRow/></TabularDataValue>"));
}

}  // namespace
