#include "services/input_string.h"

namespace {
CComponentSlot<inputstring::CApp, SlotRelease::Delete> g_slot("InputString");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"InputString", {}};
} // namespace

const ComponentDescriptor kInputStringComponent{"InputString", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                &kLibrary};

inputstring::CApp* GetInputString() { return g_slot.Get(); }
