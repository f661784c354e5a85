#include "BrowseIntegrationProfiles.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIBrowseIntegrationProfilesRows.inc"
