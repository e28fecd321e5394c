#include "render/draw_plugin_manager.h"

namespace {
CComponentSlot<drawpluginmanager::CApp, SlotRelease::Delete> g_slot("DrawPluginManager");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"DrawPluginManager", {}};
} // namespace

const ComponentDescriptor kDrawPluginManagerComponent{"DrawPluginManager", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

drawpluginmanager::CApp* GetDrawPluginManagerComponent() { return g_slot.Get(); }
