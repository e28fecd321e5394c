#pragma once
#include <cstdint>

#include "base/win32only/window.h"
#include "platform/ui/menu.h"

namespace kelp0 {

class CMainWindow;

// The menu of full screen: a frameless window carrying the game's menu bar
// that slides down from the top edge, takes the keyboard, hands every command
// to the game window and closes once the cursor leaves it (the game has the
// keyboard again then).
class CFullScreenMenu : public win32only::CWindowCallback {
public:
    static constexpr std::uint32_t kCloseMessage = 0x7FFF;
    static constexpr std::uint32_t kSlideTimeMs = 150;
    static constexpr std::uintptr_t kTimerId = 1;

    bool Open(platform::window::Handle parent, CMainWindow* mainWindow, platform::ui::MenuHandle menuBar);
    // After every pump: closes the menu window once the cursor is more than a pixel below it.
    void CloseWhenLeft();
    // Destroys the menu window now (before the game window and its menu go).
    void Close();
    bool IsClosed() const { return closed_; }
    bool IsShown() const { return shown_; }
    platform::window::Handle GetHandle() const { return window_.GetHandle(); }

    std::intptr_t WindowProc(platform::window::Handle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

private:
    void Slide();
    bool CursorBelow() const;

    win32only::CWindow window_;
    std::uint32_t openTime_ = 0;
    bool shown_ = false;
    bool closed_ = true;
    bool menuOpen_ = false; // a menu of its strip is open
    int width_ = 0, height_ = 0;
    platform::window::Handle parent_ = nullptr;
    platform::ui::MenuHandle menuBar_ = nullptr;
    CMainWindow* mainWindow_ = nullptr;
};

} // namespace kelp0
