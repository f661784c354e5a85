/*
 * Tests unit conversion contexts, unit information and parameter types through the shared writer,
 * reader and read-error tables. The tests check how each type writes its elements and how the
 * boolean absolute-units flag and names are read from elements of an exact name with any prefix.
 * They also check the rule that picks a numeric or discrete parameter value, that null members and
 * null list entries are left out, and that assignment shares list entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "KXParameters.h"
#include "KXUnits.h"
#include "MessageTestSupport.h"

namespace {

// The absoluteUnits element is written only after the flag was set, as "true" or "false"; a
// default context writes nothing.
TEST(TypesUnitsWriter, ContextsAndUnit)
{
    RunWriterTable({
        {"default context writes nothing", [](XmlNode<char>* e) { UnitConversionContext().CreateXMLNode(e); },
         "<e/>"},
        {"context with everything",
         [](XmlNode<char>* e) {
             UnitConversionContext c;
             c.SetUnitSystem("SI");
             c.SetCurrency("EUR");
             c.SetAbsoluteUnits(false);
             c.CreateXMLNode(e);
         },
         "<e><hbt:unitSystem>SI</hbt:unitSystem><hbt:currency>EUR</hbt:currency>"
         "<hbt:absoluteUnits>false</hbt:absoluteUnits></e>"},
        {"specific context, absolute units true",
         [](XmlNode<char>* e) {
             SpecificUnitConversionContext c;
             c.SetUnitSymbol("MPa");
             c.SetAbsoluteUnits(true);
             c.CreateXMLNode(e);
         },
         "<e><hbt:unitSymbol>MPa</hbt:unitSymbol><hbt:absoluteUnits>true</hbt:absoluteUnits></e>"},
        {"unit information in upper camel case",
         [](XmlNode<char>* e) {
             // Unit information writes UnitName and UnitSymbol in upper camel case, unlike the
             // contexts' lower camel case elements.
             UnitInformation u;
             u.SetUnitName("kelvin");
             u.SetUnitSymbol("K");
             u.CreateXMLNode(e);
         },
         "<e><hbt:UnitName>kelvin</hbt:UnitName><hbt:UnitSymbol>K</hbt:UnitSymbol></e>"},
        {"empty unit information", [](XmlNode<char>* e) { UnitInformation().CreateXMLNode(e); }, "<e/>"},
    });
}

TEST(TypesUnitsReader, AbsoluteUnitsAndNames)
{
    // Both contexts read the flag alike: "set,value" of each.
    auto absolute = [](const XmlNode<char>* node) {
        // Both context kinds read the same node, and each is formatted as "set,value", so "<c/>"
        // gives "unset,false|unset,false".
        SmartPtr<UnitConversionContext> context = UnitConversionContext::CreateOne(node);
        SmartPtr<SpecificUnitConversionContext> specific = SpecificUnitConversionContext::CreateOne(node);
        auto fields = [](bool set, bool value) {
            return std::string(set ? "set," : "unset,") + (value ? "true" : "false");
        };
        return fields(context->IsAbsoluteUnitsSet(), context->GetAbsoluteUnits()) + "|" +
               fields(specific->IsAbsoluteUnitsSet(), specific->GetAbsoluteUnits());
    };
    // The values TRUE, Yes and 1 read as true and "no" as false, and a prefix on the element is
    // ignored. The element name must match exactly, so AbsoluteUnits leaves the flag unset.
    RunReaderTable({
        {"<c/>", absolute, "unset,false|unset,false"},
        {"<c><absoluteUnits>TRUE</absoluteUnits></c>", absolute, "set,true|set,true"},
        {"<c><x:absoluteUnits>Yes</x:absoluteUnits></c>", absolute, "set,true|set,true"},
        {"<c><absoluteUnits>1</absoluteUnits></c>", absolute, "set,true|set,true"},
        {"<c><absoluteUnits>no</absoluteUnits></c>", absolute, "set,false|set,false"},
        {"<c><AbsoluteUnits>true</AbsoluteUnits></c>", absolute, "unset,false|unset,false"},
    });
    // An empty flag or one with a leading space is a boolean read error, not false.
    RunReadErrorTable({
        {"<c><absoluteUnits/></c>", [](const XmlNode<char>* n) { UnitConversionContext::CreateOne(n); },
         ReadError::Boolean},
        {"<c><absoluteUnits> true</absoluteUnits></c>",
         [](const XmlNode<char>* n) { SpecificUnitConversionContext::CreateOne(n); }, ReadError::Boolean},
    });

    // The first currency element wins even though it carries a prefix, so USD is read and GBP is
    // not. The upper-case UnitSystem is skipped in favour of unitSystem, while unit information
    // reads UnitName and skips unitName.
    ParsedXml names("<c><q:currency>USD</q:currency><currency>GBP</currency><UnitSystem>Imperial</UnitSystem>"
                    "<unitSystem>SI</unitSystem><unitName>k</unitName><UnitName>kelvin</UnitName></c>");
    SmartPtr<UnitConversionContext> context = UnitConversionContext::CreateOne(names.Root());
    EXPECT_EQ(context->GetCurrency(), "USD");
    EXPECT_EQ(context->GetUnitSystem(), "SI");
    SmartPtr<UnitInformation> unit = UnitInformation::CreateOne(names.Root());
    EXPECT_EQ(unit->GetUnitName(), "kelvin");
    // A null node gives null unit information.
    EXPECT_FALSE(UnitInformation::CreateOne(nullptr));
}

TEST(TypesUnitsAssign, AbsoluteUnitsFlagIsCopied)
{
    UnitConversionContext set;
    set.SetAbsoluteUnits(true);
    UnitConversionContext unset;
    // Assigning an unset context clears the flag and its value, not just the value.
    set = unset;
    EXPECT_FALSE(set.IsAbsoluteUnitsSet());
    EXPECT_FALSE(set.GetAbsoluteUnits());
}

// Builds a parameter value through SetValue_Numeric, which makes it numeric.
SmartPtr<ParameterValue> Numeric(double value)
{
    return Make<ParameterValue>([=](ParameterValue& v) { v.SetValue_Numeric(value); });
}

TEST(TypesParametersWriter, ValuesAndLists)
{
    // A default parameter value is discrete with an empty Value. Numbers are written with
    // seventeen fraction digits in exponent form, and setting a discrete value after a numeric one
    // switches the type to discrete. Default parameter information carries an empty reference and
    // Unit, and members set to null are omitted. Null list entries are skipped, and an empty list
    // writes nothing.
    RunWriterTable({
        {"default parameter value", [](XmlNode<char>* e) { ParameterValue().CreateXMLNode(e); },
         "<e xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value/></e>"},
        {"numeric parameter value", [](XmlNode<char>* e) { Numeric(2.5)->CreateXMLNode(e); },
         "<e xsi:type=\"hbt:NumericParameterValue\"><hbt:Value>2.50000000000000000e+00</hbt:Value></e>"},
        {"discrete parameter value",
         [](XmlNode<char>* e) {
             ParameterValue v;
             v.SetValue_Numeric(1.0);
             v.SetValue_Discrete("Air");
             v.CreateXMLNode(e);
         },
         "<e xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value>Air</hbt:Value></e>"},
        {"default parameter information", [](XmlNode<char>* e) { ParameterInformation().CreateXMLNode(e); },
         "<e><hbt:ParameterReference><hbt:dbKey/></hbt:ParameterReference><hbt:Unit/></e>"},
        {"parameter information without members",
         [](XmlNode<char>* e) {
             ParameterInformation p;
             p.SetParameterReference(SmartPtr<ParameterReference>());
             p.SetUnit(SmartPtr<UnitInformation>());
             p.SetName("Temperature");
             p.CreateXMLNode(e);
         },
         "<e><hbt:Name>Temperature</hbt:Name></e>"},
        {"parameter with value, value set to null",
         [](XmlNode<char>* e) {
             ParameterReferenceAndValue p;
             p.SetParameterValue(SmartPtr<ParameterValue>());
             p.CreateXMLNode(e);
         },
         "<e><hbt:Parameter><hbt:dbKey/></hbt:Parameter></e>"},
        {"parameter with numeric value",
         [](XmlNode<char>* e) {
             ParameterReferenceAndValue p;
             p.SetParameterValue(Numeric(-0.125));
             p.CreateXMLNode(e);
         },
         "<e><hbt:Parameter><hbt:dbKey/></hbt:Parameter><hbt:ParameterValue xsi:type=\"hbt:NumericParameterValue\">"
         "<hbt:Value>-1.25000000000000000e-01</hbt:Value></hbt:ParameterValue></e>"},
        {"empty lists write nothing",
         [](XmlNode<char>* e) {
             Parameters().CreateXMLNode(e);
             ParameterReferencesAndValues().CreateXMLNode(e);
         },
         "<e/>"},
        {"two parameters, null ignored",
         [](XmlNode<char>* e) {
             Parameters list;
             list.AddParameter(Make<ParameterInformation>([](ParameterInformation& p) {
                 p.SetName("A");
                 p.SetUnit(SmartPtr<UnitInformation>());
             }));
             list.AddParameter(SmartPtr<ParameterInformation>());
             list.AddParameter(Make<ParameterInformation>([](ParameterInformation& p) {
                 p.SetName("B");
                 p.SetParameterReference(SmartPtr<ParameterReference>());
             }));
             list.CreateXMLNode(e);
         },
         "<e><hbt:Parameter><hbt:ParameterReference><hbt:dbKey/></hbt:ParameterReference><hbt:Name>A</hbt:Name>"
         "</hbt:Parameter><hbt:Parameter><hbt:Name>B</hbt:Name><hbt:Unit/></hbt:Parameter></e>"},
        {"parameters with values",
         [](XmlNode<char>* e) {
             ParameterReferencesAndValues list;
             list.AddParameterWithValue(SmartPtr<ParameterReferenceAndValue>());
             list.AddParameterWithValue(Make<ParameterReferenceAndValue>([](ParameterReferenceAndValue& p) {
                 p.SetParameter(SmartPtr<ParameterReference>());
             }));
             list.CreateXMLNode(e);
         },
         "<e><hbt:ParameterWithValue><hbt:ParameterValue xsi:type=\"hbt:DiscreteParameterValue\"><hbt:Value/>"
         "</hbt:ParameterValue></hbt:ParameterWithValue></e>"},
    });
}

TEST(TypesParametersReader, ParameterValueTypeRule)
{
    // Type, number and text of the value.
    auto value = [](const XmlNode<char>* node) {
        // Formats a value as its type, number and text; for example, a numeric value of 2.5e3
        // gives "Numeric|2500.000000|".
        SmartPtr<ParameterValue> v = ParameterValue::CreateOne(node);
        return v->GetType() + "|" + std::to_string(v->GetValue_Numeric()) + "|" + v->GetValue_Discrete();
    };
    // Without a type attribute the value is discrete and keeps its text. The type's prefix is
    // ignored, and a name starting with "Numeric" in that case selects numeric, so the lower-case
    // numericParameterValue stays discrete. A numeric value is read from its leading number, so "
    // 2.5e3kg" gives 2500.
    RunReaderTable({
        {"<v><Value>2.5</Value></v>", value, "Discrete|0.000000|2.5"},
        {"<v xsi:type=\"hbt:NumericParameterValue\"><Value> 2.5e3kg</Value></v>", value, "Numeric|2500.000000|"},
        {"<v xsi:type=\"other:NumericValue\"><Value>-1</Value></v>", value, "Numeric|-1.000000|"},
        {"<v type=\"Numeric\"/>", value, "Numeric|0.000000|"},
        {"<v xsi:type=\"hbt:numericParameterValue\"><Value>7</Value></v>", value, "Discrete|0.000000|7"},
        {"<v xsi:type=\"hbt:DiscreteParameterValue\"><Value>Air</Value></v>", value, "Discrete|0.000000|Air"},
    });
    // A numeric value with empty text throws invalid_argument, and one beyond the double range
    // throws out_of_range.
    RunReadErrorTable({
        {"<v xsi:type=\"hbt:NumericParameterValue\"><Value/></v>", value, ReadError::InvalidArgument},
        {"<v xsi:type=\"hbt:NumericParameterValue\"><Value>1e999</Value></v>", value, ReadError::OutOfRange},
    });

    // Infinity is accepted as a numeric value rather than rejected as out of range.
    ParsedXml infinite("<v xsi:type=\"hbt:NumericParameterValue\"><Value>-inf</Value></v>");
    EXPECT_TRUE(std::isinf(ParameterValue::CreateOne(infinite.Root())->GetValue_Numeric()));
}

TEST(TypesParametersReader, SetTypeIsExact)
{
    ParameterValue value;
    value.SetValue_Numeric(4.0);
    value.SetValue_Discrete("x");
    // SetType accepts only the exact names; "numeric" throws with the message below.
    try {
        value.SetType("numeric");
        FAIL() << "lower-case type accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "unknown parameter value type valid types are Numeric and Discrete");
    }
    // The failed SetType leaves the type at Discrete, which the last setter chose.
    EXPECT_EQ(value.GetType(), "Discrete");
    // Switching the type back to Numeric keeps the number stored earlier.
    value.SetType("Numeric");
    EXPECT_EQ(value.eGetType(), ParameterValue::Numeric);
    EXPECT_EQ(value.GetValue_Numeric(), 4.0);
    EXPECT_EQ(ParameterValue::TypeFromString("Discrete"), ParameterValue::Discrete);
    EXPECT_THROW(ParameterValue::TypeFromString("Unknown"), std::runtime_error);
}

TEST(TypesParametersReader, MembersAndLists)
{
    // Reading a bare element fills the reference, unit, parameter and value with default objects
    // instead of nulls, with a discrete value, and leaves both lists empty.
    ParsedXml bare("<p/>");
    SmartPtr<ParameterInformation> info = ParameterInformation::CreateOne(bare.Root());
    EXPECT_TRUE(info->GetParameterReference());
    EXPECT_TRUE(info->GetUnit());
    SmartPtr<ParameterReferenceAndValue> withValue = ParameterReferenceAndValue::CreateOne(bare.Root());
    EXPECT_TRUE(withValue->GetParameter());
    ASSERT_TRUE(withValue->GetParameterValue());
    EXPECT_EQ(withValue->GetParameterValue()->eGetType(), ParameterValue::Discrete);
    EXPECT_TRUE(Parameters::CreateOne(bare.Root())->AccessParameters().empty());
    EXPECT_TRUE(ParameterReferencesAndValues::CreateOne(bare.Root())->AccessParameterWithValue().empty());

    // Parameter children are read with or without a prefix and in document order; the other
    // element is skipped.
    ParsedXml full("<p><hbt:Parameter><Name>T</Name><Unit><UnitSymbol>K</UnitSymbol></Unit></hbt:Parameter>"
                   "<other/><Parameter><Name>p</Name></Parameter></p>");
    SmartPtr<Parameters> list = Parameters::CreateOne(full.Root());
    ASSERT_EQ(list->AccessParameters().size(), 2u);
    EXPECT_EQ(list->AccessParameters()[0]->GetName(), "T");
    EXPECT_EQ(list->AccessParameters()[0]->GetUnit()->GetUnitSymbol(), "K");
    EXPECT_EQ(list->AccessParameters()[1]->GetName(), "p");

    // A bad numeric value inside a list entry makes the whole list read throw invalid_argument.
    ParsedXml bad("<p><ParameterWithValue><ParameterValue type=\"Numeric\"><Value>x</Value></ParameterValue>"
                  "</ParameterWithValue></p>");
    EXPECT_THROW(ParameterReferencesAndValues::CreateOne(bad.Root()), std::invalid_argument);
}

TEST(TypesParametersAssign, EntriesShared)
{
    Parameters source;
    SmartPtr<ParameterInformation> entry(new ParameterInformation());
    source.AddParameter(entry);
    Parameters copy;
    // Assignment copies the list of pointers.
    copy = source;
    entry->SetName("later");
    ASSERT_EQ(copy.AccessParameters().size(), 1u);
    // The entry object is shared, so a rename through the source shows in the copy.
    EXPECT_EQ(copy.AccessParameters()[0]->GetName(), "later");
    // The copy's list is its own, so clearing the source's list leaves the copy with its entry.
    source.AccessParameters().clear();
    EXPECT_EQ(copy.AccessParameters().size(), 1u);
}

}  // namespace
