#include "BrowseAttributeDetails.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseAttributeDetailsRows.inc"
