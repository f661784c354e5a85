#include "KXDataImportOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXDataImportOperationsRows.inc"
