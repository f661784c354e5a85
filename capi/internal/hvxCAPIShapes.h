#ifndef HVXCAPI_SHAPES_H
#define HVXCAPI_SHAPES_H

/* The C shape and the body of each export family, written once. Every family
 * expands to
 *   HVXCAPI_EXPORT(result, name, (parameters), (body))
 * or, for exports whose body is written by hand,
 *   HVXCAPI_HAND_WRITTEN(result, name, (parameters))
 * and the includer says what those become: declarations of the public header
 * (hvxCAPIDeclare.h, run through the C preprocessor, which drops the bodies)
 * or extern "C" definitions (hvxCAPIDefine.h). Keep this file plain
 * preprocessor text: the header passes see it as C.
 *
 * Parameter names are part of the shape: the script bindings read a
 * parameter's role from them (handle, out, index, value, text, item,
 * session, request). */

#define HVXCAPI_CREATE(name, T) \
    HVXCAPI_EXPORT(T*, name, (void), (hvx::internal::Create<T>()))
#define HVXCAPI_DESTROY(name, T) \
    HVXCAPI_EXPORT(void, name, (T** handle), (hvx::internal::Destroy(handle)))
#define HVXCAPI_SCALAR_GET(name, T, V, Getter) \
    HVXCAPI_EXPORT(V, name, (T* handle), \
                   (hvx::internal::ScalarGet<V>(handle, V(), [](T& o) { return o.Getter(); })))
#define HVXCAPI_SCALAR_GET_OR(name, T, V, Getter, nullResult) \
    HVXCAPI_EXPORT(V, name, (T* handle), \
                   (hvx::internal::ScalarGet<V>(handle, nullResult, [](T& o) { return o.Getter(); })))
#define HVXCAPI_SCALAR_SET(name, T, V, Setter) \
    HVXCAPI_EXPORT(void, name, (T* handle, V value), \
                   (hvx::internal::Apply(handle, [value](T& o) { o.Setter(hvx::internal::ScalarArg<V>{value}); })))
#define HVXCAPI_STRING_GET(name, T, Getter) \
    HVXCAPI_EXPORT(char*, name, (T* handle), (hvx::internal::StringGet(handle, [](T& o) { return o.Getter(); })))
#define HVXCAPI_STRING_SET(name, T, Setter) \
    HVXCAPI_EXPORT(void, name, (T* handle, const char* text), \
                   (hvx::internal::StringSet(handle, text, [](T& o, const std::string& v) { o.Setter(v); })))
#define HVXCAPI_OBJECT_GET(name, T, U, Getter) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out), \
                   (hvx::internal::ObjectGet(handle, out, [](T& o) { return o.Getter(); })))
#define HVXCAPI_OBJECT_SET(name, T, U, Setter) \
    HVXCAPI_EXPORT(void, name, (T* handle, const U* value), \
                   (hvx::internal::ObjectSet(handle, value, [](T& o, const SmartPtr<U>& v) { o.Setter(v); })))
