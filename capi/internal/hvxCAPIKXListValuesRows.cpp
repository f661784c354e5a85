#include "KXBinaryValues.h"
#include "KXListValues.h"
#include "KXLogicalValues.h"
#include "KXNumericValues.h"
#include "KXTextValues.h"

#include "hvxCAPIDefine.h"
#include "hvxCAPIKXListValuesRows.inc"
