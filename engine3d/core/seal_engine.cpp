#include "engine3d/core/seal_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<sealengine::CApp, SlotRelease::Delete> g_slot("SealEngine");
}

bool CreateSealEngineComponent(IComponentSupplier* supplier)
{
    g_slot.Replace(new sealengine::CApp(supplier));
    return true;
}

void ReleaseSealEngineComponent() { g_slot.Reset(); }

sealengine::CApp* GetSealEngineComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallSealEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
