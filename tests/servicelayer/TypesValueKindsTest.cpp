#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "MessageTestSupport.h"

namespace {

uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

SmartPtr<PointValueWithParameters> Point(double value)
{
    return Make<PointValueWithParameters>([=](PointValueWithParameters& p) { p.SetValue(value); });
}

SmartPtr<DiscreteValue> Choice(const char* text, int order)
{
    return Make<DiscreteValue>([=](DiscreteValue& d) {
        d.SetValue(text);
        d.SetOrder(order);
    });
}

TEST(TypesValueWriter, NumericValues)
{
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
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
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

TEST(TypesValueReader, Range)
{
    const double nan = std::nan("");
    const struct {
        const char* xml;
        unsigned rangeType;
        double low;   // NaN: absent
        double high;
    } cases[] = {
        {"<r><LowValue>NaN</LowValue><HighValue>NaN</HighValue></r>", 0, nan, nan},
        {"<r/>", 0, nan, nan},
        {"<r><LowValue>1.5</LowValue><HighValue>NaN</HighValue></r>", 1, 1.5, nan},
        {"<r><LowValue>nan</LowValue><HighValue> 2e1x</HighValue></r>", 2, nan, 20.0},
        {"<r><LowValue>-1</LowValue><HighValue>inf</HighValue></r>", 3, -1.0, INFINITY},
    };
    for (const auto& c : cases) {
        ParsedXml parsed(c.xml);
        SmartPtr<RangeDataType> range = RangeDataType::CreateOne(parsed.Root());
        EXPECT_EQ(range->GetRangeType(), c.rangeType) << c.xml;
        if (std::isnan(c.low)) {
            EXPECT_TRUE(std::isnan(range->GetLow())) << c.xml;
        } else {
            EXPECT_EQ(range->GetLow(), c.low) << c.xml;
        }
        if (std::isnan(c.high)) {
            EXPECT_TRUE(std::isnan(range->GetHigh())) << c.xml;
        } else {
            EXPECT_EQ(range->GetHigh(), c.high) << c.xml;
        }
    }
    for (const char* bad : {"<r><LowValue/></r>", "<r><HighValue>high</HighValue></r>"}) {
        ParsedXml parsed(bad);
        EXPECT_THROW(RangeDataType::CreateOne(parsed.Root()), std::invalid_argument) << bad;
    }
    ParsedXml badFlag("<r><Estimated>perhaps</Estimated></r>");
    EXPECT_THROW(RangeDataType::CreateOne(badFlag.Root()), std::runtime_error);
}

TEST(TypesValueReader, RangeBoundsByHand)
{
    RangeDataType range;
    EXPECT_TRUE(range.IsEmptyRange());
    EXPECT_EQ(Bits(range.GetLow()), 0x7FF4000000000000ull);
    range.SetLow(1.0);
    EXPECT_TRUE(range.IsOpenEndedLow());
    range.SetHigh(2.0);
    EXPECT_TRUE(range.IsCompleteRange());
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
    EXPECT_EQ(value->AccessPoints()[1]->GetValue(), 0.0);
    ASSERT_TRUE(value->AccessPoints()[1]->GetValueParameters());
    EXPECT_TRUE(value->AccessPoints()[1]->GetValueParameters()->AccessParameterWithValue().empty());
    EXPECT_EQ(value->GetParameters()->AccessParameters().size(), 1u);
    EXPECT_TRUE(PointDataType().GetParameters());

    ParsedXml badPoint("<p><Point><Value>x</Value></Point></p>");
    EXPECT_THROW(PointDataType::CreateOne(badPoint.Root()), std::invalid_argument);

    const struct {
        const char* xml;
        int value;
        bool applicable;
    } integers[] = {
        {"<i>12abc</i>", 12, true},
        {"<i> -5</i>", -5, true},
        {"<i isNotApplicable=\"true\">0</i>", 0, false},
    };
    for (const auto& c : integers) {
        ParsedXml parsed(c.xml);
        SmartPtr<IntegerDataType> integer = IntegerDataType::CreateOne(parsed.Root());
        EXPECT_EQ(integer->GetValue(), c.value) << c.xml;
        EXPECT_EQ(integer->IsApplicable(), c.applicable) << c.xml;
    }
    for (const char* bad : {"<i/>", "<i isNotApplicable=\"true\"/>", "<i>abc</i>"}) {
        ParsedXml parsed(bad);
        EXPECT_THROW(IntegerDataType::CreateOne(parsed.Root()), std::invalid_argument) << bad;
    }
    ParsedXml huge("<i>4294967296</i>");
    EXPECT_THROW(IntegerDataType::CreateOne(huge.Root()), std::out_of_range);
}

TEST(TypesValueReader, LogicalAndDiscrete)
{
    const struct {
        const char* xml;
        bool value;
    } logicals[] = {{"<l>Yes</l>", true}, {"<l>TRUE</l>", true}, {"<l>1</l>", true}, {"<l>0</l>", false}};
    for (const auto& c : logicals) {
        ParsedXml parsed(c.xml);
        EXPECT_EQ(LogicalDataType::CreateOne(parsed.Root())->GetValue(), c.value) << c.xml;
    }
    for (const char* bad : {"<l/>", "<l isNotApplicable=\"true\"/>", "<l>2</l>"}) {
        ParsedXml parsed(bad);
        EXPECT_THROW(LogicalDataType::CreateOne(parsed.Root()), std::runtime_error) << bad;
    }

    ParsedXml discrete("<d isFallback=\"true\"><hbt:Discrete hbt:order=\"3x\">A</hbt:Discrete><Other>Z</Other>"
                       "<Discrete>B</Discrete><discrete>C</discrete></d>");
    SmartPtr<DiscreteDataType> value = DiscreteDataType::CreateOne(discrete.Root());
    EXPECT_TRUE(value->IsFallback());
    ASSERT_EQ(value->AccessDiscreteValues().size(), 2u);
    EXPECT_EQ(value->AccessDiscreteValues()[0]->GetValue(), "A");
    EXPECT_EQ(value->AccessDiscreteValues()[0]->GetOrder(), 3);
    EXPECT_EQ(value->AccessDiscreteValues()[1]->GetValue(), "B");
    EXPECT_EQ(value->AccessDiscreteValues()[1]->GetOrder(), 0);

    ParsedXml badOrder("<d><Discrete order=\"first\">A</Discrete></d>");
    EXPECT_THROW(DiscreteDataType::CreateOne(badOrder.Root()), std::invalid_argument);
}

TEST(TypesValueReader, TextsAndHyperlink)
{
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    ParsedXml date("<t dataVersionNumber=\"2\">2015-06-07T08:09:10Z<child>ignored</child></t>");
    SmartPtr<DateTimeDataType> dateValue = DateTimeDataType::CreateOne(date.Root());
    EXPECT_EQ(dateValue->GetValue(), "2015-06-07T08:09:10Z");
    EXPECT_EQ(dateValue->GetDataVersionNo(), 2);
    ParsedXml text("<t>a &lt; b</t>");
    EXPECT_EQ(ShortTextDataType::CreateOne(text.Root())->GetValue(), "a < b");
    ParsedXml empty("<t/>");
    EXPECT_EQ(LongTextDataType::CreateOne(empty.Root())->GetValue(), "");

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
    ParsedXml bad("<h isNotApplicable=\"x\"/>");
    EXPECT_THROW(HyperlinkDataType::CreateOne(bad.Root()), std::runtime_error);
}

TEST(TypesValueReader, HyperlinkDisplayBeforeStartUp)
{
    if (HyperlinkDataType::HyperlinkDisplay::FromString("Top") != HyperlinkDataType::HyperlinkDisplay::New)
        GTEST_SKIP() << "the display table was filled earlier in this process";
    EXPECT_EQ(HyperlinkDataType::HyperlinkDisplay::ToString(HyperlinkDataType::HyperlinkDisplay::Top), "");
}

TEST(TypesValueAssign, CommonFieldsAndMembers)
{
    HyperlinkDataType::HyperlinkDisplay::StaticInit();
    ParsedXml parsed("<h dataVersionNumber=\"7\" isNotApplicable=\"1\" display=\"Top\"><Value>u</Value>"
                     "<Description>d</Description></h>");
    SmartPtr<HyperlinkDataType> source = HyperlinkDataType::CreateOne(parsed.Root());
    HyperlinkDataType copy;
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
    pointCopy = point;
    EXPECT_EQ(pointCopy.GetParameters().Get(), point.GetParameters().Get());
    EXPECT_EQ(pointCopy.AccessPoints()[0].Get(), point.AccessPoints()[0].Get());
    point.AccessPoints().clear();
    EXPECT_EQ(pointCopy.AccessPoints().size(), 1u);
}

}  // namespace
