#pragma once
#include <cstdint>

// Script library "FileOperation"; it keeps no state between calls.
bool CallFileOperationFunction(int function, std::intptr_t* args, std::intptr_t* result);
