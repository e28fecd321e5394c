#include "startup/libraries/file_dialog.h"

// No function is served until the library is built.
bool CallFileDialogFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
