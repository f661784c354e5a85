#include "SearchRequests.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPISearchRequestsRows.inc"
