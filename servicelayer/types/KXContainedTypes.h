#pragma once

// Internal: the element-name tables that fill a ContainedDataValueFactory.

#include <cstddef>
#include <string>

#include "KXDataValue.h"

struct ContainedTypeRow {
    const char* name;
    const std::string& type;
};

// Registers every row in table order; a null factory (before start-up) is left alone.
template <std::size_t N>
void RegisterContainedTypes(ContainedDataValueFactory* factory, const ContainedTypeRow (&rows)[N])
{
    if (!factory)
        return;
    for (const ContainedTypeRow& row : rows)
        factory->RegisterType(row.name, row.type);
}
