#pragma once

// Messages of SetRecordAttributes: records to create, update or copy, with
// the attribute values to write into them.

#include <string>
#include <vector>

#include "DataImportFolders.h"
#include "IRequest.h"
#include "KXDataValue.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// What an import does with its record; the text is the record's element name.
struct HVXSL_API ImportRecordModes {
    enum eImportRecordMode : int { Update = 0, Create = 1, Copy = 2, NoMode = 3 };

    // "update", "create", "copy"; empty for any other value.
    static const std::string ImportRecordMode_ToString(const eImportRecordMode& mode);
    // Exact, case-sensitive: "Update", "Create", "Copy" and the texts
    // ImportRecordMode_ToString writes; any other text gives NoMode.
    static eImportRecordMode ImportRecordMode_FromString(const std::string& text);
};

// One value to write into one attribute.
class HVXSL_API ImportAttributeValue : public SmartPtrTarget_ts {
public:
    ImportAttributeValue();
    ImportAttributeValue(SmartPtr<IDataValue> dataValue, const SmartPtr<AttributeReference>& attribute);
    ~ImportAttributeValue() override;

    ImportAttributeValue& operator=(const ImportAttributeValue& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    void SetDataValue(SmartPtr<IDataValue> dataValue);
    void SetAttributeReference(SmartPtr<AttributeReference> attribute);

private:
    SmartPtr<IDataValue> m_dataValue;
    SmartPtr<AttributeReference> m_attribute;
};

// One record of an import and the values to write into it.
class HVXSL_API ImportRecord : public SmartPtrTarget_ts {
public:
    struct UpdateSubsets {
        // How the record's subset list is applied; 0 sends nothing.
        enum eMode : int { NotGiven = 0, Append = 1, Replace = 2 };
    };

    ImportRecord();
    ImportRecord(const SmartPtr<RecordReference>& record, const std::string& name,
                 const ImportRecordModes::eImportRecordMode& mode, bool isFolder);
    ~ImportRecord() override;

    ImportRecord& operator=(const ImportRecord& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    std::string GetRecordName() const;
    void SetRecordName(const std::string& recordName);
    ImportRecordModes::eImportRecordMode GetImportRecordMode() const;
    void SetImportRecordMode(const ImportRecordModes::eImportRecordMode& mode);
    bool GetRelease() const;
    void SetRelease(bool release);
    // The record to update, the parent of a new record, or the record to copy.
    SmartPtr<RecordReference> GetExistingRecord() const;
    void SetExistingRecord(const SmartPtr<RecordReference>& existingRecord);
    void SetCopyDestinationParent(const SmartPtr<RecordReference>& copyDestinationParent);
    std::vector<SmartPtr<ImportAttributeValue>>& AccessImportAttributeValues();
    void AddImportAttributeValue(SmartPtr<ImportAttributeValue> importAttributeValue);
    void SetUpdateSubsetsMode(UpdateSubsets::eMode mode);
    std::vector<SmartPtr<SubsetReference>>& AccessSubsetReferences();
    void AddSubsetReference(SmartPtr<SubsetReference> subsetReference);
    void SetIsFolder(bool isFolder);

private:
    std::string m_recordName;
    ImportRecordModes::eImportRecordMode m_importRecordMode = ImportRecordModes::Create;
    bool m_release = true;
    SmartPtr<RecordReference> m_existingRecord;
    SmartPtr<RecordReference> m_copyDestinationParent;
    std::vector<SmartPtr<ImportAttributeValue>> m_importAttributeValues;
    UpdateSubsets::eMode m_updateSubsetsMode = UpdateSubsets::NotGiven;
    std::vector<SmartPtr<SubsetReference>> m_subsetReferences;
    bool m_isFolder = false;
};

class HVXSL_API SetRecordAttributesRequest : public IRequest {
public:
    SetRecordAttributesRequest();
    ~SetRecordAttributesRequest() override;

    SetRecordAttributesRequest& operator=(const SetRecordAttributesRequest& other);

    // Throws std::invalid_argument, before anything is written, when a record
    // holds a mode without element name: such a record would not reach the server.
    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<ImportRecord>>& AccessImportRecords();
    void AddImportRecord(const SmartPtr<ImportRecord>& importRecord);
    void SetImportErrorMode(ImportErrorModes::eImportErrorMode& mode);
    // Records per transaction; 0 or less leaves the transactions to the server.
    void SetCommitThreshold(int commitThreshold);

private:
    std::vector<SmartPtr<ImportRecord>> m_importRecords;
    ImportErrorModes::eImportErrorMode m_importErrorMode = ImportErrorModes::LogAndContinueWherePossible;
    int m_commitThreshold = -1;
};

class HVXSL_API SetRecordAttributesResponse : public SmartPtrTarget_ts {
public:
    SetRecordAttributesResponse();
    ~SetRecordAttributesResponse() override;

    static SmartPtr<SetRecordAttributesResponse> CreateOne(const XmlNode<char>* node);

    SetRecordAttributesResponse& operator=(const SetRecordAttributesResponse& other);

    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);
    std::vector<SmartPtr<NamedRecord>>& AccessRecordsImported();

private:
    friend struct MessageFactory;
    explicit SetRecordAttributesResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<NamedRecord>> m_recordsImported;
};
