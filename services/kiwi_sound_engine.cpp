#include "services/kiwi_sound_engine.h"

namespace {
CComponentSlot<kiwi::CKiwiSoundEngine, SlotRelease::Delete> g_slot("KiwiSoundEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"KiwiSoundEngine", {}};
} // namespace

const ComponentDescriptor kKiwiSoundEngineComponent{"KiwiSoundEngine", CreateSlotObject<g_slot>,
                                                    ReleaseSlotObject<g_slot>, &kLibrary};

kiwi::CKiwiSoundEngine* GetKiwiSoundEngine() { return g_slot.Get(); }
