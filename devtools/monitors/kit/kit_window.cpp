/*
 * Gives an inspector window object one interface over two kinds of window: a top-level one driven
 * through CTopLevel, or a pane inside another window. cleateWindow claims the class name, makes
 * the window and keeps its handle, and messages of either kind reach the derived class through the
 * virtual WindowProc. Claimed names sit in one set shared by all window objects until Destroy or
 * the destructor frees them.
 */
#include "devtools/monitors/kit/kit_window.h"

#include <set>

#include "base/win32only/dib_surface.h"
#include "base/win32only/window.h"
#include "devtools/kit/dev_messages.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

namespace inspectorkit {

void ShowBackBuffer(PaneHandle pane, win32only::CDIBSurface& picture)
{
    if (picture.HasPixel())
        platform::ui::ShowPanePicture(pane, picture.GetPixelAddress(0, 0), picture.GetWidth(), picture.GetHeight(),
                                      picture.GetPitch());
}

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

std::set<std::string>& Registered()
{
    // Built on first use, so it exists however early the first name is registered.
    static std::set<std::string> names;
    return names;
}

void Fail(const char* utf8Text, const std::string& className, const char* caption)
{
    ui::MessageBoxRequest request;
    request.caption = caption;
    request.text = std::string(utf8Text) + "\n" + platform::text::CP932ToUTF8(className);
    ui::ShowMessageBox(request);
}

} // namespace

// A top-level window whose messages go to the object.
class CWindow::CTopLevel final : public win32only::CWindowCallback {
public:
    explicit CTopLevel(inspectorkit::CWindow& owner) : owner_(owner) {}
    win32only::CWindow window;

