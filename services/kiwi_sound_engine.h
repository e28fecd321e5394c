#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace kiwi {

// The KiwiSoundEngine component; it holds no state until its subsystem is built.
class CKiwiSoundEngine {};

} // namespace kiwi

// The KiwiSoundEngine component as the main system lists it, with its script library "KiwiSoundEngine".
extern const ComponentDescriptor kKiwiSoundEngineComponent;
// The slot's object without a reference added, or null.
kiwi::CKiwiSoundEngine* GetKiwiSoundEngine();
