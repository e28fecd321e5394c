#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "engine3d/core/plugin.h"

class IComponentSupplier;

namespace sealengine {

// The SealEngine component; it fetches its services through the supplier.
class CApp {
public:
    // Keeps the supplier without a reference: it outlives every component.
    explicit CApp(IComponentSupplier* supplier) : supplier_(supplier) {}
    IComponentSupplier* Supplier() const { return supplier_; }
    // The draw plug-ins, one per 3D layer.
    CPluginList& Plugins() { return plugins_; }

private:
    IComponentSupplier* supplier_;
    CPluginList plugins_;
};

} // namespace sealengine

// The SealEngine component as the main system lists it, with its script library "SealEngine".
extern const ComponentDescriptor kSealEngineComponent;
// The slot's object without a reference added, or null.
sealengine::CApp* GetSealEngineComponent();
