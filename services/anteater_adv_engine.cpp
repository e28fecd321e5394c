#include "services/anteater_adv_engine.h"

namespace {
CComponentSlot<anteater::CAnteaterADVEngine, SlotRelease::Delete> g_slot("AnteaterADVEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"AnteaterADVEngine", {}};
} // namespace

const ComponentDescriptor kAnteaterADVEngineComponent{"AnteaterADVEngine", CreateSlotObject<g_slot>,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

anteater::CAnteaterADVEngine* GetAnteaterADVEngine() { return g_slot.Get(); }
