/*
 * Declares the request and answer messages of ModifyRecordLinks. A request names one record link
 * group, an import error mode and a link check mode, and holds a RecordLinkModifications set with
 * four lists of instructions. Each instruction is a RecordLinkModification subclass built from
 * link points, which are record references that may carry targets or notes. Request-side types
 * only write XML through CreateXMLNode; answer-side types have private node constructors reached
 * through the friend MessageFactory and their static CreateOne. Instructions are added through Add
 * calls or by editing the vectors the Access methods return, and the request is written once it is
 * filled.
 */
#pragma once

// Messages of ModifyRecordLinks: link and unlink instructions within one
// record link group, and the links the server made and removed.

#include <string>
#include <vector>

#include "DataImportFolders.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Which link directions the server checks.
struct HVXSL_API RecordLinkCheckModes {
    // Backed by int. The request stores this enum, starting at CheckOnlyForwardLinks, and converts
    // to and from text only in its accessors.
    enum eRecordLinkCheckMode : int { CheckOnlyForwardLinks = 0, CheckForwardAndReverseLinks = 1 };

    // "CheckForwardAndReverseLinks" for 1, "CheckOnlyForwardLinks" for any other value.
    static std::string RecordLinkCheckMode_ToString(const eRecordLinkCheckMode& mode);
    // Exact, case-sensitive; any text but "CheckForwardAndReverseLinks" gives 0.
    static eRecordLinkCheckMode RecordLinkCheckMode_FromString(const std::string& text);
};

// ---------------------------------------------------------------- link points

// One record of a link instruction.
class HVXSL_API LinkPoint : public SmartPtrTarget_ts {
public:
    LinkPoint();
    ~LinkPoint() override;

    // Copies the record reference; each subclass's assignment calls this before copying its own
    // fields.
    LinkPoint& operator=(const LinkPoint& other);

    // Writes the record's identity straight into the element; nothing without a record.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    // The record is the only state of a bare LinkPoint; subclasses reach it only through these
    // accessors and the base CreateXMLNode, since the field is private.
    SmartPtr<RecordReference> GetRecord() const;
    void SetRecord(const SmartPtr<RecordReference>& record);

private:
    SmartPtr<RecordReference> m_record;
};

// A source record with the target records to unlink from it.
class HVXSL_API TargettedSourceRecord : public LinkPoint {
public:
    TargettedSourceRecord();
    ~TargettedSourceRecord() override;

    TargettedSourceRecord& operator=(const TargettedSourceRecord& other);

    // Wraps the base output in dat:record and adds the targets, so the record's identity sits one
    // level deeper than in a bare LinkPoint.
    void CreateXMLNode(XmlNode<char>* element) const override;

    // Hands out the member vector itself, so targets can be edited in place.
    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void AddRecord(const SmartPtr<RecordReference>& record);

private:
    std::vector<SmartPtr<RecordReference>> m_records;
};

// A target record with the notes of the link in both directions.
class HVXSL_API NotatedTargetRecord : public LinkPoint {
public:
    NotatedTargetRecord();
    ~NotatedTargetRecord() override;

    NotatedTargetRecord& operator=(const NotatedTargetRecord& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetNotes() const;
    void SetNotes(const std::string& notes);
    std::string GetReverseNotes() const;
    void SetReverseNotes(const std::string& reverseNotes);

private:
    // Written as dat:notes and dat:reverseNotes, in that order, after the record.
    std::string m_notes;
    std::string m_reverseNotes;
};

// A source record with the notated target records to link to it.
class HVXSL_API NotatedTargettedSourceRecord : public LinkPoint {
public:
    NotatedTargettedSourceRecord();
    ~NotatedTargettedSourceRecord() override;

    NotatedTargettedSourceRecord& operator=(const NotatedTargettedSourceRecord& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // Hands out the member vector itself; each entry writes its own record and notes.
    std::vector<SmartPtr<NotatedTargetRecord>>& AccessRecords();
    void AddRecord(const SmartPtr<NotatedTargetRecord>& record);

private:
    std::vector<SmartPtr<NotatedTargetRecord>> m_records;
};

// ---------------------------------------------------------------- modifications

// One instruction; written under an element named after GetNodeName.
class HVXSL_API RecordLinkModification : public SmartPtrTarget_ts {
public:
    // Abstract: both methods below are pure, and the protected constructor lets it be made only as
    // part of a subclass.
    ~RecordLinkModification() override;

    // Writes only the instruction's content; the element it writes into is made by the caller and
    // named "dat:" plus GetNodeName.
    virtual void CreateXMLNode(XmlNode<char>* element) const = 0;
    virtual std::string GetNodeName() const = 0;

protected:
    RecordLinkModification();
};

// Protected constructor and no GetNodeName override, so this stays abstract; it shares the plain
// source list between UnlinkAllRecords and LinkAllCombinations.
class HVXSL_API RecordLinkModificationWithSimpleSourceRecords : public RecordLinkModification {
public:
    ~RecordLinkModificationWithSimpleSourceRecords() override;

    RecordLinkModificationWithSimpleSourceRecords& operator=(
        const RecordLinkModificationWithSimpleSourceRecords& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<RecordReference>>& AccessSourceRecords();
    void AddSourceRecord(SmartPtr<RecordReference> sourceRecord);

protected:
    RecordLinkModificationWithSimpleSourceRecords();

private:
    // Written as dat:sourceRecords with one dat:sourceRecord per reference.
    std::vector<SmartPtr<RecordReference>> m_sourceRecords;
};

// Removes every link of each source record in the group.
class HVXSL_API UnlinkAllRecords : public RecordLinkModificationWithSimpleSourceRecords {
public:
    UnlinkAllRecords();
    ~UnlinkAllRecords() override;

    UnlinkAllRecords& operator=(const UnlinkAllRecords& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
};

// Links every source record to every target record.
class HVXSL_API LinkAllCombinations : public RecordLinkModificationWithSimpleSourceRecords {
public:
    LinkAllCombinations();
    ~LinkAllCombinations() override;

    LinkAllCombinations& operator=(const LinkAllCombinations& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::vector<SmartPtr<RecordReference>>& AccessTargetRecords();
    void AddTargetRecord(SmartPtr<RecordReference> targetRecord);

private:
    // Written after the sources, in the same instruction element.
    std::vector<SmartPtr<RecordReference>> m_targetRecords;
};

// Links each source to the targets listed with it, with notes for both directions; its element
// name is linkRecords.
class HVXSL_API LinkRecords : public RecordLinkModification {
public:
    LinkRecords();
    ~LinkRecords() override;

    LinkRecords& operator=(const LinkRecords& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::vector<SmartPtr<NotatedTargettedSourceRecord>>& AccessSourceRecords();
    void AddSourceRecord(SmartPtr<NotatedTargettedSourceRecord> sourceRecord);

private:
    std::vector<SmartPtr<NotatedTargettedSourceRecord>> m_sourceRecords;
};

// Removes only the listed target links of each source, where UnlinkAllRecords takes sources alone;
// its element name is unlinkRecords.
class HVXSL_API UnlinkRecords : public RecordLinkModification {
public:
    UnlinkRecords();
    ~UnlinkRecords() override;

    UnlinkRecords& operator=(const UnlinkRecords& other);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;

    std::vector<SmartPtr<TargettedSourceRecord>>& AccessSourceRecords();
    void AddSourceRecord(SmartPtr<TargettedSourceRecord> sourceRecord);

private:
    std::vector<SmartPtr<TargettedSourceRecord>> m_sourceRecords;
};

// The four kinds of instruction, written unlink-all first, link-all-combinations last.
class HVXSL_API RecordLinkModifications : public SmartPtrTarget_ts {
public:
    RecordLinkModifications();
    ~RecordLinkModifications() override;

    RecordLinkModifications& operator=(const RecordLinkModifications& other);

    // Not virtual: the request writes this set through its own element, and nothing is written
    // when the writer made from that element tests false.
    void CreateXMLNode(XmlNode<char>* element) const;

    std::vector<SmartPtr<UnlinkAllRecords>>& AccessUnlinkAllRecords();
    std::vector<SmartPtr<UnlinkRecords>>& AccessUnlinkRecords();
    std::vector<SmartPtr<LinkRecords>>& AccessLinkRecords();
    std::vector<SmartPtr<LinkAllCombinations>>& AccessLinkAllCombinations();
    // Each Add appends to its own kind's list, so mixing kinds does not interleave them in the
    // output.
    void AddUnlinkAllRecords(const SmartPtr<UnlinkAllRecords>& modification);
    void AddUnlinkRecords(const SmartPtr<UnlinkRecords>& modification);
    void AddLinkRecords(const SmartPtr<LinkRecords>& modification);
    void AddLinkAllCombinations(const SmartPtr<LinkAllCombinations>& modification);

private:
    std::vector<SmartPtr<UnlinkAllRecords>> m_unlinkAllRecords;
    std::vector<SmartPtr<UnlinkRecords>> m_unlinkRecords;
    std::vector<SmartPtr<LinkRecords>> m_linkRecords;
    std::vector<SmartPtr<LinkAllCombinations>> m_linkAllCombinations;
};

class HVXSL_API ModifyRecordLinksRequest : public IRequest {
public:
    ModifyRecordLinksRequest();
    ~ModifyRecordLinksRequest() override;

    ModifyRecordLinksRequest& operator=(const ModifyRecordLinksRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<RecordLinkGroupReference> GetRecordLinkGroupReference() const;
    void SetRecordLinkGroupReference(const SmartPtr<RecordLinkGroupReference>& recordLinkGroup);
    // The modes as their texts.
    std::string GetImportErrorMode() const;
    void SetImportErrorMode(const std::string& mode);
    std::string GetRecordLinkCheckMode() const;
    void SetRecordLinkCheckMode(const std::string& mode);
    SmartPtr<RecordLinkModifications> GetRecordLinkModifications() const;
    void SetRecordLinkModifications(const SmartPtr<RecordLinkModifications>& modifications);

private:
    // The link group named in the request, written before the modes and the instruction set.
    SmartPtr<RecordLinkGroupReference> m_recordLinkGroup;
    // Both modes start at the narrower setting: rollback on any error and forward-only checks.
    ImportErrorModes::eImportErrorMode m_importErrorMode = ImportErrorModes::FaultAndRollbackOnAnyError;
    RecordLinkCheckModes::eRecordLinkCheckMode m_recordLinkCheckMode = RecordLinkCheckModes::CheckOnlyForwardLinks;
    SmartPtr<RecordLinkModifications> m_recordLinkModifications;
};

// ---------------------------------------------------------------- answer

// A source record with the target records whose links with it changed.
class HVXSL_API NamedTargettedSourceRecord : public SmartPtrTarget_ts {
public:
    NamedTargettedSourceRecord();
    ~NamedTargettedSourceRecord() override;

    // Public way to build one from an answer element, through the friend MessageFactory.
    static SmartPtr<NamedTargettedSourceRecord> CreateOne(const XmlNode<char>* node);

    NamedTargettedSourceRecord& operator=(const NamedTargettedSourceRecord& other);

    SmartPtr<NamedRecord> GetRecord() const;
    void SetRecord(const SmartPtr<NamedRecord>& record);
    std::vector<SmartPtr<NamedRecord>>& AccessTargetRecords();
    // One record per call.
    void AddTargetRecords(const SmartPtr<NamedRecord>& targetRecord);

private:
    friend struct MessageFactory;
    explicit NamedTargettedSourceRecord(const XmlNode<char>* node);

    // Unlike the request's link points, which hold RecordReference values, answer records are
    // NamedRecord values read back from the answer.
    SmartPtr<NamedRecord> m_record;
    std::vector<SmartPtr<NamedRecord>> m_targetRecords;
};

// The answer's two lists: sources with the links that were made, and sources with the links that
// were removed.
class HVXSL_API RecordLinkChanges : public SmartPtrTarget_ts {
public:
    RecordLinkChanges();
    ~RecordLinkChanges() override;

    static SmartPtr<RecordLinkChanges> CreateOne(const XmlNode<char>* node);

    RecordLinkChanges& operator=(const RecordLinkChanges& other);

    std::vector<SmartPtr<NamedTargettedSourceRecord>>& AccessLinked();
    std::vector<SmartPtr<NamedTargettedSourceRecord>>& AccessUnlinked();

private:
    friend struct MessageFactory;
    explicit RecordLinkChanges(const XmlNode<char>* node);

    std::vector<SmartPtr<NamedTargettedSourceRecord>> m_linked;
    std::vector<SmartPtr<NamedTargettedSourceRecord>> m_unlinked;
};

// The node constructor reads only the changes from the answer element; the service layer response
// is set separately through SetServiceLayerResponse.
class HVXSL_API ModifyRecordLinksResponse : public SmartPtrTarget_ts {
public:
    ModifyRecordLinksResponse();
    ~ModifyRecordLinksResponse() override;

    static SmartPtr<ModifyRecordLinksResponse> CreateOne(const XmlNode<char>* node);

    ModifyRecordLinksResponse& operator=(const ModifyRecordLinksResponse& other);

    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);
    SmartPtr<RecordLinkChanges> GetRecordLinkChanges() const;
    void SetRecordLinkChanges(const SmartPtr<RecordLinkChanges>& changes);

private:
    friend struct MessageFactory;
    explicit ModifyRecordLinksResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    SmartPtr<RecordLinkChanges> m_recordLinkChanges;
};
