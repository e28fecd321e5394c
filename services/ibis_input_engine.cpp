/*
 * Defines the IbisInputEngine component with a script library that lists no functions; the engine
 * comes from the component slot, and the mouse cursor request returns null.
 */
#include "services/ibis_input_engine.h"

namespace {
CComponentSlot<ibis::CIbisInputEngine, SlotRelease::Delete> g_slot("IbisInputEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"IbisInputEngine", {}};
} // namespace

const ComponentDescriptor kIbisInputEngineComponent{"IbisInputEngine", CreateSlotObject<g_slot>,
                                                    ReleaseSlotObject<g_slot>, &kLibrary};

ibis::CIbisInputEngine* GetIbisInputEngine() { return g_slot.Get(); }

ibis::CMouseCursor* GetMouseCursor() { return nullptr; }
