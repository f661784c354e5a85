#include "KXRecordLinkGroup.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXRecordLinkGroupRows.inc"
