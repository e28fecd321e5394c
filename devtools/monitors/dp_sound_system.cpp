#include "devtools/monitors/dp_sound_system.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<dpsound::CDPSoundSystem, SlotRelease::Release> g_slot("DPSound");
}

bool CreateDPSound(InstanceHandle /*instance*/)
{
    g_slot.Replace(new dpsound::CDPSoundSystem);
    return true;
}

void ReleaseDPSound() { g_slot.Reset(); }

dpsound::CDPSoundSystem* GetDPSound() { return g_slot.Get(); }
