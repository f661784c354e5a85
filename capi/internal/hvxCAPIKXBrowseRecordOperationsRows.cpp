#include "KXBrowseRecordOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXBrowseRecordOperationsRows.inc"
