#include "KXSearchOperations.h"
#include "KXServiceNamespaces.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXSearchOperationsRows.inc"
