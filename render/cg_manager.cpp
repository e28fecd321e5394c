#include "render/cg_manager.h"

namespace {
CComponentSlot<cgmanager::CCGManager, SlotRelease::Release> g_slot("CGManager");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"CGManager", {}};
} // namespace

const ComponentDescriptor kCGManagerComponent{"CGManager", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                              &kLibrary};

cgmanager::CCGManager* GetCGManagerComponent() { return g_slot.Get(); }
