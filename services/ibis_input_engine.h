#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace ibis {

// The IbisInputEngine component; it holds no state until its subsystem is built.
class CIbisInputEngine {};

} // namespace ibis

// The IbisInputEngine component as the main system lists it, with its script library "IbisInputEngine".
extern const ComponentDescriptor kIbisInputEngineComponent;
// The slot's object without a reference added, or null.
ibis::CIbisInputEngine* GetIbisInputEngine();
namespace ibis {
class CMouseCursor;
}
// The input engine's mouse cursor; null until the cursor object is built.
ibis::CMouseCursor* GetMouseCursor();
