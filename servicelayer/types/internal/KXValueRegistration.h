#pragma once

// Start-up and shutdown bodies of the value registries: every StaticInit
// goes through these, so a second start-up adds nothing and leaks nothing,
// and every StaticShutdown frees once and leaves a null pointer behind.
// Internal to the service layer.

#include <string>

#include "KXDataValue.h"

// Makes the factory of `T` for `code` unless the class holds one already.
template <class T>
void StartTypedFactory(TypedDataValueFactory<T>*& factory, const std::string& code)
{
    if (!factory)
        factory = new TypedDataValueFactory<T>(code.c_str());
}

// The local names under which a typed value stands in an answer, by type
// code: one column per element-name registry, null where that registry does
// not know the code.
struct ValueElementRow {
    const std::string& type;
    const char* attributeValue;  // AttributeValue
    const char* cell;            // TabularDataCell
    const char* listItem;        // ListItem
};

// Registers the names of one column; a null registry (before start-up) is left alone.
void RegisterValueElements(ContainedDataValueFactory* registry, const char* ValueElementRow::*column);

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
