#include "KXEngineeringDataOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXEngineeringDataOperationsRows.inc"
