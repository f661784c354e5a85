// The rules every message class reads and writes by, each shown through one
// public class that follows it: conversions, look-up by local name, presence
// rules of contained objects, lists and texts, and the document guard.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "BrowseRecordAttributes.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXParameters.h"
#include "KXTabularValue.h"
#include "KXRecordLinkGroup.h"
#include "KXTableReference.h"
#include "KXUnits.h"
#include "KXXYData.h"
#include "MessageTestSupport.h"
#include "hvxConvert.h"

namespace {

// ---- ConvertTo<bool, std::string>

TEST(XmlBindingConvert, BooleanTexts)
{
    // Each case pairs one accepted spelling with the value ConvertTo must return; only the listed
    // case variants are covered, not every mixed-case spelling.
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"t", true},    {"T", true},  {"yes", true},
        {"Yes", true},  {"y", true},    {"1", true},    {"false", false}, {"FALSE", false}, {"f", false},
        {"F", false},   {"no", false},  {"NO", false},  {"n", false},   {"0", false},
    };
    // The streamed text puts the failing spelling into the gtest message.
    for (const Case& c : cases)
        EXPECT_EQ((ConvertTo<bool, std::string>(c.text)), c.value) << c.text;
}

// Texts outside the accepted set must throw std::runtime_error with a fixed message: the empty
// text, any leading or trailing space (no trimming), other digits, extra letters and other words.
TEST(XmlBindingConvert, OtherTextsThrow)
{
    const char* bad[] = {"", " true", "true ", "2", "truee", "on", "ja", "01", "-1"};
    for (const char* text : bad) {
        try {
            ConvertTo<bool, std::string>(text);
            // Reached only when the conversion returned instead of throwing.
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "boolean value not parseable") << text;
        }
    }
}

// ---- readers: an integer, a double and a flag member each

std::string TableIdentity(const XmlNode<char>* node)
{
    // Each reader helper reads one object fresh from the node and turns one member into text, so
    // the tables compare plain strings; this one reads an integer member.
    return std::to_string(PartialTableReference::CreateOne(node)->GetTableID());
}

std::string PointY(const XmlNode<char>* node)
{
    // std::to_string prints a double with six decimals, so 1.5e3 is expected as "1500.000000".
    return std::to_string(XYPoint::CreateOne(node)->GetY());
}

std::string Estimated(const XmlNode<char>* node)
{
    // A flag member is rendered as "true" or "false".
    return PointDataType::CreateOne(node)->IsEstimated() ? "true" : "false";
}

TEST(XmlBindingReaders, NumbersAndFlags)
{
    // Integers read from a leading number and ignore what follows: " 42abc" gives 42, with the
    // leading space skipped and "abc" dropped.
    RunReaderTable({
        {"<t><tableIdentity> 42abc</tableIdentity></t>", TableIdentity, "42"},
        {"<t><tableIdentity>-7</tableIdentity></t>", TableIdentity, "-7"},
        {"<p><Y>1.5e3</Y></p>", PointY, "1500.000000"},
        {"<p><Y>-2.50000000000000000e-01</Y></p>", PointY, "-0.250000"},
        {"<v><Estimated>Yes</Estimated></v>", Estimated, "true"},
        {"<v><Estimated>1</Estimated></v>", Estimated, "true"},
        {"<v><Estimated>F</Estimated></v>", Estimated, "false"},
    });
    // An empty element is InvalidArgument, not zero; 99999999999 does not fit an int and gives
    // OutOfRange. A flag gets no such leniency: a leading space or an empty element is a Boolean
    // error.
    RunReadErrorTable({
        {"<t><tableIdentity/></t>", TableIdentity, ReadError::InvalidArgument},
        {"<t><tableIdentity>abc</tableIdentity></t>", TableIdentity, ReadError::InvalidArgument},
        {"<t><tableIdentity>99999999999</tableIdentity></t>", TableIdentity, ReadError::OutOfRange},
        {"<p><Y/></p>", PointY, ReadError::InvalidArgument},
        {"<p><Y>1e999</Y></p>", PointY, ReadError::OutOfRange},
        {"<v><Estimated> true</Estimated></v>", Estimated, ReadError::Boolean},
        {"<v><Estimated/></v>", Estimated, ReadError::Boolean},
    });
}

