#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace marmot {

// The MarmotModelEngine component; it holds no state until its subsystem is built.
class CMarmotModelEngine {};

} // namespace marmot

// The MarmotModelEngine component as the main system lists it, with its script library "MarmotModelEngine".
extern const ComponentDescriptor kMarmotModelEngineComponent;
// The slot's object without a reference added, or null.
marmot::CMarmotModelEngine* GetMarmotModelEngineComponent();
