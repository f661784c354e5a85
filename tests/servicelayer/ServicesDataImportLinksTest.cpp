// The ModifyRecordLinks messages: the four kinds of link instruction, their
// link points, the request's modes and the changes of the answer.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DataImportLinks.h"
#include "MessageTestSupport.h"
#include "ServicesTestRecords.h"

namespace {

// Record builds a reference to the record with the given identity in the "MatDB" database, using
// the shared test helpers. RecordXml returns that helper's XML for the same record, so expected
// strings are put together from it rather than typed out.
SmartPtr<RecordReference> Record(int identity) { return hvx::test::TestRecord("MatDB", identity); }
std::string RecordXml(int identity) { return hvx::test::TestRecordXml("MatDB", identity); }

// Builds a link target for identity that carries forward and reverse notes, filled in through
// Make's setup callback. The lambda captures the two pointers by value and uses them only while
// Make runs, so string literals are enough.
SmartPtr<NotatedTargetRecord> Notated(int identity, const char* notes, const char* reverseNotes)
{
    return Make<NotatedTargetRecord>([=](NotatedTargetRecord& t) {
        t.SetRecord(Record(identity));
        t.SetNotes(notes);
        t.SetReverseNotes(reverseNotes);
    });
}

// Each kind of instruction, written inside the modifications under "dat:" and its node name.
TEST(ServicesDataImportLinks, EveryModificationKind)
{
    // Each row gives a label, a writer that fills element e, and the exact XML that e must then
    // hold. The RecordXml pieces let each row show exactly where a record's own XML is placed.
    RunWriterTable({
        {"unlink all records: the source records only",
         [](XmlNode<char>* e) {
             RecordLinkModifications m;
             m.AddUnlinkAllRecords(Make<UnlinkAllRecords>([](UnlinkAllRecords& u) {
                 u.AddSourceRecord(Record(1));
                 // A null source sits between records 1 and 2. The expected XML has only two
                 // dat:sourceRecord elements, so the writer skips null list entries instead of
                 // writing an empty element for them.
                 u.AddSourceRecord(SmartPtr<RecordReference>());
                 u.AddSourceRecord(Record(2));
             }));
             m.CreateXMLNode(e);
         },
         "<e><dat:unlinkAllRecords><dat:sourceRecords><dat:sourceRecord>" + RecordXml(1) +
             "</dat:sourceRecord><dat:sourceRecord>" + RecordXml(2) +
             "</dat:sourceRecord></dat:sourceRecords></dat:unlinkAllRecords></e>"},
        {"unlink records: each source with its targets",
         [](XmlNode<char>* e) {
             RecordLinkModifications m;
             m.AddUnlinkRecords(Make<UnlinkRecords>([](UnlinkRecords& u) {
                 u.AddSourceRecord(Make<TargettedSourceRecord>([](TargettedSourceRecord& s) {
                     s.SetRecord(Record(1));
                     s.AddRecord(Record(3));
                     s.AddRecord(Record(4));
                 }));
             }));
             m.CreateXMLNode(e);
         },
         "<e><dat:unlinkRecords><dat:sourceRecords><dat:sourceRecord><dat:record>" + RecordXml(1) +
             "</dat:record><dat:targetRecords><dat:targetRecord>" + RecordXml(3) +
             "</dat:targetRecord><dat:targetRecord>" + RecordXml(4) +
             "</dat:targetRecord></dat:targetRecords></dat:sourceRecord></dat:sourceRecords></dat:unlinkRecords></e>"},
        {"link records: targets carry notes both ways",
         [](XmlNode<char>* e) {
             RecordLinkModifications m;
             m.AddLinkRecords(Make<LinkRecords>([](LinkRecords& l) {
                 l.AddSourceRecord(Make<NotatedTargettedSourceRecord>([](NotatedTargettedSourceRecord& s) {
                     s.SetRecord(Record(1));
                     s.AddRecord(Notated(5, "welded to", "welded from"));
                     // Record 6 has empty notes but still gets self-closing dat:notes and
                     // dat:reverseNotes elements. Both notes are written whether or not they hold
                     // any text.
                     s.AddRecord(Notated(6, "", ""));
                 }));
             }));
             m.CreateXMLNode(e);
         },
         "<e><dat:linkRecords><dat:sourceRecords><dat:sourceRecord><dat:record>" + RecordXml(1) +
             "</dat:record><dat:targetRecords><dat:targetRecord><dat:record>" + RecordXml(5) +
             "</dat:record><dat:notes>welded to</dat:notes><dat:reverseNotes>welded from</dat:reverseNotes>"
             "</dat:targetRecord><dat:targetRecord><dat:record>" +
             RecordXml(6) +
             "</dat:record><dat:notes/><dat:reverseNotes/></dat:targetRecord></dat:targetRecords>"
             "</dat:sourceRecord></dat:sourceRecords></dat:linkRecords></e>"},
        {"link all combinations: sources then targets",
         [](XmlNode<char>* e) {
             RecordLinkModifications m;
             m.AddLinkAllCombinations(Make<LinkAllCombinations>([](LinkAllCombinations& l) {
                 // The target is added before the source, yet the expected XML has
                 // dat:sourceRecords before dat:targetRecords. The writer sets the order of the
                 // two lists, not the order of the calls.
                 l.AddTargetRecord(Record(8));
                 l.AddSourceRecord(Record(7));
             }));
             m.CreateXMLNode(e);
         },
         "<e><dat:linkAllCombinations><dat:sourceRecords><dat:sourceRecord>" + RecordXml(7) +
             "</dat:sourceRecord></dat:sourceRecords><dat:targetRecords><dat:targetRecord>" + RecordXml(8) +
             "</dat:targetRecord></dat:targetRecords></dat:linkAllCombinations></e>"},
        {"empty instructions still write their element and containers",
         [](XmlNode<char>* e) {
             RecordLinkModifications m;
             // The empty UnlinkRecords and LinkAllCombinations still write their element and empty
             // list containers. The null LinkRecords added next writes nothing, not even its
             // element.
             m.AddUnlinkRecords(SmartPtr<UnlinkRecords>(new UnlinkRecords()));
             m.AddLinkAllCombinations(SmartPtr<LinkAllCombinations>(new LinkAllCombinations()));
             m.AddLinkRecords(SmartPtr<LinkRecords>());
             m.CreateXMLNode(e);
         },
         "<e><dat:unlinkRecords><dat:sourceRecords/></dat:unlinkRecords><dat:linkAllCombinations><dat:sourceRecords/>"
         "<dat:targetRecords/></dat:linkAllCombinations></e>"},
        {"link points without records write empty record elements",
         [](XmlNode<char>* e) {
             NotatedTargettedSourceRecord s;
             // Neither the source nor its one target has a record. Each writes a self-closing
             // dat:record instead of leaving the element out, and the target still writes both
             // empty notes.
             s.AddRecord(SmartPtr<NotatedTargetRecord>(new NotatedTargetRecord()));
             s.CreateXMLNode(e);
         },
         "<e><dat:record/><dat:targetRecords><dat:targetRecord><dat:record/><dat:notes/><dat:reverseNotes/>"
         "</dat:targetRecord></dat:targetRecords></e>"},
        {"a bare link point writes its record straight into the element",
         [](XmlNode<char>* e) {
             LinkPoint p;
             p.SetRecord(Record(9));
             p.CreateXMLNode(e);
             // A LinkPoint with no record writes nothing, so e holds only record 9's XML. Unlike
             // the notated target, a bare point puts its record directly into the element, with no
             // dat:record wrapper.
             LinkPoint().CreateXMLNode(e);
         },
         "<e>" + RecordXml(9) + "</e>"},
    });

    // These names have no "dat:" prefix. The writer adds the prefix when it writes the element.
    EXPECT_EQ(UnlinkAllRecords().GetNodeName(), "unlinkAllRecords");
    EXPECT_EQ(UnlinkRecords().GetNodeName(), "unlinkRecords");
    EXPECT_EQ(LinkRecords().GetNodeName(), "linkRecords");
    EXPECT_EQ(LinkAllCombinations().GetNodeName(), "linkAllCombinations");
}

TEST(ServicesDataImportLinks, KindsAreWrittenInTheirFixedOrder)
{
    // The kinds are added in the reverse of their written order. The output still comes out as
    // unlink-all, unlink, link, link-all-combinations. Within one kind, entries keep the order
    // they were added: the empty unlink-all comes before the one holding record 2.
    RecordLinkModifications m;
    m.AddLinkAllCombinations(SmartPtr<LinkAllCombinations>(new LinkAllCombinations()));
    m.AddLinkRecords(SmartPtr<LinkRecords>(new LinkRecords()));
    m.AddUnlinkRecords(SmartPtr<UnlinkRecords>(new UnlinkRecords()));
    m.AddUnlinkAllRecords(SmartPtr<UnlinkAllRecords>(new UnlinkAllRecords()));
    m.AddUnlinkAllRecords(Make<UnlinkAllRecords>([](UnlinkAllRecords& u) { u.AddSourceRecord(Record(2)); }));
    EXPECT_EQ(WrittenXml(m),
              "<e><dat:unlinkAllRecords><dat:sourceRecords/></dat:unlinkAllRecords><dat:unlinkAllRecords>"
              "<dat:sourceRecords><dat:sourceRecord>" +
                  RecordXml(2) +
                  "</dat:sourceRecord></dat:sourceRecords></dat:unlinkAllRecords><dat:unlinkRecords>"
                  "<dat:sourceRecords/></dat:unlinkRecords><dat:linkRecords><dat:sourceRecords/></dat:linkRecords>"
                  "<dat:linkAllCombinations><dat:sourceRecords/><dat:targetRecords/></dat:linkAllCombinations></e>");

    // Assignment copies the lists but not the objects in them. The copy writes the same XML, holds
    // both unlink-all entries, and its first LinkRecords is the very pointer the original holds.
    RecordLinkModifications copy;
    copy = m;
    EXPECT_EQ(WrittenXml(copy), WrittenXml(m));
    EXPECT_EQ(copy.AccessUnlinkAllRecords().size(), 2u);
    EXPECT_TRUE(copy.AccessLinkRecords()[0] == m.AccessLinkRecords()[0]);
}

// Turns a setup callback into a writer for RunWriterTable. Each run builds a new default request,
// applies setUp to it, then writes it into e. No state is carried from one row to the next.
std::function<void(XmlNode<char>*)> Request(std::function<void(ModifyRecordLinksRequest&)> setUp)
{
    return [setUp](XmlNode<char>* e) {
        ModifyRecordLinksRequest request;
        setUp(request);
        request.CreateXMLNode(e);
    };
}

TEST(ServicesDataImportLinks, RequestWriter)
{
    // A request that was never changed still writes all four children in a fixed order: group,
    // error mode, check mode, modifications. The group and the modifications are written as empty
    // elements.
    RunWriterTable({
        {"a new request: four children, both modes at their start values",
         Request([](ModifyRecordLinksRequest&) {}),
         "<e><dat:recordLinkGroup/><dat:importErrorMode>FaultAndRollbackOnAnyError</dat:importErrorMode>"
         "<dat:recordLinkCheckMode>CheckOnlyForwardLinks</dat:recordLinkCheckMode><dat:recordLinkModifications/></e>"},
        {"group, modes and modifications",
         Request([](ModifyRecordLinksRequest& r) {
             // The group reference writes its DB key and identity under the "hbt:" prefix. The
             // group type becomes an attribute on the identity element, not an element of its own.
             r.SetRecordLinkGroupReference(Make<RecordLinkGroupReference>([](RecordLinkGroupReference& g) {
                 g.SetDBKey("MatDB");
                 g.SetRecordLinkGroupIdentity(12);
                 g.SetRecordLinkGroupType("static");
             }));
             r.SetImportErrorMode("LogAndContinueWherePossible");
             r.SetRecordLinkCheckMode("CheckForwardAndReverseLinks");
             // The modifications are built as a separate object and handed to the request through
             // SetRecordLinkModifications. Their XML lands inside dat:recordLinkModifications.
             SmartPtr<RecordLinkModifications> m(new RecordLinkModifications());
             m->AddUnlinkAllRecords(Make<UnlinkAllRecords>([](UnlinkAllRecords& u) { u.AddSourceRecord(Record(1)); }));
             r.SetRecordLinkModifications(m);
         }),
         "<e><dat:recordLinkGroup><hbt:dbKey>MatDB</hbt:dbKey><hbt:recordLinkGroupIdentity "
         "hbt:recordLinkGroupType=\"static\">12</hbt:recordLinkGroupIdentity></dat:recordLinkGroup>"
         "<dat:importErrorMode>LogAndContinueWherePossible</dat:importErrorMode>"
             "<dat:recordLinkCheckMode>CheckForwardAndReverseLinks</dat:recordLinkCheckMode>"
             "<dat:recordLinkModifications><dat:unlinkAllRecords><dat:sourceRecords><dat:sourceRecord>" +
             RecordXml(1) +
             "</dat:sourceRecord></dat:sourceRecords></dat:unlinkAllRecords></dat:recordLinkModifications></e>"},
    });
}

TEST(ServicesDataImportLinks, ModesAreTexts)
{
    using C = RecordLinkCheckModes;
    struct Case {
        const char* text;
        C::eRecordLinkCheckMode mode;
    };
    // FromString only accepts the exact spelling. The all-lower-case text and the empty text both
    // fall back to CheckOnlyForwardLinks, not to an error.
    for (const Case& c : {Case{"CheckForwardAndReverseLinks", C::CheckForwardAndReverseLinks},
                          Case{"CheckOnlyForwardLinks", C::CheckOnlyForwardLinks},
                          Case{"checkforwardandreverselinks", C::CheckOnlyForwardLinks},
                          Case{"", C::CheckOnlyForwardLinks}})
        EXPECT_EQ(C::RecordLinkCheckMode_FromString(c.text), c.mode) << c.text;
    // Value 5 is outside the enum, and ToString writes it as the default CheckOnlyForwardLinks
    // instead of as empty text.
    EXPECT_EQ(C::RecordLinkCheckMode_ToString(static_cast<C::eRecordLinkCheckMode>(5)), "CheckOnlyForwardLinks");

    ModifyRecordLinksRequest request;
    EXPECT_EQ(request.GetImportErrorMode(), "FaultAndRollbackOnAnyError");
    EXPECT_EQ(request.GetRecordLinkCheckMode(), "CheckOnlyForwardLinks");
    request.SetRecordLinkCheckMode("CheckForwardAndReverseLinks");
    request.SetImportErrorMode("LogAndContinueWherePossible");
    // Assignment carries both mode texts over to the copy.
    ModifyRecordLinksRequest copy;
    copy = request;
    EXPECT_EQ(copy.GetRecordLinkCheckMode(), "CheckForwardAndReverseLinks");
    EXPECT_EQ(copy.GetImportErrorMode(), "LogAndContinueWherePossible");
    // The setters keep only exact spellings. A wrong case does not leave the old value in place;
    // it resets each mode to its default. These two calls therefore read back
    // FaultAndRollbackOnAnyError and CheckOnlyForwardLinks, even though the request held the other
    // two modes just before.
    request.SetRecordLinkCheckMode("CHECKFORWARDANDREVERSELINKS");
    request.SetImportErrorMode("logAndContinueWherePossible");
    EXPECT_EQ(request.GetRecordLinkCheckMode(), "CheckOnlyForwardLinks");
    EXPECT_EQ(request.GetImportErrorMode(), "FaultAndRollbackOnAnyError");
}

TEST(ServicesDataImportLinks, CopiesShareRecordsAndLists)
{
    // Assignment shares the record pointer and copies both notes. The joined text "nr" checks that
    // the notes come first and the reverse notes second.
    NotatedTargetRecord target;
    target.SetRecord(Record(3));
    target.SetNotes("n");
    target.SetReverseNotes("r");
    NotatedTargetRecord targetCopy;
    targetCopy = target;
    EXPECT_TRUE(targetCopy.GetRecord() == target.GetRecord());
    EXPECT_EQ(targetCopy.GetNotes() + targetCopy.GetReverseNotes(), "nr");

    LinkAllCombinations all;
    all.AddSourceRecord(Record(1));
    all.AddTargetRecord(Record(2));
    LinkAllCombinations allCopy;
    allCopy = all;
    // After assignment the copy holds the same source and target lists, so both objects write the
    // same XML.
    EXPECT_EQ(WrittenXml(allCopy), WrittenXml(all));

    UnlinkRecords unlink;
    // The source holds no record. After assignment the copy's first source is the same object as
    // the original's, not a new copy of it.
    unlink.AddSourceRecord(SmartPtr<TargettedSourceRecord>(new TargettedSourceRecord()));
    UnlinkRecords unlinkCopy;
    unlinkCopy = unlink;
    EXPECT_TRUE(unlinkCopy.AccessSourceRecords()[0] == unlink.AccessSourceRecords()[0]);
}

// Linked and unlinked sources, each as "source:target,target".
std::string Changes(const XmlNode<char>* node)
{
    // Reads the whole response from node, then prints its linked and unlinked lists one after the
    // other.
    SmartPtr<ModifyRecordLinksResponse> response = ModifyRecordLinksResponse::CreateOne(node);
    SmartPtr<RecordLinkChanges> changes = response->GetRecordLinkChanges();
    // This branch only runs when the response holds no change object. No reader row reaches it:
    // even "<r/>" yields an empty change set.
    if (!changes)
        return "no changes";
    auto list = [](std::vector<SmartPtr<NamedTargettedSourceRecord>>& sources) {
        std::string text;
        for (const SmartPtr<NamedTargettedSourceRecord>& source : sources) {
            // A source with no record prints "null". Each target prints its short name, "#", its
            // identity and a comma, and each source ends with ";". For example, a target named
            // Bolt M12 with identity 2001 gives "Bolt M12#2001,".
            text += source->GetRecord() ? source->GetRecord()->GetShortName() : "null";
            text += ":";
            // GetRecordReference is used without a null check. The empty targetRecord row expects
            // "#0,", so a target read from an empty element has an empty name and a reference
            // whose identity is 0.
            for (const SmartPtr<NamedRecord>& target : source->AccessTargetRecords())
                text += target->GetShortName() + "#" + std::to_string(target->GetRecordReference()->GetIdentity()) +
                        ",";
            text += ";";
        }
        return text;
    };
    return "linked " + list(changes->AccessLinked()) + "unlinked " + list(changes->AccessUnlinked());
}

TEST(ServicesDataImportLinks, ResponseReader)
{
    // Row one: an empty targetRecord reads as a target with no name and identity 0, and an empty
    // unlinked sourceRecord reads as a source without a record. Row three: a sourceRecord outside
    // linked and the capitalised Unlinked are ignored, so names are matched case by case. Row
    // four: prefixes are ignored, but a targetRecord not inside targetRecords is not collected.
    RunReaderTable({
        {"<r><linked><sourceRecord><record><shortName>S235</shortName></record><targetRecords><targetRecord>"
         "<shortName>Bolt M12</shortName><recordReference><identity><recordHistoryIdentity>2001"
         "</recordHistoryIdentity></identity></recordReference></targetRecord><targetRecord/></targetRecords>"
         "</sourceRecord></linked><unlinked><sourceRecord><record><shortName>S355</shortName></record>"
         "</sourceRecord><sourceRecord/></unlinked></r>",
         Changes, "linked S235:Bolt M12#2001,#0,;unlinked S355:;null:;"},
        {"<r/>", Changes, "linked unlinked "},
        {"<r><sourceRecord/><linked/><Unlinked><sourceRecord/></Unlinked></r>", Changes, "linked unlinked "},
        {"<r><x:linked><y:sourceRecord><y:targetRecord><shortName>loose</shortName></y:targetRecord>"
         "</y:sourceRecord></x:linked></r>",
         Changes, "linked null:;unlinked "},
    });
    // A recordHistoryIdentity that is not a number makes reading fail with
    // ReadError::InvalidArgument, rather than being read as 0.
    RunReadErrorTable({
        {"<r><linked><sourceRecord><record><recordReference><identity><recordHistoryIdentity>x"
         "</recordHistoryIdentity></identity></recordReference></record></sourceRecord></linked></r>",
         [](const XmlNode<char>* n) { Changes(n); }, ReadError::InvalidArgument},
    });
    // Given a null node, each CreateOne returns a null pointer instead of failing.
    EXPECT_FALSE(ModifyRecordLinksResponse::CreateOne(nullptr));
    EXPECT_FALSE(RecordLinkChanges::CreateOne(nullptr));
    EXPECT_FALSE(NamedTargettedSourceRecord::CreateOne(nullptr));

    // A default response holds neither a change set nor a service-layer response.
    ModifyRecordLinksResponse fresh;
    EXPECT_FALSE(fresh.GetRecordLinkChanges());
    EXPECT_FALSE(fresh.GetServiceLayerResponse());
    NamedTargettedSourceRecord source;
    source.AddTargetRecords(SmartPtr<NamedRecord>(new NamedRecord()));
    source.SetRecord(SmartPtr<NamedRecord>(new NamedRecord()));
    // Assignment shares the source record pointer and copies the one-entry target list.
    NamedTargettedSourceRecord sourceCopy;
    sourceCopy = source;
    EXPECT_TRUE(sourceCopy.GetRecord() == source.GetRecord());
    EXPECT_EQ(sourceCopy.AccessTargetRecords().size(), 1u);
}

}  // namespace
