#pragma once

// Internal to the service layer: the functional and XY classes always write
// some container elements, empty when the member is null.

#include "SmartPtr.h"
#include "hvxMessage.h"

template <class T>
void WriteContainerAlways(const MessageWriter& w, const char* name, const SmartPtr<T>& object)
{
    MessageWriter child = w.Child(name);
    if (object && child)
        object->CreateXMLNode(child.Element());
}
