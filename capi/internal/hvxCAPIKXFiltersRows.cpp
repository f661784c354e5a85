#include "KXFilters.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXFiltersRows.inc"
