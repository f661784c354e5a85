/*
 * Declares the request and answer messages of two data import calls: EnsureRecordFolderPaths,
 * which sends chains of folder names to ensure below parent records and gets back the record at
 * the end of each chain, and GetUploadAddresses, which sends records and attribute references and
 * gets back one URL per attribute, grouped by record. Requests derive from IRequest and write
 * themselves outward through CreateXMLNode. Answer types have private node constructors and the
 * friend MessageFactory, so they are built from an answer element only through their static
 * CreateOne. Callers fill requests through Add and Set calls, or edit the lists in place through
 * the Access methods, before the request is written.
 */
#pragma once

// Messages of EnsureRecordFolderPaths and GetUploadAddresses, and the error
// policy that every DataImport request carries.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXNamedTypes.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// What the server does when one part of an import fails.
struct HVXSL_API ImportErrorModes {
    // Backed by int with the fixed values 0 and 1. Requests store this enum rather than the text,
    // so a mode set as text comes back in the enum's own spelling.
    enum eImportErrorMode : int { FaultAndRollbackOnAnyError = 0, LogAndContinueWherePossible = 1 };

    // "FaultAndRollbackOnAnyError" for 0, "LogAndContinueWherePossible" for any other value.
    static const std::string ImportErrorMode_ToString(eImportErrorMode mode);
    // Exact, case-sensitive. Only "LogAndContinueWherePossible" selects the
    // permissive mode; any other text selects FaultAndRollbackOnAnyError, so a
    // mistyped mode never lets a partial import through.
    static eImportErrorMode ImportErrorMode_FromString(const std::string& text);
};

// One chain of folders to ensure below a parent record.
class HVXSL_API RecordFolderPath : public SmartPtrTarget_ts {
public:
    RecordFolderPath();
    ~RecordFolderPath() override;

    // Public way to build one from an answer element; it goes through MessageFactory, which as a
    // friend is the only outside code that can reach the private node constructor.
    static SmartPtr<RecordFolderPath> CreateOne(const XmlNode<char>* node);

    RecordFolderPath& operator=(const RecordFolderPath& other);

    void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<RecordReference> GetRecordReference() const;
    void SetRecordReference(const SmartPtr<RecordReference>& recordReference);
    // Gives the member vector itself, so edits through it change this path's chain directly;
    // SetTreeNames replaces the whole chain at once.
    std::vector<std::string>& AccessTreeNames();
    void AddTreeName(const std::string& treeName);
    void SetTreeNames(const std::vector<std::string>& treeNames);
    std::string GetColor() const;
    void SetColor(const std::string& color);

private:
    friend struct MessageFactory;
    explicit RecordFolderPath(const XmlNode<char>* node);

    // The parent record below which the chain in m_treeNames is to be ensured.
    SmartPtr<RecordReference> m_recordReference;
    std::vector<std::string> m_treeNames;
    std::string m_color;
};

class HVXSL_API EnsureRecordFolderPathsRequest : public IRequest {
public:
    EnsureRecordFolderPathsRequest();
    ~EnsureRecordFolderPathsRequest() override;

    EnsureRecordFolderPathsRequest& operator=(const EnsureRecordFolderPathsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // AccessFolderPaths hands out the member vector, while GetFolderPaths returns it by value, so
    // appending to that result leaves the request unchanged.
    std::vector<SmartPtr<RecordFolderPath>>& AccessFolderPaths();
    void AddFolderPath(const SmartPtr<RecordFolderPath>& folderPath);
    std::vector<SmartPtr<RecordFolderPath>> GetFolderPaths() const;
    void SetFolderPaths(const std::vector<SmartPtr<RecordFolderPath>>& folderPaths);
    // The mode as its text.
    std::string GetImportErrorMode() const;
    // Parses the text into m_importErrorMode, so GetImportErrorMode afterwards gives the enum's
    // spelling, not the string passed in.
    void SetImportErrorMode(const std::string& mode);

private:
    std::vector<SmartPtr<RecordFolderPath>> m_folderPaths;
    // Starts at the rollback mode, so a request whose mode is never set uses the strictest policy.
    ImportErrorModes::eImportErrorMode m_importErrorMode = ImportErrorModes::FaultAndRollbackOnAnyError;
};

// The record at the end of one ensured path.
class HVXSL_API PathLeaf : public NamedRecord {
public:
    // Adds no fields to NamedRecord; only construction from an answer element and assignment are
    // declared here.
    PathLeaf();
    ~PathLeaf() override;

    static SmartPtr<PathLeaf> CreateOne(const XmlNode<char>* node);

    PathLeaf& operator=(const PathLeaf& other);

private:
    friend struct MessageFactory;
    explicit PathLeaf(const XmlNode<char>* node);
};

class HVXSL_API EnsureRecordFolderPathsResponse : public SmartPtrTarget_ts {
public:
    EnsureRecordFolderPathsResponse();
    ~EnsureRecordFolderPathsResponse() override;

    static SmartPtr<EnsureRecordFolderPathsResponse> CreateOne(const XmlNode<char>* node);

    EnsureRecordFolderPathsResponse& operator=(const EnsureRecordFolderPathsResponse& other);

    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);
    // Same split as in the request: the Access method gives the member vector, the Get method a
    // copy of the vector.
    std::vector<SmartPtr<PathLeaf>>& AccessPathLeaves();
    std::vector<SmartPtr<PathLeaf>> GetPathLeaves() const;

private:
    friend struct MessageFactory;
    explicit EnsureRecordFolderPathsResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<PathLeaf>> m_pathLeaves;
};

class HVXSL_API GetUploadAddressesRequest : public IRequest {
public:
    GetUploadAddressesRequest();
    ~GetUploadAddressesRequest() override;

    GetUploadAddressesRequest& operator=(const GetUploadAddressesRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // Only Access and Add exist for these two lists; there is no whole-list setter or copying
    // getter, so callers change contents through the returned reference.
    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void AddRecord(const SmartPtr<RecordReference>& record);
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);

private:
    // Records and attribute references are held as two independent lists; nothing in this type
    // pairs an attribute with a record.
    std::vector<SmartPtr<RecordReference>> m_records;
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
};

// Where the data of one attribute is to be uploaded.
class HVXSL_API AttributeAddress : public AttributeIdentifier {
public:
    AttributeAddress();
    ~AttributeAddress() override;

    static SmartPtr<AttributeAddress> CreateOne(const XmlNode<char>* node);

    AttributeAddress& operator=(const AttributeAddress& other);

    std::string GetURL() const;
    void SetURL(const std::string& url);

private:
    friend struct MessageFactory;
    explicit AttributeAddress(const XmlNode<char>* node);

    // The only field this type adds to what AttributeIdentifier carries.
    std::string m_url;
};

class HVXSL_API RecordWithAttributeAddresses : public SmartPtrTarget_ts {
public:
    RecordWithAttributeAddresses();
    ~RecordWithAttributeAddresses() override;

    static SmartPtr<RecordWithAttributeAddresses> CreateOne(const XmlNode<char>* node);

    RecordWithAttributeAddresses& operator=(const RecordWithAttributeAddresses& other);

    SmartPtr<RecordReference> GetRecordReference() const;
    void SetRecordReference(const SmartPtr<RecordReference>& recordReference);
    // The addresses belonging to m_recordReference, handed out as the member vector itself.
    std::vector<SmartPtr<AttributeAddress>>& AccessAttributeAddresses();
    void AddAttributeAddress(const SmartPtr<AttributeAddress>& attributeAddress);

private:
    friend struct MessageFactory;
    explicit RecordWithAttributeAddresses(const XmlNode<char>* node);

    SmartPtr<RecordReference> m_recordReference;
    std::vector<SmartPtr<AttributeAddress>> m_attributeAddresses;
};

class HVXSL_API GetUploadAddressesResponse : public SmartPtrTarget_ts {
public:
    GetUploadAddressesResponse();
    ~GetUploadAddressesResponse() override;

    static SmartPtr<GetUploadAddressesResponse> CreateOne(const XmlNode<char>* node);

    GetUploadAddressesResponse& operator=(const GetUploadAddressesResponse& other);

    // The per-record groups of the answer, handed out as the member vector itself.
    std::vector<SmartPtr<RecordWithAttributeAddresses>>& AccessRecordsWithAttributeAddresses();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetUploadAddressesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<RecordWithAttributeAddresses>> m_recordsWithAttributeAddresses;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
