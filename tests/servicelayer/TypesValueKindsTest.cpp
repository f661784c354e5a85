/*
 * Tests value kinds (range, point, integer, logical, discrete, short and long text, date and
 * hyperlink) through the shared writer, reader and read-error tables and a few direct checks. The
 * tests check the elements and attributes each kind writes and how each reads its text, bounds,
 * order and flags from elements of an exact name with any prefix. They also cover how a range
 * derives its type from which bounds hold numbers. Hyperlink display names need the display table
 * started, which the last tests do or check for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "MessageTestSupport.h"

namespace {

// Returns the raw bits of a double so that a not-a-number value can be compared exactly, which ==
// cannot do.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Builds a point holding one value and no parameters.
SmartPtr<PointValueWithParameters> Point(double value)
{
    return Make<PointValueWithParameters>([=](PointValueWithParameters& p) { p.SetValue(value); });
}

// Builds a discrete choice with its text and order.
SmartPtr<DiscreteValue> Choice(const char* text, int order)
{
    return Make<DiscreteValue>([=](DiscreteValue& d) {
        d.SetValue(text);
        d.SetOrder(order);
    });
}

TEST(TypesValueWriter, NumericValues)
{
    // A default range writes NaN for both bounds, Estimated false, an empty UnitSymbol and
    // isNotApplicable false. A null point is skipped. An integer writes its number as the
    // element's own text.
    RunWriterTable({
        {"default range", [](XmlNode<char>* e) { RangeDataType().CreateXMLNode(e); },
         "<e hbt:isNotApplicable=\"false\"><hbt:Estimated>false</hbt:Estimated><hbt:UnitSymbol/>"
         "<hbt:LowValue>NaN</hbt:LowValue><hbt:HighValue>NaN</hbt:HighValue></e>"},
        {"range with low bound only",
         [](XmlNode<char>* e) {
             RangeDataType r;
             r.SetLow(1.5);
             r.SetUnitSymbol("MPa");
             r.SetIsEstimated(true);
             r.CreateXMLNode(e);
         },
         "<e hbt:isNotApplicable=\"false\"><hbt:Estimated>true</hbt:Estimated><hbt:UnitSymbol>MPa</hbt:UnitSymbol>"
         "<hbt:LowValue>1.50000000000000000e+00</hbt:LowValue><hbt:HighValue>NaN</hbt:HighValue></e>"},
        {"point with two points",
         [](XmlNode<char>* e) {
             PointDataType p;
             p.AddPoint(Point(1.0));
             p.AddPoint(SmartPtr<PointValueWithParameters>());
             p.AddPoint(Point(-2.25));
             p.CreateXMLNode(e);
         },
         "<e hbt:isNotApplicable=\"false\"><hbt:Estimated>false</hbt:Estimated><hbt:UnitSymbol/><hbt:Parameters/>"
         "<hbt:Point><hbt:Value>1.00000000000000000e+00</hbt:Value><hbt:ValueParameters/></hbt:Point>"
         "<hbt:Point><hbt:Value>-2.25000000000000000e+00</hbt:Value><hbt:ValueParameters/></hbt:Point></e>"},
        {"point at a parameter value",
         [](XmlNode<char>* e) {
             SmartPtr<PointValueWithParameters> point = Point(3.0);
             SmartPtr<ParameterReferenceAndValue> at(new ParameterReferenceAndValue());
             at->GetParameterValue()->SetValue_Numeric(20.0);
             point->GetValueParameters()->AddParameterWithValue(at);
             point->CreateXMLNode(e);
         },
         "<e><hbt:Value>3.00000000000000000e+00</hbt:Value><hbt:ValueParameters><hbt:ParameterWithValue>"
         "<hbt:Parameter><hbt:dbKey/></hbt:Parameter><hbt:ParameterValue xsi:type=\"hbt:NumericParameterValue\">"
         "<hbt:Value>2.00000000000000000e+01</hbt:Value></hbt:ParameterValue></hbt:ParameterWithValue>"
         "</hbt:ValueParameters></e>"},
        {"integer is the element's own text",
         [](XmlNode<char>* e) { Make<IntegerDataType>([](IntegerDataType& i) { i.SetValue(-7); })->CreateXMLNode(e); },
         "<e>-7</e>"},
    });
}

TEST(TypesValueWriter, LogicalDiscreteAndTextValues)
{
    // The display attribute text comes from the display table, which must be started before a
    // hyperlink is written.
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    // The null discrete choice is skipped and "&" is escaped, while the order is written as an
    // attribute even when it is 0.
    RunWriterTable({
        {"logical true",
         [](XmlNode<char>* e) { Make<LogicalDataType>([](LogicalDataType& l) { l.SetValue(true); })->CreateXMLNode(e); },
         "<e>true</e>"},
        {"logical default", [](XmlNode<char>* e) { LogicalDataType().CreateXMLNode(e); }, "<e>false</e>"},
        {"two discrete values",
         [](XmlNode<char>* e) {
             DiscreteDataType d;
             d.AddDiscreteValue(Choice("A", 2));
             d.AddDiscreteValue(SmartPtr<DiscreteValue>());
             d.AddDiscreteValue(Choice("B & C", 0));
             d.CreateXMLNode(e);
         },
         "<e><hbt:Discrete hbt:order=\"2\">A</hbt:Discrete><hbt:Discrete hbt:order=\"0\">B &amp; C</hbt:Discrete></e>"},
        {"empty discrete", [](XmlNode<char>* e) { DiscreteDataType().CreateXMLNode(e); }, "<e/>"},
        {"short text",
         [](XmlNode<char>* e) { Make<ShortTextDataType>([](ShortTextDataType& t) { t.SetValue("abc"); })->CreateXMLNode(e); },
         "<e>abc</e>"},
        {"empty long text", [](XmlNode<char>* e) { LongTextDataType().CreateXMLNode(e); }, "<e/>"},
        {"date",
         [](XmlNode<char>* e) {
             Make<DateTimeDataType>([](DateTimeDataType& t) { t.SetValue("2015-06-07T08:09:10Z"); })->CreateXMLNode(e);
         },
         "<e>2015-06-07T08:09:10Z</e>"},
        {"hyperlink opening on top",
         [](XmlNode<char>* e) {
             HyperlinkDataType h;
             h.SetDisplay(HyperlinkDataType::HyperlinkDisplay::Top);
             h.SetValue("https://example.org/?a=1&b=2");
             h.CreateXMLNode(e);
         },
         "<e hbt:display=\"Top\"><hbt:Value>https://example.org/?a=1&amp;b=2</hbt:Value><hbt:Description/></e>"},
    });
}

// Range type, then each bound, "absent" for a bound that is not there.
std::string Bounds(const XmlNode<char>* node)
{
    // Formats a range as its type and both bounds, so a range with only a 1.5 low bound gives
    // "1|1.500000|absent".
    SmartPtr<RangeDataType> range = RangeDataType::CreateOne(node);
    auto bound = [](bool present, double value) { return present ? std::to_string(value) : std::string("absent"); };
    return std::to_string(range->GetRangeType()) + "|" + bound(range->HasLowBound(), range->GetLow()) + "|" +
           bound(range->HasHighBound(), range->GetHigh());
}

TEST(TypesValueReader, Range)
{
    // The range type counts the bounds: 0 for none, 1 for low only, 2 for high only, 3 for both.
    // Lower-case "nan" still means no bound, " 2e1x" is read as 20, and "inf" counts as a bound.
    RunReaderTable({
        {"<r><LowValue>NaN</LowValue><HighValue>NaN</HighValue></r>", Bounds, "0|absent|absent"},
        {"<r/>", Bounds, "0|absent|absent"},
        {"<r><LowValue>1.5</LowValue><HighValue>NaN</HighValue></r>", Bounds, "1|1.500000|absent"},
        {"<r><LowValue>nan</LowValue><HighValue> 2e1x</HighValue></r>", Bounds, "2|absent|20.000000"},
        {"<r><LowValue>-1</LowValue><HighValue>inf</HighValue></r>", Bounds, "3|-1.000000|inf"},
    });
    // An empty or non-numeric bound throws invalid_argument, and an unreadable Estimated flag is a
    // boolean read error.
    RunReadErrorTable({
        {"<r><LowValue/></r>", Bounds, ReadError::InvalidArgument},
        {"<r><HighValue>high</HighValue></r>", Bounds, ReadError::InvalidArgument},
        {"<r><Estimated>perhaps</Estimated></r>", Bounds, ReadError::Boolean},
    });
    // An absent bound holds not-a-number, whatever was read before.
    ParsedXml parsed("<r><LowValue>NaN</LowValue></r>");
    // A bound read as NaN stays NaN.
    EXPECT_TRUE(std::isnan(RangeDataType::CreateOne(parsed.Root())->GetLow()));
}

TEST(TypesValueReader, RangeBoundsByHand)
{
    RangeDataType range;
    EXPECT_TRUE(range.IsEmptyRange());
    // The default low bound is compared by its exact bits, not just as not-a-number.
    EXPECT_EQ(Bits(range.GetLow()), 0x7FF4000000000000ull);
    range.SetLow(1.0);
    EXPECT_TRUE(range.IsOpenEndedLow());
    range.SetHigh(2.0);
    EXPECT_TRUE(range.IsCompleteRange());
    // Clearing the high bound drops the type back to 1 and sets that bound to not-a-number.
    range.ClearHigh();
    EXPECT_EQ(range.GetRangeType(), 1u);
    EXPECT_TRUE(std::isnan(range.GetHigh()));
    range.ClearLow();
    range.SetHigh(5.0);
    EXPECT_TRUE(range.IsOpenEndedHigh());
    EXPECT_TRUE(range.HasHighBound());
    EXPECT_FALSE(range.HasLowBound());
}

TEST(TypesValueReader, PointAndInteger)
{
    // The point carries a version attribute, a point with one discrete parameter value, an empty
    // second point, a parameter list, a unit and an Estimated flag written as "t".
    ParsedXml point("<p dataVersionNumber=\"3\"><Point><Value>2.5</Value><ValueParameters><ParameterWithValue>"
                    "<ParameterValue type=\"Discrete\"><Value>Air</Value></ParameterValue></ParameterWithValue>"
                    "</ValueParameters></Point><Point/><Parameters><Parameter><Name>T</Name></Parameter></Parameters>"
                    "<UnitSymbol>K</UnitSymbol><Estimated>t</Estimated></p>");
    SmartPtr<PointDataType> value = PointDataType::CreateOne(point.Root());
    EXPECT_EQ(value->GetDataVersionNo(), 3);
    EXPECT_TRUE(value->IsDataVersionAvailable());
    EXPECT_TRUE(value->IsEstimated());
    EXPECT_EQ(value->GetUnitSymbol(), "K");
    ASSERT_EQ(value->AccessPoints().size(), 2u);
    EXPECT_EQ(value->AccessPoints()[0]->GetValue(), 2.5);
    ASSERT_EQ(value->AccessPoints()[0]->GetValueParameters()->AccessParameterWithValue().size(), 1u);
    EXPECT_EQ(value->AccessPoints()[0]->GetValueParameters()->AccessParameterWithValue()[0]->GetParameterValue()
                  ->GetValue_Discrete(),
              "Air");
    // The empty Point element still becomes a point with value 0 and an empty, non-null parameter
    // list.
    EXPECT_EQ(value->AccessPoints()[1]->GetValue(), 0.0);
    ASSERT_TRUE(value->AccessPoints()[1]->GetValueParameters());
    EXPECT_TRUE(value->AccessPoints()[1]->GetValueParameters()->AccessParameterWithValue().empty());
    EXPECT_EQ(value->GetParameters()->AccessParameters().size(), 1u);
    // A default point already holds a parameter list object.
    EXPECT_TRUE(PointDataType().GetParameters());

    ParsedXml badPoint("<p><Point><Value>x</Value></Point></p>");
    EXPECT_THROW(PointDataType::CreateOne(badPoint.Root()), std::invalid_argument);

    // Shows the number, plus " n/a" when the value is marked not applicable.
    auto integer = [](const XmlNode<char>* node) {
        SmartPtr<IntegerDataType> value = IntegerDataType::CreateOne(node);
        return std::to_string(value->GetValue()) + (value->IsApplicable() ? "" : " n/a");
    };
    // Only the leading number is read, so "12abc" gives 12; being marked not applicable does not
    // change the value.
    RunReaderTable({
        {"<i>12abc</i>", integer, "12"},
        {"<i> -5</i>", integer, "-5"},
        {"<i isNotApplicable=\"true\">0</i>", integer, "0 n/a"},
    });
    // A number is required even when the value is marked not applicable, and 4294967296 is out of
    // range for the integer read.
    RunReadErrorTable({
        {"<i/>", integer, ReadError::InvalidArgument},
        {"<i isNotApplicable=\"true\"/>", integer, ReadError::InvalidArgument},
        {"<i>abc</i>", integer, ReadError::InvalidArgument},
        {"<i>4294967296</i>", integer, ReadError::OutOfRange},
    });
}

TEST(TypesValueReader, LogicalAndDiscrete)
{
    // Shows the logical value as "true" or "false".
    auto logical = [](const XmlNode<char>* node) {
        return std::string(LogicalDataType::CreateOne(node)->GetValue() ? "true" : "false");
    };
    // Yes, TRUE and 1 read as true, and 0 as false.
    RunReaderTable({
        {"<l>Yes</l>", logical, "true"},
        {"<l>TRUE</l>", logical, "true"},
        {"<l>1</l>", logical, "true"},
        {"<l>0</l>", logical, "false"},
    });
    // Empty text and "2" are boolean read errors even when the value is marked not applicable.
    RunReadErrorTable({
        {"<l/>", logical, ReadError::Boolean},
        {"<l isNotApplicable=\"true\"/>", logical, ReadError::Boolean},
        {"<l>2</l>", logical, ReadError::Boolean},
    });

    // Discrete choices are read from elements named exactly Discrete, with or without a prefix;
    // Other and lower-case discrete are skipped. An order of "3x" reads as 3, and a missing order
    // gives 0.
    ParsedXml discrete("<d isFallback=\"true\"><hbt:Discrete hbt:order=\"3x\">A</hbt:Discrete><Other>Z</Other>"
                       "<Discrete>B</Discrete><discrete>C</discrete></d>");
    SmartPtr<DiscreteDataType> value = DiscreteDataType::CreateOne(discrete.Root());
    EXPECT_TRUE(value->IsFallback());
    ASSERT_EQ(value->AccessDiscreteValues().size(), 2u);
    EXPECT_EQ(value->AccessDiscreteValues()[0]->GetValue(), "A");
    EXPECT_EQ(value->AccessDiscreteValues()[0]->GetOrder(), 3);
    EXPECT_EQ(value->AccessDiscreteValues()[1]->GetValue(), "B");
    EXPECT_EQ(value->AccessDiscreteValues()[1]->GetOrder(), 0);

    // An order with no leading number makes the read throw invalid_argument.
    ParsedXml badOrder("<d><Discrete order=\"first\">A</Discrete></d>");
    EXPECT_THROW(DiscreteDataType::CreateOne(badOrder.Root()), std::invalid_argument);
}

TEST(TypesValueReader, TextsAndHyperlink)
{
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    // A date is the element's own text; the child element is not part of it.
    ParsedXml date("<t dataVersionNumber=\"2\">2015-06-07T08:09:10Z<child>ignored</child></t>");
    SmartPtr<DateTimeDataType> dateValue = DateTimeDataType::CreateOne(date.Root());
    EXPECT_EQ(dateValue->GetValue(), "2015-06-07T08:09:10Z");
    EXPECT_EQ(dateValue->GetDataVersionNo(), 2);
    // Entities in text are decoded on reading.
    ParsedXml text("<t>a &lt; b</t>");
    EXPECT_EQ(ShortTextDataType::CreateOne(text.Root())->GetValue(), "a < b");
    ParsedXml empty("<t/>");
    EXPECT_EQ(LongTextDataType::CreateOne(empty.Root())->GetValue(), "");

    // A hyperlink takes its value from the Value child, not its own text, and reads display with
    // any prefix. A lower-case "top" is not a known display, so the default New is kept.
    const struct {
        const char* xml;
        HyperlinkDataType::HyperlinkDisplay::eHyperlinkDisplay display;
        const char* value;
        const char* description;
    } links[] = {
        {"<h>own text<Value>u</Value></h>", HyperlinkDataType::HyperlinkDisplay::New, "u", ""},
        {"<h x:display=\"Content\"><Description>d</Description></h>", HyperlinkDataType::HyperlinkDisplay::Content,
         "", "d"},
        {"<h display=\"top\"/>", HyperlinkDataType::HyperlinkDisplay::New, "", ""},
    };
    for (const auto& c : links) {
        ParsedXml parsed(c.xml);
        SmartPtr<HyperlinkDataType> link = HyperlinkDataType::CreateOne(parsed.Root());
        EXPECT_EQ(link->GetDisplay(), c.display) << c.xml;
        EXPECT_EQ(link->GetValue(), c.value) << c.xml;
        EXPECT_EQ(link->GetDescription(), c.description) << c.xml;
    }
    // An unreadable isNotApplicable flag makes the hyperlink read throw.
    ParsedXml bad("<h isNotApplicable=\"x\"/>");
    EXPECT_THROW(HyperlinkDataType::CreateOne(bad.Root()), std::runtime_error);
}

TEST(TypesValueReader, HyperlinkDisplayBeforeStartUp)
{
    // Before the display table is started, FromString gives New for any name; once another test
    // has started it in this process, this can no longer be checked.
    if (HyperlinkDataType::HyperlinkDisplay::FromString("Top") != HyperlinkDataType::HyperlinkDisplay::New)
        GTEST_SKIP() << "the display table was filled earlier in this process";
    // Before start-up a display has no name, so ToString gives an empty string.
    EXPECT_EQ(HyperlinkDataType::HyperlinkDisplay::ToString(HyperlinkDataType::HyperlinkDisplay::Top), "");
}

TEST(TypesValueAssign, CommonFieldsAndMembers)
{
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    ParsedXml parsed("<h dataVersionNumber=\"7\" isNotApplicable=\"1\" display=\"Top\"><Value>u</Value>"
                     "<Description>d</Description></h>");
    SmartPtr<HyperlinkDataType> source = HyperlinkDataType::CreateOne(parsed.Root());
    HyperlinkDataType copy;
    // Assignment copies the common fields (version, its availability, applicability) together with
    // the hyperlink's own value, description and display.
    copy = *source;
    EXPECT_EQ(copy.GetDataVersionNo(), 7);
    EXPECT_TRUE(copy.IsDataVersionAvailable());
    EXPECT_FALSE(copy.IsApplicable());
    EXPECT_EQ(copy.GetValue(), "u");
    EXPECT_EQ(copy.GetDescription(), "d");
    EXPECT_EQ(copy.GetDisplay(), HyperlinkDataType::HyperlinkDisplay::Top);

    PointDataType point;
    point.AddPoint(Point(1.0));
    PointDataType pointCopy;
    // The point copy shares the parameter list and the point objects with its source.
    pointCopy = point;
    EXPECT_EQ(pointCopy.GetParameters().Get(), point.GetParameters().Get());
    EXPECT_EQ(pointCopy.AccessPoints()[0].Get(), point.AccessPoints()[0].Get());
    // The point list itself is not shared, so clearing the source's list leaves the copy with its
    // point.
    point.AccessPoints().clear();
    EXPECT_EQ(pointCopy.AccessPoints().size(), 1u);
}

}  // namespace
