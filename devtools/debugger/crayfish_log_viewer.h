#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace crayfish {

// The CrayfishLogViewer component; it holds no state until its subsystem is built.
class CCrayfishLogViewer {};

} // namespace crayfish

// Replaces the CrayfishLogViewer slot's object with a new one; always true.
bool CreateCrayfishLogViewer(InstanceHandle instance);
void ReleaseCrayfishLogViewer();
// The slot's object without a reference added, or null.
crayfish::CCrayfishLogViewer* GetCrayfishLogViewer();
// Script library "CrayfishLogViewer".
bool CallCrayfishLogViewerFunction(int function, std::intptr_t* args, std::intptr_t* result);
