#include "KXBinaryValues.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTabularValue.h"
#include "KXTextValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXTabularValueRows.inc"

using hvx::internal::GuardVoid;

void TabularDataType_AddColumn(TabularDataType* handle, const char* text)
{
    GuardVoid([&] {
        if (handle && text)
            handle->AddColumn(TabularColumn::CreateOne(text));
    });
}

void TabularDataType_CreateRowRef(TabularDataType* handle, TabularDataRow** out)
{
    GuardVoid([&] {
        if (!handle)
            return;
        // The table keeps the row whether or not the caller asked for it.
        TabularDataRow* row = handle->PushRow().Get();
        if (out)
            *out = row;
    });
}

void TabularDataType_CreateUpdateRowRef(TabularDataType* handle, TabularDataRow** out, int changeType,
                                        int rowIdentity)
{
    GuardVoid([&] {
        // A row filed under a change type the table cannot name would never be sent.
        if (!handle || changeType < TabularDataType::InsertBefore || changeType > TabularDataType::Delete)
            return;
        TabularDataRow* row =
            handle->PushRowForUpdate(static_cast<TabularDataType::eChangeType>(changeType), rowIdentity).Get();
        if (out)
            *out = row;
    });
}

void TabularDataCell_SetDataAndClaim(TabularDataCell* handle, IDataValue* value)
{
    GuardVoid([&] {
        // The cell's shared pointer takes the caller's object over.
        if (handle)
            handle->SetData(SmartPtr<IDataValue>(value));
    });
}
