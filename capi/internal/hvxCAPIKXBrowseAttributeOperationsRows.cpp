#include "KXBrowseAttributeOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXBrowseAttributeOperationsRows.inc"
