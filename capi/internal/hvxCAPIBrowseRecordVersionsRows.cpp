#include "BrowseRecordVersions.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseRecordVersionsRows.inc"
