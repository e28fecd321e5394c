#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace ibis {

// The IbisInputEngine component; it holds no state until its subsystem is built.
class CIbisInputEngine {};

} // namespace ibis

// Replaces the IbisInputEngine slot's object with a new one; always true.
bool CreateIbisInputEngine();
void ReleaseIbisInputEngine();
// The slot's object without a reference added, or null.
ibis::CIbisInputEngine* GetIbisInputEngine();
// Script library "IbisInputEngine".
bool CallIbisInputEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
namespace ibis {
class CMouseCursor;
}
// The input engine's mouse cursor; null until the cursor object is built.
ibis::CMouseCursor* GetMouseCursor();
