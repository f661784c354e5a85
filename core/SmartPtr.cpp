#include "SmartPtr.h"

SmartPtrTarget::~SmartPtrTarget() = default;
SmartPtrTarget_ts::~SmartPtrTarget_ts() = default;

unsigned int ClassID::s_incrementalClassID = 0;
