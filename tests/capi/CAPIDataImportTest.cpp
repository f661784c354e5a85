// The DataImport messages as a script fills them through the flat C
// interface, checked in what the requests write; and the answers, parsed from
// fragments as an operation would, read back through the exports.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../servicelayer/MessageTestSupport.h"
#include "DataImportFolders.h"
#include "DataImportLinks.h"
#include "DataImportRecords.h"
#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFunctionalTypes.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"
#include "hvxtkKXServiceLayerCAPI.h"

namespace {

// Counts matches that do not overlap, because each search restarts just past the previous match.
// For "aaaa" and "aa" the matches are at 0 and 2, giving 2.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One handle made by a create export and freed by its destroy export.
template <class T>
class Handle {
public:
    // create runs at construction and destroy in the destructor, so each object is freed when its
    // Handle leaves scope. Copying is deleted, so two Handles never free the same pointer.
    Handle(T* (*create)(), void (*destroy)(T**)) : m_handle(create()), m_destroy(destroy) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { m_destroy(&m_handle); }

    T* get() const { return m_handle; }
    // The implicit conversion lets a Handle be passed wherever an export takes the raw pointer.
    operator T*() const { return m_handle; }  // NOLINT: passed straight to the exports
    T* operator->() const { return m_handle; }

private:
    T* m_handle;
    void (*m_destroy)(T**);
};

// Prefix is pasted into the _Create and _Destroy export names, and Class names the C++ type. The
// two differ for NotatedTargetedSourceRecord and TargetedSourceRecord, whose classes are spelled
// NotatedTargettedSourceRecord and TargettedSourceRecord.
#define HVX_HANDLE(Prefix, Class) Handle<Class>(Prefix##_Create, Prefix##_Destroy)

// Returns a raw reference that the caller must destroy; every such reference uses database key
// Sample_Alloys.
RecordReference* NewRecord(int identity)
{
    RecordReference* record = RecordReference_Create();
    RecordReference_SetDBKey(record, "Sample_Alloys");
    RecordReference_SetIdentity(record, identity);
    return record;
}

// The markup of a record history identity, used below as a substring to search for.
std::string Identity(int identity)
{
    return "<hbt:recordHistoryIdentity>" + std::to_string(identity) + "</hbt:recordHistoryIdentity>";
}

class CAPIDataImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KXServiceLayerCAPI_StaticInit(); }
};

// ------------------------------------------------------------ import values

template <class U>
void ExpectTypedSetter(U* (*create)(), void (*destroy)(U**), void (*setter)(ImportAttributeValue*, const U*))
{
    // Sets one default-constructed typed value through setter and frees the source at once. It
    // then checks that the written value element opens with U's import node name.
    auto value = HVX_HANDLE(ImportAttributeValue, ImportAttributeValue);
    U* source = create();
    setter(value, source);
    destroy(&source);  // the import value holds its own copy
    const std::string written = WrittenXml(*value.get());
    // A default U supplies both the expected node name and the type string used in failure
    // messages.
    const std::string start = "<hbt:value><hbt:" + U().GetImportNodeName();
    const size_t at = written.find(start);
    ASSERT_NE(at, std::string::npos) << U().GetTypeString() << ": " << written;
    // The character right after the node name must be a space, slash or closing bracket. A longer
    // node name that merely starts with U's name therefore does not count as a match.
    EXPECT_NE(std::string(" />").find(written.at(at + start.size())), std::string::npos)
        << U().GetTypeString() << ": " << written;
}

TEST_F(CAPIDataImport, TypedSettersStoreACopyOfTheirOwnClass)
{
    // All fourteen typed setters are checked, each with its own create and destroy exports.
    ExpectTypedSetter(RangeDataType_Create, RangeDataType_Destroy, ImportAttributeValue_SetRangeDataValue);
    ExpectTypedSetter(PointDataType_Create, PointDataType_Destroy, ImportAttributeValue_SetPointDataValue);
    ExpectTypedSetter(FloatFunctionalSeriesDataType_Create, FloatFunctionalSeriesDataType_Destroy,
                      ImportAttributeValue_SetFloatFunctionalSeriesDataType);
    ExpectTypedSetter(FloatFunctionalGriddedDataType_Create, FloatFunctionalGriddedDataType_Destroy,
                      ImportAttributeValue_SetFloatFunctionalGriddedDataType);
    ExpectTypedSetter(ShortTextDataType_Create, ShortTextDataType_Destroy, ImportAttributeValue_SetShortTextDataValue);
    ExpectTypedSetter(LongTextDataType_Create, LongTextDataType_Destroy, ImportAttributeValue_SetLongTextDataValue);
    ExpectTypedSetter(DiscreteDataType_Create, DiscreteDataType_Destroy, ImportAttributeValue_SetDiscreteDataValue);
    ExpectTypedSetter(IntegerDataType_Create, IntegerDataType_Destroy, ImportAttributeValue_SetIntegerDataValue);
    ExpectTypedSetter(LogicalDataType_Create, LogicalDataType_Destroy, ImportAttributeValue_SetLogicalDataValue);
    ExpectTypedSetter(HyperlinkDataType_Create, HyperlinkDataType_Destroy, ImportAttributeValue_SetHyperlinkDataValue);
    ExpectTypedSetter(PictureDataType_Create, PictureDataType_Destroy, ImportAttributeValue_SetPictureDataValue);
    ExpectTypedSetter(FileDataType_Create, FileDataType_Destroy, ImportAttributeValue_SetFileDataValue);
    ExpectTypedSetter(TabularDataType_Create, TabularDataType_Destroy, ImportAttributeValue_SetTabularDataValue);
    ExpectTypedSetter(DateDataType_Create, DateDataType_Destroy, ImportAttributeValue_SetDateDataValue);
}

