/*
 * Serialises the ModifyRecordLinks request into XML and reads its answer back. Link points write a
 * record identity, some wrapped with target lists or notes; four instruction kinds build on them,
 * and RecordLinkModifications writes every instruction under an element named "dat:" plus its
 * GetNodeName, in a fixed order of kinds. ModifyRecordLinksRequest writes the group reference, the
 * two modes as text and the instruction set, all with "dat:"-prefixed names through MessageWriter.
 * The answer side goes the other way: MessageReader fills NamedTargettedSourceRecord and
 * RecordLinkChanges from unprefixed element names, and the response constructor reads the changes
 * from its own element.
 */
#include "DataImportLinks.h"

#include "hvxMessage.h"

namespace {

// Both mode conversions compare against these two texts, so the spelling written and the spelling
// accepted stay the same.
const char kCheckForwardAndReverse[] = "CheckForwardAndReverseLinks";
const char kCheckOnlyForward[] = "CheckOnlyForwardLinks";

// One element "dat:<node name>" per instruction, straight under the element.
template <class T>
void WriteModifications(const MessageWriter& w, const std::vector<SmartPtr<T>>& modifications)
{
    // Null entries are skipped rather than written as empty elements. For a LinkRecords entry the
    // name becomes "dat:linkRecords"; the child is created first and the instruction then fills
    // that child, so each instruction's content sits inside its own element.
    for (const SmartPtr<T>& modification : modifications) {
        if (!modification)
            continue;
        const std::string name = "dat:" + modification->GetNodeName();
        MessageWriter item = w.Child(name.c_str());
        modification->CreateXMLNode(item.Element());
    }
}

}  // namespace

// ---------------------------------------------------------------- RecordLinkCheckModes

std::string RecordLinkCheckModes::RecordLinkCheckMode_ToString(const eRecordLinkCheckMode& mode)
{
    // Only an exact match with CheckForwardAndReverseLinks gives the two-way text; any other
    // value, including an int outside 0 and 1 cast into the enum, yields "CheckOnlyForwardLinks".
    return mode == CheckForwardAndReverseLinks ? kCheckForwardAndReverse : kCheckOnlyForward;
}

RecordLinkCheckModes::eRecordLinkCheckMode RecordLinkCheckModes::RecordLinkCheckMode_FromString(const std::string& text)
{
    // Plain string equality: "checkforwardandreverselinks" in lower case, or the right text with a
    // trailing space, falls back to CheckOnlyForwardLinks.
    return text == kCheckForwardAndReverse ? CheckForwardAndReverseLinks : CheckOnlyForwardLinks;
}

// ---------------------------------------------------------------- LinkPoint

LinkPoint::LinkPoint() = default;
LinkPoint::~LinkPoint() = default;

// Copies only the record; each subclass's operator= calls this first and then copies its own
// fields, since m_record is private to this class.
LinkPoint& LinkPoint::operator=(const LinkPoint& other)
{
    m_record = other.m_record;
    return *this;
}

void LinkPoint::CreateXMLNode(XmlNode<char>* element) const
{
    // Without a record nothing is written into the element. The identity goes straight into the
    // given element rather than a child, so the caller chooses the wrapping name.
    if (m_record)
        m_record->CreateXMLNode(element);
}

SmartPtr<RecordReference> LinkPoint::GetRecord() const { return m_record; }
void LinkPoint::SetRecord(const SmartPtr<RecordReference>& record) { m_record = record; }

// ---------------------------------------------------------------- TargettedSourceRecord

TargettedSourceRecord::TargettedSourceRecord() = default;
TargettedSourceRecord::~TargettedSourceRecord() = default;

TargettedSourceRecord& TargettedSourceRecord::operator=(const TargettedSourceRecord& other)
{
    LinkPoint::operator=(other);
    m_records = other.m_records;
    return *this;
}

void TargettedSourceRecord::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // The source identity goes into a dat:record child through the base writer, then the targets
    // into a list named dat:targetRecords with one dat:targetRecord item per entry.
    LinkPoint::CreateXMLNode(w.Child("dat:record").Element());
    w.List("dat:targetRecords", "dat:targetRecord", m_records);
}

std::vector<SmartPtr<RecordReference>>& TargettedSourceRecord::AccessRecords() { return m_records; }
void TargettedSourceRecord::AddRecord(const SmartPtr<RecordReference>& record) { m_records.push_back(record); }

// ---------------------------------------------------------------- NotatedTargetRecord

NotatedTargetRecord::NotatedTargetRecord() = default;
NotatedTargetRecord::~NotatedTargetRecord() = default;

