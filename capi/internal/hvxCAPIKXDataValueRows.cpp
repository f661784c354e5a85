/*
 * Adds a hand-written export, next to the generated value rows, that lends the caller the table
 * held inside an AttributeValue.
 */
#include "KXBinaryValues.h"
#include "KXDataValue.h"
#include "KXFunctionalTypes.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXDataValueRows.inc"

void AttributeValue_GetTabularDataTypeRef(AttributeValue* handle, TabularDataType** out)
{
    hvx::internal::GuardVoid([&] {
        // With no out slot there is nowhere to report, so nothing is done.
        if (!out)
            return;
        const SmartPtr<IDataValue> held = handle ? handle->GetDataValue() : SmartPtr<IDataValue>();
        // A null handle or an empty value clears *out. A type mismatch below leaves *out as the
        // caller set it.
        if (!held) {
            *out = nullptr;
            return;
        }
        // Borrowed: the attribute value keeps owning the table.
        if (handle->GetDataType() == AttributeTypes::TABULAR_TYPE_STRING)
            if (auto* table = dynamic_cast<TabularDataType*>(held.Get()))
                *out = table;
    });
}
