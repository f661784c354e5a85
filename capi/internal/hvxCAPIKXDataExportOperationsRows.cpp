#include "KXDataExportOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXDataExportOperationsRows.inc"
