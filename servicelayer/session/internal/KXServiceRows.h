#pragma once

// One row per service of the protocol: what every operation of that service
// sends. Operation classes name only their operation and their row.
// Internal to the service layer.

#include <string>

#include "XMLUtilites.h"

struct ServiceRow {
    const char* prefix;         // bound to the namespace on every envelope
    const char* namespaceTail;  // after the base namespace URI and the interface version
    const wchar_t* path;        // endpoint on the server

    // The service's namespace URI for an interface version ("16/01").
    std::string Namespace(const std::string& interfaceVersion) const
    {
        return kServiceLayerBaseNamespaceURI + interfaceVersion + namespaceTail;
    }
};

inline constexpr ServiceRow kBrowseService{"brow", "/Browse", L"/Browse.svc"};
inline constexpr ServiceRow kSearchService{"sear", "/Search", L"/Search.svc"};
inline constexpr ServiceRow kDataExportService{"exp", "/DataExport", L"/DataExport.svc"};
inline constexpr ServiceRow kDataImportService{"dat", "/DataImport", L"/DataImport.svc"};
inline constexpr ServiceRow kEngineeringDataService{"eng", "/EngineeringData", L"/EngineeringData.svc"};

// Defines the members every operation class has: its operation name and
// service path constants, its construction for the service's prefix and
// namespace, and the two overrides that return the constants. The class
// writes out only its entry methods and its element-name overrides.
#define HVX_OPERATION_CLASS(Class, operationName, service)                                             \
    const std::string Class::s_soapAction = operationName;                                             \
    const std::wstring Class::s_service = (service).path;                                              \
    Class::Class(KXSession* session)                                                                   \
        : Operation(session, (service).Namespace(session->GetInterfaceVersion()), (service).prefix) \
    {                                                                                                  \
    }                                                                                                  \
    Class::~Class() = default;                                                                         \
    const std::string& Class::GetOperationName() const { return s_soapAction; }                        \
    const std::wstring& Class::GetService() const { return s_service; }