TEST_F(CAPIDataImport, ImportValueHoldsCopiesAndTakesTheLastValue)
{
    auto value = HVX_HANDLE(ImportAttributeValue, ImportAttributeValue);
    // With no value set, nothing under hbt:value is written.
    EXPECT_FALSE(Holds(WrittenXml(*value.get()), "hbt:value")) << "a new import value holds no value";

    AttributeReference* attribute = AttributeReference_Create();
    AttributeReference_SetName(attribute, "Density");
    // The reference is renamed and destroyed after the set, and then null is passed. The written
    // form below keeps "Density", so the set took a copy and null left it in place.
    ImportAttributeValue_SetAttributeReference(value, attribute);
    AttributeReference_SetName(attribute, "Changed afterwards");
    AttributeReference_Destroy(&attribute);
    ImportAttributeValue_SetAttributeReference(value, nullptr);

    ShortTextDataType* text = ShortTextDataType_Create();
    ShortTextDataType_SetValue(text, "Grade 4 bar");
    // The text is treated the same way: the change after the set and the null call must both leave
    // "Grade 4 bar".
    ImportAttributeValue_SetShortTextDataValue(value, text);
    ShortTextDataType_SetValue(text, "Changed afterwards");
    ShortTextDataType_Destroy(&text);
    ImportAttributeValue_SetShortTextDataValue(value, nullptr);

    std::string written = WrittenXml(*value.get());
    EXPECT_TRUE(Holds(written, "Density")) << written;
    EXPECT_TRUE(Holds(written, "Grade 4 bar")) << written;
    EXPECT_FALSE(Holds(written, "Changed afterwards")) << written;

    auto number = HVX_HANDLE(IntegerDataType, IntegerDataType);
    IntegerDataType_SetValue(number, 1234);
    // A second typed value replaces the first one. Only the integer remains, so the import value
    // holds at most one typed value at a time.
    ImportAttributeValue_SetIntegerDataValue(value, number);
    written = WrittenXml(*value.get());
    EXPECT_TRUE(Holds(written, "<hbt:" + IntegerDataType().GetImportNodeName() + ">1234")) << written;
    EXPECT_FALSE(Holds(written, "Grade 4 bar")) << "the integer replaces the text: " << written;
}

TEST_F(CAPIDataImport, TableCopiesOnlyItsUpdateRowsWhenItHasAny)
{
    // plainRows and updateRows are the counts of each kind of row expected in the written import
    // value.
    struct Case {
        const char* what;
        bool withUpdateRow;
        size_t plainRows;
        size_t updateRows;
    };
    // With only plain rows, both rows are copied. Once the table also has an update row, the copy
    // holds only that update row, and the two plain rows disappear from the output.
    for (const Case& c : {Case{"plain rows only", false, 2, 0}, Case{"plain rows and an update row", true, 0, 1}}) {
        auto table = HVX_HANDLE(TabularDataType, TabularDataType);
        TabularDataType_AddColumn(table, "Temperature");
        for (const char* linking : {"first", "second"}) {
            TabularDataRow* row = nullptr;
            // The returned pointer refers to a row held by the table. Setting its linking value
            // changes the table, and the test never frees it.
            TabularDataType_CreateRowRef(table, &row);
            TabularDataRow_SetLinkingValue(row, linking);
        }
        if (c.withUpdateRow) {
            TabularDataRow* row = nullptr;
            // The update row carries row identity 17, which is written as the rowIdentity
            // attribute counted below.
            TabularDataType_CreateUpdateRowRef(table, &row, TabularDataType::Update, 17);
            TabularDataRow_SetLinkingValue(row, "updated");
        }
        auto value = HVX_HANDLE(ImportAttributeValue, ImportAttributeValue);
        ImportAttributeValue_SetTabularDataValue(value, table);
        const std::string written = WrittenXml(*value.get());
        // The trailing space in "<hbt:Row " keeps the count to opening Row tags only.
        EXPECT_EQ(Occurrences(written, "<hbt:Row "), c.plainRows) << c.what << ": " << written;
        EXPECT_EQ(Holds(written, "hbt:linkingValue=\"first\""), c.plainRows > 0) << c.what << ": " << written;
        EXPECT_EQ(Occurrences(written, "hbt:rowIdentity=\"17\""), c.updateRows) << c.what << ": " << written;
        if (c.plainRows) {
            // Plain rows are written in the order they were created.
            EXPECT_LT(written.find("\"first\""), written.find("\"second\"")) << c.what << ": rows in order";
        }
    }
}

