/*
 * Tests how an attribute reader picks a data-value class from its child element names, how
 * DataValueFactoryNew maps type codes to registered factories, and how ContainedDataValueFactory
 * matches names. It also checks the exceptions the value readers raise and the common applicable,
 * fallback and version fields. Fixture tests run under ValueRegistries; the plain TEST cases run
 * outside it and handle their own registration. RunReaderTable compares a reader's string against
 * an expected one, and RunReadErrorTable checks which kind of exception a reader throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KXDataValue.h"
#include "MessageTestSupport.h"

namespace {

using TypesRegistry = ValueRegistries;

// Data type, then node name, type code and import name of the value (or "none").
std::string TypeAndKind(const XmlNode<char>* node)
{
    // When the reader creates no value object, only the data type is reported, followed by
    // "|none".
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(node);
    SmartPtr<IDataValue> data = value->GetDataValue();
    if (!data)
        return value->GetDataType() + "|none";
    return value->GetDataType() + "|" + data->GetNodeName() + "|" + data->GetTypeString() + "|" +
           data->GetImportNodeName();
}

// The namespace prefix is ignored (hbt:, x:) but letter case is not, so integerDataValue is
// unsupported. The first recognised child wins: ShortText ahead of Integer gives STXT. Text and
// comment nodes, an empty element and the other names all end as "UNSUPPORTED DATA TYPE".
TEST_F(TypesRegistry, ElementNameChoosesTheClass)
{
    RunReaderTable({
        {"<a><hbt:AttributeName>N</hbt:AttributeName><hbt:ShortTextDataValue>abc</hbt:ShortTextDataValue>"
         "<hbt:IntegerDataValue>3</hbt:IntegerDataValue></a>",
         TypeAndKind, "STXT|ShortTextDataValue|STXT|ShortTextDataValue"},
        {"<a><x:IntegerDataValue>3</x:IntegerDataValue></a>", TypeAndKind, "INPT|IntegerDataValue|INPT|IntegerDataValue"},
        {"<a><integerDataValue>3</integerDataValue></a>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
        {"<a><PointDataValue/></a>", TypeAndKind, "POIN|PointDataValue|POIN|PointDataValue"},
        {"<a><RangeDataValue/></a>", TypeAndKind, "RNGE|RangeDataValue|RNGE|RangeDataValue"},
        {"<a><LogicalDataValue>true</LogicalDataValue></a>", TypeAndKind, "LOGI|LogicalDataValue|LOGI|LogicalDataValue"},
        {"<a><DiscreteDataValue/></a>", TypeAndKind, "DISC|DiscreteDataValue|DISC|DiscreteDataValue"},
        {"<a><LongTextDataValue>t</LongTextDataValue></a>", TypeAndKind, "LTXT|LongTextDataValue|LTXT|LongTextDataValue"},
        {"<a><DateDataValue>2015</DateDataValue></a>", TypeAndKind, "DTTM|DateDataValue|DTTM|DateDataValue"},
        {"<a><HyperlinkDataValue/></a>", TypeAndKind, "HLNK|HyperlinkDataValue|HLNK|HyperlinkDataValue"},
        {"<a><ListDataValue/></a>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
        {"<a><Empty/></a>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
        {"<a><LinkedRecordsDataValue/></a>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
        {"<a>text<!-- c --><AttributeName>N</AttributeName></a>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
        {"<a/>", TypeAndKind, "UNSUPPORTED DATA TYPE|none"},
    });
}

TEST_F(TypesRegistry, RecognisedNameWithoutFactoryKeepsItsCode)
{
    // "TabularDataValue" is a known name; its kind is not registered by these tests.
    ParsedXml parsed("<a><TabularDataValue/><FileDataValue/></a>");
    // Skips when either kind already has a factory, since a created value would make the code
    // check below meaningless.
    if (DataValueFactoryNew::CreateOne(AttributeTypes::TABULAR_TYPE_STRING, parsed.Root()->FirstNode()) ||
        DataValueFactoryNew::CreateOne(AttributeTypes::FILE_TYPE_STRING, parsed.Root()->FirstNode()->NextSibling()))
        GTEST_SKIP() << "tabular or file values are registered in this process";
    // With neither kind registered, reading goes past TabularDataValue. The code left behind is
    // FILE from the second child, and no value object exists.
    SmartPtr<AttributeValue> value = AttributeValue::CreateOne(parsed.Root());
    EXPECT_EQ(value->GetDataType(), "FILE");
    EXPECT_FALSE(value->GetDataValue());
}

TEST_F(TypesRegistry, TypeCodeChoosesTheClass)
{
    ParsedXml point("<PointDataValue><UnitSymbol>K</UnitSymbol></PointDataValue>");
    // Type codes match regardless of case, and the value always reports the canonical "POIN". The
    // cast is valid only because POIN creates a UnittedRealDataType, whose unit symbol K is read
    // from the node.
    for (const char* code : {"POIN", "poin", "PoIn"}) {
        SmartPtr<IDataValue> value = DataValueFactoryNew::CreateOne(code, point.Root());
        ASSERT_TRUE(value) << code;
        EXPECT_EQ(value->GetTypeString(), "POIN");
        EXPECT_EQ(static_cast<UnittedRealDataType*>(value.Get())->GetUnitSymbol(), "K");
    }
    // Unregistered codes, the empty code and "POINT" (no prefix matching) all give null, as does a
    // null node.
    for (const char* code : {"LINK", "FUNC", "DSFN", "MAFN", "", "POINT", "UNSUPPORTED DATA TYPE"})
        EXPECT_FALSE(DataValueFactoryNew::CreateOne(code, point.Root())) << code;
    EXPECT_FALSE(DataValueFactoryNew::CreateOne("POIN", nullptr));
}

TEST_F(TypesRegistry, ContainedFactoryMatchesNamesExactly)
{
    // Registering "Integer" a second time keeps INPT. Function is registered under a code that has
    // no factory here.
    ContainedDataValueFactory factory;
    factory.RegisterType("Integer", "INPT");
    factory.RegisterType("Integer", "STXT");  // the first entry stays
    factory.RegisterType("Function", "FUNC");

    ParsedXml parsed("<r><hbt:Integer>5</hbt:Integer><integer>5</integer><Function/></r>");
    const XmlNode<char>* integer = parsed.Root()->FirstNode();
    std::string type = "before";
    // The prefix on hbt:Integer is ignored. On success the code is written to the out-parameter,
    // and the value is read from the element's text.
    SmartPtr<IDataValue> value = factory.CreateOne(integer, &type);
    ASSERT_TRUE(value);
    EXPECT_EQ(type, "INPT");
    EXPECT_EQ(static_cast<IntegerDataType*>(value.Get())->GetValue(), 5);

    type = "before";
    // Lowercase "integer" does not match, and the out-parameter keeps its previous contents.
    EXPECT_FALSE(factory.CreateOne(integer->NextSibling(), &type));
    EXPECT_EQ(type, "before");

    // A matched name whose code has no factory still writes the code (FUNC) even though no value
    // is returned. A null out-pointer is accepted, and a null node gives null.
    EXPECT_FALSE(factory.CreateOne(integer->NextSibling()->NextSibling(), &type));
    EXPECT_EQ(type, "FUNC");
    EXPECT_TRUE(factory.CreateOne(integer, nullptr));
    EXPECT_FALSE(factory.CreateOne(nullptr, &type));
}

// Discards the result, so the error table checks only which exception the read throws.
void Attribute(const XmlNode<char>* node) { AttributeValue::CreateOne(node); }

TEST_F(TypesRegistry, ExceptionsOfTheValuePassThrough)
{
    // Empty integer text and a non-numeric version are invalid arguments. 99999999999 is out of
    // range. An empty or unrecognised isNotApplicable or isFallback is a boolean parse error.
    RunReadErrorTable({
        {"<a><IntegerDataValue/></a>", Attribute, ReadError::InvalidArgument},
        {"<a><IntegerDataValue dataVersionNumber=\"v\">1</IntegerDataValue></a>", Attribute, ReadError::InvalidArgument},
        {"<a><IntegerDataValue dataVersionNumber=\"99999999999\">1</IntegerDataValue></a>", Attribute,
         ReadError::OutOfRange},
        {"<a><ShortTextDataValue isNotApplicable=\"\">x</ShortTextDataValue></a>", Attribute, ReadError::Boolean},
        {"<a><ShortTextDataValue isFallback=\"maybe\">x</ShortTextDataValue></a>", Attribute, ReadError::Boolean},
    });
}

// Applicable, fallback, data version and whether it was given, of a short
// text value and of its attribute.
std::string CommonFields(const XmlNode<char>* node)
{
    SmartPtr<AttributeValue> attribute = AttributeValue::CreateOne(node);
    SmartPtr<IDataValue> value = attribute->GetDataValue();
    if (!value)
        return "no value";
    // The attribute's applicability is printed beside the value's, to show the attribute follows
    // its value.
    return std::to_string(attribute->GetAttributeID()) + "|" + (attribute->IsApplicable() ? "applicable" : "n/a") +
           "|" + (value->IsApplicable() ? "applicable" : "n/a") + "|" + (value->IsFallback() ? "fallback" : "-") +
           "|" + std::to_string(value->GetDataVersionNo()) + "|" + (value->IsDataVersionAvailable() ? "given" : "-");
}

TEST_F(TypesRegistry, CommonAttributes)
{
    const std::string start = "<a><AttributeIdentity>4</AttributeIdentity><ShortTextDataValue";
    const std::string end = ">x</ShortTextDataValue></a>";
    // "TRUE", "n" and "Y" are all accepted as booleans. Without dataVersionNumber the version is
    // -1 and not given. " -3rd" reads as -3 and given, so leading space and trailing letters pass,
    // unlike the "v" that throws above.
    RunReaderTable({
        {start + end, CommonFields, "4|applicable|applicable|-|-1|-"},
        {start + " isNotApplicable=\"TRUE\"" + end, CommonFields, "4|n/a|n/a|-|-1|-"},
        {start + " isNotApplicable=\"n\" isFallback=\"Y\"" + end, CommonFields, "4|applicable|applicable|fallback|-1|-"},
        {start + " dataVersionNumber=\"12\"" + end, CommonFields, "4|applicable|applicable|-|12|given"},
        {start + " dataVersionNumber=\" -3rd\"" + end, CommonFields, "4|applicable|applicable|-|-3|given"},
    });
}

// A default AttributeValue has an empty type, no value, and counts as applicable. A null node
// gives a null attribute.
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
    // isNotApplicable="1" on the logical value makes the attribute not applicable.
    SmartPtr<AttributeValue> source = AttributeValue::CreateOne(parsed.Root());
    AttributeValue copy;
    // Assignment copies the names, ID and type, and shares the same value object (pointer
    // equality), not a copy.
    copy = *source;
    EXPECT_EQ(copy.GetAttributeName(), "N");
    EXPECT_EQ(copy.GetAttributeID(), 7);
    EXPECT_EQ(copy.GetStandardAttributeName(), "S");
    EXPECT_EQ(copy.GetDataType(), "LOGI");
    EXPECT_EQ(copy.GetDataValue().Get(), source->GetDataValue().Get());
    EXPECT_FALSE(copy.IsApplicable());

    // Clearing the value leaves the LOGI type in place but makes the attribute applicable again,
    // because applicability is taken from the value.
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
    // Skips if INPT is already registered in this process, since the checks below assume it starts
    // absent.
    if (DataValueFactoryNew::CreateOne("INPT", probe.Root()))
        GTEST_SKIP() << "integer values are registered in this process";

    // StaticInit registers INPT, after which a lowercase code also finds it.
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
    // Shutdown after the entry is already gone is harmless, and lookups stay empty.
    IntegerDataType::StaticShutdown();
    EXPECT_FALSE(DataValueFactoryNew::CreateOne("INPT", probe.Root()));

    IntegerDataType::StaticInit();
    // A value created before StaticShutdown stays usable after it and still holds 1, so the
    // factory does not own what it creates.
    SmartPtr<IDataValue> survivor = DataValueFactoryNew::CreateOne("INPT", probe.Root());
    IntegerDataType::StaticShutdown();
    ASSERT_TRUE(survivor);
    EXPECT_EQ(static_cast<IntegerDataType*>(survivor.Get())->GetValue(), 1);
}

}  // namespace