NotatedTargetRecord& NotatedTargetRecord::operator=(const NotatedTargetRecord& other)
{
    LinkPoint::operator=(other);
    m_notes = other.m_notes;
    m_reverseNotes = other.m_reverseNotes;
    return *this;
}

void NotatedTargetRecord::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    LinkPoint::CreateXMLNode(w.Child("dat:record").Element());
    // The record comes first, then the notes for the forward and the reverse direction as two text
    // elements; Text returns the writer, which lets the two calls chain.
    w.Text("dat:notes", m_notes).Text("dat:reverseNotes", m_reverseNotes);
}

std::string NotatedTargetRecord::GetNotes() const { return m_notes; }
void NotatedTargetRecord::SetNotes(const std::string& notes) { m_notes = notes; }
std::string NotatedTargetRecord::GetReverseNotes() const { return m_reverseNotes; }
void NotatedTargetRecord::SetReverseNotes(const std::string& reverseNotes) { m_reverseNotes = reverseNotes; }

// ---------------------------------------------------------------- NotatedTargettedSourceRecord

NotatedTargettedSourceRecord::NotatedTargettedSourceRecord() = default;
NotatedTargettedSourceRecord::~NotatedTargettedSourceRecord() = default;

NotatedTargettedSourceRecord& NotatedTargettedSourceRecord::operator=(const NotatedTargettedSourceRecord& other)
{
    LinkPoint::operator=(other);
    m_records = other.m_records;
    return *this;
}

void NotatedTargettedSourceRecord::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    LinkPoint::CreateXMLNode(w.Child("dat:record").Element());
    // Same shape as TargettedSourceRecord, but each list item is a NotatedTargetRecord, so every
    // target carries its own dat:record, dat:notes and dat:reverseNotes inside its
    // dat:targetRecord.
    w.List("dat:targetRecords", "dat:targetRecord", m_records);
}

std::vector<SmartPtr<NotatedTargetRecord>>& NotatedTargettedSourceRecord::AccessRecords() { return m_records; }
void NotatedTargettedSourceRecord::AddRecord(const SmartPtr<NotatedTargetRecord>& record)
{
    m_records.push_back(record);
}

// ---------------------------------------------------------------- RecordLinkModification

RecordLinkModification::RecordLinkModification() = default;
RecordLinkModification::~RecordLinkModification() = default;

// ---------------------------------------------------------------- RecordLinkModificationWithSimpleSourceRecords

RecordLinkModificationWithSimpleSourceRecords::RecordLinkModificationWithSimpleSourceRecords() = default;
RecordLinkModificationWithSimpleSourceRecords::~RecordLinkModificationWithSimpleSourceRecords() = default;

RecordLinkModificationWithSimpleSourceRecords& RecordLinkModificationWithSimpleSourceRecords::operator=(
    const RecordLinkModificationWithSimpleSourceRecords& other)
{
    // Copies only the shared source list; UnlinkAllRecords and LinkAllCombinations call this
    // before copying anything of their own.
    m_sourceRecords = other.m_sourceRecords;
    return *this;
}

void RecordLinkModificationWithSimpleSourceRecords::CreateXMLNode(XmlNode<char>* element) const
{
    // Writes only the source list; the element named after the instruction itself is made by
    // WriteModifications, not here.
    MessageWriter(element).List("dat:sourceRecords", "dat:sourceRecord", m_sourceRecords);
}

std::vector<SmartPtr<RecordReference>>& RecordLinkModificationWithSimpleSourceRecords::AccessSourceRecords()
{
    return m_sourceRecords;
}
void RecordLinkModificationWithSimpleSourceRecords::AddSourceRecord(SmartPtr<RecordReference> sourceRecord)
{
    m_sourceRecords.push_back(sourceRecord);
}

// ---------------------------------------------------------------- UnlinkAllRecords

UnlinkAllRecords::UnlinkAllRecords() = default;
UnlinkAllRecords::~UnlinkAllRecords() = default;

UnlinkAllRecords& UnlinkAllRecords::operator=(const UnlinkAllRecords& other)
{
    RecordLinkModificationWithSimpleSourceRecords::operator=(other);
    return *this;
}

void UnlinkAllRecords::CreateXMLNode(XmlNode<char>* element) const
{
    // An unlink-all instruction carries nothing beyond its sources, so it writes exactly what its
    // base writes.
    RecordLinkModificationWithSimpleSourceRecords::CreateXMLNode(element);
}

// Unprefixed; WriteModifications adds "dat:" when it makes the element.
std::string UnlinkAllRecords::GetNodeName() const { return "unlinkAllRecords"; }

