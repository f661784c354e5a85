#include "BrowseGetDatabases.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseGetDatabasesRows.inc"
