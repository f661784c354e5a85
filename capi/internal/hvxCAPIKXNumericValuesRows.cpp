#include "KXNumericValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXNumericValuesRows.inc"
