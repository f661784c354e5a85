/*
 * Defines IRequest's virtual destructor out of line, as a defaulted one, in the library that
 * exports the class.
 */
#include "IRequest.h"

IRequest::~IRequest() = default;
