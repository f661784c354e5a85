#include "DataImportFolders.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIDataImportFoldersRows.inc"
