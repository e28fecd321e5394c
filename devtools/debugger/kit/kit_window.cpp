/*
 * Gives top-level windows and panes one life cycle and one message path. A platform window's
 * messages enter at WindowProc and reach Dispatch through devkit::DevWindowMessage; a pane's come
 * to Dispatch from the lambda handed to CreatePane. Dispatch picks a virtual handler by message
 * number, and Def takes what has no handler. Both kinds share handle_, which is set during
 * creation so that handlers can already use it, and which the size, timer and default helpers test
 * to tell the two kinds apart.
 */
#include "devtools/debugger/kit/kit_window.h"

#include <map>

#include "devtools/kit/dev_messages.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;

CWindow::~CWindow()
{
    // The timer goes first, before the window it was started on is released.
    timer_.reset();
    if (topLevel_) {
        // The derived parts are gone: the window's last messages go to no handler.
        topLevel_->SetCallback(nullptr);
        if (handle_)
            ui::ReleaseDevWindow(handle_.window);
        topLevel_.reset();
    } else if (handle_) {
        // The pane's message lambda holds this object's address, so the pane has to be detached
        // before the object is gone.
        ui::DetachPane(handle_);
    }
}

std::string CWindow::UniqueClassName(const std::string& prefix)
{
    static std::map<std::string, int> counters;
    // The first name for "Foo" is "Foo0", the next "Foo1". Counters never go down, so destroying a
    // window does not free its number.
    return prefix + std::to_string(counters[prefix]++);
}

bool CWindow::CreateTopLevel()
{
    // Exists also asks whether the handle is still live, so an object whose window was destroyed
    // can be created again although handle_ keeps its old value.
    if (Exists())
        return false;
    handle_ = {};
    topLevel_ = std::make_unique<win32only::CWindow>();
    topLevel_->SetClassName(className);
    topLevel_->SetWindowName(title);
    topLevel_->SetStyle(style);
    topLevel_->SetExStyle(exStyle);
    topLevel_->SetPosition(x, y);
    topLevel_->SetClientSize(width, height);
    // Set before Create, so that the messages sent during creation reach WindowProc.
    topLevel_->SetCallback(this);
    if (!topLevel_->Create()) {
        topLevel_.reset();
        // WindowProc may have stored a handle during the failed creation.
        handle_ = {};
        return false;
    }
    handle_ = PaneHandle{topLevel_->GetHandle(), 0};
    return true;
}

bool CWindow::CreateIn(PaneHandle parent)
{
    if (Exists() || !ui::IsPane(parent))
        return false;
    // The lambda below stores the new pane only while handle_ is empty; a handle left from an
    // earlier window would hide the new one from OnCreate.
    handle_ = {};
    // CW_USEDEFAULT counts as 0 for a pane: with all four fields left at their defaults the pane
    // is empty at (0, 0) until it is moved.
    const int left = x == win32only::CW_USEDEFAULT ? 0 : x, top = y == win32only::CW_USEDEFAULT ? 0 : y;
    const int w = width == win32only::CW_USEDEFAULT ? 0 : width, h = height == win32only::CW_USEDEFAULT ? 0 : height;
    const PaneHandle made = ui::CreatePane(
        parent,
        [this](PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
            if (!handle_ && message == win::WM_CREATE)
                handle_ = pane; // the handlers of WM_CREATE already reach the window
            return Dispatch(pane, message, wparam, lparam);
        },
        win::Rect{left, top, left + w, top + h}, paneStyle);
    // On failure this also clears a handle that the lambda stored during WM_CREATE.
    handle_ = made;
    return bool(made);
}

bool CWindow::Destroy()
{
    if (!Exists())
        return false;
    // topLevel_ is kept, not reset: OnClose calls this from inside a message of that same window.
    if (topLevel_)
        return topLevel_->Destroy();
    return ui::DestroyPane(handle_);
}

std::intptr_t CWindow::WindowProc(win::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam)
{
    // Creation messages arrive before Create returns, so the handle is taken from them and
    // OnCreate can size the window or start timers.
    if (message == win::WM_NCCREATE || message == win::WM_CREATE)
        handle_ = PaneHandle{window, 0};
    // Dropped before OnDestroy runs; a StopTimer there finds timer_ empty and does nothing.
    if (message == win::WM_DESTROY)
        timer_.reset();
    return devkit::DevWindowMessage(
        window, message, wparam, lparam,
        [this](PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) { return Dispatch(w, m, wp, lp); });
}

std::intptr_t CWindow::Def(PaneHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (window.IsWindowItself())
        return win::DefaultProcedure(window.window, message, wparam, lparam);
    return ui::DefPaneProcedure(window, message, wparam, lparam);
}

std::intptr_t CWindow::OnClose(PaneHandle, std::uintptr_t, std::intptr_t)
{
    Destroy();
    return 0;
}

// A handler's result is returned as it is, and Def is not called after it; an override that still
// wants the default handling must call Def itself.
std::intptr_t CWindow::Dispatch(PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp)
{
    using namespace win;
    switch (m) {
    case WM_CREATE: return OnCreate(w, wp, lp);
    case WM_PAINT: return OnPaint(w, wp, lp);
    case WM_INITMENU: return OnInitMenu(w, wp, lp);
    case WM_ACTIVATE: return OnActivate(w, wp, lp);
    case WM_NCHITTEST: return OnNcHitTest(w, wp, lp);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(w, wp, lp);
    case WM_SYSCOMMAND: return OnSysCommand(w, wp, lp);
    case WM_KEYDOWN: return OnKeyDown(w, wp, lp);
    case WM_CHAR: return OnChar(w, wp, lp);
    case WM_KEYUP: return OnKeyUp(w, wp, lp);
    case WM_LBUTTONDOWN: return OnLButtonDown(w, wp, lp);
    case WM_LBUTTONUP: return OnLButtonUp(w, wp, lp);
    case WM_RBUTTONDOWN: return OnRButtonDown(w, wp, lp);
    case WM_RBUTTONUP: return OnRButtonUp(w, wp, lp);
    case WM_MOVE: return OnMove(w, wp, lp);
    case WM_MOUSEMOVE: return OnMouseMove(w, wp, lp);
    case WM_NCMOUSEMOVE: return OnNcMouseMove(w, wp, lp);
    case WM_MOUSEWHEEL: return OnMouseWheel(w, wp, lp);
    case WM_VSCROLL: return OnVScroll(w, wp, lp);
    case WM_HSCROLL: return OnHScroll(w, wp, lp);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(w, wp, lp);
    case WM_NOTIFY: return OnNotify(w, wp, lp);
    case WM_SETFOCUS: return OnSetFocus(w, wp, lp);
    case WM_KILLFOCUS: return OnKillFocus(w, wp, lp);
    case WM_SIZE: return OnSize(w, wp, lp);
    case WM_COMMAND: return OnCommand(w, wp, lp);
    case WM_DISPLAYCHANGE: return OnDisplayChange(w, wp, lp);
    case WM_TIMER: return OnTimer(w, wp, lp);
    case WM_CLOSE: return OnClose(w, wp, lp);
    case WM_DESTROY: return OnDestroy(w, wp, lp);
    case WM_CLOSEREQUEST: return OnCloseRequest(w, wp, lp);
    case WM_DROPFILES: return OnDropFiles(w, wp, lp);
    case WM_CONTEXTMENU: return OnContextMenu(w, wp, lp);
    case WM_DRAWITEM: return OnDrawItem(w, wp, lp);
    default:
        // Private messages go to one handler together with their number: 0x0401 lands here, 0x8000
        // goes to Def, and 0x7FFF has its own case above.
        if (m >= WM_USER && m < WM_CLOSEREQUEST)
            return OnUserMessage(w, m, wp, lp);
        return Def(w, m, wp, lp);
    }
}

bool CWindow::GetClientSize(int& clientWidth, int& clientHeight) const
{
    // Zeroed first, so callers that ignore the result read 0 by 0 when there is no window.
    clientWidth = clientHeight = 0;
    return handle_ && ui::GetPaneClientSize(handle_, clientWidth, clientHeight);
}

bool CWindow::Move(int left, int top, int moveWidth, int moveHeight) const
{
    if (!handle_)
        return false;
    // For a top-level window only the client size changes; left and top are ignored.
    if (handle_.IsWindowItself())
        return win::SetClientSize(handle_.window, moveWidth, moveHeight);
    return ui::MovePane(handle_, win::Rect{left, top, left + moveWidth, top + moveHeight});
}

void CWindow::Invalidate() const
{
    if (handle_)
        ui::InvalidatePane(handle_);
}

bool CWindow::StartTimer(std::uintptr_t id, std::uint32_t periodMs)
{
    if (!handle_)
        return false;
    if (!handle_.IsWindowItself())
        return ui::SetPaneTimer(handle_, id, periodMs);
    // A top-level window has a single timer whatever the id, so a second StartTimer goes to the
    // same CTimer with the new period.
    if (!timer_)
        timer_ = std::make_unique<win32only::CTimer>();
    return timer_->Start(handle_.window, periodMs);
}

void CWindow::StopTimer(std::uintptr_t id)
{
    if (handle_ && !handle_.IsWindowItself())
        ui::KillPaneTimer(handle_, id);
    else if (timer_)
        timer_->Stop();
}

void ShowMessage(void* owner, const std::string& sjisCaption, const std::string& sjisText)
{
    ui::MessageBoxRequest request;
    request.owner = owner;
    // The strings arrive as Shift-JIS and are handed to the box as UTF-8.
    request.caption = platform::text::CP932ToUTF8(sjisCaption);
    request.text = platform::text::CP932ToUTF8(sjisText);
    ui::ShowMessageBox(request);
}

} // namespace debuggerkit
