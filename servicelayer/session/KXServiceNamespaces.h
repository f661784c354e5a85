/*
 * Only forward declarations of KXSession and the operation classes appear, so this header compiles
 * without any operation header, and each SmartPtr member is declared over an incomplete type. The
 * constructors and destructors are therefore defined in KXServiceLayerServices.cpp, where the
 * operation classes are complete and the members can be made and released. A program reaches the
 * services through KXServiceLayerServices. It then uses each getter's result with that operation's
 * header included.
 */
#pragma once

// The five services of the protocol. A service object holds, for one
// session, one operation object of each of its operations and hands them
// out; each class also carries the builder of its XML namespace (the base
// namespace URI, the interface version and the service's tail).
// KXServiceLayerServices.h declares the operation classes the getters
// return, and the entry point that makes all five for a server.

#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"

// Stored only as a raw pointer, so a declaration suffices.
class KXSession;

// There is one declaration per held operation. Adding an operation means adding a declaration
// here, a field, a getter, and a line in the service's constructor.
class GetDatabaseImpl;
class GetTablesImpl;
class GetAttributeDetailsImpl;
class GetAttributeMinMaxImpl;
class GetRecordAttributesImpl;
class GetSubsetsImpl;
class GetUnitSystemsImpl;
class GetCurrenciesImpl;
class GetUnitConversionsImpl;
class GetUnitsImpl;
class GetRootNodeImpl;
class GetChildNodesImpl;
class GetRecordLinkGroupsImpl;
class GetRecordVersionsImpl;
class GetLinkedRecordsImpl;
class GetAttributeParametersImpl;
class GetParameterDetailsImpl;
class GetMetaAttributesImpl;
class GetDatabaseParametersImpl;
class GetIntegrationProfilesImpl;
class GetLayoutsImpl;
class SimpleTextSearchImpl;
class CriteriaSearchImpl;
class RecordNameSearchImpl;
class GetRecordAttributesByRefImpl;
class SetRecordAttributesImpl;
class GetUploadAddressesImpl;
class EnsureRecordFolderPathsImpl;
class GetAvailableExportersImpl;
class ExportRecordDataImpl;
class GetExporterParametersImpl;
class ExportersForRecordsImpl;

// The session must outlive the service object and every operation object
// obtained from it; the service does not count its reference.
class HVXSL_API BrowseService : public SmartPtrTarget_ts {
public:
    // Builds all of its operation objects at once with the same session pointer; none is made
    // later.
    explicit BrowseService(KXSession* session);
    ~BrowseService() override;

    // Static: it needs only the interface version, so a namespace can be built with no service
    // object.
    static const std::string GetBrowseDefinition(const std::string& interfaceVersion);

    // Each getter returns the object made by the constructor, and all callers share it.
    SmartPtr<GetDatabaseImpl> GetGetDatabaseImpl() const;
    SmartPtr<GetTablesImpl> GetGetTablesImpl() const;
    SmartPtr<GetAttributeDetailsImpl> GetGetAttributeDetailsImpl() const;
    SmartPtr<GetAttributeMinMaxImpl> GetGetAttributeMinMaxImpl() const;
    SmartPtr<GetRecordAttributesImpl> GetGetRecordAttributesImpl() const;
    SmartPtr<GetSubsetsImpl> GetGetSubsetsImpl() const;
    SmartPtr<GetUnitSystemsImpl> GetGetUnitSystemsImpl() const;
    SmartPtr<GetCurrenciesImpl> GetGetCurrenciesImpl() const;
    SmartPtr<GetUnitConversionsImpl> GetGetUnitConversionsImpl() const;
    SmartPtr<GetUnitsImpl> GetGetUnitsImpl() const;
    SmartPtr<GetRootNodeImpl> GetGetRootNodeImpl() const;
    SmartPtr<GetChildNodesImpl> GetGetChildNodesImpl() const;
    SmartPtr<GetRecordLinkGroupsImpl> GetGetRecordLinkGroupsImpl() const;
    SmartPtr<GetRecordVersionsImpl> GetGetRecordVersionsImpl() const;
    SmartPtr<GetLinkedRecordsImpl> GetGetLinkedRecordsImpl() const;
    SmartPtr<GetAttributeParametersImpl> GetGetAttributeParametersImpl() const;
    SmartPtr<GetParameterDetailsImpl> GetGetParameterDetailsImpl() const;
    SmartPtr<GetMetaAttributesImpl> GetGetMetaAttributesImpl() const;
    SmartPtr<GetDatabaseParametersImpl> GetGetDatabaseParametersImpl() const;
    // Returns the held integration-profiles operation like its neighbours, despite the Ptr suffix
    // in its name.
    SmartPtr<GetIntegrationProfilesImpl> GetGetIntegrationProfilesImplPtr() const;

private:
    [[maybe_unused]] KXSession* m_session;  // read only by the constructor
    // The constructor initialises these in declaration order. Reordering the fields reorders
    // construction, and destruction runs in the reverse order.
    SmartPtr<GetDatabaseImpl> m_getDatabaseImpl;
    SmartPtr<GetTablesImpl> m_getTablesImpl;
    SmartPtr<GetAttributeDetailsImpl> m_getAttributeDetailsImpl;
    SmartPtr<GetAttributeMinMaxImpl> m_getAttributeMinMaxImpl;
    SmartPtr<GetRecordAttributesImpl> m_getRecordAttributesImpl;
    SmartPtr<GetSubsetsImpl> m_getSubsetsImpl;
    SmartPtr<GetUnitSystemsImpl> m_getUnitSystemsImpl;
    SmartPtr<GetCurrenciesImpl> m_getCurrenciesImpl;
    SmartPtr<GetUnitConversionsImpl> m_getUnitConversionsImpl;
    SmartPtr<GetUnitsImpl> m_getUnitsImpl;
    SmartPtr<GetRootNodeImpl> m_getRootNodeImpl;
    SmartPtr<GetChildNodesImpl> m_getChildNodesImpl;
    SmartPtr<GetRecordLinkGroupsImpl> m_getRecordLinkGroupsImpl;
    SmartPtr<GetRecordVersionsImpl> m_getRecordVersionsImpl;
    SmartPtr<GetLinkedRecordsImpl> m_getLinkedRecordsImpl;
    SmartPtr<GetAttributeParametersImpl> m_getAttributeParametersImpl;
    SmartPtr<GetParameterDetailsImpl> m_getParameterDetailsImpl;
    SmartPtr<GetMetaAttributesImpl> m_getMetaAttributesImpl;
    SmartPtr<GetDatabaseParametersImpl> m_getDatabaseParametersImpl;
    SmartPtr<GetIntegrationProfilesImpl> m_getIntegrationProfilesImpl;
    // Made and held, never handed out.
    SmartPtr<GetLayoutsImpl> m_getLayoutsImpl;
};