    std::intptr_t WindowProc(win::Handle handle, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override
    {
        // The handlers of WM_CREATE already reach the window (and may destroy it).
        if (!owner_.handle_ && (message == win::WM_NCCREATE || message == win::WM_CREATE))
            owner_.handle_ = PaneHandle{handle, 0};
        return devkit::DevWindowMessage(handle, message, wparam, lparam,
                                        [this](PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
                                            return owner_.WindowProc(w, m, wp, lp);
                                        });
    }

private:
    inspectorkit::CWindow& owner_;
};

CWindow::CWindow(std::string className) : className_(std::move(className)) {}

CWindow::~CWindow()
{
    if (topLevel_) {
        // The derived part is already gone here, so no message may reach the pure virtual
        // WindowProc any more.
        topLevel_->window.SetCallback(nullptr);
        // With the callback off, DevWindowMessage no longer sees this window's WM_DESTROY, so its
        // release is done here.
        if (handle_)
            ui::ReleaseDevWindow(handle_.window);
        topLevel_.reset();
    } else if (handle_) {
        ui::DetachPane(handle_);
    }
    if (registered_)
        Registered().erase(className_);
}

bool CWindow::addWindowClass()
{
    if (registered_)
        return true;
    // Two objects cannot hold the same name at once, and an empty name is refused as well.
    if (className_.empty() || Registered().count(className_)) {
        Fail("ウィンドウクラス登録失敗", className_, "CWindow/addWindowClass/error");
        return false;
    }
    Registered().insert(className_);
    registered_ = true;
    return true;
}

bool CWindow::cleateWindow(int width, int height, const std::string& title, std::uint32_t style, int x, int y,
                           PaneHandle parent)
{
    if (!addWindowClass())
        return false;
    // Both routes below take the handle from a creation message only while it is empty.
    handle_ = {};
    bool made = false;
    if (parent) {
        // For a pane the title and style go unused and paneStyle counts instead. The rectangle
        // wants edges: x 10 and width 100 give a right edge of 110.
        handle_ = ui::CreatePane(
            parent,
            [this](PaneHandle pane, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
                // CreatePane has not returned yet at this point, so handlers of WM_CREATE get the
                // handle from the message.
                if (!handle_ && m == win::WM_CREATE)
                    handle_ = pane;
                return WindowProc(pane, m, wp, lp);
            },
            win::Rect{x, y, x + width, y + height}, paneStyle);
        made = bool(handle_);
    } else {
        topLevel_ = std::make_unique<CTopLevel>(*this);
        win32only::CWindow& w = topLevel_->window;
        w.SetClassName(className_);
        w.SetWindowName(title);
        w.SetStyle(style | win32only::WS_VISIBLE);
        w.SetPosition(x, y);
        w.SetClientSize(width, height);
        // Set before Create, or the creation messages would miss WindowProc.
        w.SetCallback(topLevel_.get());
        made = w.Create();
        if (made)
            handle_ = PaneHandle{w.GetHandle(), 0};
        else
            topLevel_.reset();
    }
    if (!made) {
        // A creation message may have filled the handle already. The class name stays held, so
        // another attempt passes addWindowClass at once.
        handle_ = {};
        Fail("ウィンドウ生成失敗", className_, "CWindow/cleateWindow/error\n");
        return false;
    }
    ui::InvalidatePane(handle_);
    return true;
}

bool CWindow::CreateAtStoredPlace(const char* key)
{
    // Each field falls back by itself: with only a width of 1024 stored, the window is 1024 by 600
    // at (100, 100).
    devkit::WindowGeometry geometry{100, 100, 800, 600};
    devkit::LoadGeometry(kMainWindowGeometry, geometry, key);
    return cleateWindow(geometry.width, geometry.height, className_, win32only::WS_OVERLAPPEDWINDOW, geometry.x,
                        geometry.y, {});
}

void CWindow::StorePlace(const char* key) const
{
    devkit::WindowGeometry geometry;
    if (handle_ && devkit::RestoredGeometry(handle_.window, geometry))
        devkit::SaveGeometry(kMainWindowGeometry, geometry, key);
}

void CWindow::Destroy()
{
    if (!handle_ || !registered_)
        return;
    if (topLevel_)
        topLevel_->window.Destroy();
    else
        ui::DestroyPane(handle_);
    // Cleared after the destroy call, so a handler run within it still sees the handle. topLevel_
    // is kept, since this may be running inside its own WindowProc.
    handle_ = {};
    Registered().erase(className_);
    registered_ = false;
}

int CWindow::GetLeft() const
{
    // A window without a rectangle also answers 0, which looks the same as a real left edge of 0.
    win::Rect r;
    return ui::GetPaneRect(handle_, r) ? r.left : 0;
}

int CWindow::GetTop() const
{
    win::Rect r;
    return ui::GetPaneRect(handle_, r) ? r.top : 0;
}

int CWindow::GetWidth() const
{
    win::Rect r;
    return ui::GetPaneRect(handle_, r) ? r.Width() : 0;
}

int CWindow::GetHeight() const
{
    win::Rect r;
    return ui::GetPaneRect(handle_, r) ? r.Height() : 0;
}

bool CWindow::MoveTo(int x, int y) const
{
    // MovePane takes a whole rectangle, so the present size is read first; if that fails, nothing
    // moves.
    win::Rect r;
    return ui::GetPaneRect(handle_, r) && ui::MovePane(handle_, win::Rect{x, y, x + r.Width(), y + r.Height()});
}

bool CWindow::Resize(int width, int height) const
{
    win::Rect r;
    return ui::GetPaneRect(handle_, r) &&
        ui::MovePane(handle_, win::Rect{r.left, r.top, r.left + width, r.top + height});
}

std::intptr_t CWindow::DefWindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam)
{
    // Panes and top-level windows share one WindowProc, so the handle decides which default
    // applies.
    if (window.IsWindowItself())
        return win::DefaultProcedure(window.window, message, wparam, lparam);
    return ui::DefPaneProcedure(window, message, wparam, lparam);
}

} // namespace inspectorkit
