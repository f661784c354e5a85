#include "DataImportLinks.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIDataImportLinksRows.inc"
