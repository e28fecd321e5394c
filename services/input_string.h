#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace inputstring {

// The InputString component; it holds no state until its subsystem is built.
class CApp {};

} // namespace inputstring

// Replaces the InputString slot's object with a new one; always true.
bool CreateInputString();
void ReleaseInputString();
// The slot's object without a reference added, or null.
inputstring::CApp* GetInputString();
// Script library "InputString".
bool CallInputStringFunction(int function, std::intptr_t* args, std::intptr_t* result);
