#include "startup/libraries/file_operation.h"

// No function is served until the library is built.
bool CallFileOperationFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
