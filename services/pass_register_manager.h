#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace passregister {

// The PassRegister component; it holds no state until its subsystem is built.
class CManager {};

} // namespace passregister

// Replaces the PassRegister slot's object with a new one; always true.
bool CreatePassRegisterManager();
void ReleasePassRegisterManager();
// The slot's object without a reference added, or null.
passregister::CManager* GetPassRegisterManager();
// Script library "PassRegister".
bool CallPassRegisterFunction(int function, std::intptr_t* args, std::intptr_t* result);