// Holds the three search operations, all typed on SimpleTextSearchResponse for their answer.
class HVXSL_API SearchService : public SmartPtrTarget_ts {
public:
    explicit SearchService(KXSession* session);
    ~SearchService() override;

    static const std::string GetSearchDefinition(const std::string& interfaceVersion);

    SmartPtr<SimpleTextSearchImpl> GetSimpleTextSearchImpl() const;
    SmartPtr<CriteriaSearchImpl> GetCriteriaSearchImpl() const;
    SmartPtr<RecordNameSearchImpl> GetRecordNameSearchImpl() const;

private:
    [[maybe_unused]] KXSession* m_session;  // read only by the constructor
    SmartPtr<SimpleTextSearchImpl> m_simpleTextSearchImpl;
    SmartPtr<CriteriaSearchImpl> m_criteriaSearchImpl;
    SmartPtr<RecordNameSearchImpl> m_recordNameSearchImpl;
};

// Holds one operation; unlike the other services' builders, its namespace builder takes the
// version by value.
class HVXSL_API DataExportService : public SmartPtrTarget_ts {
public:
    explicit DataExportService(KXSession* session);
    ~DataExportService() override;

    static std::string GetDataExportDefinition(std::string interfaceVersion);

    SmartPtr<GetRecordAttributesByRefImpl> GetRecordAttributesByRefImplPtr() const;

private:
    [[maybe_unused]] KXSession* m_session;  // read only by the constructor
    SmartPtr<GetRecordAttributesByRefImpl> m_getRecordAttributesByRefImpl;
};

class HVXSL_API DataImportService : public SmartPtrTarget_ts {
public:
    explicit DataImportService(KXSession* session);
    ~DataImportService() override;

    static const std::string GetDataImportDefinition(const std::string& interfaceVersion);

    // Non-const, so a const DataImportService cannot hand out its operations.
    SmartPtr<SetRecordAttributesImpl> SetRecordAttributesImplPtr();
    SmartPtr<GetUploadAddressesImpl> GetUploadAddressesImplPtr();
    SmartPtr<EnsureRecordFolderPathsImpl> EnsureRecordFolderPathImplPtr();

private:
    [[maybe_unused]] KXSession* m_session;  // read only by the constructor
    SmartPtr<SetRecordAttributesImpl> m_setRecordAttributesImpl;
    SmartPtr<GetUploadAddressesImpl> m_getUploadAddressesImpl;
    SmartPtr<EnsureRecordFolderPathsImpl> m_ensureRecordFolderPathsImpl;
};

// Holds the four exporter operations, with the same ownership and sharing as the other services.
class HVXSL_API EngineeringDataService : public SmartPtrTarget_ts {
public:
    explicit EngineeringDataService(KXSession* session);
    ~EngineeringDataService() override;

    static std::string GetEngineeringDataDefinition(const std::string& interfaceVersion);

    SmartPtr<GetAvailableExportersImpl> GetGetAvailableExportersImplPtr() const;
    SmartPtr<ExportRecordDataImpl> GetExportRecordDataImpl() const;
    SmartPtr<GetExporterParametersImpl> GetGetExporterParametersImpl() const;
    SmartPtr<ExportersForRecordsImpl> GetGetExportersForRecordsImpl() const;

private:
    [[maybe_unused]] KXSession* m_session;  // read only by the constructor
    SmartPtr<GetAvailableExportersImpl> m_getAvailableExportersImpl;
    SmartPtr<ExportRecordDataImpl> m_exportRecordDataImpl;
    SmartPtr<GetExporterParametersImpl> m_getExporterParametersImpl;
    SmartPtr<ExportersForRecordsImpl> m_exportersForRecordsImpl;
};
