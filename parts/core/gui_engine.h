#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace partsengine {

// The PartsEngine component; it holds no state until its subsystem is built.
class CGUIEngine {
public:
    // Called once per script start, last of the component initialisations.
    bool Init() { return true; }
};

} // namespace partsengine

// Replaces the PartsEngine slot's object with a new one; always true.
bool CreatePartsEngine();
void ReleasePartsEngine();
// The slot's object without a reference added, or null.
partsengine::CGUIEngine* GetPartsEngine();
// Script library "PartsEngine".
bool CallPartsEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
