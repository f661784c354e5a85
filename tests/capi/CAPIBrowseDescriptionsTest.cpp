// Attribute details, record trees, record links, meta-attributes and layouts
// as answers deliver them,
// read back through the flat C interface. No export fills the read-only
// members, so a C++ host of both libraries reads the answer elements with the
// service layer and hands the objects to the exports.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseRecordAttributes.h"
#include "BrowseRecordTree.h"
#include "BrowseRecordVersions.h"
#include "BrowseSubsetsLayouts.h"
#include "KXFilters.h"
#include "hvxXmlDocument.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

class CAPIBrowseDescriptions : public ::testing::Test {
protected:
    // gtest calls SetUpTestSuite once for the whole suite, before its first test, so the exports
    // are initialised a single time and every test below can call them straight away.
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// The text of a string result, freed; "<null>" for a null result.
std::string Take(char* text)
{
    // A null result becomes the text "<null>". This lets expectations tell "no string" apart from
    // an empty string, which other checks expect as "".
    if (!text)
        return "<null>";
    std::string copy(text);
    // The copy is taken before the text is handed to Char_Destroy, because the returned
    // std::string must not depend on memory the export frees.
    Char_Destroy(&text);
    return copy;
}

// An answer element read into a new object of T.
template <class T>
SmartPtr<T> Read(std::string text)
{
    // `text` is taken by value, so Parse works on this function's own writable buffer rather than
    // on the caller's literal or string.
    XmlDocument<char> document;
    document.Parse(&text[0]);
    // FirstNode is the root element of the text, e.g. `<attributeDetail>` for kDetail or `<r>` for
    // the responses. The object returned here outlives both the document and `text`, and every
    // test reads it after they are gone.
    return T::CreateOne(document.FirstNode());
}

// Copies an answer's object into a handle made by the class's create export.
template <class T>
T* Handle(T* (*create)(), const SmartPtr<T>& answer)
{
    // The handle comes from the class's own create export, so the test releases it with the
    // matching destroy export. The answer is then copied in by the C++ assignment of T, and the
    // SmartPtr keeps its own object.
    T* handle = create();
    *handle = *answer;
    return handle;
}

// A layout category's attribute holding what an answer's attribute detail holds.
CategoryAttributeDetail* CategoryHandle(const SmartPtr<AttributeDetail>& answer)
{
    CategoryAttributeDetail* category = CategoryAttributeDetail_Create();
    // Only the AttributeDetail part of the category is assigned. Members that exist only on the
    // category, such as read-only and required, keep what CategoryAttributeDetail_Create gave
    // them.
    static_cast<AttributeDetail&>(*category) = *answer;
    return category;
}

// Shared answer for the attribute-detail tests: identity 42, order 7, two discrete values (low,
// high) and four column children. The tests expect three columns and name `unknownKind` nowhere,
// so that child is not counted. `unavailable` reads as TabularColumn::Unknown, and no isMeta
// element is present, so meta reads false.
const char* const kDetail =
    "<attributeDetail isSearchable='true' isMultiValued='true' isChartable='false'>"
    "<name>Density</name><identity>42</identity><type>POIN</type>"
    "<revisionInfo><created>2020-01-02</created><createdUser>anna</createdUser><updateCount>3</updateCount>"
    "</revisionInfo>"
    "<helpInfo><helpURI>help/density.html</helpURI><isDatabaseHelp>true</isDatabaseHelp></helpInfo>"
    "<databaseUnit>kg/m^3</databaseUnit><defaultThreshold>0.5</defaultThreshold>"
    "<discreteValues><discreteValue>low</discreteValue><discreteValue>high</discreteValue></discreteValues>"
    "<order>7</order><axisName>Density axis</axisName>"
    "<columns>"
    "<local type='POIN'><Name>Temperature</Name><DatabaseUnit>K</DatabaseUnit>"
    "<RevisionInfo><modifiedUser>ben</modifiedUser></RevisionInfo>"
    "<DiscreteValues><DiscreteValue>cold</DiscreteValue><DiscreteValue>hot</DiscreteValue></DiscreteValues>"
    "</local>"
    "<target columnType='TargetRecord'><Name>Supplier</Name></target>"
    "<unavailable><Name>Hidden</Name></unavailable>"
    "<unknownKind><Name>Skipped</Name></unknownKind>"
    "</columns>"
    "</attributeDetail>";

// One member read through both prefixes; E is what the result holds.
template <class R, class E = R>
struct Getter {
    // Label streamed into each failure message, so a failing row shows which member it was.
    const char* member;
    // Getter of the base prefix. Because a CategoryAttributeDetail* converts to AttributeDetail*,
    // the same pointer is also called with the category handle.
    R (*detail)(AttributeDetail*);
    R (*category)(CategoryAttributeDetail*);
    // For string members E is std::string, so the result, passed through Take, is compared as text
    // rather than by pointer.
    E expected;
};

// Each member is read three ways: the plain handle through the base prefix, the category handle
// through its own prefix, and the category handle through the base prefix. All three must agree
// with kDetail.
TEST_F(CAPIBrowseDescriptions, AttributeDetailMembersReadTheSameThroughBothPrefixes)
{
    const SmartPtr<AttributeDetail> answer = Read<AttributeDetail>(kDetail);
    ASSERT_TRUE(answer);
    AttributeDetail* detail = Handle(AttributeDetail_Create, answer);
    CategoryAttributeDetail* category = CategoryHandle(answer);
    // Read-only exists only on the category and is not part of what CategoryHandle copies. It is
    // set here so the check further down has a known true value.
    category->SetIsReadOnly(true);

    // The threshold is read back as the text "0.5", not as a number, so it is compared as a string
    // like the other texts.
    const Getter<char*, std::string> texts[] = {
        {"name", AttributeDetail_GetName, CategoryAttributeDetail_GetName, "Density"},
        {"type", AttributeDetail_GetType, CategoryAttributeDetail_GetType, "POIN"},
        {"threshold", AttributeDetail_GetDefaultThreshold, CategoryAttributeDetail_GetDefaultThreshold, "0.5"},
        {"unit", AttributeDetail_GetDatabaseUnit, CategoryAttributeDetail_GetDatabaseUnit, "kg/m^3"},
        {"axis", AttributeDetail_GetAxisName, CategoryAttributeDetail_GetAxisName, "Density axis"},
    };
    for (const auto& c : texts) {
        EXPECT_EQ(Take(c.detail(detail)), c.expected) << c.member;
        EXPECT_EQ(Take(c.category(category)), c.expected) << c.member;
        // A category handle serves the base prefix's exports too.
        EXPECT_EQ(Take(c.detail(category)), c.expected) << c.member;
    }
    // searchable, multi-valued and chartable come from the attributes of `<attributeDetail>`. Meta
    // is false because kDetail carries no isMeta element.
    const Getter<bool> flags[] = {
        {"meta", AttributeDetail_GetIsMeta, CategoryAttributeDetail_GetIsMeta, false},
        {"searchable", AttributeDetail_GetIsSearchable, CategoryAttributeDetail_GetIsSearchable, true},
        {"multi-valued", AttributeDetail_GetIsMultiValued, CategoryAttributeDetail_GetIsMultiValued, true},
        {"chartable", AttributeDetail_GetChartable, CategoryAttributeDetail_GetChartable, false},
    };
    for (const auto& c : flags) {
        EXPECT_EQ(c.detail(detail), c.expected) << c.member;
        EXPECT_EQ(c.category(category), c.expected) << c.member;
        EXPECT_EQ(c.detail(category), c.expected) << c.member;
    }
    // Worked counts from kDetail: two `<discreteValue>` children give 2, and four column children
    // minus the uncounted `unknownKind` give 3.
    const Getter<int> numbers[] = {
        {"identity", AttributeDetail_GetIdentity, CategoryAttributeDetail_GetIdentity, 42},
        {"order", AttributeDetail_GetOrder, CategoryAttributeDetail_GetOrder, 7},
        {"discrete values", AttributeDetail_GetNumberOfDiscreteValues,
         CategoryAttributeDetail_GetNumberOfDiscreteValues, 2},
        {"columns", AttributeDetail_GetNumberOfColumns, CategoryAttributeDetail_GetNumberOfColumns, 3},
    };
    for (const auto& c : numbers) {
        EXPECT_EQ(c.detail(detail), c.expected) << c.member;
        EXPECT_EQ(c.category(category), c.expected) << c.member;
        EXPECT_EQ(c.detail(category), c.expected) << c.member;
    }
    // Required was never set on the category and is absent from the answer, so it stays at the
    // false the create export gave it.
    EXPECT_TRUE(CategoryAttributeDetail_GetIsReadOnly(category));
    EXPECT_FALSE(CategoryAttributeDetail_GetIsRequired(category));

    // Each handle goes back through the destroy export of the prefix that created it.
    AttributeDetail_Destroy(&detail);
    CategoryAttributeDetail_Destroy(&category);
}

TEST_F(CAPIBrowseDescriptions, DiscreteValuesAreNewStringsOrNullOutsideTheList)
{
    const SmartPtr<AttributeDetail> answer = Read<AttributeDetail>(kDetail);
    AttributeDetail* detail = Handle(AttributeDetail_Create, answer);
    CategoryAttributeDetail* category = CategoryHandle(answer);
    const struct {
        int index;
        std::string expected;
    } cases[] = {{0, "low"}, {1, "high"}, {-1, "<null>"}, {2, "<null>"}, {INT_MIN, "<null>"}, {INT_MAX, "<null>"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Take(AttributeDetail_GetDiscreteValue(detail, c.index)), c.expected) << c.index;
        EXPECT_EQ(Take(CategoryAttributeDetail_GetDiscreteValue(category, c.index)), c.expected) << c.index;
    }
    // A value read out is the caller's: it outlives the detail.
    char* kept = AttributeDetail_GetDiscreteValue(detail, 1);
    // The detail is destroyed before `kept` is read, so the check below shows the string does not
    // belong to the detail.
    AttributeDetail_Destroy(&detail);
    EXPECT_EQ(Take(kept), "high");
    CategoryAttributeDetail_Destroy(&category);
}

TEST_F(CAPIBrowseDescriptions, ColumnsAreCopiedOutWithTheirKindAndValues)
{
    // The SmartPtr from Read is a temporary that dies at the end of this statement. From then on
    // the handle works from its own copy.
    AttributeDetail* detail = Handle(AttributeDetail_Create, Read<AttributeDetail>(kDetail));
    // One row per counted column, in the order of kDetail. `unknownKind` has no row because the
    // detail reports only three columns.
    const struct {
        int index;
        std::string name, dataType, unit;
        int type;
        std::vector<std::string> values;
        std::string modifiedUser;  // of the revision information, "" for none
    } cases[] = {
        {0, "Temperature", "POIN", "K", TabularColumn::Local, {"cold", "hot"}, "ben"},
        {1, "Supplier", "", "", TabularColumn::TargetRecord, {}, ""},
        {2, "Hidden", "", "", TabularColumn::Unknown, {}, ""},
    };
    for (const auto& c : cases) {
        TabularColumnDetail* column = TabularColumnDetail_Create();
        // The export fills the caller's column in place. The check on the next line shows the
        // caller's object is not the one stored in the detail's column list.
        AttributeDetail_GetColumn(detail, column, c.index);
        EXPECT_NE(column, detail->GetColumns()[c.index].Get());
        EXPECT_EQ(Take(TabularColumnDetail_GetName(column)), c.name);
        EXPECT_EQ(Take(TabularColumnDetail_GetDataType(column)), c.dataType);
        EXPECT_EQ(Take(TabularColumnDetail_GetDatabaseUnit(column)), c.unit);
        EXPECT_EQ(TabularColumnDetail_GetType(column), c.type);
        // ASSERT stops this test on a count mismatch, so the per-value checks below run only
        // against a list of the expected length.
        ASSERT_EQ(TabularColumnDetail_GetNumberOfDiscreteValues(column), static_cast<int>(c.values.size()));
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(Take(TabularColumnDetail_GetDiscreteValue(column, static_cast<int>(i))), c.values[i]);
        // One past the last discrete value of the column gives a null result, just as it does for
        // the detail's own list.
        EXPECT_EQ(Take(TabularColumnDetail_GetDiscreteValue(column, static_cast<int>(c.values.size()))), "<null>");
        RevisionInfo* revision = RevisionInfo_Create();
        // For a column without revision information, the fresh RevisionInfo keeps its default,
        // which is why the expected modified user is "" for those columns.
        TabularColumnDetail_GetRevisionInfo(column, revision);
        EXPECT_EQ(revision->GetModifiedUser(), c.modifiedUser);
        RevisionInfo_Destroy(&revision);
        TabularColumnDetail_Destroy(&column);
    }
    // Outside the list the caller's column stays as it was.
    TabularColumnDetail* column = TabularColumnDetail_Create();
    // The column is filled from index 0 first, so the out-of-range calls below have a known name,
    // "Temperature", to leave untouched.
    AttributeDetail_GetColumn(detail, column, 0);
    // -1 is below the list, 3 is one past the three columns, and INT_MIN is the lowest int. None
    // of them may overwrite the column.
    for (int index : {-1, 3, INT_MIN}) {
        AttributeDetail_GetColumn(detail, column, index);
        EXPECT_EQ(Take(TabularColumnDetail_GetName(column)), "Temperature") << index;
    }
    TabularColumnDetail_Destroy(&column);
    AttributeDetail_Destroy(&detail);
}

TEST_F(CAPIBrowseDescriptions, HelpAndRevisionAreCopiedOutOrLeaveTheOutputAlone)
{
    const SmartPtr<AttributeDetail> answer = Read<AttributeDetail>(kDetail);
    AttributeDetail* detail = Handle(AttributeDetail_Create, answer);
    CategoryAttributeDetail* category = CategoryHandle(answer);
    // Fresh handles that carry no help or revision information. They are the "bare" sources whose
    // getters must leave the output alone.
    AttributeDetail* bare = AttributeDetail_Create();
    CategoryAttributeDetail* bareCategory = CategoryAttributeDetail_Create();

    // Two getters of one shape and two linkages, each on a detail with help
    // information and on one without.
    const struct {
        // One signature serves both prefixes. The category getter is reached through the
        // capture-less lambda below, which converts to this plain function pointer.
        void (*get)(AttributeDetail*, HelpInfo*);
        AttributeDetail* filled;
        AttributeDetail* bare;
    } cases[] = {
        {AttributeDetail_GetHelpInfo, detail, bare},
        {[](AttributeDetail* h, HelpInfo* out) {
             // Casting back to CategoryAttributeDetail* is valid only because the pointers paired
             // with this entry, category and bareCategory, really are category handles that were
             // converted to the base type when the table was built.
             CategoryAttributeDetail_GetHelpInfo(static_cast<CategoryAttributeDetail*>(h), out);
         },
         category, bareCategory},
    };
    for (const auto& c : cases) {
        HelpInfo* help = HelpInfo_Create();
        // Baseline of a fresh HelpInfo: an empty URI and false database help. After the getter,
        // the values that differ can only have come from the detail.
        EXPECT_EQ(Take(HelpInfo_GetHelpURI(help)), "");
        EXPECT_FALSE(HelpInfo_GetDatabaseHelp(help));
        c.get(c.filled, help);
        // The output is the caller's object, not the HelpInfo stored inside the answer. The
        // detail's values are copied into it.
        EXPECT_NE(help, answer->GetHelpInfo().Get());
        EXPECT_EQ(Take(HelpInfo_GetHelpURI(help)), "help/density.html");
        EXPECT_TRUE(HelpInfo_GetDatabaseHelp(help));
        // A detail without help information leaves the caller's object as it was.
        c.get(c.bare, help);
        EXPECT_EQ(Take(HelpInfo_GetHelpURI(help)), "help/density.html");
        HelpInfo_Destroy(&help);
    }

    RevisionInfo* revision = RevisionInfo_Create();
    // The fill copies kDetail's revision: created user anna, update count 3.
    AttributeDetail_GetRevisionInfo(detail, revision);
    EXPECT_NE(revision, answer->GetRevisionInfo().Get());
    EXPECT_EQ(revision->GetCreatedUser(), "anna");
    EXPECT_EQ(revision->GetUpdateCount(), 3);
    // `bare` has no revision information, so this call leaves the values filled just above in
    // place.
    AttributeDetail_GetRevisionInfo(bare, revision);
    CategoryAttributeDetail_GetRevisionInfo(category, revision);
    // Neither the bare detail nor the category copy has erased the created date, which still reads
    // as in kDetail.
    EXPECT_EQ(revision->GetCreated(), "2020-01-02");
    RevisionInfo_Destroy(&revision);

    CategoryAttributeDetail_Destroy(&bareCategory);
    AttributeDetail_Destroy(&bare);
    AttributeDetail_Destroy(&detail);
    CategoryAttributeDetail_Destroy(&category);
}

TEST_F(CAPIBrowseDescriptions, AboutIsCopiedOnlyFromAMetaAttribute)
{
    // A meta-attribute answer: isMeta is true, and `<about>` names the attribute it describes,
    // Density.
    const SmartPtr<AttributeDetail> metaAnswer =
        Read<AttributeDetail>("<attributeDetail><name>Density note</name><isMeta>true</isMeta>"
                              "<about><name>Density</name></about></attributeDetail>");
    AttributeDetail* meta = Handle(AttributeDetail_Create, metaAnswer);
    AttributeDetail* plain = Handle(AttributeDetail_Create, Read<AttributeDetail>(kDetail));
    EXPECT_TRUE(AttributeDetail_GetIsMeta(meta));

    NamedAttribute* about = NamedAttribute_Create();
    // "before" is a marker. kDetail has no isMeta, so GetAbout on `plain` must leave the marker in
    // place.
    about->SetName("before");
    AttributeDetail_GetAbout(plain, about);
    EXPECT_EQ(about->GetName(), "before");
    AttributeDetail_GetAbout(meta, about);
    EXPECT_EQ(about->GetName(), "Density");
    // The name arrives by copy into the caller's NamedAttribute, not as the meta detail's stored
    // object.
    EXPECT_NE(about, meta->GetMetaAboutAttribute().Get());

    CategoryAttributeDetail* category = CategoryHandle(metaAnswer);
    // The marker is reset so the category fill below is seen to write "Density" itself, rather
    // than leaving the earlier value.
    about->SetName("before");
    CategoryAttributeDetail_GetAbout(category, about);
    EXPECT_EQ(about->GetName(), "Density");

    NamedAttribute_Destroy(&about);
    CategoryAttributeDetail_Destroy(&category);
    AttributeDetail_Destroy(&plain);
    AttributeDetail_Destroy(&meta);
}

TEST_F(CAPIBrowseDescriptions, AttributeDetailsOfAnAnswerAreCopiedOut)
{
    // The response holds two details: kDetail at index 0 and a bare "Hardness" detail at index 1.
    GetAttributeDetailsResponse* response = Handle(
        GetAttributeDetailsResponse_Create,
        Read<GetAttributeDetailsResponse>("<r><attributeDetails>" + std::string(kDetail) +
                                          "<attributeDetail><name>Hardness</name></attributeDetail>"
                                          "</attributeDetails></r>"));
    ASSERT_EQ(GetAttributeDetailsResponse_GetNumberOfAttributeDetails(response), 2);
    const struct {
        int index;
        std::string name;  // what the output holds afterwards
    } cases[] = {{1, "Hardness"}, {0, "Density"}, {-1, "Density"}, {2, "Density"}};
    AttributeDetail* out = AttributeDetail_Create();
    for (const auto& c : cases) {
        GetAttributeDetailsResponse_GetAttributeDetails(response, out, c.index);
        EXPECT_EQ(Take(AttributeDetail_GetName(out)), c.name) << c.index;
    }
    // `out` last received index 0, which is kDetail, so it reports its three columns.
    EXPECT_EQ(AttributeDetail_GetNumberOfColumns(out), 3);
    GetAttributeDetailsResponse_Destroy(&response);
    // The copy shares its columns with the answer, and keeps them alive.
    TabularColumnDetail* column = TabularColumnDetail_Create();
    // Column 1 is kDetail's `<target>` column. It is still readable after the response was
    // destroyed.
    AttributeDetail_GetColumn(out, column, 1);
    EXPECT_EQ(Take(TabularColumnDetail_GetName(column)), "Supplier");
    TabularColumnDetail_Destroy(&column);
    AttributeDetail_Destroy(&out);
}

// ---------------------------------------------------------------- record tree

const char* const kTree =
    "<r><treeRecords>"
    "<treeRecord color='Red' type='Folder'><shortName>Steels</shortName><fullName>Wrought steels</fullName>"
    "<recordReference><dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>17</recordHistoryIdentity>"
    "</identity></recordReference>"
    "<parentRecordHistoryIdentity>3</parentRecordHistoryIdentity>"
    "<children><treeRecord type='Record'><shortName>S235</shortName></treeRecord>"
    "<treeRecord><shortName>S355</shortName></treeRecord></children>"
    "</treeRecord>"
    "<treeRecord><shortName>Coatings</shortName></treeRecord>"
    "</treeRecords></r>";

TEST_F(CAPIBrowseDescriptions, TreeRecordsOfAnAnswerReadWithTheirChildren)
{
    // kTree has two roots. Steels is a Red Folder with record identity 17, parent identity 3 and
    // two children. Coatings has nothing but a short name.
    GetChildNodesResponse* response = Handle(GetChildNodesResponse_Create, Read<GetChildNodesResponse>(kTree));
    ASSERT_EQ(GetChildNodesResponse_GetNumberOfTreeRecords(response), 2);
    TreeRecord* node = TreeRecord_Create();
    GetChildNodesResponse_GetTreeRecord(response, node, 0);
    EXPECT_EQ(Take(TreeRecord_GetShortName(node)), "Steels");
    EXPECT_EQ(Take(TreeRecord_GetLongName(node)), "Wrought steels");
    EXPECT_EQ(Take(TreeRecord_GetColor(node)), "Red");
    EXPECT_EQ(Take(TreeRecord_GetType(node)), "Folder");
    // Read from `<parentRecordHistoryIdentity>`, which is 3 in kTree.
    EXPECT_EQ(TreeRecord_GetParentRecordHistoryIdentity(node), 3);
    RecordReference* record = RecordReference_Create();
    TreeRecord_GetRecordReference(node, record);
    // The identity comes from recordReference/identity/recordHistoryIdentity, which is 17 in
    // kTree.
    EXPECT_EQ(RecordReference_GetIdentity(record), 17);
    EXPECT_EQ(Take(RecordReference_GetDBKey(record)), "Sample_Alloys");
    RecordReference_Destroy(&record);

    ASSERT_EQ(TreeRecord_GetNumberOfChildren(node), 2);
    // The children carry no color attribute and read as "Black". A child without a type reads as
    // "". Indices 2 and -1 fall outside the two children and leave S355 from index 1.
    const struct {
        int index;
        std::string shortName, type, color;
    } cases[] = {{0, "S235", "Record", "Black"}, {1, "S355", "", "Black"}, {2, "S355", "", "Black"},
                 {-1, "S355", "", "Black"}};
    TreeRecord* child = TreeRecord_Create();
    for (const auto& c : cases) {
        TreeRecord_GetChildren(node, child, c.index);
        EXPECT_EQ(Take(TreeRecord_GetShortName(child)), c.shortName) << c.index;
        EXPECT_EQ(Take(TreeRecord_GetType(child)), c.type) << c.index;
        EXPECT_EQ(Take(TreeRecord_GetColor(child)), c.color) << c.index;
    }
    TreeRecord_Destroy(&child);

    // The tree-records and root-node answers carry the same nodes.
    GetTreeRecordsResponse* records = Handle(GetTreeRecordsResponse_Create, Read<GetTreeRecordsResponse>(kTree));
    // `node` is reused. Index 1 is Coatings, and its child count of 0 shows the earlier Steels
    // children did not stay on the node.
    GetTreeRecordsResponse_GetTreeRecords(records, node, 1);
    EXPECT_EQ(Take(TreeRecord_GetShortName(node)), "Coatings");
    EXPECT_EQ(TreeRecord_GetNumberOfChildren(node), 0);
    GetTreeRecordsResponse_Destroy(&records);
    // The root-node answer reads a single `<rootNode>` element, here Green, rather than a list.
    GetRootNodeResponse* root = Handle(
        GetRootNodeResponse_Create,
        Read<GetRootNodeResponse>("<r><rootNode color='Green'><shortName>Root</shortName></rootNode></r>"));
    GetRootNodeResponse_GetRootNode(root, node);
    EXPECT_EQ(Take(TreeRecord_GetShortName(node)), "Root");
    EXPECT_EQ(Take(TreeRecord_GetColor(node)), "Green");
    GetRootNodeResponse_Destroy(&root);

    TreeRecord_Destroy(&node);
    GetChildNodesResponse_Destroy(&response);
}

// A node's children belong to the node alone once the answer is gone: copying
// one of them into the node itself releases the list that holds the child
// while the child is being copied.
TEST_F(CAPIBrowseDescriptions, ChildCopiedIntoItsOwnParentHandle)
{
    const struct {
        int index;
        std::string shortName, type;
        int children;
    } cases[] = {{0, "S235", "Record", 1}, {1, "S355", "", 0}, {2, "Steels", "Folder", 2}, {-1, "Steels", "Folder", 2}};
    for (const auto& c : cases) {
        // A fresh node is built for every case, because the call below overwrites it with its own
        // child.
        TreeRecord* node = Handle(TreeRecord_Create,
                                  Read<TreeRecord>("<treeRecord type='Folder'><shortName>Steels</shortName><children>"
                                                   "<treeRecord type='Record'><shortName>S235</shortName><children>"
                                                   "<treeRecord><shortName>S235 JR</shortName></treeRecord>"
                                                   "</children></treeRecord>"
                                                   "<treeRecord><shortName>S355</shortName></treeRecord>"
                                                   "</children></treeRecord>"));
        // The node is both the source whose child list is read and the output that receives the
        // child.
        TreeRecord_GetChildren(node, node, c.index);
        EXPECT_EQ(Take(TreeRecord_GetShortName(node)), c.shortName) << c.index;
        EXPECT_EQ(Take(TreeRecord_GetType(node)), c.type) << c.index;
        ASSERT_EQ(TreeRecord_GetNumberOfChildren(node), c.children) << c.index;
        // Only case 0 leaves a node that still has a child to descend into.
        if (c.index == 0) {
            // Twice down: the grandchild, now held only by the node, as well.
            TreeRecord_GetChildren(node, node, 0);
            EXPECT_EQ(Take(TreeRecord_GetShortName(node)), "S235 JR");
            EXPECT_EQ(TreeRecord_GetNumberOfChildren(node), 0);
        }
        TreeRecord_Destroy(&node);
    }
}

TEST_F(CAPIBrowseDescriptions, RequestObjectsHoldCopiesOfWhatTheyAreGiven)
{
    GetChildNodes* request = GetChildNodes_Create();
    RecordFilter* filter = RecordFilter_Create();
    SubsetReference* subset = SubsetReference_Create();
    SubsetReference_SetName(subset, "All");
    RecordFilter_AddSubset(filter, subset);
    // The subset is destroyed right after it is added. The size checks below show the filter and
    // the request still count their own entry.
    SubsetReference_Destroy(&subset);
    GetChildNodes_SetRecordFilter(request, filter);
    // Clearing the caller's filter after handing it over leaves the request's copy with its single
    // "All" subset.
    RecordFilter_ClearSubsets(filter);
    ASSERT_TRUE(request->GetRecordFilter());
    // The request stores an object other than the caller's filter.
    EXPECT_NE(request->GetRecordFilter().Get(), filter);
    EXPECT_EQ(request->GetRecordFilter()->AccessSubsets().size(), 1u);
    RecordFilter_Destroy(&filter);
    // The copy still holds its subset after the caller's filter is destroyed.
    EXPECT_EQ(request->GetRecordFilter()->AccessSubsets().size(), 1u);
    GetChildNodes_Destroy(&request);

    GetLinkedRecordsRequest* linked = GetLinkedRecordsRequest_Create();
    filter = RecordFilter_Create();
    // The caller's filter is copied, and the check on the next line shows the request does not
    // store the filter itself.
    GetLinkedRecordsRequest_SetRecordFilter(linked, filter);
    EXPECT_NE(linked->GetRecordFilter().Get(), filter);
    RecordFilter_Destroy(&filter);
    // Clearing the record list leaves the filter in place.
    GetLinkedRecordsRequest_ClearRecordReferences(linked);
    // Clearing the record references does not touch the stored filter.
    EXPECT_TRUE(linked->GetRecordFilter());
    GetLinkedRecordsRequest_Destroy(&linked);

    // An outcome stored on a response is a copy too.
    const SmartPtr<GetRecordLinkGroupsResponse> answer =
        Read<GetRecordLinkGroupsResponse>("<r><recordLinkGroupDetails/></r>");
    GetRecordLinkGroupsResponse* groups = Handle(GetRecordLinkGroupsResponse_Create, answer);
    GetLinkedRecordsResponse* records = GetLinkedRecordsResponse_Create();
    ServiceLayerResponse* outcome = ServiceLayerResponse_Create();
    GetRecordLinkGroupsResponse_SetServiceLayerResponse(groups, outcome);
    GetLinkedRecordsResponse_SetServiceLayerResponse(records, outcome);
    EXPECT_NE(groups->GetServiceLayerResponse().Get(), outcome);
    EXPECT_NE(records->GetServiceLayerResponse().Get(), outcome);
    // The caller's outcome is destroyed before the stored copy is read.
    ServiceLayerResponse_Destroy(&outcome);
    // The copy reads the response code of a fresh ServiceLayerResponse, 0, and it is still
    // readable after the original is gone.
    EXPECT_EQ(ServiceLayerResponse_GetResponseCode(groups->GetServiceLayerResponse().Get()), 0);
    GetLinkedRecordsResponse_Destroy(&records);
    GetRecordLinkGroupsResponse_Destroy(&groups);
}

// ---------------------------------------------------------------- record links

TEST_F(CAPIBrowseDescriptions, RecordLinkGroupDetailsReadWithTheirReferencesAndTables)
{
    // The first group nests an inner `<recordLinkGroup>` that holds its reference: identity 5,
    // reference name Suppliers. Its reverse reference is 6, and it runs from Parts to Companies
    // with two standard names. The second group has only a name.
    GetRecordLinkGroupsResponse* response = Handle(
        GetRecordLinkGroupsResponse_Create,
        Read<GetRecordLinkGroupsResponse>(
            "<r><recordLinkGroupDetails>"
            "<recordLinkGroup><linkGroupType>static</linkGroupType>"
            "<recordLinkGroup><recordLinkGroupIdentity>5</recordLinkGroupIdentity>"
            "<name><recordLinkGroupName>Suppliers</recordLinkGroupName></name></recordLinkGroup>"
            "<reverseRecordLinkGroup><recordLinkGroupIdentity>6</recordLinkGroupIdentity></reverseRecordLinkGroup>"
            "<reverseName>Supplied parts</reverseName>"
            "<from><tableName>Parts</tableName></from><to><tableName>Companies</tableName></to>"
            "<name>Suppliers</name>"
            "<standardNames><standardName>Vendor</standardName><standardName>Source</standardName></standardNames>"
            "</recordLinkGroup>"
            "<recordLinkGroup><name>Unfinished</name></recordLinkGroup>"
            "</recordLinkGroupDetails></r>"));
    ASSERT_EQ(GetRecordLinkGroupsResponse_GetNumberOfRecordLinkGroups(response), 2);
    RecordLinkGroupDetail* detail = RecordLinkGroupDetail_Create();
    GetRecordLinkGroupsResponse_GetRecordLinkGroup(response, detail, 0);
    EXPECT_EQ(Take(RecordLinkGroupDetail_GetLinkGroupType(detail)), "static");
    EXPECT_EQ(Take(RecordLinkGroupDetail_GetReverseName(detail)), "Supplied parts");
    // The detail's own name comes from the `<name>` element directly under the group. The
    // reference name checked below comes from name/recordLinkGroupName.
    EXPECT_EQ(Take(RecordLinkGroupDetail_GetName(detail)), "Suppliers");

    RecordLinkGroupReference* reference = RecordLinkGroupReference_Create();
    RecordLinkGroupDetail_GetReference(detail, reference);
    EXPECT_EQ(RecordLinkGroupReference_GetRecordLinkGroupIdentity(reference), 5);
    EXPECT_EQ(Take(RecordLinkGroupReference_GetName(reference)), "Suppliers");
    RecordLinkGroupDetail_GetReverseReference(detail, reference);
    EXPECT_EQ(RecordLinkGroupReference_GetRecordLinkGroupIdentity(reference), 6);
    TableReference* table = TableReference_Create();
    RecordLinkGroupDetail_GetFromTable(detail, table);
    EXPECT_EQ(Take(TableReference_GetName(table)), "Parts");
    RecordLinkGroupDetail_GetToTable(detail, table);
    EXPECT_EQ(Take(TableReference_GetName(table)), "Companies");

    ASSERT_EQ(RecordLinkGroupDetail_GetNumberOfStandardNames(detail), 2);
    const struct {
        int index;
        std::string name;
    } names[] = {{0, "Vendor"}, {1, "Source"}, {2, "<null>"}, {-1, "<null>"}};
    for (const auto& c : names)
        EXPECT_EQ(Take(RecordLinkGroupDetail_GetStandardName(detail, c.index)), c.name) << c.index;

    // A detail without references or tables leaves the outputs as they were.
    GetRecordLinkGroupsResponse_GetRecordLinkGroup(response, detail, 1);
    EXPECT_EQ(Take(RecordLinkGroupDetail_GetName(detail)), "Unfinished");
    EXPECT_EQ(RecordLinkGroupDetail_GetNumberOfStandardNames(detail), 0);
    // The second group has neither a reference nor a reverse reference, so both calls leave
    // `reference` alone. It still holds 6, from the reverse fill that ran last on the first group.
    RecordLinkGroupDetail_GetReference(detail, reference);
    RecordLinkGroupDetail_GetReverseReference(detail, reference);
    EXPECT_EQ(RecordLinkGroupReference_GetRecordLinkGroupIdentity(reference), 6);
    // `table` keeps "Companies" from the ToTable fill on the first group, because the second group
    // has no tables.
    RecordLinkGroupDetail_GetToTable(detail, table);
    EXPECT_EQ(Take(TableReference_GetName(table)), "Companies");

    TableReference_Destroy(&table);
    RecordLinkGroupReference_Destroy(&reference);
    RecordLinkGroupDetail_Destroy(&detail);
    GetRecordLinkGroupsResponse_Destroy(&response);
}

TEST_F(CAPIBrowseDescriptions, LinkedRecordsReadFromSourceRecordDownToNamedRecords)
{
    // Source record 11 has one link group, Suppliers, with two linked records, two table filters
    // and one standard name. The second source record is empty.
    GetLinkedRecordsResponse* response = Handle(
        GetLinkedRecordsResponse_Create,
        Read<GetLinkedRecordsResponse>(
            "<r><sourceRecords>"
            "<sourceRecord><record><identity><recordHistoryIdentity>11</recordHistoryIdentity></identity></record>"
            "<recordLinkGroups><recordLinkGroup><name>Suppliers</name>"
            "<linkedRecords><record><shortName>Acme</shortName></record><record><shortName>Bolt Co</shortName>"
            "</record></linkedRecords>"
            "<tableFilters><tableFilter>ProcessesTablesOnly</tableFilter><tableFilter>NoFilter</tableFilter>"
            "</tableFilters>"
            "<standardNames><standardName>Vendor</standardName></standardNames>"
            "</recordLinkGroup></recordLinkGroups></sourceRecord>"
            "<sourceRecord/>"
            "</sourceRecords></r>"));
    ASSERT_EQ(GetLinkedRecordsResponse_GetNumberOfSourceRecords(response), 2);
    SourceRecord* source = SourceRecord_Create();
    GetLinkedRecordsResponse_GetSourceRecord(response, source, 0);
    RecordReference* record = RecordReference_Create();
    SourceRecord_GetRecord(source, record);
    EXPECT_EQ(RecordReference_GetIdentity(record), 11);

    LinkedRecordsDataType* linked = LinkedRecordsDataType_Create();
    SourceRecord_GetRecordLinkGroups(source, linked);
    ASSERT_EQ(LinkedRecordsDataType_GetNumberOfRecordLinkGroups(linked), 1);
    RecordLinkGroup* group = RecordLinkGroup_Create();
    LinkedRecordsDataType_GetRecordLinkGroup(linked, group, 0);
    EXPECT_EQ(Take(RecordLinkGroup_GetName(group)), "Suppliers");

    ASSERT_EQ(RecordLinkGroup_GetNumberOfLinkedRecords(group), 2);
    NamedRecord* named = NamedRecord_Create();
    const struct {
        int index;
        std::string shortName;  // what the output holds afterwards
    } records[] = {{1, "Bolt Co"}, {0, "Acme"}, {2, "Acme"}, {-1, "Acme"}};
    for (const auto& c : records) {
        RecordLinkGroup_GetLinkedRecord(group, named, c.index);
        EXPECT_EQ(named->GetShortName(), c.shortName) << c.index;
    }
    NamedRecord_Destroy(&named);

    ASSERT_EQ(RecordLinkGroup_GetNumberOfTableFilters(group), 2);
    const struct {
        int index, filter;
    } filters[] = {{0, TableFilters::ProcessesTablesOnly}, {1, TableFilters::NoFilter}, {-1, 0}, {2, 0}, {INT_MAX, 0}};
    for (const auto& c : filters)
        EXPECT_EQ(RecordLinkGroup_GetTableFilter(group, c.index), c.filter) << c.index;
    ASSERT_EQ(RecordLinkGroup_GetNumberOfStandardNames(group), 1);
    EXPECT_EQ(Take(RecordLinkGroup_GetStandardName(group, 0)), "Vendor");
    EXPECT_EQ(Take(RecordLinkGroup_GetStandardName(group, 1)), "<null>");
    EXPECT_EQ(Take(RecordLinkGroup_GetStandardName(group, -1)), "<null>");

    // A source record without link groups or record leaves the outputs alone.
    GetLinkedRecordsResponse_GetSourceRecord(response, source, 1);
    // The empty second source has no link groups, so `linked` keeps the one group from the first
    // source.
    SourceRecord_GetRecordLinkGroups(source, linked);
    EXPECT_EQ(LinkedRecordsDataType_GetNumberOfRecordLinkGroups(linked), 1);
    SourceRecord_GetRecord(source, record);
    EXPECT_EQ(RecordReference_GetIdentity(record), 11);

    // What was copied out lives on after the answer.
    GetLinkedRecordsResponse_Destroy(&response);
    // `group` was copied out of `linked`. It still reports its two linked records after both the
    // response and `linked` are destroyed.
    LinkedRecordsDataType_Destroy(&linked);
    EXPECT_EQ(RecordLinkGroup_GetNumberOfLinkedRecords(group), 2);
    RecordLinkGroup_Destroy(&group);
    RecordReference_Destroy(&record);
    SourceRecord_Destroy(&source);
}


// ---------------------------------------------------------------- meta-attributes and layouts

TEST_F(CAPIBrowseDescriptions, MetaAttributesOfAnAnswerReadDownToNamedAttributes)
{
    // The first Attribute has parent Density and two meta-attributes, Density source and Density
    // note. The second Attribute is empty. These element names start with a capital letter.
    GetMetaAttributesResponse* response = Handle(
        GetMetaAttributesResponse_Create,
        Read<GetMetaAttributesResponse>(
            "<r><Attribute><ParentAttribute><name><attributeName>Density</attributeName></name></ParentAttribute>"
            "<MetaAttributes><MetaAttribute><name>Density source</name></MetaAttribute>"
            "<MetaAttribute><name>Density note</name></MetaAttribute></MetaAttributes></Attribute>"
            "<Attribute/></r>"));
    ASSERT_EQ(GetMetaAttributesResponse_GetNumberOfAttributes(response), 2);
    AttributeMetaAttributes* attribute = AttributeMetaAttributes_Create();
    GetMetaAttributesResponse_GetAttribute(response, attribute, 0);
    AttributeReference* parent = AttributeReference_Create();
    AttributeMetaAttributes_GetParentAttribute(attribute, parent);
    EXPECT_EQ(Take(AttributeReference_GetName(parent)), "Density");

    ASSERT_EQ(AttributeMetaAttributes_GetNumberOfMetaAttributes(attribute), 2);
    NamedAttribute* meta = NamedAttribute_Create();
    const struct {
        int index;
        std::string name;  // what the output holds afterwards
    } cases[] = {{1, "Density note"}, {0, "Density source"}, {2, "Density source"}, {-1, "Density source"}};
    for (const auto& c : cases) {
        AttributeMetaAttributes_GetMetaAttribute(attribute, meta, c.index);
        EXPECT_EQ(meta->GetName(), c.name) << c.index;
    }

    // An attribute without parent or meta-attributes leaves the outputs alone.
    GetMetaAttributesResponse_GetAttribute(response, attribute, 1);
    EXPECT_EQ(AttributeMetaAttributes_GetNumberOfMetaAttributes(attribute), 0);
    AttributeMetaAttributes_GetParentAttribute(attribute, parent);
    EXPECT_EQ(Take(AttributeReference_GetName(parent)), "Density");
    // The empty attribute has no meta-attributes, so index 0 is outside its list and `meta` keeps
    // Density source.
    AttributeMetaAttributes_GetMetaAttribute(attribute, meta, 0);
    EXPECT_EQ(meta->GetName(), "Density source");

    NamedAttribute_Destroy(&meta);
    AttributeReference_Destroy(&parent);
    AttributeMetaAttributes_Destroy(&attribute);
    GetMetaAttributesResponse_Destroy(&response);
}

TEST_F(CAPIBrowseDescriptions, LayoutsOfAnAnswerReadDownToTheirCategoryMembers)
{
    // One layout with layout identity 4 and two categories. Mechanical has order 2, one attribute
    // detail (Hardness, read-only) and one link group. The category named Empty holds nothing.
    GetLayoutsResponse* response = Handle(
        GetLayoutsResponse_Create,
        Read<GetLayoutsResponse>(
            "<r><layoutDetails><layoutDetail>"
            "<layout><layoutIdentity>4</layoutIdentity><name><layoutName>Design data</layoutName></name></layout>"
            "<name>Design data</name>"
            "<table><tableName>Sample alloys</tableName></table>"
            "<attributeCategories>"
            "<category><name>Mechanical</name><order>2</order>"
            "<attributeDetails><attributeDetail><name>Hardness</name><isReadOnly>true</isReadOnly></attributeDetail>"
            "</attributeDetails>"
            "<recordLinkGroupDetails><recordLinkGroup><name>Suppliers</name></recordLinkGroup>"
            "</recordLinkGroupDetails></category>"
            "<category><name>Empty</name></category>"
            "</attributeCategories></layoutDetail></layoutDetails></r>"));
    ASSERT_EQ(GetLayoutsResponse_GetNumberOfLayoutDetails(response), 1);
    LayoutDetail* layout = LayoutDetail_Create();
    GetLayoutsResponse_GetLayoutDetail(response, layout, 0);
    GetLayoutsResponse_Destroy(&response);  // what was copied out lives on
    EXPECT_EQ(Take(LayoutDetail_GetName(layout)), "Design data");
    TableReference* table = TableReference_Create();
    LayoutDetail_GetTable(layout, table);
    EXPECT_EQ(Take(TableReference_GetName(table)), "Sample alloys");
    LayoutReference* reference = LayoutReference_Create();
    LayoutDetail_GetLayout(layout, reference);
    // The layout reference name comes from layout/name/layoutName, which is separate from the
    // layout detail's own `<name>`.
    EXPECT_EQ(Take(LayoutReference_GetName(reference)), "Design data");
    LayoutReference_Destroy(&reference);

    ASSERT_EQ(LayoutDetail_GetNumberOfAttributeCategories(layout), 2);
    AttributeCategory* category = AttributeCategory_Create();
    LayoutDetail_GetAttributeCategory(layout, category, 0);
    EXPECT_EQ(Take(AttributeCategory_GetName(category)), "Mechanical");
    EXPECT_EQ(AttributeCategory_GetOrder(category), 2);
    ASSERT_EQ(AttributeCategory_GetNumberOfCategoryAttributeDetails(category), 1);
    CategoryAttributeDetail* detail = CategoryAttributeDetail_Create();
    AttributeCategory_GetCategoryAttributeDetail(category, detail, 0);
    EXPECT_EQ(Take(CategoryAttributeDetail_GetName(detail)), "Hardness");
    // isReadOnly is read from the element into the category detail. isRequired is absent, so it is
    // false.
    EXPECT_TRUE(CategoryAttributeDetail_GetIsReadOnly(detail));
    EXPECT_FALSE(CategoryAttributeDetail_GetIsRequired(detail));
    ASSERT_EQ(AttributeCategory_GetNumberOfRecordLinkGroupDetails(category), 1);
    RecordLinkGroupDetail* group = RecordLinkGroupDetail_Create();
    AttributeCategory_GetRecordLinkGroupDetail(category, group, 0);
    EXPECT_EQ(Take(RecordLinkGroupDetail_GetName(group)), "Suppliers");

    // The copied-out category keeps its own lists: clearing them leaves the layout's.
    AttributeCategory_ClearCategoryAttributeDetails(category);
    AttributeCategory_ClearRecordLinkGroupDetails(category);
    AttributeCategory* again = AttributeCategory_Create();
    LayoutDetail_GetAttributeCategory(layout, again, 0);
    // The layout's first category still holds its one detail and one link group, although the copy
    // taken earlier was cleared.
    EXPECT_EQ(AttributeCategory_GetNumberOfCategoryAttributeDetails(again), 1);
    EXPECT_EQ(AttributeCategory_GetNumberOfRecordLinkGroupDetails(again), 1);

    // An empty category leaves the item outputs as they were.
    LayoutDetail_GetAttributeCategory(layout, again, 1);
    EXPECT_EQ(Take(AttributeCategory_GetName(again)), "Empty");
    // The Empty category has no details, so index 0 is out of range and `detail` keeps Hardness
    // from the Mechanical category.
    AttributeCategory_GetCategoryAttributeDetail(again, detail, 0);
    EXPECT_EQ(Take(CategoryAttributeDetail_GetName(detail)), "Hardness");

    AttributeCategory_Destroy(&again);
    RecordLinkGroupDetail_Destroy(&group);
    CategoryAttributeDetail_Destroy(&detail);
    AttributeCategory_Destroy(&category);
    TableReference_Destroy(&table);
    LayoutDetail_Destroy(&layout);
}
}  // namespace
