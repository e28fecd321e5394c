#include "services/system_service.h"

namespace {
CComponentSlot<systemservice::CApp, SlotRelease::Delete> g_slot("SystemService");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"SystemService", {}};
} // namespace

const ComponentDescriptor kSystemServiceComponent{"SystemService", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                  &kLibrary};

systemservice::CApp* GetSystemService() { return g_slot.Get(); }
