#include "parts/core/gui_engine.h"

namespace {
CComponentSlot<partsengine::CGUIEngine, SlotRelease::Delete> g_slot("PartsEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"PartsEngine", {}};
} // namespace

const ComponentDescriptor kPartsEngineComponent{"PartsEngine", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                                &kLibrary};

partsengine::CGUIEngine* GetPartsEngine() { return g_slot.Get(); }
