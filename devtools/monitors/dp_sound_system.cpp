/*
 * Holds the sound plug-in's object in one slot that the component descriptor and GetDPSound share.
 */
#include "devtools/monitors/dp_sound_system.h"

namespace {
CComponentSlot<dpsound::CDPSoundSystem, SlotRelease::Release> g_slot("DPSound");
} // namespace

const ComponentDescriptor kDPSoundComponent{"DPSound", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpsound::CDPSoundSystem* GetDPSound() { return g_slot.Get(); }
