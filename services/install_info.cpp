#include "services/install_info.h"

// No function is served until the library is built.
bool CallInstallInfoFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
