/* The public header as a C program sees it: it compiles as C, and every
 * export it declares links (capi_header_exports.cmake lists them from the
 * header into a table of their addresses). */
#include <stdio.h>

#include "hvxtkKXServiceLayerCAPI.h"

typedef void (*AnyFunction)(void);

#define HVXCAPI_ROW(name) {#name, (AnyFunction)name},

static const struct {
    const char* name;
    AnyFunction address;
} exports[] = {
#include "capi_header_exports.inc"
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
