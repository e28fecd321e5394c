#include "devtools/monitors/parts/dp_parts.h"

#include "devtools/monitors/parts/parts_main_window.h"
#include "platform/text/sjis.h"

namespace dpparts {

DPParts::DPParts() = default;

DPParts::~DPParts() { Close(); }

const char* DPParts::GetMenuCaption() { return platform::text::Sjis("ﾊﾟｰﾂ(&P)"); }

bool DPParts::Open()
{
    Close();
    mainWindow_ = std::make_unique<CMainWindow>();
    return mainWindow_->Open();
}

bool DPParts::Close()
{
    if (mainWindow_)
        mainWindow_->Destroy();
    mainWindow_.reset();
    return true;
}

} // namespace dpparts

namespace {
CComponentSlot<dpparts::DPParts, SlotRelease::Release> g_slot("DPParts");
} // namespace

const ComponentDescriptor kDPPartsComponent{"DPParts", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpparts::DPParts* GetDPParts() { return g_slot.Get(); }
