/* What the public header is made of. hvxCAPIHeader.cmake runs this file
 * through the C preprocessor once per HVXCAPI_PASS and puts the three results
 * into hvxtkKXServiceLayerCAPI.h.in:
 *   1  the handle classes as C++ declarations
 *   2  the handle classes as C typedefs
 *   3  one declaration per export
 *   4  one declaration per export with C++ linkage */

#if HVXCAPI_PASS == 1
#define HVXCAPI_HANDLE(T) class T;
#elif HVXCAPI_PASS == 2
#define HVXCAPI_HANDLE(T) typedef struct T T;
#else
#define HVXCAPI_HANDLE(T)
#endif

#if HVXCAPI_PASS == 3
#define HVXCAPI_EXPORT(result, name, parameters, body) HVXCAPI_API result name parameters;
#define HVXCAPI_HAND_WRITTEN(result, name, parameters) HVXCAPI_API result name parameters;
#else
#define HVXCAPI_EXPORT(result, name, parameters, body)
#define HVXCAPI_HAND_WRITTEN(result, name, parameters)
#endif

#if HVXCAPI_PASS == 4
#define HVXCAPI_EXPORT_CXX(result, name, parameters, body) HVXCAPI_API result name parameters;
#else
#define HVXCAPI_EXPORT_CXX(result, name, parameters, body)
#endif

#include "hvxCAPIShapes.h"
#include "hvxCAPIRows.inc"
