#include "DataExportAttributes.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIDataExportAttributesRows.inc"