// Every number on the read road names its element or attribute and the text
// when it does not read: child elements, attributes, a value's own text.
TEST(XmlBindingReaders, NumberErrorsNameTheElementAndItsText)
{
    // These lambdas discard the object; only the error thrown while reading matters.
    auto integer = [](const XmlNode<char>* node) { IntegerDataType::CreateOne(node); };
    auto range = [](const XmlNode<char>* node) { RangeDataType::CreateOne(node); };
    auto discrete = [](const XmlNode<char>* node) { DiscreteDataType::CreateOne(node); };
    auto table = [](const XmlNode<char>* node) { TabularDataType::CreateOne(node); };
    // A hundred sevens check that the message shortens a long text to its first 64 characters
    // followed by "...".
    const std::string longText(100, '7');
    // The quoted name is the local name with any prefix dropped, so hbt:tableIdentity reports
    // "tableIdentity" and x:order reports "order". Attributes and an element's own text are named
    // too. -2147483649 is one below the smallest 32-bit signed value, so it is out of range rather
    // than malformed.
    RunReadErrorTable({
        {"<t><tableIdentity>abc</tableIdentity></t>", TableIdentity, ReadError::InvalidArgument,
         "\"tableIdentity\": \"abc\" is not an integer"},
        {"<t><hbt:tableIdentity/></t>", TableIdentity, ReadError::InvalidArgument,
         "\"tableIdentity\": \"\" is not an integer"},
        {"<t><tableIdentity>-2147483649</tableIdentity></t>", TableIdentity, ReadError::OutOfRange,
         "\"tableIdentity\": \"-2147483649\" is out of range for an integer"},
        {"<t><tableIdentity>" + longText + "</tableIdentity></t>", TableIdentity, ReadError::OutOfRange,
         "\"tableIdentity\": \"" + longText.substr(0, 64) + "...\" is out of range for an integer"},
        {"<p><Y>1e999</Y></p>", PointY, ReadError::OutOfRange, "\"Y\": \"1e999\" is out of range for a double"},
        {"<p><Y>x1</Y></p>", PointY, ReadError::InvalidArgument, "\"Y\": \"x1\" is not a number"},
        {"<hbt:IntegerDataValue>abc</hbt:IntegerDataValue>", integer, ReadError::InvalidArgument,
         "\"IntegerDataValue\": \"abc\" is not an integer"},
        {"<i dataVersionNumber=\"v2\">1</i>", integer, ReadError::InvalidArgument,
         "\"dataVersionNumber\": \"v2\" is not an integer"},
        {"<r><LowValue>low</LowValue></r>", range, ReadError::InvalidArgument,
         "\"LowValue\": \"low\" is not a number"},
        {"<r><HighValue>-1e400</HighValue></r>", range, ReadError::OutOfRange,
         "\"HighValue\": \"-1e400\" is out of range for a double"},
        {"<d><Discrete x:order=\"abc\">A</Discrete></d>", discrete, ReadError::InvalidArgument,
         "\"order\": \"abc\" is not an integer"},
        {"<t><columns/><rows><row identity=\"first\"/></rows><summaryRow/></t>", table, ReadError::InvalidArgument,
         "\"identity\": \"first\" is not an integer"},
    });
}

TEST(XmlBindingReaders, DirectChildrenByExactLocalName)
{
    // Only direct children whose local name matches exactly are members. TableIdentity differs in
    // case, and the inner tableIdentity is a grandchild, so the member keeps its default 0.
    RunReaderTable({
        // Any prefix or none; letter case counts; grandchildren are not members.
        {"<t><x:tableIdentity>5</x:tableIdentity></t>", TableIdentity, "5"},
        {"<t><TableIdentity>1</TableIdentity><x><tableIdentity>2</tableIdentity></x></t>", TableIdentity, "0"},
        // The first of two children counts, other children are ignored.
        {"<t><other>9</other><tableIdentity>3</tableIdentity><tableIdentity>4</tableIdentity></t>", TableIdentity,
         "3"},
    });
}

// Classes that read their members in one walk over the children keep the
// rules of the member-by-member reader.
std::string Record(const XmlNode<char>* node)
{
    // Joins the four members with '|' so one string shows which ones were read and which kept
    // their defaults: empty text, and 0 for the identity.
    SmartPtr<RecordReference> record = RecordReference::CreateOne(node);
    return record->GetDBKey() + "|" + record->GetRecordGUID() + "|" + record->GetHistoryGUID() + "|" +
           std::to_string(record->GetIdentity());
}

std::string PointValues(const XmlNode<char>* node)
{
    SmartPtr<PointDataType> point = PointDataType::CreateOne(node);
    // Shows the unit symbol, the estimated flag and whether a parameters object exists, then each
    // point's value cut to an int.
    std::string text = point->GetUnitSymbol() + (point->IsEstimated() ? " estimated" : "") +
                       (point->GetParameters() ? " parameters" : " none");
    for (const SmartPtr<PointValueWithParameters>& value : point->AccessPoints())
        text += " " + std::to_string(static_cast<int>(value->GetValue()));
    return text;
}

std::string RecordAttributeFields(const XmlNode<char>* node)
{
    SmartPtr<RecordAttribute> attribute = RecordAttribute::CreateOne(node);
    // The dynamic type tells the default attribute member, an AttributeDetail here, from one read
    // from the document.
    const bool detail = dynamic_cast<AttributeDetail*>(attribute->GetAttribute().Get()) != nullptr;
    return attribute->GetAttribute()->GetName() + (detail ? " detail" : " named") + "|" +
           attribute->GetRecordReference()->GetRecordGUID() + "|" + std::to_string(attribute->GetDataVersionNumber());
}

TEST(XmlBindingReaders, OnePassReadersKeepFirstMatchAndDefaults)
{
    // Trace of the first case: x:recordGUID comes first and wins over g2, and RecordGUID differs
    // in case. The history identity 5 comes from the first identity only. recordHistoryGUID is
    // absent and stays empty, giving "K|g1||5". In the point case the lower-case point is skipped,
    // giving "1 2 4". "<p/>" still has a parameters object. A second, malformed dataVersionNumber
    // is ignored because only the first counts.
    RunReaderTable({
        // First of two wins, whatever the prefix; letter case counts; nested
        // members come from the first outer element only.
        {"<r><x:recordGUID>g1</x:recordGUID><recordGUID>g2</recordGUID><RecordGUID>g3</RecordGUID>"
         "<identity><recordHistoryIdentity>5</recordHistoryIdentity></identity>"
         "<identity><recordHistoryIdentity>6</recordHistoryIdentity></identity><dbKey>K</dbKey></r>",
         Record, "K|g1||5"},
        // Any order; members only as grandchildren are not members.
        {"<r><recordHistoryGUID>h</recordHistoryGUID><dbKey>K</dbKey><x><recordGUID>g</recordGUID></x></r>", Record,
         "K||h|0"},
        {"<r><identity/><other>1</other></r>", Record, "|||0"},
        // A list takes every item in document order, around other members;
        // a missing eager member is made empty.
        {"<p><Point><Value>1</Value></Point><UnitSymbol>K</UnitSymbol><a:Point><Value>2</Value></a:Point>"
         "<Estimated>yes</Estimated><point><Value>3</Value></point><Point><Value>4</Value></Point></p>",
         PointValues, "K estimated parameters 1 2 4"},
        {"<p/>", PointValues, " parameters"},
        // Eager members of a class of their own when missing, read when there.
        {"<a><dataVersionNumber>3</dataVersionNumber></a>", RecordAttributeFields, " detail||3"},
        {"<a><attribute><name>Density</name></attribute><record><recordGUID>g</recordGUID></record>"
         "<dataVersionNumber>3</dataVersionNumber><dataVersionNumber>x</dataVersionNumber></a>",
         RecordAttributeFields, "Density named|g|3"},
    });
    // Of two malformed members the first in the answer is reported.
    RunReadErrorTable({
        {"<a><dataRetiredRecordVersion>y</dataRetiredRecordVersion><dataVersionNumber>x</dataVersionNumber></a>",
         RecordAttributeFields, ReadError::InvalidArgument, "\"dataRetiredRecordVersion\": \"y\" is not an integer"},
    });
}

