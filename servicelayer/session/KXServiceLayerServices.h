#pragma once

// The entry point of a native program: one header that reaches every
// operation. KXServiceLayerServices makes the session for a server and the
// five service objects over it; a program calls an operation's entry method
// on the operation object a service hands out. GetLayouts, GetTreeRecords
// and ModifyRecordLinks are reached by making their operation objects with
// a session of the program's own.

#include <string>

#include "KXBrowseAttributeOperations.h"
#include "KXBrowseOperations.h"
#include "KXBrowseRecordOperations.h"
#include "KXBrowseUnitOperations.h"
#include "KXDataExportOperations.h"
#include "KXDataImportOperations.h"
#include "KXEngineeringDataOperations.h"
#include "KXSLAuth.h"
#include "KXSearchOperations.h"
#include "KXServiceNamespaces.h"
#include "KXSession.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"

// Holds the only reference to its session that the library keeps: it must
// stay alive while any service or operation object obtained from it is
// used. The session has no logger, no application name and the
// act-as-read-user flag unset; the time-outs are the one setting a program
// changes through it.
class HVXSL_API KXServiceLayerServices : public SmartPtrTarget_ts {
public:
    // url: the service base URL (UTF-8).
    static SmartPtr<KXServiceLayerServices> CreateOne(const std::string& url, SmartPtr<IKXSLAuthModule> module);
    ~KXServiceLayerServices() override;

    SmartPtr<BrowseService> GetBrowseService() const;
    SmartPtr<SearchService> GetSearchService() const;
    SmartPtr<DataExportService> GetDataExportService() const;
    SmartPtr<DataImportService> GetDataImportService() const;
    SmartPtr<EngineeringDataService> GetEngineeringDataService() const;

    // Resolve, connect, send and receive time-outs in milliseconds, passed to
    // the session's HTTP client; the operation objects handed out already use
    // them on their next call.
    void SetTimeouts(int resolve, int connect, int send, int receive);

private:
    explicit KXServiceLayerServices(SmartPtr<KXSession> session);

    SmartPtr<KXSession> m_session;
    SmartPtr<BrowseService> m_browseService;
    SmartPtr<SearchService> m_searchService;
    SmartPtr<DataExportService> m_dataExportService;
    SmartPtr<DataImportService> m_dataImportService;
    SmartPtr<EngineeringDataService> m_engineeringDataService;
};
