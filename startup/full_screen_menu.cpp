#include "startup/full_screen_menu.h"

#include <algorithm>

#include "base/thread/timer.h"
#include "platform/window/gl_window.h"
#include "startup/main_window.h"

namespace kelp0 {

namespace pw = platform::window;

bool CFullScreenMenu::Open(pw::Handle parent, CMainWindow* mainWindow, platform::ui::MenuHandle menuBar)
{
    if (!closed_)
        return false;
    parent_ = parent;
    mainWindow_ = mainWindow;
    menuBar_ = menuBar;
    int screenHeight = 0;
    if (!pw::GetClientSize(parent, width_, screenHeight))
        return false;
    // The menu strip over a client area of one row. The window reaches down
    // the screen so that the strip's menus have room to open; it shows only
    // the strip and those menus, the game being seen and pointed at past them.
    const int stripHeight = pw::GetMetrics().menuStripHeight;
    height_ = stripHeight + 1;
    window_.SetClassName("TobinRunFullScreenMenuClass");
    window_.SetWindowName(pw::GetTitle(parent));
    window_.SetStyle(0x80CB0000);
    window_.SetClientSize(width_, std::max(1, screenHeight - stripHeight));
    window_.SetPosition(0, -height_);
    window_.SetCallback(this);
    closed_ = false;
    shown_ = false;
    menuOpen_ = false;
    if (!window_.Create()) {
        closed_ = true;
        return false;
    }
    const pw::Handle self = window_.GetHandle();
    if (!platform::ui::ShowMenusOnly(self))
        pw::SetClientSize(self, width_, 1); // its menus are cut at its edge then
    pw::Show(self, pw::ShowCommand::Show);
    pw::SetFocus(self);
    return true;
}

bool CFullScreenMenu::CursorBelow() const
{
    // An open menu holds the window as the system's menu loop holds the pump.
    pw::Rect rect;
    int x = 0, y = 0;
    return !menuOpen_ && pw::GetWindowRect(window_.GetHandle(), rect) && pw::GetCursorScreenPos(x, y) &&
        y > rect.top + height_ + 1;
}

void CFullScreenMenu::CloseWhenLeft()
{
    if (!closed_ && window_.GetHandle() && CursorBelow())
        pw::PostMessage(window_.GetHandle(), kCloseMessage, 0, 0);
}

void CFullScreenMenu::Close()
{
    if (!closed_)
        window_.Destroy();
}

void CFullScreenMenu::Slide()
{
    if (shown_)
        return;
    const std::uint32_t elapsed = GetTickCountMonotonic() - openTime_;
    pw::Handle self = window_.GetHandle();
    if (elapsed < kSlideTimeMs) {
        pw::SetWindowPosition(self, 0, int(elapsed) * height_ / int(kSlideTimeMs) - height_);
        if (CursorBelow())
            pw::PostMessage(self, kCloseMessage, 0, 0);
        return;
    }
    pw::SetWindowPosition(self, 0, 0);
    shown_ = true;
    pw::KillTimer(self, kTimerId);
}

std::intptr_t CFullScreenMenu::WindowProc(pw::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                          std::intptr_t lparam)
{
    switch (message) {
    case pw::WM_CREATE:
        if (menuBar_) {
            if (mainWindow_)
                mainWindow_->UpdateMenuState(menuBar_);
            platform::ui::SetWindowMenu(window, menuBar_);
            platform::ui::RedrawMenuBar(window);
        }
        pw::SetTimer(window, kTimerId, 10);
        openTime_ = GetTickCountMonotonic();
        return 0;
    case pw::WM_DESTROY:
        pw::KillTimer(window, kTimerId);
        // The menu bar is the game window's; it outlives this window.
        platform::ui::SetWindowMenu(window, nullptr);
        closed_ = true;
        return 0;
    case pw::WM_CLOSE:
        pw::PostMessage(parent_, pw::WM_CLOSE, 0, 0);
        pw::PostMessage(window, kCloseMessage, 0, 0);
        return 0;
    case pw::WM_COMMAND:
        pw::PostMessage(parent_, pw::WM_COMMAND, wparam, lparam);
        pw::PostMessage(window, kCloseMessage, 0, 0);
        return 0;
    case pw::WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == pw::SC_MINIMIZE || (wparam & 0xFFF0) == pw::SC_RESTORE) {
            pw::PostMessage(parent_, pw::WM_SYSCOMMAND, wparam, lparam);
            pw::PostMessage(window, kCloseMessage, 0, 0);
            return 0;
        }
        return pw::DefaultProcedure(window, message, wparam, lparam);
    case pw::WM_TIMER: Slide(); return 0;
    case pw::WM_PAINT: pw::PaintClientBlack(window); return 0;
    case pw::WM_MENUSELECT: menuOpen_ = !(pw::HighWord(wparam) == 0xFFFF && lparam == 0); return 0;
    case pw::WM_ACTIVATE:
        // A click past an open menu went to the game and ended the menu.
        if (pw::LowWord(wparam) == pw::WA_INACTIVE) {
            menuOpen_ = false;
            CloseWhenLeft();
        }
        return 0;
    case kCloseMessage: window_.Destroy(); return 0;
    default: return pw::DefaultProcedure(window, message, wparam, lparam);
    }
}

} // namespace kelp0
