#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KXDataValue.h"
#include "MessageTestSupport.h"

namespace {

using TypesRegistry = ValueRegistries;

TEST_F(TypesRegistry, ElementNameChoosesTheClass)
{
    const struct {
        const char* xml;
        const char* type;
        const char* kind;  // GetNodeName of the value; null for none
    } cases[] = {
        {"<a><hbt:AttributeName>N</hbt:AttributeName><hbt:ShortTextDataValue>abc</hbt:ShortTextDataValue>"
         "<hbt:IntegerDataValue>3</hbt:IntegerDataValue></a>",
         "STXT", "ShortTextDataValue"},
        {"<a><x:IntegerDataValue>3</x:IntegerDataValue></a>", "INPT", "IntegerDataValue"},
        {"<a><integerDataValue>3</integerDataValue></a>", "UNSUPPORTED DATA TYPE", nullptr},
        {"<a><PointDataValue/></a>", "POIN", "PointDataValue"},
        {"<a><RangeDataValue/></a>", "RNGE", "RangeDataValue"},
        {"<a><LogicalDataValue>true</LogicalDataValue></a>", "LOGI", "LogicalDataValue"},
        {"<a><DiscreteDataValue/></a>", "DISC", "DiscreteDataValue"},
        {"<a><LongTextDataValue>t</LongTextDataValue></a>", "LTXT", "LongTextDataValue"},
        {"<a><DateDataValue>2015</DateDataValue></a>", "DTTM", "DateDataValue"},
        {"<a><HyperlinkDataValue/></a>", "HLNK", "HyperlinkDataValue"},
        {"<a><ListDataValue/></a>", "UNSUPPORTED DATA TYPE", nullptr},
        {"<a><Empty/></a>", "UNSUPPORTED DATA TYPE", nullptr},
        {"<a><LinkedRecordsDataValue/></a>", "UNSUPPORTED DATA TYPE", nullptr},
        {"<a>text<!-- c --><AttributeName>N</AttributeName></a>", "UNSUPPORTED DATA TYPE", nullptr},
        {"<a/>", "UNSUPPORTED DATA TYPE", nullptr},
    };
    for (const auto& c : cases) {
        ParsedXml parsed(c.xml);
        SmartPtr<AttributeValue> value = AttributeValue::CreateOne(parsed.Root());
        ASSERT_TRUE(value) << c.xml;
        EXPECT_EQ(value->GetDataType(), c.type) << c.xml;
        SmartPtr<IDataValue> data = value->GetDataValue();
        ASSERT_EQ(static_cast<bool>(data), c.kind != nullptr) << c.xml;
        if (data) {
            EXPECT_EQ(data->GetNodeName(), c.kind) << c.xml;
            EXPECT_EQ(data->GetTypeString(), c.type) << c.xml;
            EXPECT_EQ(data->GetImportNodeName(), c.kind) << c.xml;
        }
    }
}

TEST_F(TypesRegistry, RecognisedNameWithoutFactoryKeepsItsCode)
{
    // "TabularDataValue" is a known name; its kind is not registered by these tests.
    ParsedXml parsed("<a><TabularDataValue/><FileDataValue/></a>");
    if (DataValueFactoryNew::CreateOne(AttributeTypes::TABULAR_TYPE_STRING, parsed.Root()->FirstNode()) ||
        DataValueFactoryNew::CreateOne(AttributeTypes::FILE_TYPE_STRING, parsed.Root()->FirstNode()->NextSibling()))
        GTEST_SKIP() << "tabular or file values are registered in this process";
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(parsed.Root());
    EXPECT_EQ(value->GetDataType(), "FILE");
    EXPECT_FALSE(value->GetDataValue());
}

TEST_F(TypesRegistry, TypeCodeChoosesTheClass)
{
    ParsedXml point("<PointDataValue><UnitSymbol>K</UnitSymbol></PointDataValue>");
    for (const char* code : {"POIN", "poin", "PoIn"}) {
        SmartPtr<IDataValue> value = DataValueFactoryNew::CreateOne(code, point.Root());
        ASSERT_TRUE(value) << code;
        EXPECT_EQ(value->GetTypeString(), "POIN");
        EXPECT_EQ(static_cast<UnittedRealDataType*>(value.Get())->GetUnitSymbol(), "K");
    }
    for (const char* code : {"LINK", "FUNC", "DSFN", "MAFN", "", "POINT", "UNSUPPORTED DATA TYPE"})
        EXPECT_FALSE(DataValueFactoryNew::CreateOne(code, point.Root())) << code;
    EXPECT_FALSE(DataValueFactoryNew::CreateOne("POIN", nullptr));
}

TEST_F(TypesRegistry, ContainedFactoryMatchesNamesExactly)
{
    ContainedDataValueFactory factory;
    factory.RegisterType("Integer", "INPT");
    factory.RegisterType("Integer", "STXT");  // the first entry stays
    factory.RegisterType("Function", "FUNC");

    ParsedXml parsed("<r><hbt:Integer>5</hbt:Integer><integer>5</integer><Function/></r>");
    const XmlNode<char>* integer = parsed.Root()->FirstNode();
    std::string type = "before";
    SmartPtr<IDataValue> value = factory.CreateOne(integer, &type);
    ASSERT_TRUE(value);
    EXPECT_EQ(type, "INPT");
    EXPECT_EQ(static_cast<IntegerDataType*>(value.Get())->GetValue(), 5);

    type = "before";
    EXPECT_FALSE(factory.CreateOne(integer->NextSibling(), &type));
    EXPECT_EQ(type, "before");

    EXPECT_FALSE(factory.CreateOne(integer->NextSibling()->NextSibling(), &type));
    EXPECT_EQ(type, "FUNC");
    EXPECT_TRUE(factory.CreateOne(integer, nullptr));
    EXPECT_FALSE(factory.CreateOne(nullptr, &type));
}

TEST_F(TypesRegistry, ExceptionsOfTheValuePassThrough)
{
    const char* const invalid[] = {
        "<a><IntegerDataValue/></a>",
        "<a><IntegerDataValue dataVersionNumber=\"v\">1</IntegerDataValue></a>",
    };
    for (const char* xml : invalid) {
        ParsedXml parsed(xml);
        EXPECT_THROW(AttributeValue::CreateOne(parsed.Root()), std::invalid_argument) << xml;
    }
    const char* const notBoolean[] = {
        "<a><ShortTextDataValue isNotApplicable=\"\">x</ShortTextDataValue></a>",
        "<a><ShortTextDataValue isFallback=\"maybe\">x</ShortTextDataValue></a>",
    };
    for (const char* xml : notBoolean) {
        ParsedXml parsed(xml);
        EXPECT_THROW(AttributeValue::CreateOne(parsed.Root()), std::runtime_error) << xml;
    }
}

TEST_F(TypesRegistry, CommonAttributes)
{
    const struct {
        const char* attributes;
        bool applicable;
        bool fallback;
        int version;
        bool versionAvailable;
    } cases[] = {
        {"", true, false, -1, false},
        {" isNotApplicable=\"TRUE\"", false, false, -1, false},
        {" isNotApplicable=\"n\" isFallback=\"Y\"", true, true, -1, false},
        {" dataVersionNumber=\"12\"", true, false, 12, true},
        {" dataVersionNumber=\" -3rd\"", true, false, -3, true},
    };
    for (const auto& c : cases) {
        const std::string xml = std::string("<a><AttributeIdentity>4</AttributeIdentity><ShortTextDataValue") +
                                c.attributes + ">x</ShortTextDataValue></a>";
        ParsedXml parsed(xml);
        SmartPtr<AttributeValue> attribute = AttributeValue::CreateOne(parsed.Root());
        EXPECT_EQ(attribute->GetAttributeID(), 4);
        SmartPtr<IDataValue> value = attribute->GetDataValue();
        ASSERT_TRUE(value) << xml;
        EXPECT_EQ(value->IsApplicable(), c.applicable) << xml;
        EXPECT_EQ(attribute->IsApplicable(), c.applicable) << xml;
        EXPECT_EQ(value->IsFallback(), c.fallback) << xml;
        EXPECT_EQ(value->GetDataVersionNo(), c.version) << xml;
        EXPECT_EQ(value->IsDataVersionAvailable(), c.versionAvailable) << xml;
    }
}

TEST(TypesAttributeValue, DefaultsAndNullValue)
{
    EXPECT_FALSE(AttributeValue::CreateOne(nullptr));
    AttributeValue value;
    EXPECT_EQ(value.GetDataType(), "");
    EXPECT_FALSE(value.GetDataValue());
    EXPECT_TRUE(value.IsApplicable());

    // Read without any registry: nothing is recognised, nothing is dereferenced.
    ParsedXml parsed("<a><AttributeName>N</AttributeName><Unknown/></a>");
    SmartPtr<AttributeValue> read = AttributeValue::CreateOne(parsed.Root());
    EXPECT_EQ(read->GetDataType(), "UNSUPPORTED DATA TYPE");
    EXPECT_FALSE(read->GetDataValue());
    EXPECT_TRUE(read->IsApplicable());
}

TEST_F(TypesRegistry, AssignmentSharesTheValue)
{
    ParsedXml parsed("<a><AttributeName>N</AttributeName><AttributeIdentity>7</AttributeIdentity>"
                     "<StandardAttributeName>S</StandardAttributeName>"
                     "<LogicalDataValue isNotApplicable=\"1\">false</LogicalDataValue></a>");
    SmartPtr<AttributeValue> source = AttributeValue::CreateOne(parsed.Root());
    AttributeValue copy;
    copy = *source;
    EXPECT_EQ(copy.GetAttributeName(), "N");
    EXPECT_EQ(copy.GetAttributeID(), 7);
    EXPECT_EQ(copy.GetStandardAttributeName(), "S");
    EXPECT_EQ(copy.GetDataType(), "LOGI");
    EXPECT_EQ(copy.GetDataValue().Get(), source->GetDataValue().Get());
    EXPECT_FALSE(copy.IsApplicable());

    copy.SetDataValue(nullptr);
    EXPECT_FALSE(copy.GetDataValue());
    EXPECT_EQ(copy.GetDataType(), "LOGI");
    EXPECT_TRUE(copy.IsApplicable());

    SmartPtr<ShortTextDataType> text(new ShortTextDataType());
    copy.SetDataValue(text.Get());
    EXPECT_EQ(copy.GetDataValue().Get(), text.Get());
}

TEST(TypesFactoryRegistry, FirstFactoryKeepsTheCodeAndShutdownRemovesIt)
{
    ParsedXml probe("<v>1</v>");
    if (DataValueFactoryNew::CreateOne("INPT", probe.Root()))
        GTEST_SKIP() << "integer values are registered in this process";

    IntegerDataType::StaticInit();
    EXPECT_TRUE(DataValueFactoryNew::CreateOne("inpt", probe.Root()));
    {
        // A second factory for the code stays unregistered; deleting it removes the entry.
        TypedDataValueFactory<ShortTextDataType> second("INPT");
        SmartPtr<IDataValue> value = DataValueFactoryNew::CreateOne("INPT", probe.Root());
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetTypeString(), "INPT");
    }
    EXPECT_FALSE(DataValueFactoryNew::CreateOne("INPT", probe.Root()));
    IntegerDataType::StaticShutdown();
    EXPECT_FALSE(DataValueFactoryNew::CreateOne("INPT", probe.Root()));

    IntegerDataType::StaticInit();
    SmartPtr<IDataValue> survivor = DataValueFactoryNew::CreateOne("INPT", probe.Root());
    IntegerDataType::StaticShutdown();
    ASSERT_TRUE(survivor);
    EXPECT_EQ(static_cast<IntegerDataType*>(survivor.Get())->GetValue(), 1);
}

}  // namespace
