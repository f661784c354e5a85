#include "BrowseRecordAttributes.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseRecordAttributesRows.inc"
