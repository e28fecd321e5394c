#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace anteater {

// The AnteaterADVEngine component; it holds no state until its subsystem is built.
class CAnteaterADVEngine {};

} // namespace anteater

// Replaces the AnteaterADVEngine slot's object with a new one; always true.
bool CreateAnteaterADVEngine();
void ReleaseAnteaterADVEngine();
// The slot's object without a reference added, or null.
anteater::CAnteaterADVEngine* GetAnteaterADVEngine();
// Script library "AnteaterADVEngine".
bool CallAnteaterADVEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
