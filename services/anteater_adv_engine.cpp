#include "services/anteater_adv_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<anteater::CAnteaterADVEngine, SlotRelease::Delete> g_slot("AnteaterADVEngine");
}

bool CreateAnteaterADVEngine()
{
    g_slot.Replace(new anteater::CAnteaterADVEngine);
    return true;
}

void ReleaseAnteaterADVEngine() { g_slot.Reset(); }

anteater::CAnteaterADVEngine* GetAnteaterADVEngine() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallAnteaterADVEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
