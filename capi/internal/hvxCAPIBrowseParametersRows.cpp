#include "BrowseParameters.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseParametersRows.inc"