// ------------------------------------------------------------ import records

TEST_F(CAPIDataImport, ImportRecordModeTexts)
{
    struct Case {
        const char* text;
        ImportRecordModes::eImportRecordMode mode;
    };
    // Both the capitalised and the all-lower-case forms are accepted. Any other case, a trailing
    // space, an empty text or an unknown word gives NoMode.
    const Case cases[] = {
        {"Update", ImportRecordModes::Update},
        {"Create", ImportRecordModes::Create},
        {"Copy", ImportRecordModes::Copy},
        // What the request writes reads back as the same mode.
        {"update", ImportRecordModes::Update},
        {"create", ImportRecordModes::Create},
        {"copy", ImportRecordModes::Copy},
        {"COPY", ImportRecordModes::NoMode},
        {"Copy ", ImportRecordModes::NoMode},
        {"", ImportRecordModes::NoMode},
        {"Move", ImportRecordModes::NoMode},
    };
    auto record = HVX_HANDLE(ImportRecord, ImportRecord);
    // A record that no setter has touched is in Create mode.
    EXPECT_EQ(record->GetImportRecordMode(), ImportRecordModes::Create) << "a new record creates";
    for (const Case& c : cases) {
        // Each case overwrites the previous mode, and an unrecognised text stores NoMode instead
        // of keeping the mode before it.
        ImportRecord_SetImportRecordMode(record, c.text);
        EXPECT_EQ(record->GetImportRecordMode(), c.mode) << '"' << c.text << '"';
        // Only a null text leaves the stored mode unchanged.
        ImportRecord_SetImportRecordMode(record, nullptr);
        EXPECT_EQ(record->GetImportRecordMode(), c.mode) << "a null text keeps the mode";
    }
}

TEST_F(CAPIDataImport, ImportRecordMembersReachTheRequest)
{
    auto request = HVX_HANDLE(SetRecordAttributesRequest, SetRecordAttributesRequest);
    {
        auto record = HVX_HANDLE(ImportRecord, ImportRecord);
        ImportRecord_SetRecordName(record, "Copy of bar 12");
        ImportRecord_SetImportRecordMode(record, "Copy");
        RecordReference* source = NewRecord(5);
        RecordReference* parent = NewRecord(2);
        // The existing record is written as hbt:sourceRecord and the copy destination parent as
        // hbt:parentRecord.
        ImportRecord_SetExistingRecord(record, source);
        ImportRecord_SetCopyDestinationParent(record, parent);
        RecordReference_Destroy(&source);
        RecordReference_Destroy(&parent);
        // True is written as 1 in hbt:isFolder. A false release flag writes no releaseRecord
        // element at all.
        ImportRecord_SetIsFolder(record, true);
        ImportRecord_SetReleaseRecord(record, false);
        auto subset = HVX_HANDLE(SubsetReference, SubsetReference);
        SubsetReference_SetSubsetIdentity(subset, 3);
        ImportRecord_AddSubsetReference(record, subset);
        SetRecordAttributesRequest_AddImportRecord(request, record);
        // Renaming after the record was added must not reach the request.
        ImportRecord_SetRecordName(record, "Renamed after adding");
    }
    const std::string written = WrittenXml(*request.get());
    EXPECT_TRUE(Holds(written, "<hbt:copy>")) << written;
    EXPECT_TRUE(Holds(written, "<hbt:recordName>Copy of bar 12</hbt:recordName>")) << written;
    EXPECT_FALSE(Holds(written, "Renamed")) << written;
    EXPECT_FALSE(Holds(written, "hbt:releaseRecord")) << written;
    EXPECT_TRUE(Holds(written, "<hbt:isFolder>1</hbt:isFolder>")) << written;
    EXPECT_TRUE(Holds(written, "<hbt:subsetIdentity>3</hbt:subsetIdentity>")) << written;
    EXPECT_TRUE(Holds(written, "<hbt:sourceRecord><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity>" + Identity(5)))
        << written;
    EXPECT_TRUE(Holds(written, "<hbt:parentRecord><hbt:dbKey>Sample_Alloys</hbt:dbKey><hbt:identity>" + Identity(2)))
        << written;

    // After clearing, the request still writes an empty importRecords element.
    SetRecordAttributesRequest_ClearImportRecords(request);
    EXPECT_TRUE(Holds(WrittenXml(*request.get()), "<dat:importRecords/>"));
}

