#include "KXBrowseOperations.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXBrowseOperationsRows.inc"
