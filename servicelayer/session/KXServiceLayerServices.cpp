/*
 * Builds the object tree that a program reaches the server through. KXServiceLayerServices owns
 * the session and five service objects, and each service's constructor makes one operation object
 * per operation over the same raw session pointer. The getters hand out the held smart pointers,
 * so every caller of one getter shares a single operation object for the life of its service.
 * Nothing is made lazily: constructing KXServiceLayerServices builds every operation object of
 * every service before CreateOne returns.
 */
#include "KXServiceLayerServices.h"

// Every operation object copies the session's act-as-read-user flag and
// application name as it is made here, in the order of the fields.

BrowseService::BrowseService(KXSession* session)
    : m_session(session),
      m_getDatabaseImpl(new GetDatabaseImpl(session)),
      m_getTablesImpl(new GetTablesImpl(session)),
      m_getAttributeDetailsImpl(new GetAttributeDetailsImpl(session)),
      m_getAttributeMinMaxImpl(new GetAttributeMinMaxImpl(session)),
      m_getRecordAttributesImpl(new GetRecordAttributesImpl(session)),
      m_getSubsetsImpl(new GetSubsetsImpl(session)),
      m_getUnitSystemsImpl(new GetUnitSystemsImpl(session)),
      m_getCurrenciesImpl(new GetCurrenciesImpl(session)),
      m_getUnitConversionsImpl(new GetUnitConversionsImpl(session)),
      m_getUnitsImpl(new GetUnitsImpl(session)),
      m_getRootNodeImpl(new GetRootNodeImpl(session)),
      m_getChildNodesImpl(new GetChildNodesImpl(session)),
      m_getRecordLinkGroupsImpl(new GetRecordLinkGroupsImpl(session)),
      m_getRecordVersionsImpl(new GetRecordVersionsImpl(session)),
      m_getLinkedRecordsImpl(new GetLinkedRecordsImpl(session)),
      m_getAttributeParametersImpl(new GetAttributeParametersImpl(session)),
      m_getParameterDetailsImpl(new GetParameterDetailsImpl(session)),
      m_getMetaAttributesImpl(new GetMetaAttributesImpl(session)),
      m_getDatabaseParametersImpl(new GetDatabaseParametersImpl(session)),
      m_getIntegrationProfilesImpl(new GetIntegrationProfilesImpl(session)),
      m_getLayoutsImpl(new GetLayoutsImpl(session))
{
}

// Members go in the reverse of their order.
BrowseService::~BrowseService() = default;

// Returns a copy of the held pointer, not a new operation, so repeated calls yield the same
// object.
SmartPtr<GetDatabaseImpl> BrowseService::GetGetDatabaseImpl() const { return m_getDatabaseImpl; }
SmartPtr<GetTablesImpl> BrowseService::GetGetTablesImpl() const { return m_getTablesImpl; }
SmartPtr<GetAttributeDetailsImpl> BrowseService::GetGetAttributeDetailsImpl() const
{
    return m_getAttributeDetailsImpl;
}
SmartPtr<GetAttributeMinMaxImpl> BrowseService::GetGetAttributeMinMaxImpl() const { return m_getAttributeMinMaxImpl; }
SmartPtr<GetRecordAttributesImpl> BrowseService::GetGetRecordAttributesImpl() const
{
    return m_getRecordAttributesImpl;
}
SmartPtr<GetSubsetsImpl> BrowseService::GetGetSubsetsImpl() const { return m_getSubsetsImpl; }
SmartPtr<GetUnitSystemsImpl> BrowseService::GetGetUnitSystemsImpl() const { return m_getUnitSystemsImpl; }
SmartPtr<GetCurrenciesImpl> BrowseService::GetGetCurrenciesImpl() const { return m_getCurrenciesImpl; }
SmartPtr<GetUnitConversionsImpl> BrowseService::GetGetUnitConversionsImpl() const { return m_getUnitConversionsImpl; }
SmartPtr<GetUnitsImpl> BrowseService::GetGetUnitsImpl() const { return m_getUnitsImpl; }
SmartPtr<GetRootNodeImpl> BrowseService::GetGetRootNodeImpl() const { return m_getRootNodeImpl; }
SmartPtr<GetChildNodesImpl> BrowseService::GetGetChildNodesImpl() const { return m_getChildNodesImpl; }
SmartPtr<GetRecordLinkGroupsImpl> BrowseService::GetGetRecordLinkGroupsImpl() const
{
    return m_getRecordLinkGroupsImpl;
}
SmartPtr<GetRecordVersionsImpl> BrowseService::GetGetRecordVersionsImpl() const { return m_getRecordVersionsImpl; }
SmartPtr<GetLinkedRecordsImpl> BrowseService::GetGetLinkedRecordsImpl() const { return m_getLinkedRecordsImpl; }
SmartPtr<GetAttributeParametersImpl> BrowseService::GetGetAttributeParametersImpl() const
{
    return m_getAttributeParametersImpl;
}
SmartPtr<GetParameterDetailsImpl> BrowseService::GetGetParameterDetailsImpl() const
{
    return m_getParameterDetailsImpl;
}
SmartPtr<GetMetaAttributesImpl> BrowseService::GetGetMetaAttributesImpl() const { return m_getMetaAttributesImpl; }
SmartPtr<GetDatabaseParametersImpl> BrowseService::GetGetDatabaseParametersImpl() const
{
    return m_getDatabaseParametersImpl;
}
SmartPtr<GetIntegrationProfilesImpl> BrowseService::GetGetIntegrationProfilesImplPtr() const
{
    return m_getIntegrationProfilesImpl;
}

// The three search operations are made in field order: simple text, criteria, then record name.
SearchService::SearchService(KXSession* session)
    : m_session(session),
      m_simpleTextSearchImpl(new SimpleTextSearchImpl(session)),
      m_criteriaSearchImpl(new CriteriaSearchImpl(session)),
      m_recordNameSearchImpl(new RecordNameSearchImpl(session))
{
}

// Defaulted here, where the operation classes are complete, so the held SmartPtrs are released
// with the full types in view.
SearchService::~SearchService() = default;

SmartPtr<SimpleTextSearchImpl> SearchService::GetSimpleTextSearchImpl() const { return m_simpleTextSearchImpl; }
SmartPtr<CriteriaSearchImpl> SearchService::GetCriteriaSearchImpl() const { return m_criteriaSearchImpl; }
SmartPtr<RecordNameSearchImpl> SearchService::GetRecordNameSearchImpl() const { return m_recordNameSearchImpl; }

// The export service holds a single operation, made during the same construction of
// KXServiceLayerServices as all the others.
DataExportService::DataExportService(KXSession* session)
    : m_session(session), m_getRecordAttributesByRefImpl(new GetRecordAttributesByRefImpl(session))
{
}

DataExportService::~DataExportService() = default;

SmartPtr<GetRecordAttributesByRefImpl> DataExportService::GetRecordAttributesByRefImplPtr() const
{
    return m_getRecordAttributesByRefImpl;
}

DataImportService::DataImportService(KXSession* session)
    : m_session(session),
      m_setRecordAttributesImpl(new SetRecordAttributesImpl(session)),
      m_getUploadAddressesImpl(new GetUploadAddressesImpl(session)),
      m_ensureRecordFolderPathsImpl(new EnsureRecordFolderPathsImpl(session))
{
}

DataImportService::~DataImportService() = default;

// These three getters are not const, so they need a non-const DataImportService; like the others,
// they return the held object.
SmartPtr<SetRecordAttributesImpl> DataImportService::SetRecordAttributesImplPtr() { return m_setRecordAttributesImpl; }
SmartPtr<GetUploadAddressesImpl> DataImportService::GetUploadAddressesImplPtr() { return m_getUploadAddressesImpl; }
SmartPtr<EnsureRecordFolderPathsImpl> DataImportService::EnsureRecordFolderPathImplPtr()
{
    return m_ensureRecordFolderPathsImpl;
}

// Its four operations are made in field order, with the exporters-for-records operation last.
EngineeringDataService::EngineeringDataService(KXSession* session)
    : m_session(session),
      m_getAvailableExportersImpl(new GetAvailableExportersImpl(session)),
      m_exportRecordDataImpl(new ExportRecordDataImpl(session)),
      m_getExporterParametersImpl(new GetExporterParametersImpl(session)),
      m_exportersForRecordsImpl(new ExportersForRecordsImpl(session))
{
}

EngineeringDataService::~EngineeringDataService() = default;

SmartPtr<GetAvailableExportersImpl> EngineeringDataService::GetGetAvailableExportersImplPtr() const
{
    return m_getAvailableExportersImpl;
}
SmartPtr<ExportRecordDataImpl> EngineeringDataService::GetExportRecordDataImpl() const
{
    return m_exportRecordDataImpl;
}
SmartPtr<GetExporterParametersImpl> EngineeringDataService::GetGetExporterParametersImpl() const
{
    return m_getExporterParametersImpl;
}
SmartPtr<ExportersForRecordsImpl> EngineeringDataService::GetGetExportersForRecordsImpl() const
{
    return m_exportersForRecordsImpl;
}

// Always builds the services, even over a session whose URL was refused. The refusal shows up
// later, for example as false from a call's connection test; this class does not expose the
// session to ask it.
SmartPtr<KXServiceLayerServices> KXServiceLayerServices::CreateOne(const std::string& url,
                                                                   SmartPtr<IKXSLAuthModule> module)
{
    return SmartPtr<KXServiceLayerServices>(new KXServiceLayerServices(KXSession::CreateOne(url, module)));
}

// m_session is declared first, so it is initialised before the services and m_session.Get() is
// already valid here. Moving it below them would pass each service a pointer that is not yet set.
KXServiceLayerServices::KXServiceLayerServices(SmartPtr<KXSession> session)
    : m_session(session),
      m_browseService(new BrowseService(m_session.Get())),
      m_searchService(new SearchService(m_session.Get())),
      m_dataExportService(new DataExportService(m_session.Get())),
      m_dataImportService(new DataImportService(m_session.Get())),
      m_engineeringDataService(new EngineeringDataService(m_session.Get()))
{
}

// The services go first, the session last.
KXServiceLayerServices::~KXServiceLayerServices() = default;

SmartPtr<BrowseService> KXServiceLayerServices::GetBrowseService() const { return m_browseService; }
SmartPtr<SearchService> KXServiceLayerServices::GetSearchService() const { return m_searchService; }
SmartPtr<DataExportService> KXServiceLayerServices::GetDataExportService() const { return m_dataExportService; }
SmartPtr<DataImportService> KXServiceLayerServices::GetDataImportService() const { return m_dataImportService; }
SmartPtr<EngineeringDataService> KXServiceLayerServices::GetEngineeringDataService() const
{
    return m_engineeringDataService;
}

void KXServiceLayerServices::SetTimeouts(int resolve, int connect, int send, int receive)
{
    // The session applies the new time-outs under its call lock, so this waits for a running call;
    // a session without an HTTP client ignores them. Example: SetTimeouts(10000, 60000, 300000,
    // 300000) cuts the connect limit from the session's initial 600000 ms to one minute.
    if (m_session)
        m_session->SetTimeouts(resolve, connect, send, receive);
}
