#pragma once

// Start-up and shutdown bodies of the value registries: every StaticInit
// goes through these, so a second start-up adds nothing and leaks nothing,
// and every StaticShutdown frees once and leaves a null pointer behind.
// Internal to the service layer.

#include <cstddef>
#include <string>

#include "KXDataValue.h"

// Makes the factory of `T` for `code` unless the class holds one already.
template <class T>
void StartTypedFactory(TypedDataValueFactory<T>*& factory, const std::string& code)
{
    if (!factory)
        factory = new TypedDataValueFactory<T>(code.c_str());
}

// One row of an element-name table: a value element's local name and the
// type code its value is read under.
struct ContainedTypeRow {
    const char* name;
    const std::string& type;
};

// Registers every row in table order; a null registry (before start-up) is left alone.
template <std::size_t N>
void RegisterContainedTypes(ContainedDataValueFactory* registry, const ContainedTypeRow (&rows)[N])
{
    if (!registry)
        return;
    for (const ContainedTypeRow& row : rows)
        registry->RegisterType(row.name, row.type);
}

// Makes the element-name registry and fills it through `registerTypes`,
// unless one exists already.
inline void StartContainedTypes(ContainedDataValueFactory*& registry, void (*registerTypes)())
{
    if (registry)
        return;
    registry = new ContainedDataValueFactory();
    registerTypes();
}

// Frees a factory or registry made above and clears its pointer.
template <class Registry>
void StopRegistry(Registry*& registry)
{
    delete registry;
    registry = nullptr;
}
