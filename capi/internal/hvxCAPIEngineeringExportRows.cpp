/*
 * Adds two hand-written setters for UnittedParameterValue, next to the generated rows. They assign
 * its plain fields directly through the shared helpers, which check for null and catch exceptions.
 */
#include "EngineeringExport.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIEngineeringExportRows.inc"

// A parameter value is a plain struct: its two setters write its fields.

extern "C" HVXCAPI_API void UnittedParameterValue_SetUnitSymbol(UnittedParameterValue* handle, const char* text)
{
    // A null handle or null text leaves the symbol unchanged.
    hvx::internal::StringSet(handle, text, [](UnittedParameterValue& o, const std::string& v) { o.unitSymbol = v; });
}

extern "C" HVXCAPI_API void UnittedParameterValue_SetParameterWithValues(UnittedParameterValue* handle,
                                                                         const ParameterReferenceAndValue* value)
{
    // A null handle or value does nothing. Otherwise the field gets a new copy, never the caller's
    // object.
    hvx::internal::ObjectSet(handle, value, [](UnittedParameterValue& o, const SmartPtr<ParameterReferenceAndValue>& v) {
        o.parameterWithValues = v;
    });
}