TEST_F(CAPIDataImport, SetRecordAttributesErrorModeTexts)
{
    const std::string strict = "<dat:importErrorMode>FaultAndRollbackOnAnyError</dat:importErrorMode>";
    const std::string permissive = "<dat:importErrorMode>LogAndContinueWherePossible</dat:importErrorMode>";
    struct Case {
        const char* text;
        bool permissive;
    };
    // Any text other than the exact permissive one, including a shortened or lower-case form or an
    // empty text, stores the strict mode.
    const Case cases[] = {
        {"LogAndContinueWherePossible", true},
        {"FaultAndRollbackOnAnyError", false},
        // Only the exact text lets a partial import through.
        {"LogAndContinueWherePossibl", false},
        {"logandcontinuewherepossible", false},
        {"", false},
    };
    for (const Case& c : cases) {
        auto request = HVX_HANDLE(SetRecordAttributesRequest, SetRecordAttributesRequest);
        // A new request writes the permissive mode.
        EXPECT_TRUE(Holds(WrittenXml(*request.get()), permissive)) << "a new request holds the permissive mode";
        // Start from the other mode, so that a text left unread shows.
        SetRecordAttributesRequest_SetImportErrorMode(
            request, c.permissive ? "FaultAndRollbackOnAnyError" : "LogAndContinueWherePossible");
        SetRecordAttributesRequest_SetImportErrorMode(request, c.text);
        EXPECT_TRUE(Holds(WrittenXml(*request.get()), c.permissive ? permissive : strict)) << '"' << c.text << '"';
        // Only null leaves the stored mode unchanged.
        SetRecordAttributesRequest_SetImportErrorMode(request, nullptr);
        EXPECT_TRUE(Holds(WrittenXml(*request.get()), c.permissive ? permissive : strict)) << "null keeps the mode";
    }
}

TEST_F(CAPIDataImport, BorrowedImportValuesChangeTheRecordAndTheCopiesSharingThem)
{
    auto record = HVX_HANDLE(ImportRecord, ImportRecord);
    // Two empty values are added, and each source is destroyed right away, so the record holds its
    // own value objects.
    for (int i = 0; i < 2; ++i) {
        ImportAttributeValue* value = ImportAttributeValue_Create();
        ImportRecord_AddImportAttributeValue(record, value);
        ImportAttributeValue_Destroy(&value);
    }
    ASSERT_EQ(ImportRecord_GetNumberOfImportAttributeValueRefs(record), 2);
    auto request = HVX_HANDLE(SetRecordAttributesRequest, SetRecordAttributesRequest);
    // The request takes the record before the second value is changed, yet the change still shows
    // in the request. The request's copy of the record therefore shares the value objects with it.
    SetRecordAttributesRequest_AddImportRecord(request, record);

    ImportAttributeValue* second = nullptr;
    // The Refs getter hands back the record's own object, the same pointer as its list entry, not
    // a copy. Setting a text through it changes the record.
    ImportRecord_GetImportAttributeValueRefs(record, &second, 1);
    ASSERT_EQ(second, record->AccessImportAttributeValues()[1].Get());
    auto text = HVX_HANDLE(ShortTextDataType, ShortTextDataType);
    ShortTextDataType_SetValue(text, "Set through the borrowed value");
    ImportAttributeValue_SetShortTextDataValue(second, text);

    const std::string written = WrittenXml(*record.get());
    EXPECT_EQ(Occurrences(written, "<hbt:importAttributeValue>"), 2u) << written;
    // The text must come after the last importAttributeValue opening tag, which puts it in the
    // second value.
    EXPECT_LT(written.rfind("<hbt:importAttributeValue>"), written.find("Set through the borrowed value")) << written;
    // The request's copy of the record shares the values.
    EXPECT_TRUE(Holds(WrittenXml(*request.get()), "Set through the borrowed value"));

    // Clearing the record's list empties only that list. The request's copy keeps its own list,
    // which still holds the shared value.
    ImportRecord_ClearImportAttributeValues(record);
    EXPECT_EQ(ImportRecord_GetNumberOfImportAttributeValueRefs(record), 0);
    EXPECT_TRUE(Holds(WrittenXml(*request.get()), "Set through the borrowed value")) << "the copy keeps its list";
}

// ------------------------------------------------------------ record links

