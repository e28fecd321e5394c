#include "devtools/monitors/sound/dp_sound_system.h"

#include "devtools/monitors/sound/sound_main_window.h"
#include "platform/text/sjis.h"

namespace dpsound {

CDPSoundSystem::CDPSoundSystem() = default;

CDPSoundSystem::~CDPSoundSystem() { Close(); }

const char* CDPSoundSystem::GetMenuCaption() { return platform::text::Sjis("ｻｳﾝﾄﾞ(&S)"); }

bool CDPSoundSystem::Open()
{
    Close();
    mainWindow_ = std::make_unique<CMainWindow>();
    return mainWindow_->Open();
}

bool CDPSoundSystem::Close()
{
    if (!mainWindow_)
        return false;
    mainWindow_->Destroy();
    mainWindow_.reset();
    return true;
}

} // namespace dpsound

namespace {
CComponentSlot<dpsound::CDPSoundSystem, SlotRelease::Release> g_slot("DPSound");
} // namespace

const ComponentDescriptor kDPSoundComponent{"DPSound", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpsound::CDPSoundSystem* GetDPSound() { return g_slot.Get(); }
