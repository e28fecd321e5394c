#include "devtools/debugger/variable/dp_variable.h"

#include "base/common/path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"

namespace {
CComponentSlot<dpvariable::CApp, SlotRelease::Release> g_slot("DPVariable");
} // namespace

const ComponentDescriptor kDPVariableComponent{"DPVariable", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               nullptr};

dpvariable::CApp* GetDPVariable() { return g_slot.Get(); }

namespace dpvariable {

bool CApp::Init()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    auto* ini = mainSystem ? static_cast<IKelp0Ini*>(mainSystem->QueryInterface(guids::IKelp0Ini)) : nullptr;
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    groupFilePath_ = common::RemoveExtension(codeName ? codeName : "") + ".DebugV";
    return document_.Attach();
}

CApp::CApp() : frame_(std::make_unique<CVarFrame>(document_)) {}

CApp::~CApp() { frame_.reset(); }

bool CApp::Open()
{
    if (frame_->Exists()) {
        platform::window::SetFocus(frame_->GetWindow());
        return true;
    }
    if (!document_.Build(groupFilePath_))
        return false;
    return frame_->Open();
}

bool CApp::Close()
{
    frame_->Destroy();
    return true;
}

const char* CApp::GetMenuCaption() { return platform::text::Sjis("変数(&V)"); }

} // namespace dpvariable
