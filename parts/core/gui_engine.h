#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace partsengine {

// The PartsEngine component; it holds no state until its subsystem is built.
class CGUIEngine {
public:
    // Called once per script start, last of the component initialisations.
    bool Init() { return true; }
};

} // namespace partsengine

// The PartsEngine component as the main system lists it, with its script library "PartsEngine".
extern const ComponentDescriptor kPartsEngineComponent;
// The slot's object without a reference added, or null.
partsengine::CGUIEngine* GetPartsEngine();
