// Subsets and layouts: the GetSubsets and GetLayouts messages, named
// subsets, subset and layout details.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrowseSampleReferences.h"
#include "BrowseSubsetsLayouts.h"
#include "MessageTestSupport.h"

namespace {

using namespace hvx::test;

// kTable is the brow:table element that SampleTable("Wrought steels") writes inside both requests,
// table name first, then the key.
const std::string kTable =
    "<brow:table><hbt:tableName>Wrought steels</hbt:tableName><hbt:dbKey>Sample_Alloys</hbt:dbKey></brow:table>";

// The rows fix the element order of GetSubsets and GetLayouts, table first, whatever the order of
// calls. In every row NamedSubset writes a name element holding a table and a subset name, and it
// adds a key only when a subset reference is set.
TEST(BrowseSubsetsLayouts, Writers)
{
    RunWriterTable({
        {"default GetSubsets writes nothing", [](XmlNode<char>* e) { GetSubsets().CreateXMLNode(e); }, "<e/>"},
        {"GetSubsets: the table first, then the references",
         [](XmlNode<char>* e) {
             GetSubsets request;
             request.AddSubsetRefernece(SampleSubset(1));
             // AccessSubsetReferneces gives the stored list itself, since the subset pushed onto
             // it is written after the one added by AddSubsetRefernece.
             request.AccessSubsetReferneces().push_back(SampleSubset(2));
             // SetTable comes last, yet brow:table is written first.
             request.SetTable(SampleTable("Wrought steels"));
             request.CreateXMLNode(e);
         },
         "<e>" + kTable +
             "<hbt:subsetReferences><hbt:subset><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:subsetIdentity>1"
             "</hbt:subsetIdentity></hbt:subset><hbt:subset><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:subsetIdentity>"
             "2</hbt:subsetIdentity></hbt:subset></hbt:subsetReferences></e>"},
        {"GetSubsets with references only",
         [](XmlNode<char>* e) {
             GetSubsets request;
             request.AddSubsetRefernece(SampleSubset(3));
             request.CreateXMLNode(e);
         },
         "<e><hbt:subsetReferences><hbt:subset><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:subsetIdentity>3"
         "</hbt:subsetIdentity></hbt:subset></hbt:subsetReferences></e>"},
        {"default GetLayouts writes nothing", [](XmlNode<char>* e) { GetLayouts().CreateXMLNode(e); }, "<e/>"},
        {"GetLayouts: the table, then the layouts",
         [](XmlNode<char>* e) {
             GetLayouts request;
             request.AddLayout(SampleLayout(2));
             request.SetTable(SampleTable("Wrought steels"));
             request.CreateXMLNode(e);
         },
         "<e>" + kTable +
             "<hbt:layoutReferences><hbt:layout><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:layoutIdentity>2"
             "</hbt:layoutIdentity></hbt:layout></hbt:layoutReferences></e>"},
        {"GetLayouts with a table only",
         [](XmlNode<char>* e) {
             // With only a table set, no empty hbt:layoutReferences element follows it.
             GetLayouts request;
             request.SetTable(SampleTable("Wrought steels"));
             request.CreateXMLNode(e);
         },
         "<e>" + kTable + "</e>"},
        {"named subset without a reference: name holding an empty table and the subset name",
         [](XmlNode<char>* e) {
             // Without a subset reference no dbKey is written and hbt:table is empty.
             NamedSubset subset;
             subset.SetName("Structural grades");
             subset.CreateXMLNode(e);
         },
         "<e><hbt:name><hbt:table/><hbt:subsetName>Structural grades</hbt:subsetName></hbt:name></e>"},
        {"named subset with a reference: key, then the reference's table under the name",
         [](XmlNode<char>* e) {
             SmartPtr<SubsetReference> reference = SampleSubset(2);
             // The reference supplies the key and the table identity 1 written under the name, but
             // its own name is dropped: hbt:subsetName holds the name set on the NamedSubset.
             reference->SetPartialTableReference(PartialTableReference::CreateOneFromTableID(1));
             reference->SetName("ignored: the named subset's own name counts");
             NamedSubset subset;
             subset.SetSubset(reference);
             subset.SetName("Structural grades");
             subset.CreateXMLNode(e);
         },
         "<e><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name><hbt:table><hbt:tableIdentity>1</hbt:tableIdentity>"
         "</hbt:table><hbt:subsetName>Structural grades</hbt:subsetName></hbt:name></e>"},
        {"named subset whose reference has no table",
         [](XmlNode<char>* e) {
             SmartPtr<SubsetReference> reference = SampleSubset(2);
             // A reference with a null table still gives its key, then an empty hbt:table. With no
             // SetName call the subset name is empty too.
             reference->SetPartialTableReference(SmartPtr<PartialTableReference>());
             NamedSubset subset;
             subset.SetSubset(reference);
             subset.CreateXMLNode(e);
         },
         "<e><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name><hbt:table/><hbt:subsetName/></hbt:name></e>"},
    });

    // A node never appended to the document gets nothing, here from a GetSubsets with a table and
    // from a default NamedSubset.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    GetSubsets subsets;
    subsets.SetTable(SampleTable("T"));
    subsets.CreateXMLNode(loose);
    NamedSubset().CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

// Assigned copies share the table and the layout entries, and write the same XML as their sources.
TEST(BrowseSubsetsLayouts, RequestCopies)
{
    GetSubsets subsets;
    subsets.SetTable(SampleTable("Cast irons"));
    subsets.AddSubsetRefernece(SampleSubset(3));
    GetSubsets subsetsCopy;
    subsetsCopy = subsets;
    EXPECT_TRUE(subsetsCopy.GetTable() == subsets.GetTable());
    EXPECT_EQ(WrittenXml(subsetsCopy), WrittenXml(subsets));

    GetLayouts layouts;
    layouts.SetTable(SampleTable("Cast irons"));
    layouts.AddLayout(SampleLayout(1));
    GetLayouts layoutsCopy;
    layoutsCopy = layouts;
    EXPECT_TRUE(layoutsCopy.AccessLayouts()[0] == layouts.AccessLayouts()[0]);
    EXPECT_EQ(WrittenXml(layoutsCopy), WrittenXml(layouts));
}

// Gives a detail as name:identity/key, or name:null when it has no subset reference.
std::string SubsetFields(SubsetDetail& detail)
{
    const SmartPtr<SubsetReference> subset = detail.GetSubset();
    return detail.GetName() + ":" +
           (subset ? std::to_string(subset->GetSubsetIdentity()) + "/" + subset->GetDBKey() : std::string("null"));
}

// Reads the answer and joins one SubsetFields text per detail, each followed by ;.
std::string Subsets(const XmlNode<char>* node)
{
    SmartPtr<GetSubsetsResponse> response = GetSubsetsResponse::CreateOne(node);
    std::string fields;
    for (const auto& detail : response->AccessSubsetDetails())
        fields += SubsetFields(*detail) + ";";
    return fields;
}

TEST(BrowseSubsetsLayouts, SubsetsReader)
{
    // The empty subsetDetail still reads a subset with identity 0 and an empty key, so it gives
    // :0/; rather than :null. The second row gives nothing: a detail outside subsetDetails and a
    // list spelled SubsetDetails are both passed over, so element names must match in case.
    RunReaderTable({
        {"<r><subsetDetails><subsetDetail><subset><dbKey>Sample_Alloys</dbKey><subsetIdentity>2</subsetIdentity>"
         "</subset><name>Structural grades</name><table><tableName>Wrought steels</tableName></table></subsetDetail>"
         "<subsetDetail/></subsetDetails></r>",
         Subsets, "Structural grades:2/Sample_Alloys;:0/;"},
        {"<r><subsetDetail/><SubsetDetails><subsetDetail/></SubsetDetails></r>", Subsets, ""},
        {"<r/>", Subsets, ""},
    });
    // A null node creates none of the three types.
    EXPECT_FALSE(GetSubsetsResponse::CreateOne(nullptr));
    EXPECT_FALSE(SubsetDetail::CreateOne(nullptr));
    EXPECT_FALSE(NamedSubset::CreateOne(nullptr));

    // Read from an answer, a missing subset is an empty reference; made by
    // hand, a named subset has none.
    ParsedXml bare("<s><name>All</name></s>");
    EXPECT_TRUE(NamedSubset::CreateOne(bare.Root())->GetSubset());
    EXPECT_FALSE(SubsetDetail().GetSubset());

    // The table is read and kept through a copy: a by-name write shows the
    // subset part travels with it.
    ParsedXml full("<s><subset><dbKey>Sample_Alloys</dbKey><name><table><tableIdentity>1</tableIdentity></table>"
                   "</name></subset><name>All wrought steels</name><table><tableIdentity>1</tableIdentity></table></s>");
    // The copy made by assignment shares the subset with the detail read here. Its written
    // subsetName comes from the detail's own name, not from anything inside the subset element.
    SmartPtr<SubsetDetail> detail = SubsetDetail::CreateOne(full.Root());
    SubsetDetail copy;
    copy = *detail;
    EXPECT_TRUE(copy.GetSubset() == detail->GetSubset());
    EXPECT_EQ(WrittenXml(copy),
              "<e><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:name><hbt:table><hbt:tableIdentity>1</hbt:tableIdentity>"
              "</hbt:table><hbt:subsetName>All wrought steels</hbt:subsetName></hbt:name></e>");
}

// Gives each layout detail as identity:name:table, with - for missing parts. Then, for each
// category, it adds [name, each attribute as ,name with ! for a required one, then ]. Each detail
// ends with ;.
std::string Layouts(const XmlNode<char>* node)
{
    SmartPtr<GetLayoutsResponse> response = GetLayoutsResponse::CreateOne(node);
    std::string fields;
    for (const auto& detail : response->AccessLayoutDetails()) {
        fields += (detail->GetLayout() ? std::to_string(detail->GetLayout()->GetLayoutIdentity()) : "-") + ":" +
                  detail->GetName() + ":" + (detail->GetTable() ? detail->GetTable()->GetTableName() : "-");
        for (const auto& category : detail->AccessAttributeCategories()) {
            fields += "[" + category->GetName();
            for (const auto& attribute : category->AccessCategoryAttributeDetails())
                fields += "," + attribute->GetName() + (attribute->GetIsRequired() ? "!" : "");
            fields += "]";
        }
        fields += ";";
    }
    return fields;
}

TEST(BrowseSubsetsLayouts, LayoutsReader)
{
    // In the first row Hardness has no isRequired and reads as not required, and the bare
    // layoutDetail gives -::-;. The second row keeps B before A as in the document and passes over
    // the loose category and the one spelled Category. The third shows details are read only
    // inside layoutDetails.
    RunReaderTable({
        {"<r><layoutDetails><layoutDetail><layout><layoutIdentity>1</layoutIdentity></layout><name>Default</name>"
         "<attributeCategories><category><name>Physical</name><attributeDetails><attributeDetail><name>Density"
         "</name><isRequired>true</isRequired></attributeDetail><attributeDetail><name>Hardness</name>"
         "</attributeDetail></attributeDetails></category><category><name>Mechanical</name></category>"
         "</attributeCategories><table><tableName>Wrought steels</tableName></table></layoutDetail>"
         "<layoutDetail/></layoutDetails></r>",
         Layouts, "1:Default:Wrought steels[Physical,Density!,Hardness][Mechanical];-::-;"},
        // Categories only as "category" inside "attributeCategories", in document order.
        {"<r><layoutDetails><layoutDetail><category><name>Loose</name></category><attributeCategories>"
         "<category><name>B</name></category><Category/><category><name>A</name></category></attributeCategories>"
         "</layoutDetail></layoutDetails></r>",
         Layouts, "-::-[B][A];"},
        {"<r><layoutDetail/></r>", Layouts, ""},
    });
    // A category whose order text is not a number stops the whole read with InvalidArgument.
    RunReadErrorTable({
        {"<r><layoutDetails><layoutDetail><attributeCategories><category><order>first</order></category>"
         "</attributeCategories></layoutDetail></layoutDetails></r>",
         Layouts, ReadError::InvalidArgument},
    });
    EXPECT_FALSE(GetLayoutsResponse::CreateOne(nullptr));
    EXPECT_FALSE(LayoutDetail::CreateOne(nullptr));
}

// Copy assignment of the two responses differs in what happens to the outcome, but in both the
// source's details replace the target's.
TEST(BrowseSubsetsLayouts, AnswerCopies)
{
    SmartPtr<ServiceLayerResponse> mine(new ServiceLayerResponse());
    SmartPtr<ServiceLayerResponse> theirs(new ServiceLayerResponse());

    // GetSubsetsResponse keeps its own outcome, GetLayoutsResponse takes the other's.
    ParsedXml subsetsXml("<r><subsetDetails><subsetDetail><name>All</name></subsetDetail></subsetDetails></r>");
    SmartPtr<GetSubsetsResponse> subsetsSource = GetSubsetsResponse::CreateOne(subsetsXml.Root());
    subsetsSource->SetServiceLayerResponse(theirs);
    GetSubsetsResponse subsets;
    subsets.SetServiceLayerResponse(mine);
    subsets = *subsetsSource;
    EXPECT_TRUE(subsets.GetServiceLayerResponse() == mine);
    ASSERT_EQ(subsets.AccessSubsetDetails().size(), 1u);
    EXPECT_TRUE(subsets.AccessSubsetDetails()[0] == subsetsSource->AccessSubsetDetails()[0]);

    ParsedXml layoutsXml("<r><layoutDetails><layoutDetail><name>Default</name></layoutDetail></layoutDetails></r>");
    SmartPtr<GetLayoutsResponse> layoutsSource = GetLayoutsResponse::CreateOne(layoutsXml.Root());
    layoutsSource->SetServiceLayerResponse(theirs);
    GetLayoutsResponse layouts;
    layouts.SetServiceLayerResponse(mine);
    // Two details are added first, so the size check after the assignment shows the list is
    // replaced, not appended to.
    layouts.AddLayoutDetail(SmartPtr<LayoutDetail>(new LayoutDetail()));
    layouts.AddLayoutDetail(SmartPtr<LayoutDetail>(new LayoutDetail()));
    layouts = *layoutsSource;
    EXPECT_TRUE(layouts.GetServiceLayerResponse() == theirs);
    ASSERT_EQ(layouts.AccessLayoutDetails().size(), 1u);

    LayoutDetail layout;
    // Changes made to this copy, a new category, layout and table, leave the source's category
    // list empty. The list itself is copied while its entries are shared, as the last check shows.
    layout = *layoutsSource->AccessLayoutDetails()[0];
    layout.AddAttributeCategory(SmartPtr<AttributeCategory>(new AttributeCategory()));
    layout.SetLayout(SampleLayout(4));
    layout.SetTable(SampleTable("Cast irons"));
    EXPECT_EQ(layout.GetName(), "Default");
    EXPECT_TRUE(layoutsSource->AccessLayoutDetails()[0]->AccessAttributeCategories().empty());
    LayoutDetail layoutCopy;
    layoutCopy = layout;
    EXPECT_TRUE(layoutCopy.GetTable() == layout.GetTable());
    EXPECT_TRUE(layoutCopy.AccessAttributeCategories()[0] == layout.AccessAttributeCategories()[0]);
}

}  // namespace
