/*
 * Holds the sound inspector plug-in in one static component slot, on which the descriptor's create
 * and release functions and GetDPSound all work.
 */
#include "devtools/monitors/sound/dp_sound_system.h"

#include "devtools/monitors/sound/sound_main_window.h"

namespace dpsound {

CDPSoundSystem::CDPSoundSystem() : CInspectorPlugin("ｻｳﾝﾄﾞ(&S)", false) {}

CDPSoundSystem::~CDPSoundSystem() = default;

} // namespace dpsound

namespace {
CComponentSlot<dpsound::CDPSoundSystem, SlotRelease::Release> g_slot("DPSound");
} // namespace

const ComponentDescriptor kDPSoundComponent{"DPSound", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpsound::CDPSoundSystem* GetDPSound() { return g_slot.Get(); }
