// Meta-attributes, attribute value ranges and record attributes: the
// GetMetaAttributes, GetAttributeMinMax and GetRecordAttributes messages.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "BrowseRecordAttributes.h"
#include "BrowseSampleReferences.h"
#include "MessageTestSupport.h"

namespace {

using namespace hvx::test;

// Expected written form of SampleAttribute(7). Several writer rows build their expected text
// around this one fragment, so a change in how an attribute reference is written only has to be
// made here.
const std::string kAttribute7 =
    "<hbt:attribute><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:attributeIdentity>7</hbt:attributeIdentity>"
    "</hbt:attribute>";
// Expected written form of SampleRecord(111): the record history identity sits inside an identity
// element, after the database key.
const std::string kRecord111 =
    "<hbt:record><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>111"
    "</hbt:recordHistoryIdentity></hbt:identity></hbt:record>";

// A GetRecordAttributesRequest for record 111 with the flags meta, empty,
// parameter details and full attribute detail as given.
std::function<void(XmlNode<char>*)> RecordRequest(bool meta, bool empty, bool parameters, bool full)
{
    // The four flags are captured by value, so the returned writer still holds them when the table
    // runs it after RecordRequest has returned.
    return [=](XmlNode<char>* e) {
        SmartPtr<GetRecordAttributesRequest> request = GetRecordAttributesRequest::CreateOne();
        request->AddRecordReference(SampleRecord(111));
        request->SetIncludeMeta(meta);
        request->SetIncludeEmpty(empty);
        request->SetIncludeParamDetails(parameters);
        request->SetIncludeFullAttributeDetail(full);
        request->CreateXMLNode(e);
    };
}

TEST(BrowseRecordAttributes, Writers)
{
    // Each row pairs a description and a writer with the compact XML expected for the element it
    // writes into. A request with no references still writes its container element, so the empty
    // cases are not "<e/>".
    RunWriterTable({
        {"meta-attributes without references still write the container",
         [](XmlNode<char>* e) { GetMetaAttributesRequest().CreateXMLNode(e); }, "<e><hbt:attributeReferences/></e>"},
        {"meta-attributes: one item per reference, a null entry skipped",
         [](XmlNode<char>* e) {
             GetMetaAttributesRequest request;
             // A null reference is added before attribute 7, and only attribute 7 appears in the
             // expected text. Pushing onto AccessAttributeReferences reaches the written list, so
             // that accessor hands out the stored list itself.
             request.AddAttributeReference(SmartPtr<AttributeReference>());
             request.AccessAttributeReferences().push_back(SampleAttribute(7));
             request.CreateXMLNode(e);
         },
         "<e><hbt:attributeReferences>" + kAttribute7 + "</hbt:attributeReferences></e>"},
        {"min/max without references or context: only the empty container",
         [](XmlNode<char>* e) { GetAttributeMinMaxRequest().CreateXMLNode(e); }, "<e><hbt:attributeReferences/></e>"},
        {"min/max: the unit conversion context follows the references",
         [](XmlNode<char>* e) {
             GetAttributeMinMaxRequest request;
             // The context is set before the reference is added, yet the expected text puts
             // unitConversionContext after attributeReferences, so the writer's element order is
             // fixed. Its boolean is written as "true", while the record flags below are written
             // as "1".
             SmartPtr<UnitConversionContext> context(new UnitConversionContext());
             context->SetUnitSystem("Metric");
             context->SetAbsoluteUnits(true);
             request.SetUnitConversionContext(context);
             request.AddAttributeReference(SampleAttribute(7));
             request.CreateXMLNode(e);
         },
         "<e><hbt:attributeReferences>" + kAttribute7 +
             "</hbt:attributeReferences><brow:unitConversionContext><hbt:unitSystem>Metric</hbt:unitSystem>"
             "<hbt:absoluteUnits>true</hbt:absoluteUnits></brow:unitConversionContext></e>"},
        // References added through the list itself are sent, not lost in a copy.
        {"min/max: references added through AccessAttributeReferences are written",
         [](XmlNode<char>* e) {
             GetAttributeMinMaxRequest request;
             request.AccessAttributeReferences().push_back(SampleAttribute(7));
             request.CreateXMLNode(e);
         },
         "<e><hbt:attributeReferences>" + kAttribute7 + "</hbt:attributeReferences></e>"},
        {"record attributes without records still write the container",
         [](XmlNode<char>* e) { GetRecordAttributesRequest().CreateXMLNode(e); }, "<e><hbt:recordReferences/></e>"},
        {"record attributes: all flags false write no flag element", RecordRequest(false, false, false, false),
         "<e><hbt:recordReferences>" + kRecord111 + "</hbt:recordReferences></e>"},
        {"record attributes: all four flags, in order, as 1", RecordRequest(true, true, true, true),
         "<e><hbt:recordReferences>" + kRecord111 +
             "</hbt:recordReferences><brow:includeMetaAttributes>1</brow:includeMetaAttributes>"
             "<brow:includeEmptyAttributes>1</brow:includeEmptyAttributes><brow:includeParameterDetails>1"
             "</brow:includeParameterDetails><brow:includeFullAttributeDetail>1</brow:includeFullAttributeDetail></e>"},
        {"record attributes: empty and full attribute detail only", RecordRequest(false, true, false, true),
         "<e><hbt:recordReferences>" + kRecord111 +
             "</hbt:recordReferences><brow:includeEmptyAttributes>1</brow:includeEmptyAttributes>"
             "<brow:includeFullAttributeDetail>1</brow:includeFullAttributeDetail></e>"},
        {"record attributes: SetRecordReferences replaces the list",
         [](XmlNode<char>* e) {
             GetRecordAttributesRequest request;
             request.AddRecordReference(SampleRecord(122));
             // Reference 122 is added first, and only 111 is written, so SetRecordReferences
             // discards what was there rather than appending.
             request.SetRecordReferences({SampleRecord(111)});
             request.CreateXMLNode(e);
         },
         "<e><hbt:recordReferences>" + kRecord111 + "</hbt:recordReferences></e>"},
    });

    // An element made directly with CreateNode stays "<e/>" after all three writers run, even the
    // record request with every flag set. The table rows above do receive content.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    GetMetaAttributesRequest().CreateXMLNode(loose);
    GetAttributeMinMaxRequest().CreateXMLNode(loose);
    RecordRequest(true, true, true, true)(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(BrowseRecordAttributes, RequestCopies)
{
    GetAttributeMinMaxRequest minMax;
    minMax.AddAttributeReference(SampleAttribute(7));
    minMax.SetUnitConversionContext(SmartPtr<UnitConversionContext>(new UnitConversionContext()));
    GetAttributeMinMaxRequest minMaxCopy;
    minMaxCopy = minMax;
    // Copy assignment makes both requests hold the same context object, compared by pointer,
    // rather than a clone.
    EXPECT_TRUE(minMaxCopy.GetUnitConversionContext() == minMax.GetUnitConversionContext());
    EXPECT_EQ(WrittenXml(minMaxCopy), WrittenXml(minMax));

    GetRecordAttributesRequest records;
    records.AddRecordReference(SampleRecord(111));
    records.SetIncludeMeta(true);
    records.SetIncludeParamDetails(true);
    GetRecordAttributesRequest recordsCopy;
    recordsCopy = records;
    EXPECT_EQ(WrittenXml(recordsCopy), WrittenXml(records));
    // The record references are shared in the same way: the first entry of both lists is the same
    // pointer.
    EXPECT_TRUE(recordsCopy.AccessRecordReferences()[0] == records.AccessRecordReferences()[0]);

    GetMetaAttributesRequest meta;
    meta.AddAttributeReference(SampleAttribute(7));
    GetMetaAttributesRequest metaCopy;
    metaCopy = meta;
    EXPECT_EQ(WrittenXml(metaCopy), WrittenXml(meta));
}

// ---- meta-attributes

std::string MetaAttributes(const XmlNode<char>* node)
{
    // The summary adds, for each attribute, its parent attribute's ID or "-". Each meta-attribute
    // then adds ":" and its name, "*" when IsMeta is set, and "@" with the name of the attribute
    // it is about. A ";" closes each attribute, so the first row reads "7:Density test
    // method*@Density:Density source;".
    SmartPtr<GetMetaAttributesResponse> response = GetMetaAttributesResponse::CreateOne(node);
    std::string fields;
    for (const auto& attribute : response->GetAttributes()) {
        fields += attribute->GetParentAttribute() ? std::to_string(attribute->GetParentAttribute()->GetAttributeID())
                                                  : std::string("-");
        for (const auto& meta : attribute->GetMetaAttributes()) {
            fields += ":" + meta->GetName() + (meta->IsMeta() ? "*" : "");
            if (meta->GetMetaAboutAttribute())
                fields += "@" + meta->GetMetaAboutAttribute()->GetName();
        }
        fields += ";";
    }
    return fields;
}

TEST(BrowseRecordAttributes, MetaAttributesReader)
{
    // The first row mixes a full attribute, a parent-only one and an empty one, giving
    // "...;11;-;". In the third row, a lowercase "metaAttributes" container and a MetaAttribute
    // placed directly under Attribute are both ignored, so only "-;" remains.
    RunReaderTable({
        {"<r><Attribute><ParentAttribute><attributeIdentity>7</attributeIdentity></ParentAttribute><MetaAttributes>"
         "<MetaAttribute><name>Density test method</name><isMeta>true</isMeta><about><name>Density</name></about>"
         "</MetaAttribute><MetaAttribute><name>Density source</name></MetaAttribute></MetaAttributes></Attribute>"
         "<Attribute><ParentAttribute><attributeIdentity>11</attributeIdentity></ParentAttribute></Attribute>"
         "<Attribute/></r>",
         MetaAttributes, "7:Density test method*@Density:Density source;11;-;"},
        // Only "Attribute" directly under the answer element, in its case.
        {"<r><Attributes><Attribute/></Attributes><attribute/></r>", MetaAttributes, ""},
        {"<r><Attribute><metaAttributes><MetaAttribute/></metaAttributes><MetaAttribute/></Attribute></r>",
         MetaAttributes, "-;"},
    });
    // An isMeta text that is neither true nor false is a read error of kind Boolean; it is not
    // read as false.
    RunReadErrorTable({
        {"<r><Attribute><MetaAttributes><MetaAttribute><isMeta>maybe</isMeta></MetaAttribute></MetaAttributes>"
         "</Attribute></r>",
         MetaAttributes, ReadError::Boolean},
    });
    // Both readers return a null pointer for a null node instead of an empty object.
    EXPECT_FALSE(GetMetaAttributesResponse::CreateOne(nullptr));
    EXPECT_FALSE(AttributeMetaAttributes::CreateOne(nullptr));

    // The lists handed out are copies.
    ParsedXml xml("<r><Attribute><MetaAttributes><MetaAttribute/></MetaAttributes></Attribute></r>");
    SmartPtr<GetMetaAttributesResponse> response = GetMetaAttributesResponse::CreateOne(xml.Root());
    response->GetAttributes().clear();
    // The assert stops the test before indexing [0] if the answer no longer holds its one
    // attribute.
    ASSERT_EQ(response->GetAttributes().size(), 1u);
    response->GetAttributes()[0]->GetMetaAttributes().clear();
    EXPECT_EQ(response->GetAttributes()[0]->GetMetaAttributes().size(), 1u);
}

// ---- value ranges

std::string Bound(const SmartPtr<MinMaxValue>& value)
{
    // The text is "null" for a missing bound. Otherwise it is the type number, a colon and the
    // value. The rows below show date 0, double 1 and integer 2, and a NaN double as type 3, which
    // the default branch leaves with nothing after the colon.
    if (!value)
        return "null";
    std::ostringstream out;
    out << value->GetType() << ":";
    switch (value->GetType()) {
    case MinMaxValue::Date:
        out << value->GetDateTime();
        break;
    case MinMaxValue::Double:
        out << value->GetDouble();
        break;
    case MinMaxValue::Integer:
        out << value->GetInteger();
        break;
    default:
        break;
    }
    return out.str();
}

// The bound read from the element itself.
std::string BoundOf(const XmlNode<char>* node) { return Bound(MinMaxValue::CreateOne(node)); }

TEST(BrowseRecordAttributes, MinMaxValueStates)
{
    // A date wins over a double, and a double wins over an integer, whatever the element order.
    // "-7.65e3" prints as -7650. NaN is recognised in any case. A prefixed "x:integer" with a
    // leading space and trailing text still reads 42. An empty min, or only a wrong-case "Double",
    // gives no bound at all.
    RunReaderTable({
        {"<min><double>2.5</double><date>2024-11-30T00:00:00</date></min>", BoundOf, "0:2024-11-30T00:00:00"},
        {"<min><date/></min>", BoundOf, "0:"},
        {"<min><double>1.5</double><integer>3</integer></min>", BoundOf, "1:1.5"},
        {"<min><double>-7.65e3</double></min>", BoundOf, "1:-7650"},
        {"<min><double>nan</double></min>", BoundOf, "3:"},
        {"<min><double>NAN</double></min>", BoundOf, "3:"},
        {"<min><double>NaN</double></min>", BoundOf, "3:"},
        // Not the whole text: read as a number.
        {"<min><double>nan(1)</double></min>", BoundOf, "1:nan"},
        {"<min><double>inf</double></min>", BoundOf, "1:inf"},
        {"<min><integer>42</integer></min>", BoundOf, "2:42"},
        {"<min><x:integer> 42 HV</x:integer></min>", BoundOf, "2:42"},
        {"<min/>", BoundOf, "null"},
        {"<min><Double>1</Double><value>2</value></min>", BoundOf, "null"},
    });
    // Empty or non-numeric text fails as InvalidArgument. A value too large for its type, such as
    // 1e999 for a double or 3000000000 for the integer, fails as OutOfRange.
    RunReadErrorTable({
        {"<min><double/></min>", BoundOf, ReadError::InvalidArgument},
        {"<min><double>high</double></min>", BoundOf, ReadError::InvalidArgument},
        {"<min><double>1e999</double></min>", BoundOf, ReadError::OutOfRange},
        {"<min><integer>x</integer></min>", BoundOf, ReadError::InvalidArgument},
        {"<min><integer>3000000000</integer></min>", BoundOf, ReadError::OutOfRange},
    });
    EXPECT_FALSE(MinMaxValue::CreateOne(nullptr));
}

std::string Ranges(const XmlNode<char>* node)
{
    // Each range is written as the attribute ID or "-", the units in brackets, then min..max
    // through Bound, closed by ";".
    SmartPtr<GetAttributeMinMaxResponse> response = GetAttributeMinMaxResponse::CreateOne(node);
    std::string fields;
    for (const auto& range : response->AccessAttributeMinMaxes()) {
        fields += (range->GetAttributeReference() ? std::to_string(range->GetAttributeReference()->GetAttributeID())
                                                  : std::string("-")) +
                  "[" + range->GetUnits() + "]" + Bound(range->GetMinValue()) + ".." + Bound(range->GetMaxValue()) +
                  ";";
    }
    return fields;
}

TEST(BrowseRecordAttributes, MinMaxReader)
{
    // In the second entry, unit comes after the reference and max before min, and it still reads
    // in order, so the reader looks elements up by name. The third gives "-[]null..3:" from an
    // empty min, a NaN max and an empty unit. A minMax outside the container, or inside a
    // wrong-case "MinMaxes", is not read.
    RunReaderTable({
        {"<r><minMaxes><minMax><unit>kg/m^3</unit><attributeReference><attributeIdentity>7</attributeIdentity>"
         "</attributeReference><min><double>7650</double></min><max><double>8050</double></max></minMax>"
         "<minMax><attributeReference><attributeIdentity>11</attributeIdentity></attributeReference><unit>HV</unit>"
         "<max><integer>620</integer></max><min><integer>120</integer></min></minMax>"
         "<minMax><min/><max><double>NaN</double></max><unit/></minMax></minMaxes></r>",
         Ranges, "7[kg/m^3]1:7650..1:8050;11[HV]2:120..2:620;-[]null..3:;"},
        {"<r/>", Ranges, ""},
        {"<r><minMax/><MinMaxes><minMax/></MinMaxes></r>", Ranges, ""},
    });
    EXPECT_FALSE(GetAttributeMinMaxResponse::CreateOne(nullptr));
    EXPECT_FALSE(AttributeMinMax::CreateOne(nullptr));
}

// ---- record attributes

// Every member of a record attribute, as one text.
std::string Fields(RecordAttribute& a)
{
    // The fields are joined by "|": the record identity, the attribute name, data or none, the
    // revision creator, the three version numbers, and each parameter name followed by ";". A
    // missing object shows as "-", so "-" is distinct from an empty object's "0" or "".
    std::string fields = (a.GetRecordReference() ? std::to_string(a.GetRecordReference()->GetIdentity()) : "-");
    fields += "|" + (a.GetAttribute() ? a.GetAttribute()->GetName() : std::string("-"));
    fields += std::string("|") + (a.GetHasData() ? "data" : "none");
    fields += "|" + (a.GetDataRevisionInfo() ? a.GetDataRevisionInfo()->GetCreatedUser() : std::string("-"));
    fields += "|" + std::to_string(a.GetDataCreatedRecordVersion()) + "," +
              std::to_string(a.GetDataRetiredRecordVersion()) + "," + std::to_string(a.GetDataVersionNumber()) + "|";
    for (const auto& p : a.GetParameterDetails())
        fields += p->GetName() + ";";
    return fields;
}

std::string RecordAttributes(const XmlNode<char>* node)
{
    // "no response" is returned only when CreateOne gives null. The rows below show this happens
    // when the answer has no recordAttributes element, while an empty container gives an empty
    // list.
    SmartPtr<GetRecordAttributesResponse> response = GetRecordAttributesResponse::CreateOne(node);
    if (!response)
        return "no response";
    std::string fields;
    for (const auto& a : response->AccessRecordAttributes())
        fields += "{" + Fields(*a) + "}";
    return fields;
}

TEST(BrowseRecordAttributes, RecordAttributesReader)
{
    // hasData accepts "true" and "Y" as data and "N" as none. The two bare entries read "0||...":
    // a record with identity 0 and an attribute with an empty name are created even without those
    // elements, while the missing revision info stays null and shows "-".
    RunReaderTable({
        {"<r><recordAttributes><recordAttribute><record><dbKey>Sample_Alloys</dbKey><identity>"
         "<recordHistoryIdentity>111</recordHistoryIdentity></identity></record><attribute><name>Yield strength"
         "</name></attribute><hasData>true</hasData><dataRevisionInfo><createdUser>lab</createdUser>"
         "</dataRevisionInfo><dataCreatedRecordVersion>1</dataCreatedRecordVersion><dataRetiredRecordVersion>3"
         "</dataRetiredRecordVersion><dataVersionNumber>2</dataVersionNumber><parameterDetails><parameterDetail>"
         "<Name>Temperature</Name></parameterDetail><parameterDetail><Name>Strain rate</Name></parameterDetail>"
         "</parameterDetails></recordAttribute><recordAttribute><hasData>N</hasData></recordAttribute>"
         "<recordAttribute><hasData>Y</hasData></recordAttribute></recordAttributes></r>",
         RecordAttributes,
         "{111|Yield strength|data|lab|1,3,2|Temperature;Strain rate;}{0||none|-|0,0,0|}{0||data|-|0,0,0|}"},
        {"<r><recordAttributes/></r>", RecordAttributes, ""},
        {"<r><RecordAttributes><recordAttribute/></RecordAttributes><recordAttribute/></r>", RecordAttributes,
         "no response"},
        {"<r/>", RecordAttributes, "no response"},
    });
    // An empty or unknown hasData fails as Boolean. A non-numeric version fails as
    // InvalidArgument, and a version too large to store fails as OutOfRange.
    RunReadErrorTable({
        {"<r><recordAttributes><recordAttribute><hasData>maybe</hasData></recordAttribute></recordAttributes></r>",
         RecordAttributes, ReadError::Boolean},
        {"<r><recordAttributes><recordAttribute><hasData/></recordAttribute></recordAttributes></r>",
         RecordAttributes, ReadError::Boolean},
        {"<r><recordAttributes><recordAttribute><dataVersionNumber>v2</dataVersionNumber></recordAttribute>"
         "</recordAttributes></r>",
         RecordAttributes, ReadError::InvalidArgument},
        {"<r><recordAttributes><recordAttribute><dataCreatedRecordVersion>4294967296</dataCreatedRecordVersion>"
         "</recordAttribute></recordAttributes></r>",
         RecordAttributes, ReadError::OutOfRange},
    });
    EXPECT_FALSE(GetRecordAttributesResponse::CreateOne(nullptr));
    EXPECT_FALSE(RecordAttribute::CreateOne(nullptr));

    // Without "record" and "attribute" the entry still holds empty objects;
    // the attribute is read as a plain named attribute.
    ParsedXml bare("<a/>");
    SmartPtr<RecordAttribute> empty = RecordAttribute::CreateOne(bare.Root());
    ASSERT_TRUE(empty->GetRecordReference());
    ASSERT_TRUE(empty->GetAttribute());
    EXPECT_TRUE(dynamic_cast<AttributeDetail*>(empty->GetAttribute().Get()));
    ParsedXml named("<a><attribute><name>Density</name></attribute></a>");
    SmartPtr<RecordAttribute> plain = RecordAttribute::CreateOne(named.Root());
    EXPECT_FALSE(dynamic_cast<AttributeDetail*>(plain->GetAttribute().Get()));
}

TEST(BrowseRecordAttributes, CopiesOfAFilledRecordAttributeKeepEveryMember)
{
    // Every member is filled, so Fields differs from its defaults in each position; hasData "1" is
    // read as true.
    ParsedXml xml("<a><record><identity><recordHistoryIdentity>112</recordHistoryIdentity></identity></record>"
                  "<attribute><name>Yield strength</name></attribute><hasData>1</hasData><dataRevisionInfo>"
                  "<createdUser>lab</createdUser></dataRevisionInfo><dataCreatedRecordVersion>1"
                  "</dataCreatedRecordVersion><dataRetiredRecordVersion>4</dataRetiredRecordVersion><dataVersionNumber>"
                  "3</dataVersionNumber><parameterDetails><parameterDetail><Name>Temperature</Name></parameterDetail>"
                  "<parameterDetail><Name>Strain rate</Name></parameterDetail></parameterDetails></a>");
    SmartPtr<RecordAttribute> source = RecordAttribute::CreateOne(xml.Root());
    const std::string all = "112|Yield strength|data|lab|1,4,3|Temperature;Strain rate;";
    ASSERT_EQ(Fields(*source), all);

    // Both the copy constructor and copy assignment must reproduce the full text.
    RecordAttribute constructed(*source);
    EXPECT_EQ(Fields(constructed), all);
    RecordAttribute assigned;
    assigned = *source;
    EXPECT_EQ(Fields(assigned), all);

    // Shared, not cloned.
    EXPECT_TRUE(constructed.GetRecordReference() == source->GetRecordReference());
    EXPECT_TRUE(constructed.GetAttribute() == source->GetAttribute());
    EXPECT_TRUE(constructed.GetDataRevisionInfo() == source->GetDataRevisionInfo());
    EXPECT_TRUE(assigned.GetParameterDetails()[1] == source->GetParameterDetails()[1]);
    // The copy's list is its own.
    constructed.GetParameterDetails().clear();
    EXPECT_EQ(source->GetParameterDetails().size(), 2u);

    // A default RecordAttribute has versions 0 and no revision info, and it already holds an
    // attribute with an empty name, hence "121||data". Once the attribute is set to null, the copy
    // shows "-", so copying keeps a null attribute as null.
    RecordAttribute fresh;
    fresh.SetHasData(true);
    fresh.SetRecordReference(SampleRecord(121));
    EXPECT_EQ(Fields(fresh), "121||data|-|0,0,0|");
    fresh.SetAttribute(SmartPtr<NamedAttribute>());
    RecordAttribute withoutAttribute(fresh);
    EXPECT_EQ(Fields(withoutAttribute), "121|-|data|-|0,0,0|");
}

// Which answers keep the target's outcome on copy assignment.
TEST(BrowseRecordAttributes, AnswerCopies)
{
    // Two distinct outcome objects let each check tell whether assignment kept the target's
    // outcome or took the source's.
    SmartPtr<ServiceLayerResponse> mine(new ServiceLayerResponse());
    SmartPtr<ServiceLayerResponse> theirs(new ServiceLayerResponse());

    ParsedXml ranges("<r><minMaxes><minMax/></minMaxes></r>");
    SmartPtr<GetAttributeMinMaxResponse> minMaxSource = GetAttributeMinMaxResponse::CreateOne(ranges.Root());
    minMaxSource->SetServiceLayerResponse(theirs);
    GetAttributeMinMaxResponse minMax;
    minMax.SetServiceLayerResponse(mine);
    // Min/max assignment takes the source's ranges but leaves the target's own outcome in place.
    minMax = *minMaxSource;
    EXPECT_TRUE(minMax.GetServiceLayerResponse() == mine);
    EXPECT_EQ(minMax.AccessAttributeMinMaxes().size(), 1u);

    ParsedXml metas("<r><Attribute/></r>");
    SmartPtr<GetMetaAttributesResponse> metaSource = GetMetaAttributesResponse::CreateOne(metas.Root());
    metaSource->SetServiceLayerResponse(theirs);
    GetMetaAttributesResponse meta;
    meta.SetServiceLayerResponse(mine);
    // Meta-attribute answers behave the same way: the attributes come over and the outcome stays
    // "mine".
    meta = *metaSource;
    EXPECT_TRUE(meta.GetServiceLayerResponse() == mine);
    EXPECT_EQ(meta.GetAttributes().size(), 1u);

    ParsedXml records("<r><recordAttributes><recordAttribute/></recordAttributes></r>");
    SmartPtr<GetRecordAttributesResponse> recordSource = GetRecordAttributesResponse::CreateOne(records.Root());
    recordSource->SetServiceLayerResponse(theirs);
    GetRecordAttributesResponse record;
    record.SetServiceLayerResponse(mine);
    record.AddRecordAttribute(SmartPtr<RecordAttribute>(new RecordAttribute()));
    record.AddRecordAttribute(SmartPtr<RecordAttribute>(new RecordAttribute()));
    // Record-attribute assignment differs: it takes the source's outcome, and the target's two
    // entries are replaced by the source's single shared entry.
    record = *recordSource;
    EXPECT_TRUE(record.GetServiceLayerResponse() == theirs);
    ASSERT_EQ(record.AccessRecordAttributes().size(), 1u);
    EXPECT_TRUE(record.AccessRecordAttributes()[0] == recordSource->AccessRecordAttributes()[0]);

    ParsedXml range("<m><unit>K</unit><min><integer>1</integer></min></m>");
    SmartPtr<AttributeMinMax> rangeSource = AttributeMinMax::CreateOne(range.Root());
    AttributeMinMax rangeCopy;
    // Assigning a single range copies its units and shares its min bound by pointer.
    rangeCopy = *rangeSource;
    EXPECT_EQ(rangeCopy.GetUnits(), "K");
    EXPECT_TRUE(rangeCopy.GetMinValue() == rangeSource->GetMinValue());
}

}  // namespace
