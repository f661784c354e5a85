#include "KXDatabase.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXDatabaseRows.inc"
