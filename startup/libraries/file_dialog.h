#pragma once
#include <cstdint>

// Script library "FileDialog"; it keeps no state between calls.
bool CallFileDialogFunction(int function, std::intptr_t* args, std::intptr_t* result);
