#include "BrowseSubsetsLayouts.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseSubsetsLayoutsRows.inc"
