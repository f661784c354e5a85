#include "BrowseUnits.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseUnitsRows.inc"
