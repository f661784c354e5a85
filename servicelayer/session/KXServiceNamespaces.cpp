#include "KXServiceNamespaces.h"

#include "XMLUtilites.h"

const std::string BrowseService::GetBrowseDefinition(const std::string& interfaceVersion)
{
    return kServiceLayerBaseNamespaceURI + interfaceVersion + "/Browse";
}

const std::string SearchService::GetSearchDefinition(const std::string& interfaceVersion)
{
    return kServiceLayerBaseNamespaceURI + interfaceVersion + "/Search";
}

std::string DataExportService::GetDataExportDefinition(std::string interfaceVersion)
{
    return kServiceLayerBaseNamespaceURI + interfaceVersion + "/DataExport";
}

const std::string DataImportService::GetDataImportDefinition(const std::string& interfaceVersion)
{
    return kServiceLayerBaseNamespaceURI + interfaceVersion + "/DataImport";
}

std::string EngineeringDataService::GetEngineeringDataDefinition(const std::string& interfaceVersion)
{
    return kServiceLayerBaseNamespaceURI + interfaceVersion + "/EngineeringData";
}
