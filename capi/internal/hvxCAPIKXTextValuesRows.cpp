#include "KXTextValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXTextValuesRows.inc"
