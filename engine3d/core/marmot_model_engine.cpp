#include "engine3d/core/marmot_model_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<marmot::CMarmotModelEngine, SlotRelease::Delete> g_slot("MarmotModelEngine");
}

bool CreateMarmotModelEngineComponent()
{
    g_slot.Replace(new marmot::CMarmotModelEngine);
    return true;
}

void ReleaseMarmotModelEngineComponent() { g_slot.Reset(); }

marmot::CMarmotModelEngine* GetMarmotModelEngineComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallMarmotModelEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
