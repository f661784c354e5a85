#include "EngineeringParameters.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIEngineeringParametersRows.inc"
