#include "BrowseRecordTree.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseRecordTreeRows.inc"