// ---- contained objects: replaced only when the child is there

std::string SubsetTable(const XmlNode<char>* node)
{
    // Reports whether the table reference member is null, and its name when it is not.
    SmartPtr<SubsetReference> subset = SubsetReference::CreateOne(node);
    SmartPtr<PartialTableReference> table = subset->GetPartialTableReference();
    return table ? "table " + table->GetTableName() : "null";
}

TEST(XmlBindingReaders, ContainedObjectReplacesTheEagerOneOnlyWhenPresent)
{
    // In the first case the Table under name differs in case, and the table beside name is not
    // where the member is read from. The default table object stays, with an empty name. In the
    // second case the prefixed table inside name replaces it. Neither case gives "null".
    RunReaderTable({
        {"<s><name><Table><tableName>no</tableName></Table></name><table/></s>", SubsetTable, "table "},
        {"<s><name><hbt:table><hbt:tableName>T</hbt:tableName></hbt:table></name></s>", SubsetTable, "table T"},
    });
}

// ---- lists

std::string ParameterNames(const XmlNode<char>* node)
{
    // Joins every parameter's name with ';' so both order and count are visible.
    SmartPtr<Parameters> parameters = Parameters::CreateOne(node);
    std::string names;
    for (const SmartPtr<ParameterInformation>& parameter : parameters->AccessParameters())
        names += parameter->GetName() + ";";
    return names;
}

std::string DatabaseCount(const XmlNode<char>* node)
{
    // Counts the databases read from the response.
    return std::to_string(GetDatabasesResponse::CreateOne(node)->AccessDatabases().size());
}

std::string StandardNames(const XmlNode<char>* node)
{
    std::string names;
    // Joins each standard name with ';', so an empty item shows up as two semicolons in a row.
    for (const std::string& name : RecordLinkGroup::CreateOne(node)->GetStandardNames())
        names += name + ";";
    return names;
}

TEST(XmlBindingReaders, Lists)
{
    // The first case keeps items with any prefix in document order and skips other and the
    // lower-case parameter, giving "a;b;c;". Databases count only as direct items of
    // databaseDetails, whatever the prefix on either. An item outside the container or one level
    // deeper is not counted. An empty standardName adds an empty entry. A standardName outside
    // standardNames is not read at all.
    RunReaderTable({
        // Items directly under the element, every prefix, in document order.
        {"<p><hbt:Parameter><Name>a</Name></hbt:Parameter><x:Parameter><Name>b</Name></x:Parameter>"
         "<other><Name>no</Name></other><Parameter><Name>c</Name></Parameter><parameter><Name>no</Name></parameter></p>",
         ParameterNames, "a;b;c;"},
        // Items inside a container are read only there.
        {"<r><database/></r>", DatabaseCount, "0"},
        {"<r><databaseDetails/></r>", DatabaseCount, "0"},
        {"<r><b:databaseDetails><a:database/><database/></b:databaseDetails></r>", DatabaseCount, "2"},
        {"<r><databaseDetails><x><database/></x></databaseDetails></r>", DatabaseCount, "0"},
        // Texts: each item's text, an empty item too.
        {"<g><standardNames><standardName>one</standardName><a:standardName/><t>no</t>"
         "<standardName>three</standardName></standardNames></g>",
         StandardNames, "one;;three;"},
        {"<g><standardName>outside</standardName><standardNames/></g>", StandardNames, ""},
    });
    // An item that cannot be read fails the whole list.
    RunReadErrorTable({
        {"<d><Discrete order='1'>A</Discrete><Discrete order='x'>B</Discrete></d>",
         [](const XmlNode<char>* node) { DiscreteDataType::CreateOne(node); }, ReadError::InvalidArgument},
    });
}

