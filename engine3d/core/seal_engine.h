#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

class IComponentSupplier;

namespace sealengine {

// The SealEngine component; it fetches its services through the supplier.
class CApp {
public:
    // Keeps the supplier without a reference: it outlives every component.
    explicit CApp(IComponentSupplier* supplier) : supplier_(supplier) {}
    IComponentSupplier* Supplier() const { return supplier_; }

private:
    IComponentSupplier* supplier_;
};

} // namespace sealengine

// The SealEngine component as the main system lists it, with its script library "SealEngine".
extern const ComponentDescriptor kSealEngineComponent;
// The slot's object without a reference added, or null.
sealengine::CApp* GetSealEngineComponent();
