// Attribute details: the GetAttributeDetails messages, the detail with its
// tabular columns, help, rich text and layout categories.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrowseAttributeDetails.h"
#include "BrowseRecordsTestSupport.h"
#include "MessageTestSupport.h"

namespace {

using hvx::test::SampleAttribute;

// Inner content of the hbt:attribute wrapper for the Mat_Demo attribute with identity 7. The
// writer and round-trip cases below expect this text.
const char kAttribute7[] = "<hbt:dbKey>Mat_Demo</hbt:dbKey><hbt:attributeIdentity>7</hbt:attributeIdentity>";

// Each row gives a label, a writer applied to the element, and the compact XML that the element
// must print afterwards.
TEST(BrowseAttributeDetails, Writers)
{
    RunWriterTable({
        {"request without references still writes the container",
         [](XmlNode<char>* e) { GetAttributeDetailsRequest().CreateXMLNode(e); },
         "<e><hbt:attributeReferences/></e>"},
        {"equal references twice, in order; a null entry writes no item",
         [](XmlNode<char>* e) {
             // The request writes its references in the order they were added, and it does not
             // merge equal entries.
             GetAttributeDetailsRequest request;
             SmartPtr<AttributeReference> density = SampleAttribute("Mat_Demo", 7);
             request.AddAttributeReference(density);
             // An empty pointer sits between the two real references, yet the expected output
             // holds exactly two hbt:attribute items.
             request.AddAttributeReference(SmartPtr<AttributeReference>());
             // This pushes straight into the accessed container instead of going through
             // AddAttributeReference. The same pointer then appears a second time in the output.
             request.AccessAttributeReferences().push_back(density);
             request.CreateXMLNode(e);
         },
         std::string("<e><hbt:attributeReferences><hbt:attribute>") + kAttribute7 + "</hbt:attribute><hbt:attribute>" +
             kAttribute7 + "</hbt:attribute></hbt:attributeReferences></e>"},
        {"default detail writes attribute, name and an empty type",
         [](XmlNode<char>* e) { AttributeDetail().CreateXMLNode(e); }, "<e><hbt:attribute/><hbt:name/><hbt:type/></e>"},
        {"detail writes nothing but the named attribute and the type",
         [](XmlNode<char>* e) {
             // The parsed element carries identity, order, axisName, databaseUnit and a search
             // flag. None of them reach the output, so they are read but never written. The
             // unprefixed child names on input become hbt:-prefixed names on output.
             ParsedXml xml("<d isSearchable=\"true\"><name>Density</name><type>POIN</type><identity>7</identity>"
                           "<order>3</order><axisName>rho</axisName><databaseUnit>kg/m^3</databaseUnit></d>");
             AttributeDetail::CreateOne(xml.Root())->CreateXMLNode(e);
         },
         "<e><hbt:attribute/><hbt:name>Density</hbt:name><hbt:type>POIN</hbt:type></e>"},
        {"category detail adds both flags as digits, unprefixed",
         [](XmlNode<char>* e) {
             // IsRequired is left at its default, which is why the expected output ends with
             // isRequired 0. Both flags are written as digits after hbt:type and carry no prefix.
             CategoryAttributeDetail detail;
             detail.SetAttribute(SampleAttribute("Mat_Demo", 7));
             detail.SetName("Density");
             detail.SetType("POIN");
             detail.SetIsReadOnly(true);
             detail.CreateXMLNode(e);
         },
         std::string("<e><hbt:attribute>") + kAttribute7 +
             "</hbt:attribute><hbt:name>Density</hbt:name><hbt:type>POIN</hbt:type><isReadOnly>1</isReadOnly>"
             "<isRequired>0</isRequired></e>"},
        {"rich text writes nothing",
         [](XmlNode<char>* e) {
             // Reading a rich text keeps its value and type, but the writer adds nothing to the
             // element.
             ParsedXml xml("<d type=\"Markdown\">**x**</d>");
             RichText::CreateOne(xml.Root())->CreateXMLNode(e);
         },
         "<e/>"},
    });

    // Unlike WriteTarget, this element is never appended to its document. Both writers, which
    // otherwise always add children, leave it printing as an empty element.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    GetAttributeDetailsRequest().CreateXMLNode(loose);
    CategoryAttributeDetail().CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// Make builds each object through the setter lambda. ExpectRoundTrip then receives the object
// together with a label.
TEST(BrowseAttributeDetails, RoundTrips)
{
    ExpectRoundTrip(Make<AttributeDetail>([](AttributeDetail& d) {
                        d.SetAttribute(SampleAttribute("Mat_Demo", 7));
                        d.SetName("Density");
                        d.SetType("POIN");
                    }),
                    "attribute detail");
    ExpectRoundTrip(Make<CategoryAttributeDetail>([](CategoryAttributeDetail& d) {
                        d.SetAttribute(SampleAttribute("Mat_Demo", 9));
                        d.SetName("Grade");
                        d.SetType("DISC");
                        // Only IsRequired is set, so IsReadOnly stays false. Between this case and
                        // the writer case, each flag is covered both set and unset.
                        d.SetIsRequired(true);
                    }),
                    "category attribute detail");
}

// Each column is flattened to name:type:dataType:databaseUnit:createdUser, with "-" standing in
// when there is no revision info. The column's discrete values follow, and the column ends with
// ";". For example, the local Temperature column below gives "Temperature:0:POIN:K:ana:Low:High;".
std::string Columns(const AttributeDetail& detail)
{
    std::string fields;
    for (const auto& c : detail.GetColumns()) {
        // GetType is printed as its number. The copy test shows that a Local column prints as 0.
        fields += c->GetName() + ":" + std::to_string(c->GetType()) + ":" + c->GetDataType() + ":" +
                  c->GetDatabaseUnit() + ":" + (c->GetRevisionInfo() ? c->GetRevisionInfo()->GetCreatedUser() : "-");
        for (const std::string& v : c->GetDiscreteValues())
            fields += ":" + v;
        fields += ";";
    }
    return fields;
}

// Every member of an attribute detail, as one text.
std::string Detail(const XmlNode<char>* node)
{
    // The parts are identity, name, type, default threshold and unit, then the discrete values in
    // brackets, the revision update count, the help URI, the order, and the three flags. Each flag
    // is an upper-case letter when true and lower-case when false. Axis name, "meta" and the
    // columns come last. A bare "<d/>" traces to "0||||||-|-|0|smc|||".
    SmartPtr<AttributeDetail> d = AttributeDetail::CreateOne(node);
    std::string fields = std::to_string(d->GetIdentity()) + "|" + d->GetName() + "|" + d->GetType() + "|" +
                         d->GetDefaultThreshold() + "|" + d->GetDatabaseUnit() + "|";
    for (const std::string& v : d->AccessDiscreteValues())
        fields += "[" + v + "]";
    fields += "|" + (d->GetRevisionInfo() ? std::to_string(d->GetRevisionInfo()->GetUpdateCount()) : "-");
    fields += "|" + (d->GetHelpInfo() ? d->GetHelpInfo()->GetHelpURI() : "-");
    fields += "|" + std::to_string(d->GetOrder()) + "|" + (d->GetIsSearchable() ? "S" : "s") +
              (d->GetIsMultiValued() ? "M" : "m") + (d->GetChartable() ? "C" : "c") + "|" + d->GetAxisName() + "|" +
              (d->IsMeta() ? "meta" : "") + "|" + Columns(*d);
    return fields;
}

// Columns are only recognised after start-up (see the last test), so the readers that parse
// columns run under this fixture.
class BrowseAttributeDetailsRead : public StartedLibrary {};

// Each row gives the XML, the function that reads its root, and the expected text.
TEST_F(BrowseAttributeDetailsRead, DetailReader)
{
    // In the first row, "Yes", "0" and "t" are accepted as booleans, and the prefixed
    // x:isChartable still counts. The root's own prefix is ignored, an empty discreteValue is kept
    // as "[]", and an order of "12abc" reads as 12. In the columns rows, a local column takes its
    // data type from the type attribute and its children from capitalised names. Here x:target and
    // unavailable both give type 4, while column, text and Local are skipped. The columnType match
    // is case-sensitive: "targetrecord" and "" both give 4.
    RunReaderTable({
        {"<a:attributeDetail isSearchable=\"Yes\" isMultiValued=\"0\" x:isChartable=\"t\"><attribute><dbKey>Mat_Demo"
         "</dbKey><attributeIdentity>7</attributeIdentity></attribute><name>Tensile strength</name>"
         "<identity>7</identity><type>RNGE</type><defaultThreshold>0.5</defaultThreshold>"
         "<databaseUnit>MPa</databaseUnit><discreteValues><discreteValue/><discreteValue>High</discreteValue>"
         "</discreteValues><revisionInfo><updateCount>4</updateCount></revisionInfo>"
         "<helpInfo><helpURI>help/ts.html</helpURI></helpInfo><order>12abc</order><axisName>Stress</axisName>"
         "</a:attributeDetail>",
         Detail, "7|Tensile strength|RNGE|0.5|MPa|[][High]|4|help/ts.html|12|SmC|Stress||"},
        {"<d/>", Detail, "0||||||-|-|0|smc|||"},
        // Flags come from attributes only; an empty type child clears nothing but reads empty.
        {"<d><isSearchable>true</isSearchable><type/><isMeta>true</isMeta></d>", Detail, "0||||||-|-|0|smc||meta|"},
        {"<d><columns><local type=\"POIN\"><Name>Temperature</Name><DatabaseUnit>K</DatabaseUnit>"
         "<DiscreteValues><DiscreteValue>Low</DiscreteValue><DiscreteValue>High</DiscreteValue></DiscreteValues>"
         "<RevisionInfo><createdUser>ana</createdUser></RevisionInfo></local><x:target><Name>Supplier</Name></x:target>"
         "<unavailable><Name>Hidden</Name></unavailable><column><Name>Skipped</Name></column>text<Local/>"
         "</columns></d>",
         Detail, "0||||||-|-|0|smc|||Temperature:0:POIN:K:ana:Low:High;Supplier:4:::-;Hidden:4:::-;"},
        {"<d><columns><target columnType=\"TargetRecord\"/><target columnType=\"targetrecord\"/>"
         "<target columnType=\"TargetAttribute\"/><target columnType=\"TargetTabularColumn\"/>"
         "<target columnType=\"Local\"/><target columnType=\"\"/></columns></d>",
         Detail, "0||||||-|-|0|smc|||:2:::-;:4:::-;:1:::-;:3:::-;:0:::-;:4:::-;"},
        // Local-only members are ignored on a target column; its name and revision are read.
        {"<d><columns><target type=\"POIN\"><Name>Grade</Name><DatabaseUnit>K</DatabaseUnit><DiscreteValues>"
         "<DiscreteValue>A</DiscreteValue></DiscreteValues><RevisionInfo><createdUser>bo</createdUser>"
         "</RevisionInfo></target></columns></d>",
         Detail, "0||||||-|-|0|smc|||Grade:4:::bo;"},
        // Only the first "columns" element counts.
        {"<d><columns/><columns><local/></columns></d>", Detail, "0||||||-|-|0|smc|||"},
    });
    // A null node yields an empty pointer rather than a default detail.
    EXPECT_FALSE(AttributeDetail::CreateOne(nullptr));
}

TEST_F(BrowseAttributeDetailsRead, DetailErrors)
{
    // The result is discarded, so only the way reading fails is checked.
    const auto read = [](const XmlNode<char>* n) { Detail(n); };
    // An empty boolean is an error rather than false. "abc" fails as an order even though "12abc"
    // reads, and an empty identity fails too. Errors from nested help info and from a column's
    // revision info surface through the detail reader. For category details, "2" is not accepted
    // as a boolean.
    RunReadErrorTable({
        {"<d isSearchable=\"\"/>", read, ReadError::Boolean},
        {"<d isChartable=\"maybe\"/>", read, ReadError::Boolean},
        {"<d><order>abc</order></d>", read, ReadError::InvalidArgument},
        {"<d><identity/></d>", read, ReadError::InvalidArgument},
        {"<d><identity>99999999999</identity></d>", read, ReadError::OutOfRange},
        {"<d><helpInfo><isDatabaseHelp>sometimes</isDatabaseHelp></helpInfo></d>", read, ReadError::Boolean},
        {"<d><columns><local><RevisionInfo><updateCount>x</updateCount></RevisionInfo></local></columns></d>", read,
         ReadError::InvalidArgument},
        {"<c><isReadOnly>2</isReadOnly></c>", [](const XmlNode<char>* n) { CategoryAttributeDetail::CreateOne(n); },
         ReadError::Boolean},
        {"<c><order>x</order></c>", [](const XmlNode<char>* n) { AttributeCategory::CreateOne(n); },
         ReadError::InvalidArgument},
    });
}

// Lists the names of the response's details, each followed by ";".
std::string DetailNames(const XmlNode<char>* node)
{
    SmartPtr<GetAttributeDetailsResponse> response = GetAttributeDetailsResponse::CreateOne(node);
    std::string names;
    for (const auto& d : response->AccessAttributeDetails())
        names += d->GetName() + ";";
    return names;
}

TEST_F(BrowseAttributeDetailsRead, ResponseReader)
{
    // Only attributeDetail elements inside attributeDetails are read, and other siblings are
    // skipped. A detail placed directly under the root is not found.
    RunReaderTable({
        {"<r><attributeDetails><attributeDetail><name>Density</name></attributeDetail><other/>"
         "<attributeDetail><name>Grade</name></attributeDetail></attributeDetails></r>",
         DetailNames, "Density;Grade;"},
        {"<r><attributeDetails/></r>", DetailNames, ""},
        {"<r><attributeDetail><name>Outside</name></attributeDetail></r>", DetailNames, ""},
    });
    // As with the other readers, a null node gives an empty pointer.
    EXPECT_FALSE(GetAttributeDetailsResponse::CreateOne(nullptr));
}

// Produces name|order|, then each category detail as its name plus R/r for read-only and Q/q for
// required, then "|" and the link group names.
std::string Category(const XmlNode<char>* node)
{
    SmartPtr<AttributeCategory> c = AttributeCategory::CreateOne(node);
    std::string fields = c->GetName() + "|" + std::to_string(c->GetOrder()) + "|";
    for (const auto& d : c->AccessCategoryAttributeDetails())
        fields += d->GetName() + (d->GetIsReadOnly() ? "R" : "r") + (d->GetIsRequired() ? "Q" : "q") + ",";
    fields += "|";
    for (const auto& g : c->AccessRecordLinkGroupDetails())
        fields += g->GetName() + ",";
    return fields;
}

TEST_F(BrowseAttributeDetailsRead, CategoryReader)
{
    // Unlike the attribute-level flags, isReadOnly and isRequired are read from child elements.
    // "yes" reads true and "N" reads false. A category with no children gives "Empty|0||".
    RunReaderTable({
        {"<c><name>Mechanical</name><order>2</order><attributeDetails><attributeDetail><name>Hardness</name>"
         "<isReadOnly>yes</isReadOnly><isRequired>N</isRequired></attributeDetail><attributeDetail><name>Yield</name>"
         "<isRequired>1</isRequired></attributeDetail></attributeDetails><recordLinkGroupDetails><recordLinkGroup>"
         "<name>Joined by</name></recordLinkGroup><other/></recordLinkGroupDetails></c>",
         Category, "Mechanical|2|HardnessRq,YieldrQ,|Joined by,"},
        {"<c><name>Empty</name></c>", Category, "Empty|0||"},
    });
    EXPECT_FALSE(AttributeCategory::CreateOne(nullptr));
    EXPECT_FALSE(CategoryAttributeDetail::CreateOne(nullptr));

    // A category detail read inside a category still reads its columns, as the plain attribute
    // detail does.
    ParsedXml category("<c><attributeDetails><attributeDetail><columns><local/></columns></attributeDetail>"
                       "</attributeDetails></c>");
    SmartPtr<AttributeCategory> read = AttributeCategory::CreateOne(category.Root());
    EXPECT_EQ(read->AccessCategoryAttributeDetails()[0]->GetColumns().size(), 1u);
}

// Gives the text content and the numeric type, joined by "|".
std::string Rich(const XmlNode<char>* node)
{
    SmartPtr<RichText> text = RichText::CreateOne(node);
    return text->GetValue() + "|" + std::to_string(text->GetType());
}

TEST(BrowseAttributeDetails, RichTextAndHelp)
{
    // Only an unprefixed type attribute whose value is exactly "Markdown" gives 1. Lower case, a
    // prefix, another attribute name or "Plain" all fall back to 0. The value is the element's
    // text, which is empty for an empty element.
    RunReaderTable({
        {"<d type=\"Markdown\">**Bold** note</d>", Rich, "**Bold** note|1"},
        {"<d type=\"markdown\">x</d>", Rich, "x|0"},
        {"<d x:type=\"Markdown\">x</d>", Rich, "x|0"},
        {"<d other=\"Markdown\"/>", Rich, "|0"},
        {"<d type=\"Plain\">p</d>", Rich, "p|0"},
    });
    EXPECT_FALSE(RichText::CreateOne(nullptr));
    EXPECT_EQ(RichText::Type::ToString(RichText::Type::Plain), "Plain");
    EXPECT_EQ(RichText::Type::ToString(RichText::Type::Markdown), "Markdown");
    // Values outside the two named types print as an empty string.
    for (int outside : {2, -1, 1000})
        EXPECT_EQ(RichText::Type::ToString(static_cast<RichText::Type::eType>(outside)), "") << outside;
    // An empty name maps to Plain.
    EXPECT_EQ(RichText::Type::FromString(""), RichText::Type::Plain);

    // Unlike the other readers, help info from a null node is a default object, not an empty
    // pointer.
    SmartPtr<HelpInfo> none = HelpInfo::CreateOne(nullptr);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetHelpURI(), "");
    EXPECT_FALSE(none->GetDatabaseHelp());
    // Upper-case "TRUE" is accepted for isDatabaseHelp.
    ParsedXml help("<h><helpURI>db/help</helpURI><isDatabaseHelp>TRUE</isDatabaseHelp></h>");
    HelpInfo copy;
    copy = *HelpInfo::CreateOne(help.Root());
    EXPECT_EQ(copy.GetHelpURI(), "db/help");
    EXPECT_TRUE(copy.GetDatabaseHelp());
}

// Assignment makes the copy hold the same help, revision and column objects as the source, and
// equal discrete values.
TEST_F(BrowseAttributeDetailsRead, CopiesShareObjects)
{
    ParsedXml xml("<d isChartable=\"1\"><name>Density</name><helpInfo/><revisionInfo/><discreteValues>"
                  "<discreteValue>A</discreteValue></discreteValues><columns><local><Name>T</Name></local></columns>"
                  "</d>");
    SmartPtr<AttributeDetail> detail = AttributeDetail::CreateOne(xml.Root());
    AttributeDetail copy;
    copy = *detail;
    EXPECT_EQ(Columns(copy), "T:0:::-;");
    EXPECT_TRUE(copy.GetHelpInfo() == detail->GetHelpInfo());
    EXPECT_TRUE(copy.GetRevisionInfo() == detail->GetRevisionInfo());
    EXPECT_TRUE(copy.GetColumns()[0] == detail->GetColumns()[0]);
    EXPECT_EQ(copy.AccessDiscreteValues(), detail->AccessDiscreteValues());
    EXPECT_TRUE(copy.GetChartable());
    EXPECT_EQ(copy.GetName(), "Density");

    // A column detail assigned from a read column takes its name and its Local type. A
    // default-built column detail reports Unknown.
    TabularColumnDetail column;
    column = *detail->GetColumns()[0];
    EXPECT_EQ(column.GetName(), "T");
    EXPECT_EQ(column.GetType(), TabularColumn::Local);
    EXPECT_EQ(TabularColumnDetail().GetType(), TabularColumn::Unknown);

    // The response copies its details only; the target keeps its outcome.
    ParsedXml answer("<r><attributeDetails><attributeDetail/></attributeDetails></r>");
    SmartPtr<GetAttributeDetailsResponse> read = GetAttributeDetailsResponse::CreateOne(answer.Root());
    // The read response is given a different outcome, so that the assertion can tell whether
    // assignment carried it over.
    read->SetServiceLayerResponse(SmartPtr<ServiceLayerResponse>(new ServiceLayerResponse("other", 500)));
    GetAttributeDetailsResponse target;
    SmartPtr<ServiceLayerResponse> own(new ServiceLayerResponse("own", 200));
    target.SetServiceLayerResponse(own);
    // The target already holds one detail. After the assignment it holds only the read response's
    // detail, so the list is replaced rather than extended.
    target.AddAttributeDetails(detail);
    target = *read;
    EXPECT_TRUE(target.GetServiceLayerResponse() == own);
    ASSERT_EQ(target.AccessAttributeDetails().size(), 1u);
    EXPECT_TRUE(target.AccessAttributeDetails()[0] == read->AccessAttributeDetails()[0]);

    CategoryAttributeDetail category;
    category.SetIsRequired(true);
    category.SetName("Grade");
    CategoryAttributeDetail categoryCopy;
    // Assignment carries both the flag and the inherited name.
    categoryCopy = category;
    EXPECT_TRUE(categoryCopy.GetIsRequired());
    EXPECT_EQ(categoryCopy.GetName(), "Grade");

    AttributeCategory group;
    group.SetName("G");
    group.SetOrder(4);
    group.AddCategoryAttributeDetail(SmartPtr<CategoryAttributeDetail>(new CategoryAttributeDetail()));
    group.AddRecordLinkGroupDetail(SmartPtr<RecordLinkGroupDetail>(new RecordLinkGroupDetail()));
    AttributeCategory groupCopy;
    // Name and order are copied, and both lists end up holding the same element objects as the
    // source.
    groupCopy = group;
    EXPECT_EQ(groupCopy.GetName() + std::to_string(groupCopy.GetOrder()), "G4");
    EXPECT_TRUE(groupCopy.AccessCategoryAttributeDetails()[0] == group.AccessCategoryAttributeDetails()[0]);
    EXPECT_TRUE(groupCopy.AccessRecordLinkGroupDetails()[0] == group.AccessRecordLinkGroupDetails()[0]);
}

// The column names are filled at start-up. The set is never emptied, so this
// can only be seen in a process that has not started the library (ctest runs
// every test in a process of its own).
TEST(BrowseAttributeDetailsStartUp, NoColumnsBeforeInitialize)
{
    // Three column kinds are used, so the count shows whether every name was filled.
    ParsedXml xml("<d><columns><local/><target/><unavailable/></columns></d>");
    // A non-empty result means the names were filled before this test ran.
    if (!AttributeDetail::CreateOne(xml.Root())->GetColumns().empty())
        GTEST_SKIP() << "the library was started earlier in this process";
    hvxtkKXServiceLayer::Initialize();
    EXPECT_EQ(AttributeDetail::CreateOne(xml.Root())->GetColumns().size(), 3u);
    hvxtkKXServiceLayer::Shutdown();
    // Shutdown leaves the set filled; a second start adds nothing.
    EXPECT_EQ(AttributeDetail::CreateOne(xml.Root())->GetColumns().size(), 3u);
    // Calling StaticInit directly, without Initialize, also leaves the count at three.
    AttributeDetail::StaticInit();
    EXPECT_EQ(AttributeDetail::CreateOne(xml.Root())->GetColumns().size(), 3u);
}

}  // namespace