// ---------------------------------------------------------------- LinkAllCombinations

LinkAllCombinations::LinkAllCombinations() = default;
LinkAllCombinations::~LinkAllCombinations() = default;

LinkAllCombinations& LinkAllCombinations::operator=(const LinkAllCombinations& other)
{
    RecordLinkModificationWithSimpleSourceRecords::operator=(other);
    m_targetRecords = other.m_targetRecords;
    return *this;
}

void LinkAllCombinations::CreateXMLNode(XmlNode<char>* element) const
{
    // Sources are written first and the targets after them into the same element, through a second
    // writer on that element; for two sources and three targets this gives two dat:sourceRecord
    // items followed by three dat:targetRecord items.
    RecordLinkModificationWithSimpleSourceRecords::CreateXMLNode(element);
    MessageWriter(element).List("dat:targetRecords", "dat:targetRecord", m_targetRecords);
}

std::string LinkAllCombinations::GetNodeName() const { return "linkAllCombinations"; }

std::vector<SmartPtr<RecordReference>>& LinkAllCombinations::AccessTargetRecords() { return m_targetRecords; }
void LinkAllCombinations::AddTargetRecord(SmartPtr<RecordReference> targetRecord)
{
    m_targetRecords.push_back(targetRecord);
}

// ---------------------------------------------------------------- LinkRecords

LinkRecords::LinkRecords() = default;
LinkRecords::~LinkRecords() = default;

LinkRecords& LinkRecords::operator=(const LinkRecords& other)
{
    // LinkRecords derives straight from RecordLinkModification, which has no fields, so copying
    // its own list is the whole assignment.
    m_sourceRecords = other.m_sourceRecords;
    return *this;
}

void LinkRecords::CreateXMLNode(XmlNode<char>* element) const
{
    // Same element names as the simple source list, but each dat:sourceRecord holds a
    // NotatedTargettedSourceRecord with its record and notated targets.
    MessageWriter(element).List("dat:sourceRecords", "dat:sourceRecord", m_sourceRecords);
}

std::string LinkRecords::GetNodeName() const { return "linkRecords"; }

std::vector<SmartPtr<NotatedTargettedSourceRecord>>& LinkRecords::AccessSourceRecords() { return m_sourceRecords; }
void LinkRecords::AddSourceRecord(SmartPtr<NotatedTargettedSourceRecord> sourceRecord)
{
    m_sourceRecords.push_back(sourceRecord);
}

// ---------------------------------------------------------------- UnlinkRecords

UnlinkRecords::UnlinkRecords() = default;
UnlinkRecords::~UnlinkRecords() = default;

UnlinkRecords& UnlinkRecords::operator=(const UnlinkRecords& other)
{
    m_sourceRecords = other.m_sourceRecords;
    return *this;
}

void UnlinkRecords::CreateXMLNode(XmlNode<char>* element) const
{
    // Each dat:sourceRecord holds a TargettedSourceRecord: the source in dat:record and the
    // targets to unlink in dat:targetRecords.
    MessageWriter(element).List("dat:sourceRecords", "dat:sourceRecord", m_sourceRecords);
}

std::string UnlinkRecords::GetNodeName() const { return "unlinkRecords"; }

std::vector<SmartPtr<TargettedSourceRecord>>& UnlinkRecords::AccessSourceRecords() { return m_sourceRecords; }
void UnlinkRecords::AddSourceRecord(SmartPtr<TargettedSourceRecord> sourceRecord)
{
    m_sourceRecords.push_back(sourceRecord);
}

// ---------------------------------------------------------------- RecordLinkModifications

RecordLinkModifications::RecordLinkModifications() = default;
RecordLinkModifications::~RecordLinkModifications() = default;

RecordLinkModifications& RecordLinkModifications::operator=(const RecordLinkModifications& other)
{
    m_unlinkAllRecords = other.m_unlinkAllRecords;
    m_unlinkRecords = other.m_unlinkRecords;
    m_linkRecords = other.m_linkRecords;
    m_linkAllCombinations = other.m_linkAllCombinations;
    return *this;
}

void RecordLinkModifications::CreateXMLNode(XmlNode<char>* element) const
{
    MessageWriter w(element);
    // When the writer made from the element tests false, the call ends before any list is touched
    // and nothing is written.
    if (!w)
        return;
    // This order, not the order of the Add calls, fixes the XML order: a set built with
    // AddLinkRecords and then AddUnlinkAllRecords still writes dat:unlinkAllRecords before
    // dat:linkRecords. Within one kind the Add order is kept.
    WriteModifications(w, m_unlinkAllRecords);
    WriteModifications(w, m_unlinkRecords);
    WriteModifications(w, m_linkRecords);
    WriteModifications(w, m_linkAllCombinations);
}

