#include "KXFunctionalTypes.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXFunctionalTypesRows.inc"
