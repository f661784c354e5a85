#include "KXLogicalValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXLogicalValuesRows.inc"
