/*
 * Gives scripts a log viewer: lines collect in a log owned by the viewer object, and a window
 * displays them. The slot g_slot holds the current viewer, and the library table routes script
 * calls to its methods. Open registers a finalizer with the main system, and releasing that
 * finalizer closes the window but leaves the log intact. AddText and Clear change the log first
 * and then refresh the window.
 */
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/text/sjis.h"

namespace crayfish {

int CFinalizer::Release()
{
    if (viewer_)
        viewer_->Close();
    viewer_ = nullptr;
    // The finalizer is a member of the viewer, so its count is fixed and nothing is deleted here.
    return 1;
}

CCrayfishLogViewer::CCrayfishLogViewer(InstanceHandle instance)
    : caption_(platform::text::Sjis("ログビューワ")),
      window_(std::make_unique<CLogViewerWindow>()),
      instance_(instance)
{}

CCrayfishLogViewer::~CCrayfishLogViewer() = default;

int CCrayfishLogViewer::Open()
{
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return 0;
    auto* callbacks = static_cast<ISetCallback*>(mainSystem->QueryInterface(guids::ISetCallback));
    if (!callbacks)
        return 0;
    callbacks->AddFinalizer(&finalizer_);
    // The interface is not used; the query only tests that the main system has one.
    if (!mainSystem->QueryInterface(guids::IWindow))
        return 0;
    window_->SetLog(&log_, &setting_);
    // A window that is already open keeps its caption and folder, as those are passed only to
    // Create.
    if (window_->Exists())
        return 1;
    if (!window_->Create(caption_, folder_, instance_))
        return 0;
    // Auto scroll takes the view to the end.
    window_->Refresh();
    return 1;
}

int CCrayfishLogViewer::Close()
{
    if (!window_->Exists())
        return 1;
    return window_->Destroy() ? 1 : 0;
}

int CCrayfishLogViewer::AddText(const char* text)
{
    log_.AddText(text);
    window_->Refresh();
    return 1;
}

int CCrayfishLogViewer::Clear()
{
    log_.Clear();
    window_->Refresh();
    return 1;
}

} // namespace crayfish

namespace {

using crayfish::CCrayfishLogViewer;

CComponentSlot<CCrayfishLogViewer, SlotRelease::Delete> g_slot("CrayfishLogViewer");

constexpr LibraryFunction kFunctions[] = {
    SlotFunction<g_slot, &CCrayfishLogViewer::Open>(0, "Open"),
    SlotFunction<g_slot, &CCrayfishLogViewer::Close>(1, "Close"),
    SlotFunction<g_slot, &CCrayfishLogViewer::IsOpen>(2, "IsOpen"),
    SlotFunction<g_slot, &CCrayfishLogViewer::SetCaption>(3, "SetCaption"),
    SlotFunction<g_slot, &CCrayfishLogViewer::AddText>(4, "AddText"),
    SlotFunction<g_slot, &CCrayfishLogViewer::Clear>(5, "Clear"),
    SlotFunction<g_slot, &CCrayfishLogViewer::SetFolder>(6, "SetFolder"),
};

constexpr ScriptLibrary kLibrary{"CrayfishLogViewer", kFunctions};

bool CreateCrayfishLogViewer(const ComponentContext& context)
{
    // The slot is emptied before the next viewer is constructed, so the two do not overlap there.
    g_slot.Reset();
    g_slot.Replace(new CCrayfishLogViewer(context.instance));
    return true;
}

} // namespace

const ComponentDescriptor kCrayfishLogViewerComponent{"CrayfishLogViewer", CreateCrayfishLogViewer,
                                                      ReleaseSlotObject<g_slot>, &kLibrary};

crayfish::CCrayfishLogViewer* GetCrayfishLogViewer() { return g_slot.Get(); }
