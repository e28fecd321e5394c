#include "services/pass_register_manager.h"

namespace {
CComponentSlot<passregister::CManager, SlotRelease::Delete> g_slot("PassRegister");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"PassRegister", {}};
} // namespace

const ComponentDescriptor kPassRegisterComponent{"PassRegister", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                 &kLibrary};

passregister::CManager* GetPassRegisterManager() { return g_slot.Get(); }
