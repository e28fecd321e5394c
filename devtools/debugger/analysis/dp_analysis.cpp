/*
 * Joins the debugger's parts to the host through one component slot. Init fetches the host's
 * settings and derives the path of the debug file; Open then attaches the machine, starts the
 * stepper, loads the tables and shows the frame, in that order. Close destroys the window first,
 * then stops the stepper and clears the machine's trace callback. State, tables, breakpoints and
 * stepper are handed to the frame by reference, so they all work on the same data.
 */
#include "devtools/debugger/analysis/dp_analysis.h"

#include "base/common/path.h"
#include "devtools/debugger/analysis/dp_frame.h"
#include "platform/window/window.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"

namespace {
CComponentSlot<dpanalysis::CApp, SlotRelease::Release> g_slot("DPAnalysis");
} // namespace

const ComponentDescriptor kDPAnalysisComponent{"DPAnalysis", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               nullptr};

dpanalysis::CApp* GetDPAnalysis() { return g_slot.Get(); }

namespace dpanalysis {

CApp::CApp() : frame_(std::make_unique<CDebuggerFrame>(state_, image_, vm_, breakpoints_, stepper_)) {}

CApp::~CApp() { frame_.reset(); }

bool CApp::Open()
{
    if (frame_->Exists()) {
        platform::window::SetFocus(frame_->GetWindow());
        return true;
    }
    IVM* machine = vm_.VM();
    // A machine already held is attached again; without one the Attach that takes no argument is
    // tried. The stepper opens only after that succeeds, with the frame as its view.
    if (!(machine ? vm_.Attach(machine) : vm_.Attach()) || !stepper_.Open(frame_.get()))
        return false;
    traceInstalled_ = true;
    // The file table of the last session is dropped before LoadDebugImage fills it again.
    state_.files = CSourceFileTable();
    if (!LoadDebugImage() || !frame_->Open()) {
        stepper_.Close();
        return false;
    }
    return true;
}

bool CApp::Close()
{
    frame_->Destroy();
    stepper_.Close();
    // The host closes its plug-ins while the machine still lives, and may drop
    // the machine before it releases them: the machine's own callback goes back now.
    if (traceInstalled_ && vm_.TraceHook())
        vm_.TraceHook()->SetTraceCallback(nullptr);
    traceInstalled_ = false;
    return true;
}

bool CApp::Init()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return false;
    auto* ini = static_cast<IKelp0Ini*>(mainSystem->QueryInterface(guids::IKelp0Ini));
    if (!ini)
        return false;
    ideWnd_ = static_cast<IIDEWnd*>(mainSystem->QueryInterface(guids::IIDEWnd));
    stepper_.SetEnvironment(ideWnd_);
    const char* codeName = ini->GetCodeName();
    // A code name of game.jab gives game.DebugA; a null name counts as empty.
    debugImagePath_ = common::RemoveExtension(codeName ? codeName : "") + ".DebugA";
    return vm_.Attach(static_cast<IVM*>(mainSystem->QueryInterface(guids::IVM)));
}

const char* CApp::GetMenuCaption() { return platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)"); }

} // namespace dpanalysis
