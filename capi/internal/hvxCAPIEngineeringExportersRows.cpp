#include "EngineeringExporters.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIEngineeringExportersRows.inc"
