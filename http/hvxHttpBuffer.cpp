#include "hvxHttpBuffer.h"

#if defined(_WIN32)
// The DLL's one instance of the body buffer, which its users import.
template class Buffer<InsecureBuffer>;
#endif
