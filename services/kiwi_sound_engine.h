#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace kiwi {

// The KiwiSoundEngine component; it holds no state until its subsystem is built.
class CKiwiSoundEngine {};

} // namespace kiwi

// Replaces the KiwiSoundEngine slot's object with a new one; always true.
bool CreateKiwiSoundEngine();
void ReleaseKiwiSoundEngine();
// The slot's object without a reference added, or null.
kiwi::CKiwiSoundEngine* GetKiwiSoundEngine();
// Script library "KiwiSoundEngine".
bool KiwiSoundEngineCall(int function, std::intptr_t* args, std::intptr_t* result);
