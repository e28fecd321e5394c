#include "parts/core/gui_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<partsengine::CGUIEngine, SlotRelease::Delete> g_slot("PartsEngine");
}

bool CreatePartsEngine()
{
    g_slot.Replace(new partsengine::CGUIEngine);
    return true;
}

void ReleasePartsEngine() { g_slot.Reset(); }

partsengine::CGUIEngine* GetPartsEngine() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallPartsEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
