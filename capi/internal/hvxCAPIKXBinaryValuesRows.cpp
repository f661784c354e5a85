#include "KXBinaryValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXBinaryValuesRows.inc"
