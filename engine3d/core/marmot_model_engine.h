#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace marmot {

// The MarmotModelEngine component; it holds no state until its subsystem is built.
class CMarmotModelEngine {};

} // namespace marmot

// Replaces the MarmotModelEngine slot's object with a new one; always true.
bool CreateMarmotModelEngineComponent();
void ReleaseMarmotModelEngineComponent();
// The slot's object without a reference added, or null.
marmot::CMarmotModelEngine* GetMarmotModelEngineComponent();
// Script library "MarmotModelEngine".
bool CallMarmotModelEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