TEST_F(CAPIDataImport, LinkRequestWrittenFromTheExports)
{
    auto request = HVX_HANDLE(ModifyRecordLinksRequest, ModifyRecordLinksRequest);
    {
        // All handles in this block are destroyed before writing, so the request holds copies of
        // every part.
        auto group = HVX_HANDLE(RecordLinkGroupReference, RecordLinkGroupReference);
        RecordLinkGroupReference_SetRecordLinkGroupIdentity(group, 44);
        ModifyRecordLinksRequest_SetRecordLinkGroupReference(request, group);
        ModifyRecordLinksRequest_SetImportErrorMode(request, "LogAndContinueWherePossible");
        ModifyRecordLinksRequest_SetRecordLinkCheckMode(request, "CheckForwardAndReverseLinks");

        auto modifications = HVX_HANDLE(RecordLinkModifications, RecordLinkModifications);
        // Added in the reverse of the written order.
        auto linkAll = HVX_HANDLE(LinkAllCombinations, LinkAllCombinations);
        // One reference is reused, with its identity changed between adds. Each add copies it as
        // it is at that moment: 61 as source and 62 as target.
        RecordReference* record = NewRecord(61);
        LinkAllCombinations_AddSourceRecord(linkAll, record);
        RecordReference_SetIdentity(record, 62);
        LinkAllCombinations_AddTargetRecord(linkAll, record);
        RecordReference_Destroy(&record);
        RecordLinkModifications_AddLinkAllCombinations(modifications, linkAll);

        auto link = HVX_HANDLE(LinkRecords, LinkRecords);
        auto source = HVX_HANDLE(NotatedTargetedSourceRecord, NotatedTargettedSourceRecord);
        auto target = HVX_HANDLE(NotatedTargetRecord, NotatedTargetRecord);
        record = NewRecord(41);
        NotatedTargetedSourceRecord_SetSourceRecord(source, record);
        RecordReference_SetIdentity(record, 42);
        NotatedTargetRecord_SetRecord(target, record);
        RecordReference_Destroy(&record);
        // The notes go on the target record, which is then added to the source, which is added to
        // the link change. The notes are written as dat:notes followed by dat:reverseNotes.
        NotatedTargetRecord_SetNotes(target, "forward note");
        NotatedTargetRecord_SetReverseNotes(target, "reverse note");
        NotatedTargetedSourceRecord_AddTargetRecord(source, target);
        LinkRecords_AddSourceRecord(link, source);
        RecordLinkModifications_AddLinkRecords(modifications, link);

        auto unlink = HVX_HANDLE(UnlinkRecords, UnlinkRecords);
        auto targeted = HVX_HANDLE(TargetedSourceRecord, TargettedSourceRecord);
        record = NewRecord(31);
        TargetedSourceRecord_SetSourceRecord(targeted, record);
        RecordReference_SetIdentity(record, 32);
        TargetedSourceRecord_AddTargetRecord(targeted, record);
        RecordReference_Destroy(&record);
        UnlinkRecords_AddSourceRecord(unlink, targeted);
        RecordLinkModifications_AddUnlinkRecords(modifications, unlink);

        auto unlinkAll = HVX_HANDLE(UnlinkAllRecords, UnlinkAllRecords);
        record = NewRecord(21);
        UnlinkAllRecords_AddSourceRecord(unlinkAll, record);
        RecordReference_Destroy(&record);
        RecordLinkModifications_AddUnlinkAllRecords(modifications, unlinkAll);

        ModifyRecordLinksRequest_SetRecordLinkModifications(request, modifications);
    }
    const std::string written = WrittenXml(*request.get());
    // The link group identity 44 is written inside dat:recordLinkGroup.
    EXPECT_TRUE(Holds(written, ">44</hbt:recordLinkGroupIdentity></dat:recordLinkGroup>")) << written;
    EXPECT_TRUE(Holds(written, "<dat:importErrorMode>LogAndContinueWherePossible</dat:importErrorMode>")) << written;
    EXPECT_TRUE(Holds(written, "<dat:recordLinkCheckMode>CheckForwardAndReverseLinks</dat:recordLinkCheckMode>"))
        << written;
    EXPECT_TRUE(Holds(written, "<dat:notes>forward note</dat:notes><dat:reverseNotes>reverse note</dat:reverseNotes>"))
        << written;
    // The four kinds in their written order, each with its records.
    size_t at = 0;
    // Each part is searched for from the position of the previous match, so every part must appear
    // at or after the one before it.
    for (const std::string& part : {std::string("<dat:unlinkAllRecords>"), Identity(21), std::string("<dat:unlinkRecords>"),
                                    Identity(31), Identity(32), std::string("<dat:linkRecords>"), Identity(41),
                                    Identity(42), std::string("<dat:linkAllCombinations>"), Identity(61),
                                    Identity(62)}) {
        const size_t found = written.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << ": " << written;
        at = found;
    }
}

