/*
 * Declares the request and response messages for listing exporters. Both requests derive from
 * IRequest and override CreateXMLNode, which is given an element to write the request into.
 * Exporter, ExporterPopulation, ExportersForRecord and the two responses are built from a parsed
 * element through a static CreateOne. Their element constructors are not public, so CreateOne goes
 * through the befriended MessageFactory. GetAvailableExportersResponse holds a flat list of
 * Exporter items, while ExportersForRecordsResponse holds one ExportersForRecord per record,
 * pairing a RecordReference with ExporterPopulation items that add a population state to an
 * Exporter. In both responses the ServiceLayerResponse is held apart from the parsed lists and has
 * its own getter and setter.
 */
#pragma once

// Messages of GetAvailableExporters and ExportersForRecords: which exporters
// the server offers, and which of them suit given records.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Which versions of each exporter a listing holds.
struct HVXSL_API VersionPolicy {
    // NotGiven is the value both requests start with, and IncludeAll and LatestVersionPerName are
    // the two choices a caller can set through SetVersionPolicy.
    enum ePolicy : int { NotGiven = 0, IncludeAll = 1, LatestVersionPerName = 2 };
};

// One step of an exporter's transform chain; held by value.
class HVXSL_API ExporterTransform {
public:
    // Standard, with value 1, is the only type declared, so the m_type default and any value read
    // from an element are the same type.
    enum eType : int { Standard = 1 };

    ExporterTransform();
    // Type 1 whatever the element says; the id from the attribute "id".
    explicit ExporterTransform(const XmlNode<char>* node);
    // Because transforms are stored by value in a std::vector, the vector copies and moves them
    // through these copy members whenever it is copied or grows.
    ExporterTransform(const ExporterTransform& other);
    ~ExporterTransform();

    ExporterTransform& operator=(const ExporterTransform& other);

    eType GetType() const;
    void SetType(eType type);
    std::string GetId() const;
    void SetId(const std::string& id);

private:
    // The type before any setter is called.
    eType m_type = Standard;
    std::string m_id;
};

// Reference-counted through SmartPtrTarget_ts and handed out as SmartPtr<Exporter>. Its fields
// have getters only, so apart from the transform list they come from an element or from
// assignment.
class HVXSL_API Exporter : public SmartPtrTarget_ts {
public:
    Exporter();
    ~Exporter() override;

    static SmartPtr<Exporter> CreateOne(const XmlNode<char>* node);

    Exporter& operator=(const Exporter& other);

    std::string GetKey() const;
    std::string GetPackage() const;
    std::string GetModel() const;
    std::string GetDescription() const;
    std::string GetName() const;
    int GetVersion() const;
    bool GetValidatedOk() const;
    // Returns the stored vector by reference, so a caller can add, remove or edit transforms of
    // this exporter in place.
    std::vector<ExporterTransform>& GetTransforms();

protected:
    friend struct MessageFactory;
    // Protected rather than private, so the derived ExporterPopulation can reach it as well as the
    // befriended MessageFactory.
    explicit Exporter(const XmlNode<char>* node);

private:
    std::string m_key;
    std::string m_package;
    std::string m_model;
    std::string m_description;
    std::vector<ExporterTransform> m_transforms;
    std::string m_name;
    // Zero, and the flag below false, until an element or an assignment gives other values.
    int m_version = 0;
    bool m_validatedOK = false;
};

// An exporter together with how fully one record populates it.
class HVXSL_API ExporterPopulation : public Exporter {
public:
    // NotGiven is the default, held until an element or SetPopulationState gives FullyPopulated or
    // PartiallyPopulated.
    enum ePopulationState : int { NotGiven = 0, FullyPopulated = 1, PartiallyPopulated = 2 };

    ExporterPopulation();
    ~ExporterPopulation() override;

    static SmartPtr<ExporterPopulation> CreateOne(const XmlNode<char>* node);

    ExporterPopulation& operator=(const ExporterPopulation& other);

    ePopulationState GetPopulationState() const;
    void SetPopulationState(ePopulationState populationState);

private:
    friend struct MessageFactory;
    explicit ExporterPopulation(const XmlNode<char>* node);

    ePopulationState m_populationState = NotGiven;
};

// Every field starts empty, false, unset or NotGiven, and keeps that value until its setter is
// called.
class HVXSL_API GetAvailableExportersRequest : public IRequest {
public:
    GetAvailableExportersRequest();
    ~GetAvailableExportersRequest() override;

    GetAvailableExportersRequest& operator=(const GetAvailableExportersRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetPackage() const;
    void SetPackage(const std::string& package);
    std::string GetModel() const;
    void SetModel(const std::string& model);
    std::string GetDbKey() const;
    void SetDbKey(const std::string& dbKey);
    bool GetMatchDb() const;
    void SetMatchDb(bool matchDb);
    // Held as a SmartPtr and left unset until SetTable is called.
    SmartPtr<PartialTableReference> GetTable() const;
    void SetTable(SmartPtr<PartialTableReference> table);
    VersionPolicy::ePolicy GetVersionPolicy() const;
    void SetVersionPolicy(VersionPolicy::ePolicy versionPolicy);
    std::string GetApplicabilityTag() const;
    void SetApplicabilityTag(const std::string& applicabilityTag);

private:
    std::string m_package;
    std::string m_model;
    std::string m_dbKey;
    bool m_matchDb = false;
    SmartPtr<PartialTableReference> m_table;
    VersionPolicy::ePolicy m_versionPolicy = VersionPolicy::NotGiven;
    std::string m_applicabilityTag;
};

class HVXSL_API GetAvailableExportersResponse : public SmartPtrTarget_ts {
public:
    GetAvailableExportersResponse();
    ~GetAvailableExportersResponse() override;

    static SmartPtr<GetAvailableExportersResponse> CreateOne(const XmlNode<char>* node);

    // Copies the exporters; the outcome stays this object's own.
    GetAvailableExportersResponse& operator=(const GetAvailableExportersResponse& other);

    // Returns the stored list by reference, so entries can be added or removed in place. Each
    // entry is a SmartPtr<Exporter>.
    std::vector<SmartPtr<Exporter>>& GetExporters();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetAvailableExportersResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<Exporter>> m_exporters;
};

// Carries the same package, model, version policy and applicability tag as
// GetAvailableExportersRequest. It names records to test instead of a database key and table, and
// adds two flags.
class HVXSL_API ExportersForRecordsRequest : public IRequest {
public:
    ExportersForRecordsRequest();
    ~ExportersForRecordsRequest() override;

    ExportersForRecordsRequest& operator=(const ExportersForRecordsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    bool GetPackageAndModelRequired() const;
    void SetPackageAndModelRequired(bool packageAndModelRequired);
    bool GetSpecificAttributeExportersOnly() const;
    void SetSpecificAttributeExportersOnly(bool specificAttributeExportersOnly);
    std::string GetPackage() const;
    void SetPackage(const std::string& package);
    std::string GetModel() const;
    void SetModel(const std::string& model);
    VersionPolicy::ePolicy GetVersionPolicy() const;
    void SetVersionPolicy(VersionPolicy::ePolicy versionPolicy);
    std::string GetApplicabilityTag() const;
    void SetApplicabilityTag(const std::string& applicabilityTag);
    // AccessRecords gives the stored list by reference, SetRecords replaces it whole, and
    // AddRecord appends one entry.
    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    void SetRecords(const std::vector<SmartPtr<RecordReference>>& records);
    void AddRecord(SmartPtr<RecordReference> record);

private:
    // Both flags start false.
    bool m_packageAndModelRequired = false;
    bool m_specificAttributeExportersOnly = false;
    std::string m_package;
    std::string m_model;
    VersionPolicy::ePolicy m_versionPolicy = VersionPolicy::NotGiven;
    std::string m_applicabilityTag;
    std::vector<SmartPtr<RecordReference>> m_records;
};

// The exporters that can run on one record.
class HVXSL_API ExportersForRecord : public SmartPtrTarget_ts {
public:
    ExportersForRecord();
    ~ExportersForRecord() override;

    // A new object also for a null element (then in its default state).
    static SmartPtr<ExportersForRecord> CreateOne(const XmlNode<char>* node);

    ExportersForRecord& operator=(const ExportersForRecord& other);

    SmartPtr<RecordReference> GetRecord() const;
    // Each entry pairs an exporter with its population state for the record that GetRecord
    // returns, and the list is returned by reference.
    std::vector<SmartPtr<ExporterPopulation>>& GetExporters();

private:
    friend struct MessageFactory;
    explicit ExportersForRecord(const XmlNode<char>* node);

    SmartPtr<RecordReference> m_record;
    std::vector<SmartPtr<ExporterPopulation>> m_exporters;
};

// Holds one ExportersForRecord per record in the answer, and GetRecords returns that list by
// reference.
class HVXSL_API ExportersForRecordsResponse : public SmartPtrTarget_ts {
public:
    ExportersForRecordsResponse();
    ~ExportersForRecordsResponse() override;

    static SmartPtr<ExportersForRecordsResponse> CreateOne(const XmlNode<char>* node);

    // Copies the records; the outcome stays this object's own.
    ExportersForRecordsResponse& operator=(const ExportersForRecordsResponse& other);

    std::vector<SmartPtr<ExportersForRecord>>& GetRecords();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit ExportersForRecordsResponse(const XmlNode<char>* node);

    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
    std::vector<SmartPtr<ExportersForRecord>> m_records;
};
