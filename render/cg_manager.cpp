#include "render/cg_manager.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<cgmanager::CCGManager, SlotRelease::Release> g_slot("CGManager");
}

bool CreateCGManagerComponent()
{
    g_slot.Replace(new cgmanager::CCGManager);
    return true;
}

void ReleaseCGManagerComponent() { g_slot.Reset(); }

cgmanager::CCGManager* GetCGManagerComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallCGManagerFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
