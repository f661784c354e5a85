// Record versions, record link groups and linked records: the three requests
// as written, their answers and items as read.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "BrowseRecordVersions.h"
#include "BrowseRecordsTestSupport.h"
#include "MessageTestSupport.h"

namespace {

using hvx::test::SampleLinkGroup;
using hvx::test::SampleRecord;

// These hold the inner XML that SampleRecord("Mat_Demo", 12) and SampleLinkGroup("Mat_Demo", 4)
// write. Expected texts below splice them between hbt:record or hbt:recordLinkGroup tags instead
// of spelling out the key and identity elements each time.
const std::string kRecord12 = hvx::test::SampleRecordXml("Mat_Demo", 12);
const std::string kGroup4 = hvx::test::SampleLinkGroupXml("Mat_Demo", 4);

// Request must be called with R given, as in Request<Versions>(...). A lambda argument is not
// deduced as std::function<void(R&)>, so the type cannot be inferred from the set-up lambda alone.
template <class R>
std::function<void(XmlNode<char>*)> Request(std::function<void(R&)> setUp)
{
    // The returned function, run on a case element, default-constructs an R, lets setUp fill it
    // and has it write its XML under that element, so every row starts from a fresh request.
    return hvx::test::WriteRequest<R>(setUp);
}

// Builds the expected output of a versions request with no records: the selector text, then an
// hbt:recordReferences element that is written even when empty. For example,
// VersionsElement("Latest") gives
// <e><brow:versions>Latest</brow:versions><hbt:recordReferences/></e>.
std::string VersionsElement(const char* text)
{
    return std::string("<e><brow:versions>") + text + "</brow:versions><hbt:recordReferences/></e>";
}

// Each row pairs a case name, a writer run on an element named e and the compact XML expected
// afterwards. The rows pin the default selector, the text for each selector value and how record
// entries are handled. They also pin when the link group request writes its database part and the
// fixed element order of the linked records request.
TEST(BrowseRecordVersions, RequestWriters)
{
    using Versions = GetRecordVersionsRequest;
    RunWriterTable({
        {"versions default All, empty container", Request<Versions>([](Versions&) {}), VersionsElement("All")},
        {"LatestRead", Request<Versions>([](Versions& r) { r.SetVersions(Versions::LatestRead); }),
         VersionsElement("LatestRead")},
        {"Latest", Request<Versions>([](Versions& r) { r.SetVersions(Versions::Latest); }), VersionsElement("Latest")},
        {"AllReleased", Request<Versions>([](Versions& r) { r.SetVersions(Versions::AllReleased); }),
         VersionsElement("AllReleased")},
        // Values outside the table go out as "Unknown", never as a text read past it.
        {"selector 7",
         Request<Versions>([](Versions& r) { r.SetVersions(static_cast<Versions::eVersionSelector>(7)); }),
         VersionsElement("Unknown")},
        {"selector -1",
         Request<Versions>([](Versions& r) { r.SetVersions(static_cast<Versions::eVersionSelector>(-1)); }),
         VersionsElement("Unknown")},
        {"selector INT_MAX",
         Request<Versions>([](Versions& r) { r.SetVersions(static_cast<Versions::eVersionSelector>(INT_MAX)); }),
         VersionsElement("Unknown")},
        {"records in order, duplicates kept, null skipped",
         Request<Versions>([](Versions& r) {
             // One record is added twice around a null pointer. The expected output has two
             // identical hbt:record entries and nothing for the null, so duplicates are kept and a
             // null adds no element.
             SmartPtr<RecordReference> record = SampleRecord("Mat_Demo", 12);
             r.AddRecord(record);
             r.AddRecord(SmartPtr<RecordReference>());
             r.AddRecord(record);
         }),
         "<e><brow:versions>All</brow:versions><hbt:recordReferences><hbt:record>" + kRecord12 +
             "</hbt:record><hbt:record>" + kRecord12 + "</hbt:record></hbt:recordReferences></e>"},

        {"link groups: nothing set writes nothing", Request<GetRecordLinkGroups>([](GetRecordLinkGroups&) {}), "<e/>"},
        {"link groups: flag alone is never sent",
         Request<GetRecordLinkGroups>([](GetRecordLinkGroups& r) { r.SetStandardNamesOnly(true); }), "<e/>"},
        {"link groups: key with flag unset",
         Request<GetRecordLinkGroups>([](GetRecordLinkGroups& r) { r.SetDBKey("Mat_Demo"); }),
         "<e><brow:database><brow:dbKey>Mat_Demo</brow:dbKey><brow:standardNamesOnly>false</brow:standardNamesOnly>"
         "</brow:database></e>"},
        {"link groups: references first, then the database",
         Request<GetRecordLinkGroups>([](GetRecordLinkGroups& r) {
             // The flag is set before the key and the group is added last, yet the output puts
             // hbt:recordLinkGroups before brow:database. The element order comes from the writer,
             // not from the order of the setter calls.
             r.SetStandardNamesOnly(true);
             r.SetDBKey("Mat_Demo");
             r.AddRecordLinkGroup(SampleLinkGroup("Mat_Demo", 4));
         }),
         "<e><hbt:recordLinkGroups><hbt:recordLinkGroup>" + kGroup4 +
             "</hbt:recordLinkGroup></hbt:recordLinkGroups><brow:database><brow:dbKey>Mat_Demo</brow:dbKey>"
             "<brow:standardNamesOnly>true</brow:standardNamesOnly></brow:database></e>"},
        {"link groups: references without a key",
         Request<GetRecordLinkGroups>([](GetRecordLinkGroups& r) {
             // Replacing the list with a one-item list writes the same group element as adding it
             // would. With no key set, this request writes no brow:database element at all.
             r.SetRecordLinkGroups({SampleLinkGroup("Mat_Demo", 4)});
         }),
         "<e><hbt:recordLinkGroups><hbt:recordLinkGroup>" + kGroup4 +
             "</hbt:recordLinkGroup></hbt:recordLinkGroups></e>"},

        {"linked records: nothing set",
         Request<GetLinkedRecordsRequest>([](GetLinkedRecordsRequest&) {}),
         "<e><hbt:recordLinkGroups/><hbt:recordReferences/><brow:populateGUIDs>0</brow:populateGUIDs></e>"},
        {"linked records: everything set, flag as a digit",
         Request<GetLinkedRecordsRequest>([](GetLinkedRecordsRequest& r) {
             // The expected order is groups, references, populateGUIDs, then recordFilter. Unlike
             // standardNamesOnly, which is written as true or false, populateGUIDs is written as 1
             // or 0.
             r.AddRecordLinkGroup(SampleLinkGroup("Mat_Demo", 4));
             r.AddRecordReference(SampleRecord("Mat_Demo", 12));
             r.SetPopulateGUIDs(true);
             // A filter carrying only a profile writes it as hbt:Profile holding an hbt:Key with
             // the profile text.
             r.SetRecordFilter(Make<RecordFilter>([](RecordFilter& f) { f.SetProfile("Ref profile"); }));
         }),
         "<e><hbt:recordLinkGroups><hbt:recordLinkGroup>" + kGroup4 +
             "</hbt:recordLinkGroup></hbt:recordLinkGroups><hbt:recordReferences><hbt:record>" + kRecord12 +
             "</hbt:record></hbt:recordReferences><brow:populateGUIDs>1</brow:populateGUIDs><brow:recordFilter>"
             "<hbt:Profile><hbt:Key>Ref profile</hbt:Key></hbt:Profile></brow:recordFilter></e>"},
        {"linked records: a filter that writes nothing still sends its element",
         Request<GetLinkedRecordsRequest>(
             [](GetLinkedRecordsRequest& r) { r.SetRecordFilter(RecordFilter::CreateOne()); }),
         "<e><hbt:recordLinkGroups/><hbt:recordReferences/><brow:populateGUIDs>0</brow:populateGUIDs>"
         "<brow:recordFilter/></e>"},
    });
}

// Writers given a node that sits outside the document add nothing to it, and a null parent must
// just return.
TEST(BrowseRecordVersions, WritersOutsideADocumentWriteNothing)
{
    XmlDocument<char> document;
    // loose is created with the document passed in but is never appended to it.
    XmlNode<char>* loose = XMLUtilites::CreateNode("e", std::string(), &document);
    // Each of these requests has content that an attached element would receive. The empty result
    // checked below therefore comes from where the node sits, not from empty requests.
    Request<GetRecordVersionsRequest>([](GetRecordVersionsRequest& r) { r.AddRecord(SampleRecord("K", 1)); })(loose);
    Request<GetRecordLinkGroups>([](GetRecordLinkGroups& r) { r.SetDBKey("K"); })(loose);
    Request<GetLinkedRecordsRequest>([](GetLinkedRecordsRequest& r) { r.SetPopulateGUIDs(true); })(loose);
    EXPECT_EQ(PrintCompact(loose), "<e/>");
    // Nothing is checked here: the call passes if it returns without crashing on a null parent.
    GetLinkedRecordsRequest().CreateXMLNode(nullptr);
}

// Copy assignment keeps the scalar settings and, as the test name says, shares referenced items.
// The copied lists hold entries that compare equal with == to the originals' SmartPtr entries.
TEST(BrowseRecordVersions, RequestCopiesShareReferences)
{
    SmartPtr<GetRecordVersionsRequest> versions = GetRecordVersionsRequest::CreateOne();
    // A fresh request selects All, the same default the first writer row shows.
    EXPECT_EQ(versions->GetVersions(), GetRecordVersionsRequest::All);
    versions->SetVersions(GetRecordVersionsRequest::Latest);
    versions->AddRecord(SampleRecord("K", 1));
    GetRecordVersionsRequest versionsCopy;
    versionsCopy = *versions;
    EXPECT_EQ(versionsCopy.GetVersions(), GetRecordVersionsRequest::Latest);
    ASSERT_EQ(versionsCopy.AccessRecords().size(), 1u);
    EXPECT_TRUE(versionsCopy.AccessRecords()[0] == versions->AccessRecords()[0]);

    GetLinkedRecordsRequest linked;
    linked.AddRecordLinkGroup(SampleLinkGroup("K", 2));
    linked.SetRecordReferences({SampleRecord("K", 3)});
    linked.SetPopulateGUIDs(true);
    linked.SetRecordFilter(RecordFilter::CreateOne());
    GetLinkedRecordsRequest linkedCopy;
    linkedCopy = linked;
    // Comparing the written XML checks every field at once, while the == checks show the filter
    // and the first group are the same items in both.
    EXPECT_EQ(WrittenXml(linkedCopy), WrittenXml(linked));
    EXPECT_TRUE(linkedCopy.GetRecordFilter() == linked.GetRecordFilter());
    EXPECT_TRUE(linkedCopy.AccessRecordLinkGroups()[0] == linked.AccessRecordLinkGroups()[0]);

    GetRecordLinkGroups groups;
    groups.SetDBKey("K");
    groups.SetStandardNamesOnly(true);
    groups.AddRecordLinkGroup(SampleLinkGroup("K", 2));
    GetRecordLinkGroups groupsCopy;
    groupsCopy = groups;
    // For GetRecordLinkGroups only the written XML is compared, which covers the key, the flag and
    // the group.
    EXPECT_EQ(WrittenXml(groupsCopy), WrittenXml(groups));
}

// Record identity and state of every item, as one text ("-" for no record).
std::string States(const XmlNode<char>* node)
{
    SmartPtr<GetRecordVersionsResponse> response = GetRecordVersionsResponse::CreateOne(node);
    std::string fields;
    for (const auto& state : response->AccessRecordStates()) {
        // GetRecord is null when an item has no record element, which the - stands for. GetVersion
        // is printed as its number; for example, identity 8 with Released gives 8:0;.
        SmartPtr<RecordReference> record = state->GetRecord();
        fields += (record ? std::to_string(record->GetIdentity()) : "-") + ":" +
                  std::to_string(state->GetVersion()) + ";";
    }
    return fields;
}

// The five state names Released, Superseded, Withdrawn, Unreleased and Unversioned read as 0 to 4
// in that order. Any other text, including the same name in another case, reads as 5.
TEST(BrowseRecordVersions, VersionStatesReader)
{
    // item opens a recordVersionState whose record has identity 8 and stops inside the open
    // versionState tag, so each use appends a state name and then closes both elements.
    const std::string item = "<recordVersionState><record><identity><recordHistoryIdentity>8</recordHistoryIdentity>"
                             "</identity></record><versionState>";
    // In the second row the other element inside the list yields no item, so only
    // recordVersionState children are read. The last two rows show that items count only inside a
    // recordVersionStates element.
    RunReaderTable({
        {"<r><recordVersionStates>" + item + "Released</versionState></recordVersionState>" + item +
             "Superseded</versionState></recordVersionState>" + item + "Withdrawn</versionState></recordVersionState>" +
             item + "Unreleased</versionState></recordVersionState>" + item +
             "Unversioned</versionState></recordVersionState></recordVersionStates></r>",
         States, "8:0;8:1;8:2;8:3;8:4;"},
        // Letter case differs, empty text, no state, no record: 5 and a null record.
        {"<r><recordVersionStates><recordVersionState><versionState>released</versionState></recordVersionState>"
         "<recordVersionState><versionState/></recordVersionState><recordVersionState/>"
         "<other/></recordVersionStates></r>",
         States, "-:5;-:5;-:5;"},
        {"<r/>", States, ""},
        {"<r><recordVersionState/></r>", States, ""},
    });
    // A null node gives a null response, not an empty one.
    EXPECT_FALSE(GetRecordVersionsResponse::CreateOne(nullptr));
    EXPECT_EQ(RecordVersionState().GetVersion(), RecordVersionState::Unknown);
    // Only item elements that were found are passed in; a null one gives no item.
    EXPECT_FALSE(RecordVersionState::CreateOne(nullptr));
}

// Gives the table name, or - for a null table, for the from and to parts of each line.
std::string Table(const SmartPtr<TableReference>& table) { return table ? table->GetTableName() : "-"; }

// Each detail becomes name|type|group identity|reverse identity|reverse name|from>to|, then each
// standard name followed by a comma, then ;. A - stands for any missing reference or table.
std::string LinkGroupDetails(const XmlNode<char>* node)
{
    SmartPtr<GetRecordLinkGroupsResponse> response = GetRecordLinkGroupsResponse::CreateOne(node);
    std::string fields;
    for (const auto& d : response->AccessRecordLinkGroups()) {
        fields += d->GetName() + "|" + d->GetLinkGroupType() + "|" +
                  (d->GetReference() ? std::to_string(d->GetReference()->GetRecordLinkGroupIdentity()) : "-") + "|" +
                  (d->GetReverseReference() ? std::to_string(d->GetReverseReference()->GetRecordLinkGroupIdentity())
                                            : "-") +
                  "|" + d->GetReverseName() + "|" + Table(d->GetFromTable()) + ">" + Table(d->GetToTable()) + "|";
        for (const std::string& name : d->AccessStandardNames())
            fields += name + ",";
        fields += ";";
    }
    return fields;
}

// In the first row every part of a detail is read: identity 4, reverse identity 5, both tables and
// both standard names, the empty one kept as an empty entry so the names read JOIN,,. The bare
// recordLinkGroup after it still yields an item, with empty texts and - for every reference and
// table.
TEST(BrowseRecordVersions, LinkGroupDetailsReader)
{
    RunReaderTable({
        {"<r><recordLinkGroupDetails><recordLinkGroup><linkGroupType>crossDatabase</linkGroupType>"
         "<recordLinkGroup><dbKey>Mat_Demo</dbKey><recordLinkGroupIdentity recordLinkGroupType=\"static\">4"
         "</recordLinkGroupIdentity></recordLinkGroup><reverseRecordLinkGroup><recordLinkGroupIdentity>5"
         "</recordLinkGroupIdentity></reverseRecordLinkGroup><reverseName>Used in</reverseName>"
         "<from><tableName>Alloys</tableName></from><to><tableName>Joints</tableName></to>"
         "<name>Joined by</name><standardNames><standardName>JOIN</standardName><standardName/></standardNames>"
         "</recordLinkGroup><recordLinkGroup/></recordLinkGroupDetails></r>",
         LinkGroupDetails, "Joined by|crossDatabase|4|5|Used in|Alloys>Joints|JOIN,,;||-|-||->-|;"},
        // The type text is kept as sent, not converted.
        {"<r><recordLinkGroupDetails><recordLinkGroup><linkGroupType>Dynamic!</linkGroupType></recordLinkGroup>"
         "<linkGroup/></recordLinkGroupDetails></r>",
         LinkGroupDetails, "|Dynamic!|-|-||->-|;"},
        {"<r><recordLinkGroup/></r>", LinkGroupDetails, ""},
    });
    // For a null node neither the response nor a single detail is created.
    EXPECT_FALSE(GetRecordLinkGroupsResponse::CreateOne(nullptr));
    EXPECT_FALSE(RecordLinkGroupDetail::CreateOne(nullptr));
}

// Per source record: its identity, then per group its name, linked record
// short names, filters and standard names.
std::string SourceRecords(const XmlNode<char>* node)
{
    // Each source record adds its identity or -. It then adds [none] when it has no link groups;
    // otherwise, for each group, [name: then linked short names, filter values and standard names,
    // each followed by a comma, then ]. The record ends with ;.
    SmartPtr<GetLinkedRecordsResponse> response = GetLinkedRecordsResponse::CreateOne(node);
    std::string fields;
    for (const auto& source : response->GetSourceRecords()) {
        fields += source->GetRecord() ? std::to_string(source->GetRecord()->GetIdentity()) : "-";
        SmartPtr<LinkedRecordsDataType> groups = source->GetRecordLinkGroups();
        // A source record read without a recordLinkGroups element has a null groups pointer rather
        // than an empty list, which [none] marks.
        if (!groups) {
            fields += "[none];";
            continue;
        }
        for (const auto& group : groups->AccessRecordLinkGroups()) {
            fields += "[" + group->GetName() + ":";
            for (const auto& record : group->GetLinkedRecords())
                fields += record->GetShortName() + ",";
            for (TableFilters::eTablesFilter filter : group->GetTableFilters())
                fields += std::to_string(filter) + ",";
            for (const std::string& name : group->GetStandardNames())
                fields += name + ",";
            fields += "]";
        }
        fields += ";";
    }
    return fields;
}

// MaterialsTablesOnly reads as filter value 1 and an unknown filter name as 0. A second, empty
// recordLinkGroup gives [:], and an empty sourceRecord gives -[none];. A sourceRecord outside a
// sourceRecords element, or an empty list, gives no items.
TEST(BrowseRecordVersions, LinkedRecordsReader)
{
    TableFilters::StaticInit();
    RunReaderTable({
        {"<r><sourceRecords><sourceRecord><record><identity><recordHistoryIdentity>12</recordHistoryIdentity>"
         "</identity></record><recordLinkGroups><recordLinkGroup><name>Joined by</name><linkedRecords>"
         "<record><shortName>J-101</shortName></record><record><shortName>J-102</shortName></record>"
         "</linkedRecords><tableFilters><tableFilter>MaterialsTablesOnly</tableFilter><tableFilter>NoSuchFilter"
         "</tableFilter></tableFilters><standardNames><standardName>JOIN</standardName></standardNames>"
         "</recordLinkGroup><recordLinkGroup/></recordLinkGroups></sourceRecord><sourceRecord/></sourceRecords></r>",
         SourceRecords, "12[Joined by:J-101,J-102,1,0,JOIN,][:];-[none];"},
        {"<r><sourceRecord/></r>", SourceRecords, ""},
        {"<r><sourceRecords/></r>", SourceRecords, ""},
    });
    EXPECT_FALSE(GetLinkedRecordsResponse::CreateOne(nullptr));

    // Unlike the response and the other item readers, SourceRecord::CreateOne returns an object
    // for a null node, with neither record nor groups.
    SmartPtr<SourceRecord> empty = SourceRecord::CreateOne(nullptr);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->GetRecord());
    EXPECT_FALSE(empty->GetRecordLinkGroups());
}

