#include "KXTableReference.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXTableReferenceRows.inc"