std::vector<SmartPtr<UnlinkAllRecords>>& RecordLinkModifications::AccessUnlinkAllRecords()
{
    return m_unlinkAllRecords;
}
std::vector<SmartPtr<UnlinkRecords>>& RecordLinkModifications::AccessUnlinkRecords() { return m_unlinkRecords; }
std::vector<SmartPtr<LinkRecords>>& RecordLinkModifications::AccessLinkRecords() { return m_linkRecords; }
std::vector<SmartPtr<LinkAllCombinations>>& RecordLinkModifications::AccessLinkAllCombinations()
{
    return m_linkAllCombinations;
}
void RecordLinkModifications::AddUnlinkAllRecords(const SmartPtr<UnlinkAllRecords>& modification)
{
    m_unlinkAllRecords.push_back(modification);
}
void RecordLinkModifications::AddUnlinkRecords(const SmartPtr<UnlinkRecords>& modification)
{
    m_unlinkRecords.push_back(modification);
}
void RecordLinkModifications::AddLinkRecords(const SmartPtr<LinkRecords>& modification)
{
    m_linkRecords.push_back(modification);
}
void RecordLinkModifications::AddLinkAllCombinations(const SmartPtr<LinkAllCombinations>& modification)
{
    m_linkAllCombinations.push_back(modification);
}

// ---------------------------------------------------------------- ModifyRecordLinksRequest

ModifyRecordLinksRequest::ModifyRecordLinksRequest() = default;
ModifyRecordLinksRequest::~ModifyRecordLinksRequest() = default;

ModifyRecordLinksRequest& ModifyRecordLinksRequest::operator=(const ModifyRecordLinksRequest& other)
{
    m_recordLinkGroup = other.m_recordLinkGroup;
    m_importErrorMode = other.m_importErrorMode;
    m_recordLinkCheckMode = other.m_recordLinkCheckMode;
    m_recordLinkModifications = other.m_recordLinkModifications;
    return *this;
}

void ModifyRecordLinksRequest::CreateXMLNode(XmlNode<char>* element) const
{
    // Elements go out as group reference, import error mode, link check mode and then the
    // instruction set. Both modes are written as text through their ToString functions, so the
    // written form is the enum's spelling whatever text was set.
    MessageWriter(element)
        .ObjectAlways("dat:recordLinkGroup", m_recordLinkGroup)
        .Enum("dat:importErrorMode", m_importErrorMode, ImportErrorModes::ImportErrorMode_ToString)
        .Enum("dat:recordLinkCheckMode", m_recordLinkCheckMode, RecordLinkCheckModes::RecordLinkCheckMode_ToString)
        .ObjectAlways("dat:recordLinkModifications", m_recordLinkModifications);
}

SmartPtr<RecordLinkGroupReference> ModifyRecordLinksRequest::GetRecordLinkGroupReference() const
{
    return m_recordLinkGroup;
}
void ModifyRecordLinksRequest::SetRecordLinkGroupReference(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup)
{
    m_recordLinkGroup = recordLinkGroup;
}
std::string ModifyRecordLinksRequest::GetImportErrorMode() const
{
    // Converts the stored enum back to text on each call; the string given to the setter is not
    // kept.
    return ImportErrorModes::ImportErrorMode_ToString(m_importErrorMode);
}
void ModifyRecordLinksRequest::SetImportErrorMode(const std::string& mode)
{
    // Unrecognised text does not fail here; ImportErrorMode_FromString folds it into one of the
    // two enum values.
    m_importErrorMode = ImportErrorModes::ImportErrorMode_FromString(mode);
}
std::string ModifyRecordLinksRequest::GetRecordLinkCheckMode() const
{
    return RecordLinkCheckModes::RecordLinkCheckMode_ToString(m_recordLinkCheckMode);
}
void ModifyRecordLinksRequest::SetRecordLinkCheckMode(const std::string& mode)
{
    // Only "CheckForwardAndReverseLinks" selects the two-way check; any other text, an empty one
    // included, sets the one-way mode.
    m_recordLinkCheckMode = RecordLinkCheckModes::RecordLinkCheckMode_FromString(mode);
}
SmartPtr<RecordLinkModifications> ModifyRecordLinksRequest::GetRecordLinkModifications() const
{
    return m_recordLinkModifications;
}
void ModifyRecordLinksRequest::SetRecordLinkModifications(const SmartPtr<RecordLinkModifications>& modifications)
{
    m_recordLinkModifications = modifications;
}

