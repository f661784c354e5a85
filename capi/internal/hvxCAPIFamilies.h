#pragma once

// One helper per wrapper family of the flat C interface: the family bodies
// of hvxCAPIShapes.h call them, so each row's export is one line over them.

#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>

#include "SmartPtr.h"

namespace hvx::internal {

// Runs `body`; anything it throws becomes `nullResult`. Nothing may unwind
// into a C caller.
template <class R, class F>
R Guard(R nullResult, F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return nullResult;
    }
}

template <class F>
void GuardVoid(F&& body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

// New caller-owned array of the text and one zero byte (freed by Char_Destroy).
char* NewString(const std::string& text);

// Converts a C scalar to whatever the member's parameter is (bool, int, an
// enumeration), so rows need not name the member's own type.
template <class V>
struct ScalarArg {
    V value;
    template <class P, class = std::enable_if_t<std::is_arithmetic<P>::value || std::is_enum<P>::value>>
    operator P() const  // NOLINT: implicit by design
    {
        return static_cast<P>(value);
    }
};

// A counted copy of the element or member being copied into a caller's
// object, kept until the copy is done: the caller's object may own it (a
// node copied from its own child list into itself), and assigning to that
// object releases its old members before it has read the new ones. Getters
// that hand out anything but a shared pointer do not compile here.
template <class P>
SmartPtr<P> Hold(const SmartPtr<P>& element)
{
    return element;
}

// Element `index` of a list, or null when the index is outside 0 .. size - 1.
template <class List>
auto ItemAt(List& list, int index) -> decltype(&*std::begin(list))
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &*std::next(std::begin(list), index);
}

template <class T>
T* Create()
{
    return Guard<T*>(nullptr, [] { return new T(); });
}

template <class T>
void Destroy(T** handle)
{
    GuardVoid([handle] {
        if (handle && *handle) {
            // Whatever the count says: the caller owns the object.
            delete *handle;
            *handle = nullptr;
        }
    });
}

template <class V, class T, class Get>
V ScalarGet(T* h, V nullResult, Get get)
{
    return Guard<V>(nullResult, [&] { return h ? static_cast<V>(get(*h)) : nullResult; });
}

template <class T, class Set>
void Apply(T* h, Set set)
{
    GuardVoid([&] {
        if (h)
            set(*h);
    });
}

template <class T, class Get>
char* StringGet(T* h, Get get)
{
    return Guard<char*>(nullptr, [&]() -> char* { return h ? NewString(get(*h)) : nullptr; });
}

template <class T, class Set>
void StringSet(T* h, const char* text, Set set)
{
    GuardVoid([&] {
        if (h && text)
            set(*h, std::string(text));
    });
}

template <class T, class U, class Get>
void ObjectGet(T* h, U* out, Get get)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto member = Hold(get(*h));
        if (member)
            *out = *member;
    });
}

// Stores a fresh copy, so the caller keeps (and frees) its own handle.
template <class U>
SmartPtr<U> CopyOf(const U& value)
{
    SmartPtr<U> copy(new U());
    *copy = value;
    return copy;
}

template <class T, class U, class Set>
void ObjectSet(T* h, const U* value, Set set)
{
    GuardVoid([&] {
        if (h && value)
            set(*h, CopyOf(*value));
    });
}

template <class T, class List>
int Count(T* h, List list)
{
    return Guard<int>(0, [&] { return h ? static_cast<int>(list(*h).size()) : 0; });
}

template <class T, class U, class List>
void ItemGet(T* h, U* out, int index, List list)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        auto&& items = list(*h);
        const auto* item = ItemAt(items, index);
        if (!item || !*item)
            return;
        const auto held = Hold(*item);
        *out = *held;
    });
}

// Elements held by value: copied as they are (there is no empty element). Their
// classes are plain values that own no T, so `out` cannot be the list's owner.
template <class T, class U, class List>
void ValueItemGet(T* h, U* out, int index, List list)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        auto&& items = list(*h);
        if (const auto* item = ItemAt(items, index))
            *out = *item;
    });
}

