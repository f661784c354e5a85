/* The public header as a C program sees it: it compiles as C, and every
 * export it declares links (the rows expand to a table of their addresses). */
#include <stdio.h>

#include "hvxtkKXServiceLayerCAPI.h"

typedef void (*AnyFunction)(void);

#define HVXCAPI_ROW(name) {#name, (AnyFunction)name},
#define HVXCAPI_CREATE(name, T) HVXCAPI_ROW(name)
#define HVXCAPI_DESTROY(name, T) HVXCAPI_ROW(name)
#define HVXCAPI_SCALAR_GET(name, T, V, Getter) HVXCAPI_ROW(name)
#define HVXCAPI_SCALAR_GET_OR(name, T, V, Getter, nullResult) HVXCAPI_ROW(name)
#define HVXCAPI_SCALAR_SET(name, T, V, Setter) HVXCAPI_ROW(name)
#define HVXCAPI_STRING_GET(name, T, Getter) HVXCAPI_ROW(name)
#define HVXCAPI_STRING_SET(name, T, Setter) HVXCAPI_ROW(name)
#define HVXCAPI_OBJECT_GET(name, T, U, Getter) HVXCAPI_ROW(name)
#define HVXCAPI_OBJECT_SET(name, T, U, Setter) HVXCAPI_ROW(name)
#define HVXCAPI_COUNT(name, T, List) HVXCAPI_ROW(name)
#define HVXCAPI_ITEM_GET(name, T, U, List) HVXCAPI_ROW(name)
#define HVXCAPI_SCALAR_ITEM_GET(name, T, V, List) HVXCAPI_ROW(name)
#define HVXCAPI_STRING_ITEM_GET(name, T, List) HVXCAPI_ROW(name)
#define HVXCAPI_STRING_ITEM_GET_OR_EMPTY(name, T, List) HVXCAPI_ROW(name)
#define HVXCAPI_OBJECT_ADD(name, T, U, Adder) HVXCAPI_ROW(name)
#define HVXCAPI_STRING_ADD(name, T, Adder) HVXCAPI_ROW(name)
#define HVXCAPI_SCALAR_ADD(name, T, V, Adder) HVXCAPI_ROW(name)
#define HVXCAPI_CLEAR(name, T, List) HVXCAPI_ROW(name)
#define HVXCAPI_PLAIN(result, name, parameters) HVXCAPI_ROW(name)

static const struct {
    const char* name;
    AnyFunction address;
} exports[] = {
#include "hvxCAPIRows.inc"
};

int main(void)
{
    int missing = 0;
    for (size_t i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        if (!exports[i].address) {
            printf("not linked: %s\n", exports[i].name);
            ++missing;
        }
    }
    printf("%d passed, %d failed\n", (int)(sizeof exports / sizeof exports[0]) - missing, missing);
    return missing != 0;
}
