#include "KXListValues.h"
#include "KXBinaryValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTextValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXListValuesRows.inc"
