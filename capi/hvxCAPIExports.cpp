// The family exports: every row of hvxCAPIRows.inc that is not written out by
// hand expands here to one extern "C" function over its family's helper.

#include "hvxtkKXServiceLayerCAPI.h"

#include "KXDatabase.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "BrowseGetDatabases.h"
#include "hvxCAPIFamilies.h"

// Each macro wraps one hvx::internal helper with a lambda naming the member to call, so one row of
// the rows file becomes one extern "C" function.
#define HVXCAPI_CREATE(name, T) \
    extern "C" T* name(void) { return hvx::internal::Create<T>(); }
#define HVXCAPI_DESTROY(name, T) \
    extern "C" void name(T** handle) { hvx::internal::Destroy(handle); }
#define HVXCAPI_SCALAR_GET(name, T, V, Getter) \
    extern "C" V name(T* h) { return hvx::internal::ScalarGet<V>(h, V(), [](T& o) { return o.Getter(); }); }
// Differs from HVXCAPI_SCALAR_GET only in passing the row's nullResult where that passes V().
#define HVXCAPI_SCALAR_GET_OR(name, T, V, Getter, nullResult) \
    extern "C" V name(T* h) { return hvx::internal::ScalarGet<V>(h, nullResult, [](T& o) { return o.Getter(); }); }
// The value is wrapped in ScalarArg<V> before it reaches the setter.
#define HVXCAPI_SCALAR_SET(name, T, V, Setter) \
    extern "C" void name(T* h, V value) \
    { \
        hvx::internal::Apply(h, [value](T& o) { o.Setter(hvx::internal::ScalarArg<V>{value}); }); \
    }
#define HVXCAPI_STRING_GET(name, T, Getter) \
    extern "C" char* name(T* h) { return hvx::internal::StringGet(h, [](T& o) { return o.Getter(); }); }
#define HVXCAPI_STRING_SET(name, T, Setter) \
    extern "C" void name(T* h, const char* text) \
    { \
        hvx::internal::StringSet(h, text, [](T& o, const std::string& v) { o.Setter(v); }); \
    }
#define HVXCAPI_OBJECT_GET(name, T, U, Getter) \
    extern "C" void name(T* h, U* out) { hvx::internal::ObjectGet(h, out, [](T& o) { return o.Getter(); }); }
#define HVXCAPI_OBJECT_SET(name, T, U, Setter) \
    extern "C" void name(T* h, const U* value) \
    { \
        hvx::internal::ObjectSet(h, value, [](T& o, const SmartPtr<U>& v) { o.Setter(v); }); \
    }
// decltype(auto) keeps a list returned by reference as a reference, so the helper sees the
// object's own list rather than a copy.
#define HVXCAPI_COUNT(name, T, List) \
    extern "C" int name(T* h) { return hvx::internal::Count(h, [](T& o) -> decltype(auto) { return o.List(); }); }
#define HVXCAPI_ITEM_GET(name, T, U, List) \
    extern "C" void name(T* h, U* out, int index) \
    { \
        hvx::internal::ItemGet(h, out, index, [](T& o) -> decltype(auto) { return o.List(); }); \
    }
#define HVXCAPI_SCALAR_ITEM_GET(name, T, V, List) \
    extern "C" V name(T* h, int index) \
    { \
        return hvx::internal::ScalarItemGet<V>(h, index, [](T& o) -> decltype(auto) { return o.List(); }); \
    }
#define HVXCAPI_STRING_ITEM_GET(name, T, List) \
    extern "C" char* name(T* h, int index) \
    { \
        return hvx::internal::StringItemGet(h, index, false, [](T& o) -> decltype(auto) { return o.List(); }); \
    }
// Differs from HVXCAPI_STRING_ITEM_GET only in passing true instead of false to StringItemGet.
#define HVXCAPI_STRING_ITEM_GET_OR_EMPTY(name, T, List) \
    extern "C" char* name(T* h, int index) \
    { \
        return hvx::internal::StringItemGet(h, index, true, [](T& o) -> decltype(auto) { return o.List(); }); \
    }
// Adding reuses ObjectSet, with the adder called in place of a setter.
#define HVXCAPI_OBJECT_ADD(name, T, U, Adder) \
    extern "C" void name(T* h, const U* item) \
    { \
        hvx::internal::ObjectSet(h, item, [](T& o, const SmartPtr<U>& v) { o.Adder(v); }); \
    }
#define HVXCAPI_STRING_ADD(name, T, Adder) \
    extern "C" void name(T* h, const char* text) \
    { \
        hvx::internal::StringSet(h, text, [](T& o, const std::string& v) { o.Adder(v); }); \
    }
#define HVXCAPI_SCALAR_ADD(name, T, V, Adder) \
    extern "C" void name(T* h, V value) \
    { \
        hvx::internal::Apply(h, [value](T& o) { o.Adder(hvx::internal::ScalarArg<V>{value}); }); \
    }
// Empties the object's own list through Apply; this relies on List returning a reference.
#define HVXCAPI_CLEAR(name, T, List) \
    extern "C" void name(T* h) { hvx::internal::Apply(h, [](T& o) { o.List().clear(); }); }
// Expands to nothing: rows written out by hand produce no code here.
#define HVXCAPI_PLAIN(result, name, parameters)

#include "hvxCAPIRows.inc"
#include "hvxCAPIRowsUndef.inc"

// Copies text into a new[] array with a terminating zero; the caller frees it with Char_Destroy,
// whose delete[] matches. Zero bytes inside the text are copied too, so a C reader sees it only up
// to the first one.
char* hvx::internal::NewString(const std::string& text)
{
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.data(), text.size());
    result[text.size()] = '\0';
    return result;
}

// Takes the address of the caller's pointer so it can null it: a null handle or null string does
// nothing, and a second call on the same pointer is harmless.
extern "C" void Char_Destroy(char** text)
{
    if (text && *text) {
        delete[] *text;
        *text = nullptr;
    }
}
