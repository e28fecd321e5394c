#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace systemservice {

// The SystemService component; it holds no state until its subsystem is built.
class CApp {};

} // namespace systemservice

// The SystemService component as the main system lists it, with its script library "SystemService".
extern const ComponentDescriptor kSystemServiceComponent;
// The slot's object without a reference added, or null.
systemservice::CApp* GetSystemService();