// Errors raised while reading a record reference nested in an item reach the caller of the
// response reader. A non-numeric identity ends in InvalidArgument, and a number beyond the range
// of int ends in OutOfRange.
TEST(BrowseRecordVersions, NestedReferenceErrorsPassThrough)
{
    const auto states = [](const XmlNode<char>* n) { States(n); };
    const auto sources = [](const XmlNode<char>* n) { SourceRecords(n); };
    RunReadErrorTable({
        {"<r><recordVersionStates><recordVersionState><record><identity><recordHistoryIdentity>x"
         "</recordHistoryIdentity></identity></record></recordVersionState></recordVersionStates></r>",
         states, ReadError::InvalidArgument},
        {"<r><sourceRecords><sourceRecord><record><identity><recordHistoryIdentity>99999999999"
         "</recordHistoryIdentity></identity></record></sourceRecord></sourceRecords></r>",
         sources, ReadError::OutOfRange},
    });
}

// Copy assignment of each response carries over the outcome set with SetServiceLayerResponse and
// shares its items with the source. RecordLinkGroupDetail assignment copies the name.
TEST(BrowseRecordVersions, ResponseCopiesShareItemsAndOutcome)
{
    ParsedXml answer("<r><sourceRecords><sourceRecord><record><dbKey>K</dbKey></record></sourceRecord>"
                     "</sourceRecords></r>");
    SmartPtr<GetLinkedRecordsResponse> read = GetLinkedRecordsResponse::CreateOne(answer.Root());
    SmartPtr<ServiceLayerResponse> outcome(new ServiceLayerResponse("answer", 200));
    read->SetServiceLayerResponse(outcome);
    GetLinkedRecordsResponse copy;
    copy = *read;
    EXPECT_TRUE(copy.GetServiceLayerResponse() == outcome);
    ASSERT_EQ(copy.GetSourceRecords().size(), 1u);
    // Changing a shared item through one is seen through the other.
    copy.GetSourceRecords()[0]->GetRecord()->SetDBKey("Changed");
    EXPECT_EQ(read->GetSourceRecords()[0]->GetRecord()->GetDBKey(), "Changed");

    // An empty recordVersionState still yields an item, so index 0 exists in both the source and
    // the copy.
    ParsedXml versions("<r><recordVersionStates><recordVersionState/></recordVersionStates></r>");
    SmartPtr<GetRecordVersionsResponse> states = GetRecordVersionsResponse::CreateOne(versions.Root());
    states->SetServiceLayerResponse(outcome);
    GetRecordVersionsResponse statesCopy;
    statesCopy = *states;
    EXPECT_TRUE(statesCopy.GetServiceLayerResponse() == outcome);
    EXPECT_TRUE(statesCopy.AccessRecordStates()[0] == states->AccessRecordStates()[0]);

    ParsedXml groups("<r><recordLinkGroupDetails><recordLinkGroup><name>G</name></recordLinkGroup>"
                     "</recordLinkGroupDetails></r>");
    SmartPtr<GetRecordLinkGroupsResponse> details = GetRecordLinkGroupsResponse::CreateOne(groups.Root());
    details->SetServiceLayerResponse(outcome);
    GetRecordLinkGroupsResponse detailsCopy;
    detailsCopy = *details;
    EXPECT_TRUE(detailsCopy.GetServiceLayerResponse() == outcome);
    EXPECT_TRUE(detailsCopy.AccessRecordLinkGroups()[0] == details->AccessRecordLinkGroups()[0]);
    RecordLinkGroupDetail detailCopy;
    detailCopy = *details->AccessRecordLinkGroups()[0];
    EXPECT_EQ(detailCopy.GetName(), "G");
}

}  // namespace
