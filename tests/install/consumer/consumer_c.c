/* The flat C interface as a C program outside the build sees it. */
#include <stdio.h>

#include "hvxtkKXServiceLayerCAPI.h"

int main(void)
{
    KXServiceLayerCAPI_StaticInit();
    RecordReference* record = RecordReference_Create();
    RecordReference_SetDBKey(record, "HVX_SAMPLE_ALLOYS");
    RecordReference_SetIdentity(record, 42);
    char* key = RecordReference_GetDBKey(record);
    printf("record %s:%d\n", key ? key : "(none)", RecordReference_GetIdentity(record));
    Char_Destroy(&key);
    RecordReference_Destroy(&record);
    return record == NULL ? 0 : 1;
}
