#include "SearchCriteria.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPISearchCriteriaRows.inc"
