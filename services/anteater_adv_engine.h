#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace anteater {

// The AnteaterADVEngine component; it holds no state until its subsystem is built.
class CAnteaterADVEngine {};

} // namespace anteater

// The AnteaterADVEngine component as the main system lists it, with its script library "AnteaterADVEngine".
extern const ComponentDescriptor kAnteaterADVEngineComponent;
// The slot's object without a reference added, or null.
anteater::CAnteaterADVEngine* GetAnteaterADVEngine();
