#include "ServiceLayerResponse.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIServiceLayerResponseRows.inc"
