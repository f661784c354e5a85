#include "KXEntityReference.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXEntityReferenceRows.inc"