#define HVXCAPI_COUNT(name, T, List) \
    HVXCAPI_EXPORT(int, name, (T* handle), \
                   (hvx::internal::Count(handle, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_ITEM_GET(name, T, U, List) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out, int index), \
                   (hvx::internal::ItemGet(handle, out, index, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_SCALAR_ITEM_GET(name, T, V, List) \
    HVXCAPI_EXPORT(V, name, (T* handle, int index), \
                   (hvx::internal::ScalarItemGet<V>(handle, index, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_STRING_ITEM_GET(name, T, List) \
    HVXCAPI_EXPORT(char*, name, (T* handle, int index), \
                   (hvx::internal::StringItemGet(handle, index, false, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_STRING_ITEM_GET_OR_EMPTY(name, T, List) \
    HVXCAPI_EXPORT(char*, name, (T* handle, int index), \
                   (hvx::internal::StringItemGet(handle, index, true, [](T& o) -> decltype(auto) { return o.List(); })))
/* The adder gets the copy as a named pointer: some adders take a non-const reference. */
#define HVXCAPI_OBJECT_ADD(name, T, U, Adder) \
    HVXCAPI_EXPORT(void, name, (T* handle, const U* item), \
                   (hvx::internal::ObjectSet(handle, item, [](T& o, SmartPtr<U> v) { o.Adder(v); })))
#define HVXCAPI_STRING_ADD(name, T, Adder) \
    HVXCAPI_EXPORT(void, name, (T* handle, const char* text), \
                   (hvx::internal::StringSet(handle, text, [](T& o, const std::string& v) { o.Adder(v); })))
#define HVXCAPI_SCALAR_ADD(name, T, V, Adder) \
    HVXCAPI_EXPORT(void, name, (T* handle, V value), \
                   (hvx::internal::Apply(handle, [value](T& o) { o.Adder(hvx::internal::ScalarArg<V>{value}); })))
#define HVXCAPI_CLEAR(name, T, List) \
    HVXCAPI_EXPORT(void, name, (T* handle), (hvx::internal::Apply(handle, [](T& o) { o.List().clear(); })))

/* A scalar that may be absent: the member's value when Present(), else 0. */
#define HVXCAPI_SCALAR_GET_WHEN(name, T, V, Getter, Present) \
    HVXCAPI_EXPORT(V, name, (T* handle), \
                   (hvx::internal::ScalarGet<V>(handle, V(), [](T& o) { return o.Present() ? V(o.Getter()) : V(); })))
/* An enumeration passed as int: a value outside first .. last is ignored. */
#define HVXCAPI_SCALAR_SET_IN_RANGE(name, T, Setter, first, last) \
    HVXCAPI_EXPORT(void, name, (T* handle, int value), \
                   (hvx::internal::SetInRange(handle, value, first, last, \
                                              [](T& o, int v) { o.Setter(hvx::internal::ScalarArg<int>{v}); })))
/* Bytes with zeros: an array of exactly *length bytes, freed by Char_Destroy. */
#define HVXCAPI_BINARY_READ(name, T, Getter) \
    HVXCAPI_EXPORT(char*, name, (T* handle, int* length), \
                   (hvx::internal::BinaryRead(handle, length, [](T& o) { return o.Getter(); })))
#define HVXCAPI_BINARY_MODIFY(name, T, Setter) \
    HVXCAPI_EXPORT(void, name, (T* handle, const char* data, int length), \
                   (hvx::internal::BinaryModify(handle, data, length, \
                                                [](T& o, const std::string& v) { o.Setter(v); })))
/* Typed values. A typed getter copies the held value into `out` only when its
 * type code equals the code of U (the destination class) byte for byte: the
 * held value's own code, or, BY_RECORDED_CODE, the code text T recorded when
 * it was read. A reference getter writes a borrowed address into *out. A
 * value type getter gives the held value's code, null when nothing is held.
 * The KIND families read a list that holds two kinds of element and serve
 * only the kind its first element has (Kind() == kind). */
#define HVXCAPI_TYPED_VALUE_GET(name, T, U, Value) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out), \
                   (hvx::internal::TypedValueGet(handle, out, [](T& o) { return o.Value(); })))
#define HVXCAPI_TYPED_VALUE_GET_BY_RECORDED_CODE(name, T, U, Code, Value) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out), \
                   (hvx::internal::RecordedTypedValueGet(handle, out, [](T& o) { return o.Code(); }, \
                                                         [](T& o) { return o.Value(); })))
#define HVXCAPI_TYPED_REF_GET(name, T, U, Value) \
    HVXCAPI_EXPORT(void, name, (T* handle, U** out), \
                   (hvx::internal::TypedRefGet(handle, out, [](T& o) { return o.Value(); })))
#define HVXCAPI_REF_ITEM_GET(name, T, U, List) \
    HVXCAPI_EXPORT(void, name, (T* handle, U** out, int index), \
                   (hvx::internal::RefItemGet(handle, out, index, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_VALUE_TYPE_GET(name, T, Value) \
    HVXCAPI_EXPORT(char*, name, (T* handle), (hvx::internal::ValueTypeGet(handle, [](T& o) { return o.Value(); })))
#define HVXCAPI_KIND_COUNT(name, T, List, Kind, kind) \
    HVXCAPI_EXPORT(int, name, (T* handle), \
                   (hvx::internal::KindCount(handle, [](T& o) { return o.Kind() == kind; }, \
                                             [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_KIND_ITEM_GET(name, T, U, List, Kind, kind) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out, int index), \
                   (hvx::internal::KindItemGet(handle, out, index, [](T& o) { return o.Kind() == kind; }, \
                                               [](T& o) -> decltype(auto) { return o.List(); })))
/* Lists that hold their elements by value (not shared): the item getter
 * copies element `index` into out, the adder appends a copy of item. */
#define HVXCAPI_VALUE_ITEM_GET(name, T, U, List) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out, int index), \
                   (hvx::internal::ValueItemGet(handle, out, index, [](T& o) -> decltype(auto) { return o.List(); })))
#define HVXCAPI_VALUE_ADD(name, T, U, Adder) \
    HVXCAPI_EXPORT(void, name, (T* handle, const U* item), \
                   (hvx::internal::ValueAdd(handle, item, [](T& o, const U& v) { o.Adder(v); })))

/* C++ linkage: the object getter exported under the mangled name of its
 * signature (T and U are classes of the global namespace). The header
 * declares it for C++ callers only. */
#define HVXCAPI_OBJECT_GET_CXX(name, T, U, Getter) \
    HVXCAPI_EXPORT_CXX(void, name, (T* handle, U* out), \
                       (hvx::internal::ObjectGet(handle, out, [](T& o) { return o.Getter(); })))

/* A member held through a base class: read back only as its real class (out
 * unchanged for another), stored as a copy together with U's name, recorded
 * by KindSetter. */
#define HVXCAPI_OBJECT_GET_IF_CLASS(name, T, U, Getter) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out), \
                   (hvx::internal::ObjectGetIfClass(handle, out, [](T& o) { return o.Getter(); })))
#define HVXCAPI_OBJECT_SET_NAMING_CLASS(name, T, U, Setter, KindSetter) \
    HVXCAPI_EXPORT(void, name, (T* handle, const U* value), \
                   (hvx::internal::ObjectSetAnyClass(handle, value, [](T& o, const SmartPtr<U>& v) { \
                       o.Setter(v); \
                       o.KindSetter(#U); \
                   })))
/* A member of class U of which only the Base part is copied in and out, so
 * a handle of any class derived from Base may be given. */
#define HVXCAPI_OBJECT_GET_AS_BASE(name, T, U, Base, Getter) \
    HVXCAPI_EXPORT(void, name, (T* handle, U* out), \
                   (hvx::internal::ObjectGetAsBase<Base>(handle, out, [](T& o) { return o.Getter(); })))
#define HVXCAPI_OBJECT_SET_AS_BASE(name, T, U, Base, Setter) \
    HVXCAPI_EXPORT(void, name, (T* handle, const U* value), \
                   (hvx::internal::ObjectSetAsBase<Base>(handle, value, \
                                                         [](T& o, const SmartPtr<U>& v) { o.Setter(v); })))

/* An enumeration passed as its text: FromText turns the text into the
 * member's value (unknown texts into the class's fallback value). */
#define HVXCAPI_STRING_SET_AS_ENUM(name, T, Setter, FromText) \
    HVXCAPI_EXPORT(void, name, (T* handle, const char* text), \
                   (hvx::internal::StringSet(handle, text, [](T& o, const std::string& v) { \
                       auto value = FromText(v); \
                       o.Setter(value); \
                   })))
/* An export with C++ linkage: the same shape as its C family, declared only in
 * the header's C++ part; a binding finds it under its mangled name. */
#define HVXCAPI_CXX_SCALAR_SET(name, T, V, Setter) \
    HVXCAPI_EXPORT_CXX(void, name, (T* handle, V value), \
                       (hvx::internal::Apply(handle, [value](T& o) { o.Setter(hvx::internal::ScalarArg<V>{value}); })))

/* Service calls: `route` names one of the HVXCAPI_ROUTE_* macros of
 * hvxCAPIServiceCall.h and `operation` is its parenthesised argument list. */
#define HVXCAPI_CALL(name, Request, Response, nullRequest, route, operation) \
    HVXCAPI_EXPORT(Response*, name, (KXSession* session, const Request* request), \
                   (hvx::internal::RunServiceCall<Response>(session, request, \
                                                            hvx::internal::NullRequest::nullRequest, #name, \
                                                            HVXCAPI_ROUTE_##route operation)))
#define HVXCAPI_CALL_WITHOUT_REQUEST(name, Response, Impl, Entry) \
    HVXCAPI_EXPORT(Response*, name, (KXSession* session), \
                   (hvx::internal::RunOnLiveSession<Response>(session, #name, \
                                                              HVXCAPI_ROUTE_WITHOUT_REQUEST(Impl, Entry))))

#define HVXCAPI_PLAIN(result, name, parameters) HVXCAPI_HAND_WRITTEN(result, name, parameters)

#endif
