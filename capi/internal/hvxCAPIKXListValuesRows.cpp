#include "KXListValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXListValuesRows.inc"
