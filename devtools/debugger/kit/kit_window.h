#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/win32only/window.h"
#include "base/win32only/window_callback.h"
#include "base/win32only/window_timer.h"
#include "platform/ui/dev_window.h"

// The debugger window kit: the developer windows of the debugger, the
// variable watch and the log viewer are built from these classes. A kit
// window is either a top-level window of its own (one platform window, made
// a developer window) or a pane inside another kit window; either way its
// messages reach the virtual handlers below.
namespace debuggerkit {

using platform::ui::PaneHandle;

// Messages of the kit's own.
enum : std::uint32_t {
    WM_CLOSEREQUEST = 0x7FFF, // a window asks its owner to close it
};

// A window object: set the fields, then CreateTopLevel or CreateIn. The
// object's destructor takes its pane away without messages (its owner
// destroys windows before their objects go) and destroys a top-level window.
class CWindow : public win32only::CWindowCallback {
public:
    CWindow() = default;
    ~CWindow() override;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // A top-level window: its class name must be free (see UniqueClassName).
    bool CreateTopLevel();
    // A pane of the parent at (x, y, width, height).
    bool CreateIn(PaneHandle parent);
    // WM_DESTROY reaches the handlers (the panes inside first see theirs after).
    bool Destroy();

    PaneHandle GetHandle() const { return handle_; }
    platform::window::Handle GetWindow() const { return handle_.window; }
    bool IsTopLevel() const { return handle_ && handle_.id == 0; }
    bool Exists() const { return handle_ && platform::ui::IsPane(handle_); }

    std::string className;
    std::string title; // Shift-JIS
    std::uint32_t style = win32only::WS_OVERLAPPEDWINDOW;
    std::uint32_t exStyle = 0;
    int x = win32only::CW_USEDEFAULT, y = win32only::CW_USEDEFAULT;
    int width = win32only::CW_USEDEFAULT, height = win32only::CW_USEDEFAULT;
    platform::ui::PaneStyle paneStyle;

    // Every message of the window, as the routing table hands them out.
    std::intptr_t Dispatch(PaneHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
    // The platform window's messages (top-level windows).
    std::intptr_t WindowProc(platform::window::Handle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // Helpers on the window's handle.
    bool GetClientSize(int& clientWidth, int& clientHeight) const;
    bool Move(int left, int top, int moveWidth, int moveHeight) const;
    void Invalidate() const;
    // The kit's timers: a top-level window's timer is its CTimer (id 1); a pane's its pane timer.
    bool StartTimer(std::uintptr_t id, std::uint32_t periodMs);
    void StopTimer(std::uintptr_t id);

    // "<prefix><n>": n counts the names handed out for that prefix since the program started.
    static std::string UniqueClassName(const std::string& prefix);

protected:
    virtual std::intptr_t OnCreate(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnInitMenu(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_INITMENU, wp, lp);
    }
    virtual std::intptr_t OnActivate(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_ACTIVATE, wp, lp);
    }
    virtual std::intptr_t OnNcHitTest(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_NCHITTEST, wp, lp);
    }
    virtual std::intptr_t OnGetMinMaxInfo(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_GETMINMAXINFO, wp, lp);
    }
    virtual std::intptr_t OnSysCommand(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_SYSCOMMAND, wp, lp);
    }
    virtual std::intptr_t OnKeyDown(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_KEYDOWN, wp, lp);
    }
    virtual std::intptr_t OnChar(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_CHAR, wp, lp);
    }
    virtual std::intptr_t OnKeyUp(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_KEYUP, wp, lp);
    }
    virtual std::intptr_t OnLButtonDown(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_LBUTTONDOWN, wp, lp);
    }
    virtual std::intptr_t OnLButtonUp(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_LBUTTONUP, wp, lp);
    }
    virtual std::intptr_t OnRButtonDown(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_RBUTTONDOWN, wp, lp);
    }
    virtual std::intptr_t OnRButtonUp(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_RBUTTONUP, wp, lp);
    }
    virtual std::intptr_t OnMove(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_MOVE, wp, lp);
    }
    virtual std::intptr_t OnMouseMove(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnNcMouseMove(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnMouseWheel(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnVScroll(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_VSCROLL, wp, lp);
    }
    virtual std::intptr_t OnHScroll(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_HSCROLL, wp, lp);
    }
    virtual std::intptr_t OnLButtonDblClk(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_LBUTTONDBLCLK, wp, lp);
    }
    virtual std::intptr_t OnNotify(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_NOTIFY, wp, lp);
    }
    virtual std::intptr_t OnSetFocus(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_SETFOCUS, wp, lp);
    }
    virtual std::intptr_t OnKillFocus(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_KILLFOCUS, wp, lp);
    }
    virtual std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnCommand(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnDisplayChange(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnTimer(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    // Destroys the window.
    virtual std::intptr_t OnClose(PaneHandle, std::uintptr_t, std::intptr_t);
    // Ends nothing: a developer window going away leaves the game running.
    virtual std::intptr_t OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnCloseRequest(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnDropFiles(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnContextMenu(PaneHandle, std::uintptr_t, std::intptr_t) { return 0; }
    virtual std::intptr_t OnUserMessage(PaneHandle w, std::uint32_t message, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, message, wp, lp);
    }
    virtual std::intptr_t OnDrawItem(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
    {
        return Def(w, platform::window::WM_DRAWITEM, wp, lp);
    }

    // What the system does with a message no handler takes.
    std::intptr_t Def(PaneHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

private:
    PaneHandle handle_;
    std::unique_ptr<win32only::CWindow> topLevel_;
    std::unique_ptr<win32only::CTimer> timer_;
};

// A box with an OK button over owner (a platform window, may be null); caption
// and text are Shift-JIS. Blocks until answered.
void ShowMessage(void* owner, const std::string& sjisCaption, const std::string& sjisText);

} // namespace debuggerkit