// StaticInit is called first so the filter texts have their map before the list is read.
TEST(XmlBindingReaders, EnumerationListThroughTheClassTexts)
{
    TableFilters::StaticInit();
    ParsedXml xml("<g><tableFilters><tableFilter>PartsTablesOnly</tableFilter><x:tableFilter>parts</x:tableFilter>"
                  "</tableFilters><tableFilter>CoatingsTablesOnly</tableFilter></g>");
    // "parts" is not a known filter text and becomes NoFilter. The tableFilter outside the
    // container is not read, so the list has two entries.
    const std::vector<TableFilters::eTablesFilter> expected = {TableFilters::PartsTablesOnly, TableFilters::NoFilter};
    EXPECT_EQ(RecordLinkGroup::CreateOne(xml.Root())->GetTableFilters(), expected);
}

// ---- writers: presence rules

TEST(XmlBindingWriters, PresenceRules)
{
    // Each row names its rule, gives a writer that fills element e, and gives the expected compact
    // output. A default RecordReference still writes an empty dbKey. A table ID of 0 and an empty
    // name write nothing. Text is XML-escaped.
    RunWriterTable({
        {"text always, even empty", [](XmlNode<char>* e) { RecordReference().CreateXMLNode(e); },
         "<e><hbt:dbKey/></e>"},
        {"text and identity only when given",
         [](XmlNode<char>* e) { PartialTableReference::CreateOneFromTableID(0)->CreateXMLNode(e); }, "<e/>"},
        {"text escaped",
         [](XmlNode<char>* e) { PartialTableReference::CreateOneFromTableName("a&b")->CreateXMLNode(e); },
         "<e><hbt:tableName>a&amp;b</hbt:tableName></e>"},
        {"object: null writes nothing, an empty one its element",
         [](XmlNode<char>* e) {
             // The null parameter reference writes no element, while the default empty Unit still
             // writes its own element.
             Make<ParameterInformation>([](ParameterInformation& p) {
                 p.SetParameterReference(SmartPtr<ParameterReference>());
             })->CreateXMLNode(e);
         },
         "<e><hbt:Unit/></e>"},
        {"object element always, filled only when the object is there",
         [](XmlNode<char>* e) {
             // A null ValueParameters still writes its empty element. The value 0 is written in
             // the 17-digit exponent form.
             Make<PointValueWithParameters>([](PointValueWithParameters& p) {
                 p.SetValueParameters(SmartPtr<ParameterReferencesAndValues>());
             })->CreateXMLNode(e);
         },
         "<e><hbt:Value>0.00000000000000000e+00</hbt:Value><hbt:ValueParameters/></e>"},
        {"optional flag only when set",
         [](XmlNode<char>* e) {
             // Both writers fill the same e. Only the context whose flag was set writes
             // absoluteUnits, even with the value false; the default one adds nothing.
             Make<UnitConversionContext>([](UnitConversionContext& c) { c.SetAbsoluteUnits(false); })
                 ->CreateXMLNode(e);
             UnitConversionContext().CreateXMLNode(e);
         },
         "<e><hbt:absoluteUnits>false</hbt:absoluteUnits></e>"},
        {"container always, also for an empty list", [](XmlNode<char>* e) { TableDetail().CreateXMLNode(e); },
         "<e><hbt:attributeReferences/></e>"},
        {"a null list entry writes no item",
         [](XmlNode<char>* e) {
             // The null entry is skipped. The second entry writes its empty dbKey and identity 4
             // inside the container.
             Make<TableDetail>([](TableDetail& d) {
                 d.AddAttributeReferences(SmartPtr<AttributeReference>());
                 d.AddAttributeReferences(Make<AttributeReference>([](AttributeReference& a) { a.SetAttributeID(4); }));
             })->CreateXMLNode(e);
         },
         "<e><hbt:attributeReferences><hbt:attribute><hbt:dbKey/><hbt:attributeIdentity>4</hbt:attributeIdentity>"
         "</hbt:attribute></hbt:attributeReferences></e>"},
        {"items directly under the element, none for an empty list",
         [](XmlNode<char>* e) {
             // The empty Parameters adds nothing at all, not even a container. The null pushed
             // straight into the list, past AddParameter, writes no item.
             Parameters().CreateXMLNode(e);
             Make<Parameters>([](Parameters& p) {
                 p.AccessParameters().push_back(SmartPtr<ParameterInformation>());
                 // With the unit set to null no Unit element appears, while the default parameter
                 // reference still writes its empty dbKey.
                 p.AddParameter(Make<ParameterInformation>([](ParameterInformation& i) { i.SetUnit(nullptr); }));
             })->CreateXMLNode(e);
         },
         "<e><hbt:Parameter><hbt:ParameterReference><hbt:dbKey/></hbt:ParameterReference></hbt:Parameter></e>"},
        {"own text and attributes",
         [](XmlNode<char>* e) {
             // The value becomes the element's own escaped text, and the order becomes an
             // hbt-prefixed attribute on e itself.
             Make<DiscreteValue>([](DiscreteValue& v) {
                 v.SetValue("Good & bad");
                 v.SetOrder(-2);
             })->CreateXMLNode(e);
         },
         "<e hbt:order=\"-2\">Good &amp; bad</e>"},
    });
}

