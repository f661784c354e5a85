/*
 * Each builder forwards the interface version to the Namespace method of its service's row from
 * KXServiceRows.h, so the namespace text is built there.
 */
#include "KXServiceNamespaces.h"

#include "KXServiceRows.h"

const std::string BrowseService::GetBrowseDefinition(const std::string& interfaceVersion)
{
    return kBrowseService.Namespace(interfaceVersion);
}

const std::string SearchService::GetSearchDefinition(const std::string& interfaceVersion)
{
    return kSearchService.Namespace(interfaceVersion);
}

// Takes the version by value, unlike its siblings; the forwarding is the same.
std::string DataExportService::GetDataExportDefinition(std::string interfaceVersion)
{
    return kDataExportService.Namespace(interfaceVersion);
}

const std::string DataImportService::GetDataImportDefinition(const std::string& interfaceVersion)
{
    return kDataImportService.Namespace(interfaceVersion);
}

std::string EngineeringDataService::GetEngineeringDataDefinition(const std::string& interfaceVersion)
{
    return kEngineeringDataService.Namespace(interfaceVersion);
}