TEST_F(CAPIDataImport, WriteOnlyListsAreClearedByTheirClearers)
{
    auto unlink = HVX_HANDLE(UnlinkRecords, UnlinkRecords);
    auto targeted = HVX_HANDLE(TargetedSourceRecord, TargettedSourceRecord);
    // The same source is added twice. The list gets two entries, and neither is the caller's
    // object.
    UnlinkRecords_AddSourceRecord(unlink, targeted);
    UnlinkRecords_AddSourceRecord(unlink, targeted);
    EXPECT_EQ(unlink->AccessSourceRecords().size(), 2u);
    EXPECT_NE(unlink->AccessSourceRecords()[0].Get(), targeted.get()) << "the change holds copies";
    // Clearing leaves an empty list, after which the handles remain the caller's to free.
    UnlinkRecords_ClearSourceRecords(unlink);
    EXPECT_TRUE(unlink->AccessSourceRecords().empty());

    auto link = HVX_HANDLE(LinkRecords, LinkRecords);
    auto notated = HVX_HANDLE(NotatedTargetedSourceRecord, NotatedTargettedSourceRecord);
    LinkRecords_AddSourceRecord(link, notated);
    EXPECT_EQ(link->AccessSourceRecords().size(), 1u);
    LinkRecords_ClearSourceRecords(link);
    EXPECT_TRUE(link->AccessSourceRecords().empty());

    // Each of the two lists of a link-all-combinations change clears alone.
    auto linkAll = HVX_HANDLE(LinkAllCombinations, LinkAllCombinations);
    auto record = HVX_HANDLE(RecordReference, RecordReference);
    // One reference is added once as a source and twice as a target.
    LinkAllCombinations_AddSourceRecord(linkAll, record);
    LinkAllCombinations_AddTargetRecord(linkAll, record);
    LinkAllCombinations_AddTargetRecord(linkAll, record);
    // Clearing the sources leaves both targets. Then one source is added again and the targets are
    // cleared, which leaves that one source.
    LinkAllCombinations_ClearSourceRecords(linkAll);
    EXPECT_EQ(LinkAllCombinations_GetNumberOfSourceRecords(linkAll), 0);
    EXPECT_EQ(linkAll->AccessTargetRecords().size(), 2u);
    LinkAllCombinations_AddSourceRecord(linkAll, record);
    LinkAllCombinations_ClearTargetRecords(linkAll);
    EXPECT_EQ(LinkAllCombinations_GetNumberOfSourceRecords(linkAll), 1);
    EXPECT_TRUE(linkAll->AccessTargetRecords().empty());
}

// ------------------------------------------------------------ answers

std::string NamedRecordXml(const std::string& shortName, const std::string& guid)
{
    // The full name is always the short name plus " (full)", which is what ExpectNamed checks.
    return "<shortName>" + shortName + "</shortName><fullName>" + shortName + " (full)</fullName>" +
           "<recordReference><recordGUID>" + guid + "</recordGUID></recordReference>";
}

// If the record has no reference, the ASSERT ends only this helper, and the calling test goes on.
void ExpectNamed(const NamedRecord& record, const std::string& shortName, const std::string& guid)
{
    EXPECT_EQ(record.GetShortName(), shortName);
    EXPECT_EQ(record.GetLongName(), shortName + " (full)");
    ASSERT_TRUE(record.GetRecordReference());
    EXPECT_EQ(record.GetRecordReference()->GetRecordGUID(), guid);
}

// Same as TakeString above: copies the text, frees it, and maps null to "<null>".
std::string Take(char* text)
{
    std::string copy = text ? text : "<null>";
    Char_Destroy(&text);
    return copy;
}

TEST_F(CAPIDataImport, ImportedRecordsAndPathLeavesReadThroughTheExports)
{
    // The fragment holds two imported records, parsed by the service layer.
    ParsedXml imported("<r><recordsImported><record>" + NamedRecordXml("Bar 12", "g-12") + "</record><record>" +
                       NamedRecordXml("Bar 13", "g-13") + "</record></recordsImported></r>");
    SmartPtr<SetRecordAttributesResponse> records = SetRecordAttributesResponse::CreateOne(imported.Root());
    ASSERT_TRUE(records);
    ASSERT_EQ(SetRecordAttributesResponse_GetNumberOfRecordsImported(records.Get()), 2);
    NamedRecord named;
    // Index 1 copies the second record into a NamedRecord owned by the caller.
    SetRecordAttributesResponse_GetRecordsImported(records.Get(), &named, 1);
    ExpectNamed(named, "Bar 13", "g-13");

    ParsedXml leaves("<r><pathLeaves><pathLeaf>" + NamedRecordXml("2024", "g-2024") + "</pathLeaf></pathLeaves></r>");
    SmartPtr<EnsureRecordFolderPathsResponse> paths = EnsureRecordFolderPathsResponse::CreateOne(leaves.Root());
    ASSERT_TRUE(paths);
    ASSERT_EQ(EnsureRecordFolderPathsResponse_GetNumberOfPathLeaves(paths.Get()), 1);
    auto leaf = HVX_HANDLE(PathLeaf, PathLeaf);
    // Index 0 copies the only path leaf; its names and reference are then read through the
    // PathLeaf exports.
    EnsureRecordFolderPathsResponse_GetPathLeave(paths.Get(), leaf, 0);
    EXPECT_EQ(Take(PathLeaf_GetShortName(leaf)), "2024");
    EXPECT_EQ(Take(PathLeaf_GetLongName(leaf)), "2024 (full)");
    auto reference = HVX_HANDLE(RecordReference, RecordReference);
    PathLeaf_GetRecordReference(leaf, reference);
    EXPECT_EQ(Take(RecordReference_GetRecordGUID(reference)), "g-2024");
}

