#include "services/pass_register_manager.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<passregister::CManager, SlotRelease::Delete> g_slot("PassRegister");
}

bool CreatePassRegisterManager()
{
    g_slot.Replace(new passregister::CManager);
    return true;
}

void ReleasePassRegisterManager() { g_slot.Reset(); }

passregister::CManager* GetPassRegisterManager() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallPassRegisterFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
