#include "render/draw_plugin_manager.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<drawpluginmanager::CApp, SlotRelease::Delete> g_slot("DrawPluginManager");
}

bool CreateDrawPluginManagerComponent()
{
    g_slot.Replace(new drawpluginmanager::CApp);
    return true;
}

void ReleaseDrawPluginManagerComponent() { g_slot.Reset(); }

drawpluginmanager::CApp* GetDrawPluginManagerComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallDrawPluginManagerFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
