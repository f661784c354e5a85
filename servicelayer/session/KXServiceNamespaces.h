#pragma once

// The five services of the protocol. Each carries the builder of its XML
// namespace: the base namespace URI, the interface version and the
// service's tail.

#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"

class HVXSL_API BrowseService : public SmartPtrTarget_ts {
public:
    static const std::string GetBrowseDefinition(const std::string& interfaceVersion);
};

class HVXSL_API SearchService : public SmartPtrTarget_ts {
public:
    static const std::string GetSearchDefinition(const std::string& interfaceVersion);
};

class HVXSL_API DataExportService : public SmartPtrTarget_ts {
public:
    static std::string GetDataExportDefinition(std::string interfaceVersion);
};

class HVXSL_API DataImportService : public SmartPtrTarget_ts {
public:
    static const std::string GetDataImportDefinition(const std::string& interfaceVersion);
};

class HVXSL_API EngineeringDataService : public SmartPtrTarget_ts {
public:
    static std::string GetEngineeringDataDefinition(const std::string& interfaceVersion);
};
