#pragma once
#include <cstdint>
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

// Replaces the SealEngine slot's object with a new one; always true.
bool CreateSealEngineComponent(IComponentSupplier* supplier);
void ReleaseSealEngineComponent();
// The slot's object without a reference added, or null.
sealengine::CApp* GetSealEngineComponent();
// Script library "SealEngine".
bool CallSealEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
