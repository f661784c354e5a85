// The record tree: GetRootNode, GetChildNodes and GetTreeRecords as written,
// their answers and the nested TreeRecord as read.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BrowseRecordTree.h"
#include "BrowseRecordsTestSupport.h"
#include "MessageTestSupport.h"

namespace {

using hvx::test::TreeText;

// The template argument must be given explicitly, because a lambda cannot deduce
// std::function<void(R&)>.
template <class R>
std::function<void(XmlNode<char>*)> Request(std::function<void(R&)> setUp)
{
    return hvx::test::WriteRequest<R>(setUp);
}

// The database key is fixed, so rows vary only by identity and the expected XML always matches the
// reference built here.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::SampleRecord("Sample_Alloys", identity); }
std::string RecordXml(int identity) { return hvx::test::SampleRecordXml("Sample_Alloys", identity); }

// These are what GetChildNodes writes when nothing is set: the three flags are always written,
// unlike the parent and the filter.
const char kDefaultFlags[] = "<brow:recurse>false</brow:recurse><brow:recurseMaxDepth>0</brow:recurseMaxDepth>"
                             "<brow:populateGUIDs>false</brow:populateGUIDs>";

TEST(BrowseRecordTree, RequestWriters)
{
    // Each row gives a description, a writer built from a setup lambda, and the compact XML
    // expected for the element it writes into.
    RunWriterTable({
        {"root node without a table writes an empty table element",
         Request<GetRootNode>([](GetRootNode&) {}), "<e><brow:table/></e>"},
        {"root node with a table",
         Request<GetRootNode>([](GetRootNode& r) {
             SmartPtr<TableReference> table(new TableReference());
             table->SetTableName("Wrought steels");
             table->SetDBKey("Sample_Alloys");
             r.SetTable(table);
         }),
         "<e><brow:table><hbt:tableName>Wrought steels</hbt:tableName><hbt:dbKey>Sample_Alloys</hbt:dbKey>"
         "</brow:table></e>"},
        {"child nodes default: three flags only",
         Request<GetChildNodes>([](GetChildNodes&) {}), std::string("<e>") + kDefaultFlags + "</e>"},
        {"child nodes: parent, then filter, then the flags in their own order",
         Request<GetChildNodes>([](GetChildNodes& r) {
             // The setters run in a scrambled order. The expected text follows a fixed order:
             // parent, filter, recurse, depth, populateGUIDs.
             r.SetPopulateGUIDs(true);
             r.SetRecordFilter(Make<RecordFilter>([](RecordFilter& f) { f.SetProfile("Structural"); }));
             r.SetRecurseMaxDepth(2);
             r.SetParent(Record(101));
             r.SetRecurse(true);
         }),
         "<e><brow:parent>" + RecordXml(101) +
             "</brow:parent><brow:recordFilter><hbt:Profile><hbt:Key>Structural</hbt:Key></hbt:Profile>"
             "</brow:recordFilter><brow:recurse>true</brow:recurse><brow:recurseMaxDepth>2</brow:recurseMaxDepth>"
             "<brow:populateGUIDs>true</brow:populateGUIDs></e>"},
        {"negative depth written as it is",
         Request<GetChildNodes>([](GetChildNodes& r) { r.SetRecurseMaxDepth(-1); }),
         "<e><brow:recurse>false</brow:recurse><brow:recurseMaxDepth>-1</brow:recurseMaxDepth>"
         "<brow:populateGUIDs>false</brow:populateGUIDs></e>"},
        {"tree records: empty container",
         Request<GetTreeRecordsRequest>([](GetTreeRecordsRequest&) {}), "<e><hbt:recordReferences/></e>"},
        {"tree records in order, a null one ignored",
         Request<GetTreeRecordsRequest>([](GetTreeRecordsRequest& r) {
             r.AddRecord(Record(112));
             // The null record leaves no trace. The others keep their insertion order, 112 then
             // 111, and each is wrapped in an hbt:record element around RecordXml's content.
             r.AddRecord(SmartPtr<RecordReference>());
             r.AddRecord(Record(111));
         }),
         "<e><hbt:recordReferences><hbt:record>" + RecordXml(112) + "</hbt:record><hbt:record>" + RecordXml(111) +
             "</hbt:record></hbt:recordReferences></e>"},
    });

    // The null record is not even stored: the list is empty right after AddRecord, so it is
    // dropped on adding, not only on writing.
    GetTreeRecordsRequest request;
    request.AddRecord(SmartPtr<RecordReference>());
    EXPECT_TRUE(request.AccessRecords().empty());

    // An element made directly with CreateNode is left as "<e/>" by all three request writers.
    XmlDocument<char> document;
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    GetRootNode().CreateXMLNode(loose);
    GetChildNodes().CreateXMLNode(loose);
    GetTreeRecordsRequest().CreateXMLNode(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
}

TEST(BrowseRecordTree, RequestCopies)
{
    GetChildNodes request;
    request.SetParent(Record(100));
    request.SetRecordFilter(RecordFilter::CreateOne());
    request.SetRecurse(true);
    request.SetRecurseMaxDepth(3);
    request.SetPopulateGUIDs(true);
    GetChildNodes copy;
    copy = request;
    // The copy writes the same XML, while the parent and the filter are shared by pointer rather
    // than cloned.
    EXPECT_EQ(WrittenXml(copy), WrittenXml(request));
    EXPECT_TRUE(copy.GetParent() == request.GetParent());
    EXPECT_TRUE(copy.GetRecordFilter() == request.GetRecordFilter());

    GetRootNode root;
    root.SetTable(SmartPtr<TableReference>(new TableReference()));
    GetRootNode rootCopy;
    rootCopy = root;
    EXPECT_TRUE(rootCopy.GetTable() == root.GetTable());

    GetTreeRecordsRequest records;
    records.AddRecord(Record(1));
    GetTreeRecordsRequest recordsCopy;
    recordsCopy = records;
    EXPECT_TRUE(recordsCopy.AccessRecords()[0] == records.AccessRecords()[0]);
}

// The shared tree text; "!" marks a record read with has-children set.
std::string Tree(const SmartPtr<TreeRecord>& record)
{
    std::string out = TreeText(record);
    // The recursive lambda captures its own std::function by reference so it can call itself on
    // each child. A single "!" is appended for the whole tree if any record in it has has-children
    // set.
    std::function<bool(const SmartPtr<TreeRecord>&)> any = [&any](const SmartPtr<TreeRecord>& r) {
        if (r->GetHasChildren())
            return true;
        for (const auto& child : r->AccessChildren()) {
            if (any(child))
                return true;
        }
        return false;
    };
    return any(record) ? out + "!" : out;
}

std::string Records(const XmlNode<char>* node)
{
    // Each top-level record's tree text is followed by one space, so an empty list gives "".
    SmartPtr<GetChildNodesResponse> response = GetChildNodesResponse::CreateOne(node);
    std::string out;
    for (const auto& record : response->AccessTreeRecords())
        out += Tree(record) + " ";
    return out;
}

TEST(BrowseRecordTree, TreeRecordReader)
{
    // Defaults show as color Black, empty type and parent 0. An empty color attribute gives ""
    // rather than Black, and a prefixed x:color is read as the color. In the third row, the nested
    // children keep their order, the "other" element is skipped, and a parent of " 12abc" reads as
    // 12.
    RunReaderTable({
        {"<r><treeRecords><treeRecord><shortName>A</shortName></treeRecord></treeRecords></r>", Records,
         "A(Black,,0) "},
        {"<r><treeRecords><treeRecord color=\"\" type=\"Folder\"><shortName>A</shortName></treeRecord>"
         "<treeRecord x:color=\"Red\" type=\"\"><hasChildren>true</hasChildren></treeRecord></treeRecords></r>",
         Records, "A(,Folder,0) (Red,,0) "},
        {"<r><treeRecords><treeRecord><shortName>Root</shortName><children><treeRecord><shortName>B</shortName>"
         "<parentRecordHistoryIdentity>100</parentRecordHistoryIdentity></treeRecord><treeRecord>"
         "<shortName>C</shortName><children><treeRecord color=\"Green\"><shortName>D</shortName>"
         "<parentRecordHistoryIdentity> 12abc</parentRecordHistoryIdentity></treeRecord></children></treeRecord>"
         "<other/><treeRecord><shortName>E</shortName></treeRecord></children></treeRecord></treeRecords></r>",
         Records, "Root(Black,,0)[B(Black,,100);C(Black,,0)[D(Green,,12);];E(Black,,0);] "},
        // Only "treeRecord" items inside the first "treeRecords" are read.
        {"<r><treeRecord><shortName>Outside</shortName></treeRecord><treeRecords/></r>", Records, ""},
        {"<r><treeRecords><record/><treeRecord><children><record/></children></treeRecord></treeRecords></r>",
         Records, "(Black,,0) "},
    });
    EXPECT_FALSE(GetChildNodesResponse::CreateOne(nullptr));
    EXPECT_FALSE(TreeRecord::CreateOne(nullptr));

    // A default TreeRecord already holds a record reference with identity 0, and its type is not
    // available.
    TreeRecord fresh;
    EXPECT_EQ(fresh.GetColor(), "Black");
    EXPECT_FALSE(fresh.IsTypeAvailable());
    ASSERT_TRUE(fresh.GetRecordReference());
    EXPECT_EQ(fresh.GetRecordReference()->GetIdentity(), 0);
}

TEST(BrowseRecordTree, ResponsesReadTheirElements)
{
    // The rootNode's type attribute is read, and its record reference identity of 100 is separate
    // from the parent identity, which stays 0 in the text.
    ParsedXml root("<r><rootNode type=\"Folder\"><shortName>Wrought steels</shortName><recordReference>"
                   "<dbKey>Sample_Alloys</dbKey><identity><recordHistoryIdentity>100</recordHistoryIdentity>"
                   "</identity></recordReference></rootNode></r>");
    SmartPtr<GetRootNodeResponse> rootResponse = GetRootNodeResponse::CreateOne(root.Root());
    ASSERT_TRUE(rootResponse->GetRootNode());
    EXPECT_EQ(Tree(rootResponse->GetRootNode()), "Wrought steels(Black,Folder,0)");
    EXPECT_EQ(rootResponse->GetRootNode()->GetRecordReference()->GetIdentity(), 100);

    // A treeRecord placed directly under the answer is neither a rootNode nor inside treeRecords,
    // so the root node is null and the list is empty. A null node gives null responses.
    ParsedXml none("<r><treeRecord/></r>");
    EXPECT_FALSE(GetRootNodeResponse::CreateOne(none.Root())->GetRootNode());
    EXPECT_TRUE(GetTreeRecordsResponse::CreateOne(none.Root())->AccessTreeRecords().empty());
    EXPECT_FALSE(GetRootNodeResponse::CreateOne(nullptr));
    EXPECT_FALSE(GetTreeRecordsResponse::CreateOne(nullptr));

    ParsedXml records("<r><treeRecords><treeRecord><shortName>WS-10</shortName></treeRecord>"
                      "<treeRecord><shortName>WS-45</shortName></treeRecord></treeRecords></r>");
    SmartPtr<GetTreeRecordsResponse> read = GetTreeRecordsResponse::CreateOne(records.Root());
    ASSERT_EQ(read->AccessTreeRecords().size(), 2u);
    EXPECT_EQ(read->AccessTreeRecords()[1]->GetShortName(), "WS-45");

    // Copies share the records and the outcome.
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("answer", 200));
    read->SetServiceLayerResponse(outcome);
    GetTreeRecordsResponse copy;
    copy = *read;
    EXPECT_TRUE(copy.GetServiceLayerResponse() == outcome);
    EXPECT_TRUE(copy.AccessTreeRecords()[0] == read->AccessTreeRecords()[0]);
    rootResponse->SetServiceLayerResponse(outcome);
    GetRootNodeResponse rootCopy;
    rootCopy = *rootResponse;
    EXPECT_TRUE(rootCopy.GetRootNode() == rootResponse->GetRootNode());
    EXPECT_TRUE(rootCopy.GetServiceLayerResponse() == outcome);
    // The child-node reader accepts the same treeRecords element, and its copy shares both the
    // records and the outcome.
    SmartPtr<GetChildNodesResponse> children = GetChildNodesResponse::CreateOne(records.Root());
    children->SetServiceLayerResponse(outcome);
    GetChildNodesResponse childrenCopy;
    childrenCopy = *children;
    EXPECT_TRUE(childrenCopy.GetServiceLayerResponse() == outcome);
    EXPECT_TRUE(childrenCopy.AccessTreeRecords()[1] == children->AccessTreeRecords()[1]);
}

TEST(BrowseRecordTree, TreeRecordCopyAndSetters)
{
    ParsedXml xml("<t color=\"Blue\" type=\"Folder\"><shortName>Carbon</shortName><fullName>Carbon steels</fullName>"
                  "<children><treeRecord><shortName>WS-10</shortName></treeRecord></children>"
                  "<parentRecordHistoryIdentity>100</parentRecordHistoryIdentity></t>");
    // SetHasChildren(true) is set on the target before assignment and is false afterwards.
    // Assignment therefore overwrites it with the source's value, here unset since the XML has no
    // hasChildren element.
    SmartPtr<TreeRecord> read = TreeRecord::CreateOne(xml.Root());
    TreeRecord copy;
    copy.SetHasChildren(true);
    copy = *read;
    // A default record prints without "!", because has-children starts unset.
    EXPECT_EQ(Tree(SmartPtr<TreeRecord>(new TreeRecord())), "(Black,,0)");
    EXPECT_EQ(copy.GetLongName(), "Carbon steels");
    EXPECT_EQ(copy.GetColor() + copy.GetType(), "BlueFolder");
    EXPECT_EQ(copy.GetParentRecordHistoryIdentity(), 100);
    EXPECT_FALSE(copy.GetHasChildren());
    EXPECT_TRUE(copy.GetRecordReference() == read->GetRecordReference());
    ASSERT_EQ(copy.AccessChildren().size(), 1u);
    EXPECT_TRUE(copy.AccessChildren()[0] == read->AccessChildren()[0]);

    // The children list belongs to the copy: adding here leaves read with its single child, while
    // the existing child stays shared.
    copy.AddChild(SmartPtr<TreeRecord>(new TreeRecord()));
    copy.SetParentRecordHistoryIdentity(7);
    copy.SetHasChildren(true);
    EXPECT_EQ(copy.AccessChildren().size(), 2u);
    EXPECT_EQ(read->AccessChildren().size(), 1u);
    EXPECT_EQ(copy.GetParentRecordHistoryIdentity(), 7);
    EXPECT_TRUE(copy.GetHasChildren());
}

TEST(BrowseRecordTree, ReadErrors)
{
    // Errors raised in nested children reach the top-level read. A parent identity too large to
    // store fails as OutOfRange, and an empty record history identity fails as InvalidArgument,
    // just like non-numeric text.
    RunReadErrorTable({
        {"<r><treeRecords><treeRecord><parentRecordHistoryIdentity>root</parentRecordHistoryIdentity>"
         "</treeRecord></treeRecords></r>",
         Records, ReadError::InvalidArgument},
        {"<r><treeRecords><treeRecord><children><treeRecord><parentRecordHistoryIdentity>4294967296"
         "</parentRecordHistoryIdentity></treeRecord></children></treeRecord></treeRecords></r>",
         Records, ReadError::OutOfRange},
        {"<r><treeRecords><treeRecord><recordReference><identity><recordHistoryIdentity/></identity>"
         "</recordReference></treeRecord></treeRecords></r>",
         Records, ReadError::InvalidArgument},
    });
}

}  // namespace
