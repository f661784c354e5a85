#include "KXNamedTypes.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXNamedTypesRows.inc"
