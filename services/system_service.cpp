#include "services/system_service.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<systemservice::CApp, SlotRelease::Delete> g_slot("SystemService");
}

bool CreateSystemService()
{
    g_slot.Replace(new systemservice::CApp);
    return true;
}

void ReleaseSystemService() { g_slot.Reset(); }

systemservice::CApp* GetSystemService() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallSystemServiceFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