template <class T, class U, class Add>
void ValueAdd(T* h, const U* item, Add add)
{
    GuardVoid([&] {
        if (h && item)
            add(*h, *item);
    });
}

template <class V, class T, class List>
V ScalarItemGet(T* h, int index, List list)
{
    return Guard<V>(V(), [&] {
        if (!h)
            return V();
        auto&& items = list(*h);
        const auto* item = ItemAt(items, index);
        return item ? static_cast<V>(*item) : V();
    });
}

template <class T, class List>
char* StringItemGet(T* h, int index, bool emptyWhenOutOfRange, List list)
{
    return Guard<char*>(nullptr, [&]() -> char* {
        if (!h)
            return nullptr;
        auto&& items = list(*h);
        const auto* item = ItemAt(items, index);
        if (item)
            return NewString(*item);
        return emptyWhenOutOfRange ? NewString(std::string()) : nullptr;
    });
}

// Scalar setter of an enumeration: values outside its table never reach the member.
template <class T, class Set>
void SetInRange(T* h, int value, int first, int last, Set set)
{
    GuardVoid([&] {
        if (h && value >= first && value <= last)
            set(*h, value);
    });
}

// New caller-owned array of exactly the bytes, no terminating zero (freed by Char_Destroy).
char* NewBytes(const std::string& bytes);

// A null handle or length gives an empty string result and leaves *length alone.
template <class T, class Get>
char* BinaryRead(T* h, int* length, Get get)
{
    return Guard<char*>(nullptr, [&]() -> char* {
        if (h && length) {
            const std::string bytes = get(*h);
            // A size that an int cannot report is refused like a null handle.
            if (bytes.size() <= static_cast<std::size_t>(INT_MAX)) {
                char* result = NewBytes(bytes);
                *length = static_cast<int>(bytes.size());
                return result;
            }
        }
        return NewString(std::string());
    });
}

template <class T, class Set>
void BinaryModify(T* h, const char* data, int length, Set set)
{
    GuardVoid([&] {
        if (h && data && length >= 0)
            set(*h, std::string(data, static_cast<std::size_t>(length)));
    });
}

// ---- typed values, borrowed references and lists of two kinds

// The type code of the value class U: what its GetTypeString gives.
template <class U>
const std::string& TypeCodeOf()
{
    static const std::string code = U().GetTypeString();
    return code;
}

// Copies `value` into `out` when `code` is U's code. The dynamic type is
// checked as well, so a code that disagrees with the value it was recorded
// for never leads to a copy from an object of another class.
template <class U, class Held>
void CopyTypedValue(const std::string& code, const Held& value, U* out)
{
    if (!value || code != TypeCodeOf<U>())
        return;
    if (const U* typed = dynamic_cast<const U*>(value.Get()))
        *out = *typed;
}

template <class T, class U, class Value>
void TypedValueGet(T* h, U* out, Value value)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto held = Hold(value(*h));
        if (held)
            CopyTypedValue(held->GetTypeString(), held, out);
    });
}

template <class T, class U, class Code, class Value>
void RecordedTypedValueGet(T* h, U* out, Code code, Value value)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto held = Hold(value(*h));
        CopyTypedValue(code(*h), held, out);
    });
}

// The borrowed address of `value` when it is a U; leaves *out alone otherwise.
template <class T, class U, class Value>
void TypedRefGet(T* h, U** out, Value value)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto held = value(*h);
        if (!held || held->GetTypeString() != TypeCodeOf<U>())
            return;
        if (U* typed = dynamic_cast<U*>(held.Get()))
            *out = typed;
    });
}

// Address of a list element: the object a shared pointer holds, or the
// element itself for lists that hold their elements by value.
template <class P>
P* AddressOf(const SmartPtr<P>& element)
{
    return element.Get();
}

