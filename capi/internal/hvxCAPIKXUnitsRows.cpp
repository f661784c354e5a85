#include "KXUnits.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXUnitsRows.inc"