TEST_F(CAPIDataImport, UploadAddressesReadThroughTheExports)
{
    ParsedXml answer(
        "<r><records><record><recordReference><recordGUID>g-7</recordGUID></recordReference><attributes>"
        "<attribute><AttributeName>Datasheet</AttributeName><AttributeIdentity>4</AttributeIdentity>"
        "<StandardAttributeName>datasheet</StandardAttributeName><URL>https://files.example.invalid/u/4</URL>"
        "</attribute><attribute><AttributeName>Micrograph</AttributeName><AttributeIdentity>9</AttributeIdentity>"
        "<URL>https://files.example.invalid/u/9</URL></attribute></attributes></record></records></r>");
    SmartPtr<GetUploadAddressesResponse> response = GetUploadAddressesResponse::CreateOne(answer.Root());
    ASSERT_TRUE(response);
    // The answer holds one record with two attribute addresses.
    ASSERT_EQ(GetUploadAddressesResponse_GetNumberOfRecordsWithAttributeAddresses(response.Get()), 1);
    auto record = HVX_HANDLE(RecordWithAttributeAddresses, RecordWithAttributeAddresses);
    GetUploadAddressesResponse_GetRecordsWithAttributeAddresses(response.Get(), record, 0);
    auto reference = HVX_HANDLE(RecordReference, RecordReference);
    RecordWithAttributeAddresses_GetRecordReference(record, reference);
    EXPECT_EQ(Take(RecordReference_GetRecordGUID(reference)), "g-7");
    ASSERT_EQ(RecordWithAttributeAddresses_GetNumberOfAttributeAddresses(record), 2);

    struct Expected {
        const char* name;
        const char* standardName;
        int id;
        const char* url;
    };
    // The second attribute has no StandardAttributeName element and reads back as an empty string.
    const Expected expected[] = {{"Datasheet", "datasheet", 4, "https://files.example.invalid/u/4"},
                                 {"Micrograph", "", 9, "https://files.example.invalid/u/9"}};
    for (int i = 0; i < 2; ++i) {
        auto address = HVX_HANDLE(AttributeAddress, AttributeAddress);
        RecordWithAttributeAddresses_GetAttributeAddress(record, address, i);
        EXPECT_EQ(Take(AttributeAddress_GetAttributeName(address)), expected[i].name);
        EXPECT_EQ(Take(AttributeAddress_GetAttributeStandardName(address)), expected[i].standardName);
        EXPECT_EQ(AttributeAddress_GetAttributeID(address), expected[i].id);
        EXPECT_EQ(Take(AttributeAddress_GetURL(address)), expected[i].url);
    }

    // Clearing through the export leaves no records in the response.
    GetUploadAddressesResponse_ClearRecordsWithAttributeAddresses(response.Get());
    EXPECT_EQ(GetUploadAddressesResponse_GetNumberOfRecordsWithAttributeAddresses(response.Get()), 0);
}

TEST_F(CAPIDataImport, LinkChangesReadThroughTheExports)
{
    // The linked list has one source with two targets. The unlinked list has one source with no
    // targets.
    ParsedXml answer("<r><linked><sourceRecord><record>" + NamedRecordXml("Bar 1", "g-1") +
                     "</record><targetRecords><targetRecord>" + NamedRecordXml("Sheet A", "g-a") +
                     "</targetRecord><targetRecord>" + NamedRecordXml("Sheet B", "g-b") +
                     "</targetRecord></targetRecords></sourceRecord></linked><unlinked><sourceRecord><record>" +
                     NamedRecordXml("Bar 2", "g-2") + "</record></sourceRecord></unlinked></r>");
    SmartPtr<ModifyRecordLinksResponse> response = ModifyRecordLinksResponse::CreateOne(answer.Root());
    ASSERT_TRUE(response);

    auto changes = HVX_HANDLE(RecordLinkChanges, RecordLinkChanges);
    ModifyRecordLinksResponse_GetRecordLinkChanges(response.Get(), changes);
    ASSERT_EQ(RecordLinkChanges_GetNumberOfLinked(changes), 1);
    ASSERT_EQ(RecordLinkChanges_GetNumberOfUnlinked(changes), 1);

    auto linked = HVX_HANDLE(NamedTargetedSourceRecord, NamedTargettedSourceRecord);
    RecordLinkChanges_GetLinked(changes, linked, 0);
    NamedRecord named;
    // The same NamedRecord is reused for every read below, and each getter overwrites it.
    NamedTargetedSourceRecord_GetRecord(linked, &named);
    ExpectNamed(named, "Bar 1", "g-1");
    ASSERT_EQ(NamedTargetedSourceRecord_GetNumberOfTargetRecords(linked), 2);
    // Index 1 selects the second target, Sheet B.
    NamedTargetedSourceRecord_GetTargetRecords(linked, &named, 1);
    ExpectNamed(named, "Sheet B", "g-b");

    auto unlinked = HVX_HANDLE(NamedTargetedSourceRecord, NamedTargettedSourceRecord);
    RecordLinkChanges_GetUnlinked(changes, unlinked, 0);
    NamedTargetedSourceRecord_GetRecord(unlinked, &named);
    ExpectNamed(named, "Bar 2", "g-2");
    EXPECT_EQ(NamedTargetedSourceRecord_GetNumberOfTargetRecords(unlinked), 0);
}