// A modifiable list's element would otherwise bind to the by-value overload.
template <class P>
P* AddressOf(SmartPtr<P>& element)
{
    return element.Get();
}

template <class P>
P* AddressOf(P& element)
{
    return &element;
}

template <class T, class U, class List>
void RefItemGet(T* h, U** out, int index, List list)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        auto&& items = list(*h);
        if (auto* item = ItemAt(items, index))
            *out = AddressOf(*item);
    });
}

// The held value's type code; null when nothing is held.
template <class T, class Value>
char* ValueTypeGet(T* h, Value value)
{
    return Guard<char*>(nullptr, [&]() -> char* {
        if (!h)
            return nullptr;
        const auto held = value(*h);
        return held ? NewString(held->GetTypeString()) : nullptr;
    });
}

template <class T, class IsKind, class List>
int KindCount(T* h, IsKind isKind, List list)
{
    return Guard<int>(0, [&] { return h && isKind(*h) ? static_cast<int>(list(*h).size()) : 0; });
}

// Copies element `index` when the list is of the served kind and the element
// itself is a U.
template <class T, class U, class IsKind, class List>
void KindItemGet(T* h, U* out, int index, IsKind isKind, List list)
{
    GuardVoid([&] {
        if (!h || !out || !isKind(*h))
            return;
        auto&& items = list(*h);
        const auto* item = ItemAt(items, index);
        if (!item || !*item)
            return;
        const auto held = Hold(*item);
        if (const U* typed = dynamic_cast<const U*>(held.Get()))
            *out = *typed;
    });
}

// Members held through a base class, whose real class decides what they are.

// Copies the member into out only when the member is of out's class: a
// checked downcast, whatever else the object records about it. A class
// without fields has nothing to copy.
template <class T, class U, class Get>
void ObjectGetIfClass(T* h, U* out, Get get)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto member = Hold(get(*h));
        if constexpr (std::is_copy_assignable<U>::value) {
            if (const U* held = dynamic_cast<const U*>(member.Get()))
                *out = *held;
        }
    });
}

// A copy of value; a class without fields has no assignment and is made new.
template <class U>
SmartPtr<U> CopyOrNew(const U& value)
{
    if constexpr (std::is_copy_assignable<U>::value)
        return CopyOf(value);
    else
        return SmartPtr<U>(new U());
}

template <class T, class U, class Set>
void ObjectSetAnyClass(T* h, const U* value, Set set)
{
    GuardVoid([&] {
        if (h && value)
            set(*h, CopyOrNew(*value));
    });
}

// The Base part of a handle that may be of any class derived from Base, not
// only of the class its parameter names; null when it is of none. Handles
// are single-inheritance objects: the counted root sits at their address,
// and reading it as the root keeps a sibling class from being taken for U.
template <class Base, class U>
Base* AsBase(U* handle)
{
    using Root = std::conditional_t<std::is_const<U>::value, const SmartPtrTarget_ts, SmartPtrTarget_ts>;
    using Raw = std::conditional_t<std::is_const<U>::value, const void, void>;
    return dynamic_cast<Base*>(static_cast<Root*>(static_cast<Raw*>(handle)));
}

// Copies only the Base part of the member into out.
template <class Base, class T, class U, class Get>
void ObjectGetAsBase(T* h, U* out, Get get)
{
    GuardVoid([&] {
        if (!h || !out)
            return;
        const auto member = Hold(get(*h));
        Base* target = AsBase<Base>(out);
        if (member && target)
            *target = static_cast<const Base&>(*member);
    });
}

// Stores a new U holding only the Base part of value.
template <class Base, class T, class U, class Set>
void ObjectSetAsBase(T* h, const U* value, Set set)
{
    GuardVoid([&] {
        if (!h || !value)
            return;
        const Base* source = AsBase<const Base>(value);
        if (!source)
            return;
        SmartPtr<U> copy(new U());
        static_cast<Base&>(*copy) = *source;
        set(*h, copy);
    });
}

}  // namespace hvx::internal
