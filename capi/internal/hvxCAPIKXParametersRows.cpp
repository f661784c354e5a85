#include "KXParameters.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXParametersRows.inc"
