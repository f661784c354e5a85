// The GetRecordAttributesByRef messages: request, exported attributes,
// functional-data settings and the per-record answer with its
// pseudo-attribute slots.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "DataExportAttributes.h"
#include "KXBinaryValues.h"
#include "KXFunctionalTypes.h"
#include "KXListValues.h"
#include "KXTabularValue.h"
#include "MessageTestSupport.h"

namespace {

using Pseudo = AttributeReference::PseudoAttrs;

// The [=] capture copies only the pointer to the text. That works because Make runs the lambda
// before Record returns, while the caller's string literal still exists.
SmartPtr<RecordReference> Record(const char* dbKey, int identity)
{
    return Make<RecordReference>([=](RecordReference& r) {
        r.SetDBKey(dbKey);
        r.SetIdentity(identity);
    });
}

SmartPtr<AttributeReference> AttributeById(const char* dbKey, int identity)
{
    return Make<AttributeReference>([=](AttributeReference& a) {
        a.SetDBKey(dbKey);
        a.SetAttributeID(identity);
    });
}

// It sets the same fields as AttributeById but builds the subclass, so the request writer can tell
// the two lists apart by their xsi:type.
SmartPtr<ExportedAttribute> Exported(const char* dbKey, int identity)
{
    return Make<ExportedAttribute>([=](ExportedAttribute& a) {
        a.SetDBKey(dbKey);
        a.SetAttributeID(identity);
    });
}

// Every call of the returned writer constructs a new request, so the table's cases share no state.
// A null element is also passed to it at the end of RequestWriter.
std::function<void(XmlNode<char>*)> Request(std::function<void(GetRecordAttributesByRefRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        GetRecordAttributesByRefRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

// A request always writes these three flags last and in this order. A new request writes the
// default values shown here: false, false and URL.
const std::string kFlags =
    "<exp:populateGUIDs>false</exp:populateGUIDs><exp:useFallback>false</exp:useFallback>"
    "<exp:binaryDataRepresentation>URL</exp:binaryDataRepresentation>";

TEST(ServicesDataExport, RequestWriter)
{
    RunWriterTable({
        {"default request: the three flags only", Request([](GetRecordAttributesByRefRequest&) {}),
         "<e>" + kFlags + "</e>"},
        {"plain reference first, then the exported one, then the records",
         Request([](GetRecordAttributesByRefRequest& r) {
             // The calls are deliberately out of order. The expected text shows the writer groups
             // entries by kind, not by call order: plain attribute references first, then exported
             // attributes, then record references.
             r.AddRecordReference(Record("MatDB", 10));
             r.AddExportedAttribute(Exported("MatDB", 2));
             r.AddAttributeReference(AttributeById("MatDB", 1));
             r.AddRecordReference(Record("MatDB", 11));
         }),
         "<e><exp:result xsi:type=\"hbt:KXAttributeReference\"><hbt:dbKey>MatDB</hbt:dbKey>"
         "<hbt:attributeIdentity>1</hbt:attributeIdentity></exp:result>"
         "<exp:result xsi:type=\"exp:ExportedAttribute\"><hbt:dbKey>MatDB</hbt:dbKey>"
         "<hbt:attributeIdentity>2</hbt:attributeIdentity></exp:result>"
         "<exp:recordReference><hbt:dbKey>MatDB</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>10"
         "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>"
         "<exp:recordReference><hbt:dbKey>MatDB</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>11"
         "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>" +
             kFlags + "</e>"},
        {"options in their order after the records",
         Request([](GetRecordAttributesByRefRequest& r) {
             // The options are set in the reverse of their written order. They come out after the
             // records as unitConversionContext, filter, functionalData. A default
             // FunctionalDataSettings writes convertGridToSeries="false" and maxSeries="10".
             r.SetFunctionalDataSettings(SmartPtr<FunctionalDataSettings>(new FunctionalDataSettings()));
             r.SetRecordFilter(Make<RecordFilter>([](RecordFilter& f) { f.SetProfile("Profile 7"); }));
             r.SetUnitConversionContext(
                 Make<UnitConversionContext>([](UnitConversionContext& u) { u.SetUnitSystem("SI (Consistent)"); }));
             r.AddRecordReference(Record("MatDB", 10));
             r.SetPopulateGUIDs(true);
             r.SetUseFallback(true);
             r.SetBinaryDataRepresentation(BinaryDataRepresentations::Inline);
         }),
         "<e><exp:recordReference><hbt:dbKey>MatDB</hbt:dbKey><hbt:identity><hbt:recordHistoryIdentity>10"
         "</hbt:recordHistoryIdentity></hbt:identity></exp:recordReference>"
         "<exp:unitConversionContext><hbt:unitSystem>SI (Consistent)</hbt:unitSystem></exp:unitConversionContext>"
         "<exp:filter><hbt:Profile><hbt:Key>Profile 7</hbt:Key></hbt:Profile></exp:filter>"
         "<exp:functionalData exp:convertGridToSeries=\"false\" exp:maxSeries=\"10\"/>"
         "<exp:populateGUIDs>true</exp:populateGUIDs><exp:useFallback>true</exp:useFallback>"
         "<exp:binaryDataRepresentation>Inline</exp:binaryDataRepresentation></e>"},
        {"a representation outside the two is written as URL",
         Request([](GetRecordAttributesByRefRequest& r) {
             // 5 is neither Inline nor URL, and the expected output writes it as URL.
             r.SetBinaryDataRepresentation(static_cast<BinaryDataRepresentations::eBinaryDataRepresentation>(5));
         }),
         "<e>" + kFlags + "</e>"},
        {"null entries write no empty item",
         Request([](GetRecordAttributesByRefRequest& r) {
             // A null entry in any of the three lists produces no element at all, not even an
             // empty one.
             r.AddAttributeReference(SmartPtr<AttributeReference>());
             r.AddExportedAttribute(SmartPtr<ExportedAttribute>());
             r.AddRecordReference(SmartPtr<RecordReference>());
         }),
         "<e>" + kFlags + "</e>"},
        {"an exported attribute in the plain list keeps its options but is marked a plain reference",
         Request([](GetRecordAttributesByRefRequest& r) {
             SmartPtr<ExportedAttribute> exported = Exported("MatDB", 4);
             exported->SetPreferredXAxisParameter(Make<ParameterReference>([](ParameterReference& p) {
                 p.SetDBKey("MatDB");
                 p.SetID(9);
             }));
             // The exported attribute goes into the plain list through its raw pointer. The
             // expected text shows that the list decides the xsi:type (hbt:KXAttributeReference),
             // while the subclass still writes its preferredXAxisParameter.
             r.AddAttributeReference(SmartPtr<AttributeReference>(exported.Get()));
         }),
         "<e><exp:result xsi:type=\"hbt:KXAttributeReference\"><hbt:dbKey>MatDB</hbt:dbKey>"
         "<hbt:attributeIdentity>4</hbt:attributeIdentity><exp:preferredXAxisParameter><hbt:dbKey>MatDB"
         "</hbt:dbKey><hbt:parameterIdentity>9</hbt:parameterIdentity></exp:preferredXAxisParameter>"
         "</exp:result>" +
             kFlags + "</e>"},
    });

    XmlDocument<char> document;
    // The node is created for the document but not appended to it, and the expected "<e/>" shows
    // the writer adds nothing there.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    Request([](GetRecordAttributesByRefRequest& r) { r.AddRecordReference(Record("MatDB", 1)); })(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
    // There is no assertion: the test only needs writing to a null element to return without
    // crashing.
    Request([](GetRecordAttributesByRefRequest&) {})(nullptr);
}

TEST(ServicesDataExport, ExportedAttributeAndSettingsWriters)
{
    RunWriterTable({
        {"exported attribute by name with both options",
         [](XmlNode<char>* e) {
             ExportedAttribute a;
             a.SetDBKey("MatDB");
             a.SetName("Tensile strength");
             // In the name form, the table reference sits inside hbt:name before attributeName,
             // and isStandard is written as false.
             a.SetPartialTableReference(PartialTableReference::CreateOneFromTableName("Wrought steels"));
             a.SetSpecificUnitConversionContext(Make<SpecificUnitConversionContext>(
                 [](SpecificUnitConversionContext& c) { c.SetUnitSymbol("ksi"); }));
             a.SetPreferredXAxisParameter(Make<ParameterReference>([](ParameterReference& p) {
                 p.SetDBKey("MatDB");
                 p.SetName("Temperature");
             }));
             a.CreateXMLNode(e);
         },
         "<e><hbt:dbKey>MatDB</hbt:dbKey><hbt:name hbt:isStandard=\"false\"><hbt:table><hbt:tableName>"
         "Wrought steels</hbt:tableName></hbt:table><hbt:attributeName>Tensile strength</hbt:attributeName>"
         "</hbt:name><exp:specificUnitConversionContext><hbt:unitSymbol>ksi</hbt:unitSymbol>"
         "</exp:specificUnitConversionContext><exp:preferredXAxisParameter><hbt:dbKey>MatDB</hbt:dbKey>"
         "<hbt:name>Temperature</hbt:name></exp:preferredXAxisParameter></e>"},
        {"exported pseudo-attribute", [](XmlNode<char>* e) {
             ExportedAttribute a;
             // A pseudo-attribute writes no dbKey, only a standard name with the pseudo element.
             a.MakePseudoAttribute(Pseudo::recordType);
             a.CreateXMLNode(e);
         },
         "<e><hbt:name hbt:isStandard=\"true\"><hbt:pseudo>recordType</hbt:pseudo></hbt:name></e>"},
        {"settings are attributes of the given element",
         [](XmlNode<char>* e) {
             FunctionalDataSettings s;
             s.SetConvertGridToSeries(true);
             // maxSeries is written as given, even negative. Both settings become attributes of e,
             // not child elements.
             s.SetMaxSeries(-3);
             s.CreateXMLNode(e);
         },
         "<e exp:convertGridToSeries=\"true\" exp:maxSeries=\"-3\"/>"},
    });
}

TEST(ServicesDataExport, BinaryDataRepresentationTexts)
{
    using B = BinaryDataRepresentations;
    struct Case {
        const char* text;
        B::eBinaryDataRepresentation value;
    };
    // Only the exact text "Inline" selects Inline. A lower-case spelling, a trailing space, "url"
    // and empty text all yield URL.
    for (const Case& c : {Case{"Inline", B::Inline}, Case{"URL", B::URL}, Case{"inline", B::URL},
                          Case{"url", B::URL}, Case{"", B::URL}, Case{"Inline ", B::URL}})
        EXPECT_EQ(B::BinaryDataRepresentation_FromString(c.text), c.value) << c.text;
    EXPECT_EQ(B::BinaryDataRepresentation_ToString(B::Inline), "Inline");
    EXPECT_EQ(B::BinaryDataRepresentation_ToString(B::URL), "URL");
    // An out-of-range value such as -1 also prints as "URL", matching the fallback of FromString.
    EXPECT_EQ(B::BinaryDataRepresentation_ToString(static_cast<B::eBinaryDataRepresentation>(-1)), "URL");
}

std::string Settings(const XmlNode<char>* node)
{
    SmartPtr<FunctionalDataSettings> s = FunctionalDataSettings::CreateOne(node);
    // std::to_string has no bool overload, so the bool is promoted to int and prints as "1" or
    // "0". The result of CreateOne is used unchecked, so this helper is only given non-null nodes.
    return std::to_string(s->GetConvertGridToSeries()) + "|" + std::to_string(s->GetMaxSeries());
}

std::string ReadExported(const XmlNode<char>* node)
{
    SmartPtr<ExportedAttribute> a = ExportedAttribute::CreateOne(node);
    ExportedAttribute copy;
    // The fields are read from an assigned copy, so the check covers assignment as well as the
    // reader. "-" marks an optional part that is absent.
    copy = *a;
    return copy.GetDBKey() + "|" + std::to_string(copy.GetAttributeID()) + "|" + copy.GetName() + "|" +
           (copy.GetSpecificUnitConversionContext() ? copy.GetSpecificUnitConversionContext()->GetUnitSymbol()
                                                    : std::string("-")) +
           "|" + (copy.GetPreferredXAxisParameter() ? copy.GetPreferredXAxisParameter()->GetName() : "-");
}

TEST(ServicesDataExport, SettingsAndExportedAttributeReaders)
{
    // The cases show that prefixed attribute names read like plain ones and that "yes" counts as
    // true. ' 12abc' reads as 12 because a leading space and trailing letters are tolerated.
    // maxSeries as a child element is not read, so the defaults 0|10 remain. A name-only attribute
    // reads with an empty dbKey and identity 0.
    RunReaderTable({
        {"<f convertGridToSeries='yes' maxSeries='4'/>", Settings, "1|4"},
        {"<f x:convertGridToSeries='0' x:maxSeries=' 12abc'/>", Settings, "0|12"},
        {"<f><maxSeries>3</maxSeries></f>", Settings, "0|10"},
        {"<a><dbKey>MatDB</dbKey><attributeIdentity>8</attributeIdentity><specificUnitConversionContext>"
         "<unitSymbol>MPa</unitSymbol></specificUnitConversionContext><preferredXAxisParameter>"
         "<name>Time</name></preferredXAxisParameter></a>",
         ReadExported, "MatDB|8||MPa|Time"},
        {"<a><name><attributeName>Density</attributeName></name></a>", ReadExported, "|0|Density|-|-"},
    });
    // Unreadable values throw by kind. "sometimes" is a Boolean error and "many" has no number, so
    // it is an invalid argument. 99999999999 exceeds the int maximum of 2147483647, so it is out
    // of range.
    RunReadErrorTable({
        {"<f convertGridToSeries='sometimes'/>", [](const XmlNode<char>* n) { Settings(n); }, ReadError::Boolean},
        {"<f maxSeries='many'/>", [](const XmlNode<char>* n) { Settings(n); }, ReadError::InvalidArgument},
        {"<f maxSeries='99999999999'/>", [](const XmlNode<char>* n) { Settings(n); }, ReadError::OutOfRange},
    });
    // A null node yields a null object, not an empty one.
    EXPECT_FALSE(FunctionalDataSettings::CreateOne(nullptr));
    EXPECT_FALSE(ExportedAttribute::CreateOne(nullptr));
}

TEST(ServicesDataExport, RoundTrips)
{
    // Settings that differ from the defaults (true and 25) show that both attributes are read
    // back, not defaulted.
    ExpectRoundTrip(Make<FunctionalDataSettings>([](FunctionalDataSettings& s) {
                        s.SetConvertGridToSeries(true);
                        s.SetMaxSeries(25);
                    }),
                    "functional data settings");
    ExpectRoundTrip(Make<ExportedAttribute>([](ExportedAttribute& a) {
                        a.SetDBKey("MatDB");
                        a.SetAttributeID(31);
                        a.SetSpecificUnitConversionContext(
                            Make<SpecificUnitConversionContext>([](SpecificUnitConversionContext& c) {
                                c.SetUnitSymbol("MPa");
                                c.SetAbsoluteUnits(true);
                            }));
                        a.SetPreferredXAxisParameter(Make<ParameterReference>([](ParameterReference& p) {
                            p.SetDBKey("MatDB");
                            p.SetID(5);
                        }));
                    }),
                    "exported attribute");
}

// Record identity, the attribute names of the list, then the filled slots.
std::string Describe(RecordData& data)
{
    // A RecordData with no record element still reports identity 0 here, not "null" (see "<r/>"
    // below), because it holds a default reference.
    std::string text = data.GetRecordReference() ? std::to_string(data.GetRecordReference()->GetIdentity()) : "null";
    text += "|";
    for (const SmartPtr<AttributeValue>& value : data.AccessAttributeValues())
        text += value->GetAttributeName() + ",";
    text += "|";
    // The loop runs over slots 0 to 19. These are exactly the indices that AccessPseudoAttribute
    // accepts, since 20 throws std::out_of_range in PseudoAttributeIndexIsChecked.
    for (int i = 0; i < 20; ++i) {
        SmartPtr<AttributeValue> slot = data.AccessPseudoAttribute(static_cast<Pseudo::eKXPseudoAttributeReference>(i));
        if (slot)
            text += std::to_string(i) + "=" + slot->GetAttributeName() + "#" + std::to_string(slot->GetAttributeID()) +
                    ",";
    }
    return text;
}

std::string ReadRecord(const XmlNode<char>* node) { return Describe(*RecordData::CreateOne(node)); }

std::string Values(const std::string& inner) { return "<r><attributeValues>" + inner + "</attributeValues></r>"; }

// The identity defaults to 0, which Describe prints as "#0" for a filled slot.
std::string Named(const std::string& name, int identity = 0)
{
    return "<attributeValue><AttributeName>" + name + "</AttributeName><AttributeIdentity>" +
           std::to_string(identity) + "</AttributeIdentity></attributeValue>";
}

TEST(ServicesDataExport, RecordDataReader)
{
    // A slot is filled only by a bracketed name. "[recordType]" fills slot 5 while the bare
    // "recordType" fills none, and both stay in the list. "[parentRecordHistoryGUID]" fills no
    // slot. For a repeated "[name]", the later value with identity 2 holds slot 0. Different case,
    // an inner space, a missing bracket and an empty name fill nothing. Prefixes on
    // attributeValues and attributeValue are ignored, while <other/>, capitalised AttributeValues
    // and a loose attributeValue are not read.
    RunReaderTable({
        {"<r><record><identity><recordHistoryIdentity>77</recordHistoryIdentity></identity></record></r>", ReadRecord,
         "77||"},
        {"<r/>", ReadRecord, "0||"},
        {Values(Named("[recordType]") + Named("recordType")), ReadRecord,
         "0|[recordType],recordType,|5=[recordType]#0,"},
        {Values(Named("[name]", 1) + Named("[parentRecordHistoryIdentity]") + Named("[parentRecordHistoryGUID]")),
         ReadRecord, "0|[name],[parentRecordHistoryIdentity],[parentRecordHistoryGUID],|0=[name]#1,19="
                     "[parentRecordHistoryIdentity]#0,"},
        {Values(Named("[name]", 1) + Named("[name]", 2)), ReadRecord, "0|[name],[name],|0=[name]#2,"},
        {Values(Named("[Name]") + Named("[ name]") + Named("[name") + Named("")), ReadRecord,
         "0|[Name],[ name],[name,,|"},
        {"<r><x:attributeValues><y:attributeValue><AttributeName>[writable]</AttributeName></y:attributeValue>"
         "<other/></x:attributeValues><AttributeValues><attributeValue/></AttributeValues></r>",
         ReadRecord, "0|[writable],|16=[writable]#0,"},
        {"<r><attributeValue><AttributeName>loose</AttributeName></attributeValue></r>", ReadRecord, "0||"},
    });
    EXPECT_FALSE(RecordData::CreateOne(nullptr));
}

// A value without an attribute name is still a value of the record: it is
// kept, identified by its identity, and only cannot fill a slot.
TEST(ServicesDataExport, ValueWithoutAttributeNameIsKept)
{
    ParsedXml xml(Values("<attributeValue><AttributeIdentity>12</AttributeIdentity></attributeValue>" +
                         Named("[shortName]", 3)));
    SmartPtr<RecordData> data = RecordData::CreateOne(xml.Root());
    ASSERT_EQ(data->AccessAttributeValues().size(), 2u);
    EXPECT_EQ(data->AccessAttributeValues()[0]->GetAttributeID(), 12);
    EXPECT_EQ(data->AccessAttributeValues()[0]->GetAttributeName(), "");
    // The nameless value prints as an empty name in the list. "[shortName]" still fills slot 1
    // with identity 3.
    EXPECT_EQ(Describe(*data), "0|,[shortName],|1=[shortName]#3,");
}

TEST(ServicesDataExport, PseudoAttributeIndexIsChecked)
{
    RecordData data;
    // Every index outside 0 to 19, on either side, throws std::out_of_range instead of reading
    // past the slots.
    for (int index : {-1, 20, 21, 1000}) {
        EXPECT_THROW(data.AccessPseudoAttribute(static_cast<Pseudo::eKXPseudoAttributeReference>(index)),
                     std::out_of_range)
            << index;
    }
    EXPECT_FALSE(data.AccessPseudoAttribute(Pseudo::name));
    EXPECT_FALSE(data.AccessPseudoAttribute(Pseudo::parentRecordHistoryIdentity));
    // A fresh RecordData holds a non-null record reference whose dbKey is empty, while every slot
    // starts empty.
    ASSERT_TRUE(data.GetRecordReference());
    EXPECT_EQ(data.GetRecordReference()->GetDBKey(), "");
}

TEST(ServicesDataExport, CopiesShareValuesAndSlots)
{
    ParsedXml xml("<r><record><dbKey>MatDB</dbKey></record><attributeValues>" + Named("[recordColor]", 4) +
                  Named("Density", 5) + "</attributeValues></r>");
    SmartPtr<RecordData> source = RecordData::CreateOne(xml.Root());
    RecordData copy;
    // Assignment shares pointers rather than cloning. The record reference, the list entries and
    // the slot entries of copy are the same objects as in source, so a change through one shows in
    // the other.
    copy = *source;
    EXPECT_TRUE(copy.GetRecordReference() == source->GetRecordReference());
    EXPECT_TRUE(copy.AccessAttributeValues()[1] == source->AccessAttributeValues()[1]);
    EXPECT_TRUE(copy.AccessPseudoAttribute(Pseudo::recordColor) == source->AccessPseudoAttribute(Pseudo::recordColor));
    EXPECT_EQ(Describe(copy), Describe(*source));

    GetRecordAttributesByRefResponse response;
    response.AddRecordData(source);
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("<ok/>", 200));
    response.SetServiceLayerResponse(outcome);
    GetRecordAttributesByRefResponse other;
    // Response assignment likewise shares the ServiceLayerResponse and every RecordData with the
    // original.
    other = response;
    EXPECT_TRUE(other.GetServiceLayerResponse() == outcome);
    ASSERT_EQ(other.AccessRecordData().size(), 1u);
    EXPECT_TRUE(other.AccessRecordData()[0] == source);
}

std::string ResponseRecords(const XmlNode<char>* node)
{
    SmartPtr<GetRecordAttributesByRefResponse> response = GetRecordAttributesByRefResponse::CreateOne(node);
    std::string text;
    for (const SmartPtr<RecordData>& data : response->AccessRecordData())
        text += Describe(*data) + ";";
    return text;
}

TEST(ServicesDataExport, ResponseReader)
{
    // Records are read only from recordData elements under a lower-case results element, and
    // <other/> is skipped. An empty recordData still gives a record, printed as "0||". recordData
    // directly under the root, an empty results element and a capitalised Results element each
    // give no records.
    RunReaderTable({
        {"<g><results><recordData><record><identity><recordHistoryIdentity>1</recordHistoryIdentity></identity>"
         "</record></recordData><other/><recordData/></results></g>",
         ResponseRecords, "1||;0||;"},
        {"<g><recordData/></g>", ResponseRecords, ""},
        {"<g><results/></g>", ResponseRecords, ""},
        {"<g><Results><recordData/></Results></g>", ResponseRecords, ""},
    });
    // An identity without leading digits, such as "x" or "x1", fails as an invalid argument. A
    // single bad value fails the whole response rather than skipping that record.
    RunReadErrorTable({
        {"<g><results><recordData><record><identity><recordHistoryIdentity>x</recordHistoryIdentity></identity>"
         "</record></recordData></results></g>",
         [](const XmlNode<char>* n) { ResponseRecords(n); }, ReadError::InvalidArgument},
        {"<g><results><recordData><attributeValues><attributeValue><AttributeIdentity>x1</AttributeIdentity>"
         "<AttributeName>[name]</AttributeName></attributeValue></attributeValues></recordData></results></g>",
         [](const XmlNode<char>* n) { ResponseRecords(n); }, ReadError::InvalidArgument},
    });
    // A null node gives a null response.
    EXPECT_FALSE(GetRecordAttributesByRefResponse::CreateOne(nullptr));
}

// ---- every kind of exported value, read after start-up

class ServicesDataExportValues : public StartedLibrary {};

template <class T>
bool Is(const SmartPtr<IDataValue>& value)
{
    // A null value also gives false, because dynamic_cast of a null pointer yields null.
    return dynamic_cast<T*>(value.Get()) != nullptr;
}

TEST_F(ServicesDataExportValues, EveryKindIsReadIntoItsClass)
{
    // Each kind pairs one value element with the type code the reader must report and a check on
    // the object built from it.
    struct Kind {
        const char* element;
        const std::string& code;
        std::function<bool(const SmartPtr<IDataValue>&)> check;
    };
    const std::vector<Kind> kinds = {
        {"<PointDataValue><Point><Value>7850</Value></Point><UnitSymbol>kg/m^3</UnitSymbol></PointDataValue>",
         AttributeTypes::POINT_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* p = dynamic_cast<PointDataType*>(v.Get());
             return p && p->AccessPoints().size() == 1 && p->AccessPoints()[0]->GetValue() == 7850 &&
                    p->GetUnitSymbol() == "kg/m^3";
         }},
        {"<RangeDataValue><LowValue>235</LowValue><HighValue>NaN</HighValue></RangeDataValue>",
         AttributeTypes::RANGE_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* r = dynamic_cast<RangeDataType*>(v.Get());
             return r && r->GetLow() == 235 && r->IsOpenEndedLow();
         }},
        {"<IntegerDataValue>42</IntegerDataValue>", AttributeTypes::INTEGER_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* i = dynamic_cast<IntegerDataType*>(v.Get());
             return i && i->GetValue() == 42;
         }},
        {"<LogicalDataValue>true</LogicalDataValue>", AttributeTypes::LOGICAL_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* l = dynamic_cast<LogicalDataType*>(v.Get());
             return l && l->GetValue();
         }},
        {"<DiscreteDataValue><Discrete order='2'>C3</Discrete><Discrete>C4</Discrete></DiscreteDataValue>",
         AttributeTypes::DISCRETE_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* d = dynamic_cast<DiscreteDataType*>(v.Get());
             // The order attribute on the first Discrete is read as 2.
             return d && d->AccessDiscreteValues().size() == 2 && d->AccessDiscreteValues()[0]->GetOrder() == 2;
         }},
        {"<ShortTextDataValue>S235JR</ShortTextDataValue>", AttributeTypes::SHORT_TEXT_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* t = dynamic_cast<ShortTextDataType*>(v.Get());
             return t && t->GetValue() == "S235JR";
         }},
        {"<LongTextDataValue>Hot rolled &amp; tested</LongTextDataValue>", AttributeTypes::LONG_TEXT_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* t = dynamic_cast<LongTextDataType*>(v.Get());
             // The &amp; entity must be decoded in the stored text.
             return t && t->GetValue() == "Hot rolled & tested";
         }},
        {"<DateDataValue>2021-03-04T00:00:00Z</DateDataValue>", AttributeTypes::DATE_TIME_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* t = dynamic_cast<DateTimeDataType*>(v.Get());
             return t && t->GetValue() == "2021-03-04T00:00:00Z";
         }},
        {"<HyperlinkDataValue display='Content'><Value>http://127.0.0.1/s.pdf</Value></HyperlinkDataValue>",
         AttributeTypes::HYPERLINK_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* h = dynamic_cast<HyperlinkDataType*>(v.Get());
             // The display attribute text "Content" must map to the matching HyperlinkDisplay
             // value.
             return h && h->GetValue() == "http://127.0.0.1/s.pdf" &&
                    h->GetDisplay() == HyperlinkDataType::HyperlinkDisplay::Content;
         }},
        {"<PictureDataValue><URL>http://127.0.0.1/p.png</URL></PictureDataValue>", AttributeTypes::PICTURE_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* p = dynamic_cast<PictureDataType*>(v.Get());
             return p && p->GetURL() == "http://127.0.0.1/p.png";
         }},
        {"<FileDataValue><data>Y2VydA==</data><fileName>cert.txt</fileName></FileDataValue>",
         AttributeTypes::FILE_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* f = dynamic_cast<FileDataType*>(v.Get());
             return f && f->GetData() == "cert" && f->GetFileName() == "cert.txt";
         }},
        {"<TabularDataValue><columns><column>Element</column><column>Share</column></columns><rows><row><Cells>"
         "<TabularDataCell><ShortText>C</ShortText></TabularDataCell><TabularDataCell><List><listItem>"
         "<Integer>3</Integer></listItem></List></TabularDataCell></Cells></row></rows><summaryRow/>"
         "</TabularDataValue>",
         AttributeTypes::TABULAR_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* t = dynamic_cast<TabularDataType*>(v.Get());
             // The two cells of one row hold different kinds, short text and a list, so each cell
             // is read by its own element name.
             return t && t->GetRows().size() == 1 && Is<ShortTextDataType>(t->GetRows()[0]->At(0)->GetData()) &&
                    Is<ListDataType>(t->GetRows()[0]->At(1)->GetData());
         }},
        {"<FloatFunctionalSeriesDataValue><Graph><Series><XYPoints><XYPoint type='XYPoint'><Y>235</Y></XYPoint>"
         "</XYPoints></Series></Graph></FloatFunctionalSeriesDataValue>",
         AttributeTypes::FLOAT_FUNCTIONAL_SERIES_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* s = dynamic_cast<FloatFunctionalSeriesDataType*>(v.Get());
             return s && s->GetGraph()->AccessSeries().size() == 1;
         }},
        {"<FloatFunctionalGriddedDataValue><Values><Value type='FloatFunctionalPointValue'><Value>160</Value>"
         "</Value></Values></FloatFunctionalGriddedDataValue>",
         AttributeTypes::FLOAT_FUNCTIONAL_GRIDDED_TYPE_STRING,
         [](const SmartPtr<IDataValue>& v) {
             auto* g = dynamic_cast<FloatFunctionalGriddedDataType*>(v.Get());
             return g && g->GetValues() && g->GetValues()->AccessValues().size() == 1;
         }},
    };
    // All kinds go into one record as attributes a0, a1 and so on, in table order. A final
    // "[name]" value is added, so the list holds kinds.size() + 1 entries and slot name is filled.
    std::string answer = "<r><results><recordData><attributeValues>";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        answer += "<attributeValue><AttributeName>a" + std::to_string(i) + "</AttributeName>" + kinds[i].element +
                  "</attributeValue>";
    answer += "<attributeValue><AttributeName>[name]</AttributeName><ShortTextDataValue>S235</ShortTextDataValue>"
              "</attributeValue></attributeValues></recordData></results></r>";

    ParsedXml xml(answer);
    SmartPtr<GetRecordAttributesByRefResponse> response = GetRecordAttributesByRefResponse::CreateOne(xml.Root());
    ASSERT_EQ(response->AccessRecordData().size(), 1u);
    RecordData& data = *response->AccessRecordData()[0];
    ASSERT_EQ(data.AccessAttributeValues().size(), kinds.size() + 1);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const SmartPtr<AttributeValue>& value = data.AccessAttributeValues()[i];
        // The type code comes from the value element's name, since the AttributeName texts a0, a1
        // and so on carry no type.
        EXPECT_EQ(value->GetDataType(), kinds[i].code);
        EXPECT_TRUE(kinds[i].check(value->GetDataValue())) << kinds[i].element;
    }
    SmartPtr<AttributeValue> name = data.AccessPseudoAttribute(Pseudo::name);
    ASSERT_TRUE(name);
    // The static_cast relies on the "[name]" value having been written as a ShortTextDataValue
    // above.
    EXPECT_EQ(static_cast<ShortTextDataType&>(*name->GetDataValue()).GetValue(), "S235");
}

}  // namespace
