#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace crayfish {

// The CrayfishLogViewer component; it holds no state until its subsystem is built.
class CCrayfishLogViewer {};

} // namespace crayfish

// The CrayfishLogViewer component as the main system lists it, with its script library "CrayfishLogViewer".
extern const ComponentDescriptor kCrayfishLogViewerComponent;
// The slot's object without a reference added, or null.
crayfish::CCrayfishLogViewer* GetCrayfishLogViewer();
