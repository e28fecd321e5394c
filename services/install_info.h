#pragma once
#include <cstdint>

// Script library "InstallInfo".
bool CallInstallInfoFunction(int function, std::intptr_t* args, std::intptr_t* result);
