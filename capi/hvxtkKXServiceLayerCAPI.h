#ifndef HVXTK_KX_SERVICE_LAYER_CAPI_H
#define HVXTK_KX_SERVICE_LAYER_CAPI_H

/* Flat C interface of the service layer.
 *
 * Handles are plain pointers to objects made by the *_Create functions (or
 * returned by a service call) and freed by the matching *_Destroy; strings
 * handed out are new arrays freed with Char_Destroy. Null handles, null texts
 * and indexes out of range make a function do nothing and return 0, false or
 * null. */

#include "hvxCAPIExport.h"

#ifdef __cplusplus
#define HVXCAPI_HANDLE(T) class T;
#include "hvxCAPIHandles.inc"
#undef HVXCAPI_HANDLE
extern "C" {
#else
#include <stdbool.h>
#define HVXCAPI_HANDLE(T) typedef struct T T;
#include "hvxCAPIHandles.inc"
#undef HVXCAPI_HANDLE
#endif

#define HVXCAPI_CREATE(name, T) HVXCAPI_API T* name(void);
#define HVXCAPI_DESTROY(name, T) HVXCAPI_API void name(T** handle);
#define HVXCAPI_SCALAR_GET(name, T, V, Getter) HVXCAPI_API V name(T* handle);
#define HVXCAPI_SCALAR_GET_OR(name, T, V, Getter, nullResult) HVXCAPI_API V name(T* handle);
#define HVXCAPI_SCALAR_SET(name, T, V, Setter) HVXCAPI_API void name(T* handle, V value);
#define HVXCAPI_STRING_GET(name, T, Getter) HVXCAPI_API char* name(T* handle);
#define HVXCAPI_STRING_SET(name, T, Setter) HVXCAPI_API void name(T* handle, const char* text);
#define HVXCAPI_OBJECT_GET(name, T, U, Getter) HVXCAPI_API void name(T* handle, U* out);
#define HVXCAPI_OBJECT_SET(name, T, U, Setter) HVXCAPI_API void name(T* handle, const U* value);
#define HVXCAPI_COUNT(name, T, List) HVXCAPI_API int name(T* handle);
#define HVXCAPI_ITEM_GET(name, T, U, List) HVXCAPI_API void name(T* handle, U* out, int index);
#define HVXCAPI_SCALAR_ITEM_GET(name, T, V, List) HVXCAPI_API V name(T* handle, int index);
#define HVXCAPI_STRING_ITEM_GET(name, T, List) HVXCAPI_API char* name(T* handle, int index);
#define HVXCAPI_STRING_ITEM_GET_OR_EMPTY(name, T, List) HVXCAPI_API char* name(T* handle, int index);
#define HVXCAPI_OBJECT_ADD(name, T, U, Adder) HVXCAPI_API void name(T* handle, const U* item);
#define HVXCAPI_STRING_ADD(name, T, Adder) HVXCAPI_API void name(T* handle, const char* text);
#define HVXCAPI_SCALAR_ADD(name, T, V, Adder) HVXCAPI_API void name(T* handle, V value);
#define HVXCAPI_CLEAR(name, T, List) HVXCAPI_API void name(T* handle);
#define HVXCAPI_PLAIN(result, name, parameters) HVXCAPI_API result name parameters;
#include "hvxCAPIRows.inc"
#include "hvxCAPIRowsUndef.inc"

#ifdef __cplusplus
}
#endif

#endif
