#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace systemservice {

// The SystemService component; it holds no state until its subsystem is built.
class CApp {};

} // namespace systemservice

// Replaces the SystemService slot's object with a new one; always true.
bool CreateSystemService();
void ReleaseSystemService();
// The slot's object without a reference added, or null.
systemservice::CApp* GetSystemService();
// Script library "SystemService".
bool CallSystemServiceFunction(int function, std::intptr_t* args, std::intptr_t* result);