TEST(XmlBindingWriters, NothingOutsideADocument)
{
    // Both nodes are made by the document but never appended to it; detachedChild hangs only under
    // detached.
    WriteTarget target;
    XmlNode<char>* detached = XMLUtilites::CreateNode("d", std::string(), target.Document());
    XmlNode<char>* detachedChild = XMLUtilites::CreateNode("c", std::string(), target.Document());
    detached->AppendNode(detachedChild);
    SmartPtr<TableDetail> detail = Make<TableDetail>([](TableDetail& d) {
        d.SetTableReference(SmartPtr<TableReference>(new TableReference()));
        d.AddAttributeReferences(SmartPtr<AttributeReference>(new AttributeReference()));
    });
    // Each writer runs on a null element, on the detached node and on its child. They cover a
    // class with child members and a value class with its own text.
    for (XmlNode<char>* element : {static_cast<XmlNode<char>*>(nullptr), detached, detachedChild}) {
        detail->CreateXMLNode(element);
        Make<DiscreteValue>([](DiscreteValue& v) { v.SetValue("x"); })->CreateXMLNode(element);
    }
    // Nothing was added anywhere, so detached still prints exactly as built.
    EXPECT_EQ(PrintCompact(detached), "<d><c/></d>");
}

// ---- enumeration texts

TEST(XmlBindingEnumerations, LookupsStayInsideTheTable)
{
    // Each value is checked against both enumerations. Values outside a table give "" for filters
    // and "Unknown" for link groups, including -1 and 1 << 30.
    struct Case {
        int value;
        const char* filter;
        const char* linkGroup;
    } cases[] = {
        {0, "NoFilter", "Unknown"},   {1, "MaterialsTablesOnly", "static"}, {18, "MobileUseTypesTablesOnly", "Unknown"},
        {19, "", "Unknown"},          {-1, "", "Unknown"},                  {1 << 30, "", "Unknown"},
    };
    // 18 still has a filter text and 19 has none. For link groups 0 is "Unknown" and 1 is
    // "static".
    for (const Case& c : cases) {
        EXPECT_EQ(TableFilters::ToString(static_cast<TableFilters::eTablesFilter>(c.value)), c.filter) << c.value;
        EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_ToString(
                      static_cast<RecordLinkGroupTypes::eRecordLinkGroupType>(c.value)),
                  c.linkGroup)
            << c.value;
    }
    // FromString matches case-sensitively, so "Dynamic" and the empty text both fall back to
    // Unknown.
    EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_FromString("dynamic"), RecordLinkGroupTypes::Dynamic);
    EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_FromString("Dynamic"), RecordLinkGroupTypes::Unknown);
    EXPECT_EQ(RecordLinkGroupTypes::RecordLinkGroupType_FromString(""), RecordLinkGroupTypes::Unknown);
}

TEST(XmlBindingEnumerations, StartUpMapsAddOnlyWhatIsMissing)
{
    // A second StaticInit leaves the existing entries in place.
    TableFilters::StaticInit();
    TableFilters::StaticInit();
    EXPECT_EQ(TableFilters::FromString("PartsTablesOnly"), TableFilters::PartsTablesOnly);
    // An unknown or wrongly cased text falls back to NoFilter.
    EXPECT_EQ(TableFilters::FromString("partsTablesOnly"), TableFilters::NoFilter);
}

}  // namespace
