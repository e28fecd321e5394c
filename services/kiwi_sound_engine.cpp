#include "services/kiwi_sound_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<kiwi::CKiwiSoundEngine, SlotRelease::Delete> g_slot("KiwiSoundEngine");
}

bool CreateKiwiSoundEngine()
{
    g_slot.Replace(new kiwi::CKiwiSoundEngine);
    return true;
}

void ReleaseKiwiSoundEngine() { g_slot.Reset(); }

kiwi::CKiwiSoundEngine* GetKiwiSoundEngine() { return g_slot.Get(); }

// No function is served until the library is built.
bool KiwiSoundEngineCall(int, std::intptr_t*, std::intptr_t*) { return false; }