// ---------------------------------------------------------------- NamedTargettedSourceRecord

NamedTargettedSourceRecord::NamedTargettedSourceRecord() = default;

NamedTargettedSourceRecord::NamedTargettedSourceRecord(const XmlNode<char>* node)
{
    // Reading uses names without the "dat:" prefix that the writers add. The source comes from the
    // record child, and each targetRecord item under targetRecords becomes one NamedRecord.
    MessageReader(node).Object("record", &m_record).List("targetRecords", "targetRecord", &m_targetRecords);
}

NamedTargettedSourceRecord::~NamedTargettedSourceRecord() = default;

SmartPtr<NamedTargettedSourceRecord> NamedTargettedSourceRecord::CreateOne(const XmlNode<char>* node)
{
    // MessageFactory is a friend and can reach the private node constructor; this is the public
    // way to build one from an answer element.
    return MessageFactory::CreateOne<NamedTargettedSourceRecord>(node);
}

NamedTargettedSourceRecord& NamedTargettedSourceRecord::operator=(const NamedTargettedSourceRecord& other)
{
    m_record = other.m_record;
    m_targetRecords = other.m_targetRecords;
    return *this;
}

SmartPtr<NamedRecord> NamedTargettedSourceRecord::GetRecord() const { return m_record; }
void NamedTargettedSourceRecord::SetRecord(const SmartPtr<NamedRecord>& record) { m_record = record; }
std::vector<SmartPtr<NamedRecord>>& NamedTargettedSourceRecord::AccessTargetRecords() { return m_targetRecords; }
void NamedTargettedSourceRecord::AddTargetRecords(const SmartPtr<NamedRecord>& targetRecord)
{
    m_targetRecords.push_back(targetRecord);
}

// ---------------------------------------------------------------- RecordLinkChanges

RecordLinkChanges::RecordLinkChanges() = default;

RecordLinkChanges::RecordLinkChanges(const XmlNode<char>* node)
{
    // Both lists use sourceRecord as the item name; each item holds one source and the targets
    // whose links with it were made (under linked) or removed (under unlinked).
    MessageReader(node).List("linked", "sourceRecord", &m_linked).List("unlinked", "sourceRecord", &m_unlinked);
}

RecordLinkChanges::~RecordLinkChanges() = default;

SmartPtr<RecordLinkChanges> RecordLinkChanges::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<RecordLinkChanges>(node);
}

RecordLinkChanges& RecordLinkChanges::operator=(const RecordLinkChanges& other)
{
    m_linked = other.m_linked;
    m_unlinked = other.m_unlinked;
    return *this;
}

std::vector<SmartPtr<NamedTargettedSourceRecord>>& RecordLinkChanges::AccessLinked() { return m_linked; }
std::vector<SmartPtr<NamedTargettedSourceRecord>>& RecordLinkChanges::AccessUnlinked() { return m_unlinked; }

// ---------------------------------------------------------------- ModifyRecordLinksResponse

ModifyRecordLinksResponse::ModifyRecordLinksResponse() = default;

// The changes sit straight in the answer element.
ModifyRecordLinksResponse::ModifyRecordLinksResponse(const XmlNode<char>* node)
    : m_recordLinkChanges(RecordLinkChanges::CreateOne(node))
{
}

ModifyRecordLinksResponse::~ModifyRecordLinksResponse() = default;

SmartPtr<ModifyRecordLinksResponse> ModifyRecordLinksResponse::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<ModifyRecordLinksResponse>(node);
}

ModifyRecordLinksResponse& ModifyRecordLinksResponse::operator=(const ModifyRecordLinksResponse& other)
{
    m_serviceLayerResponse = other.m_serviceLayerResponse;
    // Copies both parts, including a service layer response set after construction.
    m_recordLinkChanges = other.m_recordLinkChanges;
    return *this;
}

SmartPtr<ServiceLayerResponse> ModifyRecordLinksResponse::GetServiceLayerResponse() const
{
    return m_serviceLayerResponse;
}
// The node constructor never reads a service layer response, so this setter is the only way the
// field gets a value.
void ModifyRecordLinksResponse::SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response)
{
    m_serviceLayerResponse = response;
}
SmartPtr<RecordLinkChanges> ModifyRecordLinksResponse::GetRecordLinkChanges() const { return m_recordLinkChanges; }
void ModifyRecordLinksResponse::SetRecordLinkChanges(const SmartPtr<RecordLinkChanges>& changes)
{
    m_recordLinkChanges = changes;
}
