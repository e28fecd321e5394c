#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace cgmanager {

// The CGManager component; it holds no state until its subsystem is built.
class CCGManager final : public CRefCounted<IInterface> {
public:
    // Called once per script start; the CG cache arrives with the renderer.
    bool Init() { return true; }
};

} // namespace cgmanager

// The CGManager component as the main system lists it, with its script library "CGManager".
extern const ComponentDescriptor kCGManagerComponent;
// The slot's object without a reference added, or null.
cgmanager::CCGManager* GetCGManagerComponent();
