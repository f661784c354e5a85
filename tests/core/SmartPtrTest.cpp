#include <gtest/gtest.h>

#include "SmartPtr.h"
