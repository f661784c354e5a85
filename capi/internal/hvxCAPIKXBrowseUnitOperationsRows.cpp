#include "KXBrowseUnitOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXBrowseUnitOperationsRows.inc"
