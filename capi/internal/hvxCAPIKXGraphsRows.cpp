#include "KXGraphs.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXGraphsRows.inc"
