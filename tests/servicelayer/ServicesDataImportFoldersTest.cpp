// The EnsureRecordFolderPaths and GetUploadAddresses messages, and the
// import error policy every DataImport request carries.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DataImportFolders.h"
#include "MessageTestSupport.h"
#include "ServicesTestRecords.h"

namespace {

// Both helpers use the same database key, so the reference a test builds and the XML it expects
// stay consistent.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::TestRecord("MatDB", identity); }
std::string RecordXml(int identity) { return hvx::test::TestRecordXml("MatDB", identity); }

TEST(ServicesDataImportFolders, ErrorModeTexts)
{
    using M = ImportErrorModes;
    struct Case {
        const char* text;
        M::eImportErrorMode mode;
    };
    // Only the exact permissive text selects it: a mistyped or mis-cased
    // mode falls back to the mode that lets no partial import through.
    for (const Case& c : {Case{"FaultAndRollbackOnAnyError", M::FaultAndRollbackOnAnyError},
                          Case{"LogAndContinueWherePossible", M::LogAndContinueWherePossible},
                          Case{"logandcontinuewherepossible", M::FaultAndRollbackOnAnyError},
                          Case{"LogAndContinue", M::FaultAndRollbackOnAnyError},
                          Case{"faultandrollbackonanyerror", M::FaultAndRollbackOnAnyError},
                          Case{"", M::FaultAndRollbackOnAnyError}})
        EXPECT_EQ(M::ImportErrorMode_FromString(c.text), c.mode) << c.text;
    // ToString falls back the other way from FromString. An out-of-range value such as 7 prints as
    // LogAndContinueWherePossible, while unknown text parses as FaultAndRollbackOnAnyError.
    EXPECT_EQ(M::ImportErrorMode_ToString(M::FaultAndRollbackOnAnyError), "FaultAndRollbackOnAnyError");
    EXPECT_EQ(M::ImportErrorMode_ToString(M::LogAndContinueWherePossible), "LogAndContinueWherePossible");
    EXPECT_EQ(M::ImportErrorMode_ToString(static_cast<M::eImportErrorMode>(7)), "LogAndContinueWherePossible");

    EnsureRecordFolderPathsRequest request;
    // The mode is kept as text. The setter normalises it, so text that is not the exact permissive
    // mode reads back as the strict one.
    EXPECT_EQ(request.GetImportErrorMode(), "FaultAndRollbackOnAnyError");
    request.SetImportErrorMode("LogAndContinueWherePossible");
    EXPECT_EQ(request.GetImportErrorMode(), "LogAndContinueWherePossible");
    request.SetImportErrorMode("Log and continue");
    EXPECT_EQ(request.GetImportErrorMode(), "FaultAndRollbackOnAnyError");
}

// Every call of the returned writer builds a new request, so the table's cases share no state.
std::function<void(XmlNode<char>*)> Ensure(std::function<void(EnsureRecordFolderPathsRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        EnsureRecordFolderPathsRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

TEST(ServicesDataImportFolders, EnsureRequestWriter)
{
    const std::string strict = "<dat:importErrorMode>FaultAndRollbackOnAnyError</dat:importErrorMode>";
    RunWriterTable({
        {"a new request holds the strict mode", Ensure([](EnsureRecordFolderPathsRequest&) {}),
         "<e>" + strict + "</e>"},
        {"default path: empty parent and red",
         Ensure([](EnsureRecordFolderPathsRequest& r) {
             // A default path writes a parent element with an empty dbKey and the colour red. It
             // writes no treeNames element because it has no names.
             r.AddFolderPath(SmartPtr<RecordFolderPath>(new RecordFolderPath()));
         }),
         "<e><dat:folderPaths><dat:folderPath><dat:parent><hbt:dbKey/></dat:parent><dat:color>red</dat:color>"
         "</dat:folderPath></dat:folderPaths>" +
             strict + "</e>"},
        {"paths in order with their names, null entries skipped",
         Ensure([](EnsureRecordFolderPathsRequest& r) {
             r.SetImportErrorMode("LogAndContinueWherePossible");
             r.AddFolderPath(Make<RecordFolderPath>([](RecordFolderPath& p) {
                 p.SetRecordReference(Record(100));
                 p.AddTreeName("Steels");
                 p.AddTreeName("Plates & sheets");
                 // An empty colour is written as an empty element, not omitted. A null record
                 // reference in the third entry drops the whole parent element, and the null
                 // second entry is skipped.
                 p.SetColor("");
             }));
             r.AddFolderPath(SmartPtr<RecordFolderPath>());
             r.AddFolderPath(Make<RecordFolderPath>([](RecordFolderPath& p) {
                 p.SetRecordReference(SmartPtr<RecordReference>());
                 p.SetTreeNames({"Archive"});
                 p.SetColor("blue");
             }));
         }),
         "<e><dat:folderPaths><dat:folderPath><dat:parent>" + RecordXml(100) +
             "</dat:parent><dat:treeNames><dat:treeName>Steels</dat:treeName><dat:treeName>Plates &amp; sheets"
             "</dat:treeName></dat:treeNames><dat:color/></dat:folderPath><dat:folderPath><dat:treeNames>"
             "<dat:treeName>Archive</dat:treeName></dat:treeNames><dat:color>blue</dat:color></dat:folderPath>"
             "</dat:folderPaths><dat:importErrorMode>LogAndContinueWherePossible</dat:importErrorMode></e>"},
    });
}

TEST(ServicesDataImportFolders, FolderPathAccessorsAndReader)
{
    RecordFolderPath path;
    // A new path has a non-null record reference, the colour red and no tree names, which are the
    // defaults the writer case above prints.
    EXPECT_EQ(path.GetColor(), "red");
    ASSERT_TRUE(path.GetRecordReference());
    EXPECT_TRUE(path.AccessTreeNames().empty());

    // The reader result is used unchecked, so this lambda is only given non-null nodes. A missing
    // record reference prints as "null".
    auto read = [](const XmlNode<char>* node) {
        SmartPtr<RecordFolderPath> p = RecordFolderPath::CreateOne(node);
        return (p->GetRecordReference() ? std::to_string(p->GetRecordReference()->GetIdentity()) : "null") + "|" +
               p->GetColor() + "|" + std::to_string(p->AccessTreeNames().size());
    };
    // Read back, a path starts without parent and colour and reads nothing but its record.
    RunReaderTable({
        {"<p/>", read, "null||0"},
        {"<p><recordReference><identity><recordHistoryIdentity>4</recordHistoryIdentity></identity>"
         "</recordReference><color>green</color><treeNames><treeName>x</treeName></treeNames></p>",
         read, "4||0"},
    });
    EXPECT_FALSE(RecordFolderPath::CreateOne(nullptr));

    EnsureRecordFolderPathsRequest request;
    request.AddFolderPath(SmartPtr<RecordFolderPath>(new RecordFolderPath()));
    request.SetImportErrorMode("LogAndContinueWherePossible");
    EnsureRecordFolderPathsRequest copy;
    copy = request;
    EXPECT_EQ(copy.GetImportErrorMode(), "LogAndContinueWherePossible");
    ASSERT_EQ(copy.GetFolderPaths().size(), 1u);
    // Assignment shares the path object between the two requests rather than cloning it.
    EXPECT_TRUE(copy.GetFolderPaths()[0] == request.AccessFolderPaths()[0]);
}

std::string Leaves(const XmlNode<char>* node)
{
    SmartPtr<EnsureRecordFolderPathsResponse> response = EnsureRecordFolderPathsResponse::CreateOne(node);
    std::string text;
    for (const SmartPtr<PathLeaf>& leaf : response->GetPathLeaves())
        text += leaf->GetShortName() + "/" + leaf->GetLongName() + "/" +
                std::to_string(leaf->GetRecordReference()->GetIdentity()) + ";";
    return text;
}

TEST(ServicesDataImportFolders, EnsureResponseReader)
{
    // Leaves are read only from pathLeaf elements inside a lower-case pathLeaves element. An empty
    // pathLeaf still counts as a leaf.
    RunReaderTable({
        {"<r><pathLeaves><pathLeaf><shortName>Plates</shortName><fullName>Steels / Plates</fullName>"
         "<recordReference><identity><recordHistoryIdentity>5001</recordHistoryIdentity></identity>"
         "</recordReference></pathLeaf><pathLeaf/></pathLeaves></r>",
         Leaves, "Plates/Steels / Plates/5001;//0;"},
        {"<r><pathLeaves/></r>", Leaves, ""},
        {"<r><pathLeaf><shortName>x</shortName></pathLeaf></r>", Leaves, ""},
        {"<r><PathLeaves><pathLeaf/></PathLeaves></r>", Leaves, ""},
    });
    EXPECT_FALSE(EnsureRecordFolderPathsResponse::CreateOne(nullptr));
    EXPECT_FALSE(PathLeaf::CreateOne(nullptr));
}

TEST(ServicesDataImportFolders, UploadRequestWriter)
{
    RunWriterTable({
        {"both containers, records first, also when empty",
         [](XmlNode<char>* e) { GetUploadAddressesRequest().CreateXMLNode(e); },
         "<e><dat:records/><dat:attributes/></e>"},
        {"entries in list order, null entries skipped",
         [](XmlNode<char>* e) {
             GetUploadAddressesRequest request;
             // The attribute is added before the records, yet it is written after them, so the
             // order comes from the writer, not the calls.
             request.AddAttributeReference(Make<AttributeReference>([](AttributeReference& a) {
                 a.SetDBKey("MatDB");
                 a.SetAttributeID(21);
             }));
             request.AddRecord(Record(1001));
             request.AddRecord(SmartPtr<RecordReference>());
             request.AddRecord(Record(1002));
             request.AddAttributeReference(SmartPtr<AttributeReference>());
             GetUploadAddressesRequest copy;
             copy = request;
             // Writing from an assigned copy also checks that assignment carries both lists.
             copy.CreateXMLNode(e);
         },
         "<e><dat:records><dat:record>" + RecordXml(1001) + "</dat:record><dat:record>" + RecordXml(1002) +
             "</dat:record></dat:records><dat:attributes><dat:attribute><hbt:dbKey>MatDB</hbt:dbKey>"
             "<hbt:attributeIdentity>21</hbt:attributeIdentity></dat:attribute></dat:attributes></e>"},
    });
}

std::string Addresses(const XmlNode<char>* node)
{
    SmartPtr<GetUploadAddressesResponse> response = GetUploadAddressesResponse::CreateOne(node);
    std::string text;
    for (const SmartPtr<RecordWithAttributeAddresses>& record : response->AccessRecordsWithAttributeAddresses()) {
        // Unlike RecordData, a record here can have a null reference, which is printed as "null".
        text += record->GetRecordReference() ? std::to_string(record->GetRecordReference()->GetIdentity()) : "null";
        text += ":";
        for (const SmartPtr<AttributeAddress>& address : record->AccessAttributeAddresses())
            text += address->GetAttributeName() + "#" + std::to_string(address->GetAttributeID()) + "#" +
                    address->GetStandardAttributeName() + "=" + address->GetURL() + ",";
        text += ";";
    }
    return text;
}

TEST(ServicesDataImportFolders, UploadResponseReader)
{
    // An attribute with only an identity prints empty name, standard name and URL. A record
    // element without attributes still counts. Records outside a records element are not read, and
    // neither are attributes outside an attributes element, so the last case gives "null:;".
    RunReaderTable({
        {"<r><records><record><recordReference><identity><recordHistoryIdentity>1001</recordHistoryIdentity>"
         "</identity></recordReference><attributes><attribute><AttributeName>Micrograph</AttributeName>"
         "<AttributeIdentity>20</AttributeIdentity><StandardAttributeName>Picture</StandardAttributeName>"
         "<URL>http://127.0.0.1/upload/1001/20</URL></attribute><attribute><AttributeIdentity>21</AttributeIdentity>"
         "</attribute></attributes></record><record/></records></r>",
         Addresses, "1001:Micrograph#20#Picture=http://127.0.0.1/upload/1001/20,#21#=,;null:;"},
        {"<r><records/></r>", Addresses, ""},
        {"<r><record><recordReference/></record></r>", Addresses, ""},
        {"<r><records><record><attribute><URL>u</URL></attribute></record></records></r>", Addresses, "null:;"},
    });
    // A non-numeric attribute identity fails the whole response as an invalid argument.
    RunReadErrorTable({
        {"<r><records><record><attributes><attribute><AttributeIdentity>twenty</AttributeIdentity></attribute>"
         "</attributes></record></records></r>",
         [](const XmlNode<char>* n) { Addresses(n); }, ReadError::InvalidArgument},
    });
    EXPECT_FALSE(GetUploadAddressesResponse::CreateOne(nullptr));
    EXPECT_FALSE(RecordWithAttributeAddresses::CreateOne(nullptr));
    EXPECT_FALSE(AttributeAddress::CreateOne(nullptr));

    AttributeAddress address;
    address.SetURL("http://127.0.0.1/u");
    address.SetAttributeName("Micrograph");
    AttributeAddress copy;
    // Assignment must carry both the URL and the attribute name.
    copy = address;
    EXPECT_EQ(copy.GetURL() + copy.GetAttributeName(), "http://127.0.0.1/uMicrograph");
}

}  // namespace
