#include "services/ibis_input_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<ibis::CIbisInputEngine, SlotRelease::Delete> g_slot("IbisInputEngine");
}

bool CreateIbisInputEngine()
{
    g_slot.Replace(new ibis::CIbisInputEngine);
    return true;
}

void ReleaseIbisInputEngine() { g_slot.Reset(); }

ibis::CIbisInputEngine* GetIbisInputEngine() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallIbisInputEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

ibis::CMouseCursor* GetMouseCursor() { return nullptr; }