TEST_F(CAPIDataImport, AbsentMembersLeaveTheCallersObjectAlone)
{
    auto response = HVX_HANDLE(ModifyRecordLinksResponse, ModifyRecordLinksResponse);
    auto changes = HVX_HANDLE(RecordLinkChanges, RecordLinkChanges);
    // The caller's changes start with one linked entry, so it shows whether the getter touched
    // them.
    changes->AccessLinked().push_back(SmartPtr<NamedTargettedSourceRecord>(new NamedTargettedSourceRecord()));
    // A new response holds no changes, so the caller's single entry stays.
    ModifyRecordLinksResponse_GetRecordLinkChanges(response, changes);
    EXPECT_EQ(RecordLinkChanges_GetNumberOfLinked(changes), 1) << "a new response holds no changes";

    // The setter stores a copy: clearing the caller's list afterwards leaves the response with one
    // entry.
    ModifyRecordLinksResponse_SetRecordLinkChanges(response, changes);
    changes->AccessLinked().clear();
    auto copy = HVX_HANDLE(RecordLinkChanges, RecordLinkChanges);
    ModifyRecordLinksResponse_GetRecordLinkChanges(response, copy);
    EXPECT_EQ(RecordLinkChanges_GetNumberOfLinked(copy), 1) << "the response holds its own copy";

    auto target = HVX_HANDLE(NamedTargetedSourceRecord, NamedTargettedSourceRecord);
    NamedRecord named;
    // The target has no record, so the getter leaves named alone. The expectation shows that named
    // already held a reference from its construction.
    NamedTargetedSourceRecord_GetRecord(target, &named);  // no record: nothing to copy
    EXPECT_TRUE(named.GetRecordReference()) << "a NamedRecord keeps its own reference";
}

// Outcome getters of the four answers: nothing before a call stored an
// outcome, a copy after; where a setter exists it stores a copy.
TEST_F(CAPIDataImport, OutcomesReadAndSetThroughTheExports)
{
    struct Case {
        const char* what;
        // get copies the answer's outcome into the caller's object. set stores an outcome in the
        // answer, through an export or through the C++ setter.
        std::function<void(ServiceLayerResponse*)> get;
        std::function<void(const ServiceLayerResponse*)> set;
    };
    auto records = HVX_HANDLE(SetRecordAttributesResponse, SetRecordAttributesResponse);
    auto paths = HVX_HANDLE(EnsureRecordFolderPathsResponse, EnsureRecordFolderPathsResponse);
    auto uploads = HVX_HANDLE(GetUploadAddressesResponse, GetUploadAddressesResponse);
    auto links = HVX_HANDLE(ModifyRecordLinksResponse, ModifyRecordLinksResponse);
    // Stores a new outcome filled by assignment from the caller's one, through the C++ setter; two
    // of the cases use this instead of a setter export.
    auto shared = [](auto* response) {
        return [response](const ServiceLayerResponse* outcome) {
            SmartPtr<ServiceLayerResponse> stored(new ServiceLayerResponse());
            *stored = *outcome;
            response->SetServiceLayerResponse(stored);
        };
    };
    const Case cases[] = {
        {"SetRecordAttributes", [&](ServiceLayerResponse* out) { SetRecordAttributesResponse_GetServiceLayerResponse(records, out); },
         shared(records.get())},
        {"EnsureRecordFolderPaths",
         [&](ServiceLayerResponse* out) { EnsureRecordFolderPathsResponse_GetServiceLayerResponse(paths, out); },
         [&](const ServiceLayerResponse* outcome) { EnsureRecordFolderPathsResponse_SetServiceLayerResponse(paths, outcome); }},
        {"GetUploadAddresses",
         [&](ServiceLayerResponse* out) { GetUploadAddressesResponse_GetServiceLayerResponse(uploads, out); },
         shared(uploads.get())},
        {"ModifyRecordLinks",
         [&](ServiceLayerResponse* out) { ModifyRecordLinksResponse_GetServiceLayerResponse(links, out); },
         [&](const ServiceLayerResponse* outcome) { ModifyRecordLinksResponse_SetServiceLayerResponse(links, outcome); }},
    };
    for (const Case& c : cases) {
        // Code 404 marks out as not yet written.
        ServiceLayerResponse out("before", 404);
        c.get(&out);
        EXPECT_EQ(out.GetResponseCode(), 404) << c.what << ": nothing to copy before a call";
        {
            ServiceLayerResponse outcome("<answer/>", 200);
            c.set(&outcome);
        }
        c.get(&out);
        EXPECT_EQ(out.GetResponseCode(), 200) << c.what;
        EXPECT_EQ(out.GetResponseMessage(), "<answer/>") << c.what;
    }
}

}  // namespace
