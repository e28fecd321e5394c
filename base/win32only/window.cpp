/*
 * Runs top-level windows that pass their messages to a callback object. Two tables are shared by
 * all CWindow objects: window handles with their objects, and the class names in use. Create takes
 * the name, then makes the platform window; SharedProcedure enters the handle at WM_NCCREATE,
 * routes later messages by it and drops it at WM_DESTROY.
 */
#include "base/win32only/window.h"

#include <map>
#include <set>

namespace win32only {

namespace {

using platform::window::Handle;

// Main thread only, like the windows themselves.
std::map<Handle, CWindow*>& WindowMap()
{
    static std::map<Handle, CWindow*> map;
    return map;
}

std::set<std::string>& RegisteredClasses()
{
    static std::set<std::string> classes;
    return classes;
}

} // namespace

CWindow::~CWindow()
{
    Destroy();
    // Never leave a dangling entry, even when the platform refused the destroy.
    for (auto it = WindowMap().begin(); it != WindowMap().end();)
        it = it->second == this ? WindowMap().erase(it) : std::next(it);
    UnregisterClass();
}

bool CWindow::IsClassNameRegistered(const std::string& name) { return RegisteredClasses().count(name) != 0; }

bool CWindow::RegisterClass()
{
    if (className_.empty() || IsClassNameRegistered(className_))
        return false;
    RegisteredClasses().insert(className_);
    // Kept apart from className_, so that a SetClassName after Create does not stop
    // UnregisterClass from freeing the name that was taken.
    registeredName_ = className_;
    registered_ = true;
    return true;
}

void CWindow::UnregisterClass()
{
    if (!registered_)
        return;
    RegisteredClasses().erase(registeredName_);
    registeredName_.clear();
    registered_ = false;
}

bool CWindow::Destroy()
{
    if (!handle_ || !platform::window::Destroy(handle_))
        return false;
    handle_ = nullptr;
    return true;
}

bool CWindow::Create(InstanceHandle instance)
{
    // An earlier window and its name go first; otherwise a second Create under the same name would
    // be refused by this object's own registration.
    Destroy();
    UnregisterClass();
    instance_ = instance;

    if (!RegisterClass())
        return false;

    platform::window::CreateParams params;
    params.title = windowName_;
    // The size counts only when both sides are set and positive: with 640 by 0 neither field of
    // params is filled.
    if (width_ != CW_USEDEFAULT && height_ != CW_USEDEFAULT && width_ > 0 && height_ > 0) {
        params.clientWidth = width_;
        params.clientHeight = height_;
    }
    params.resizable = (style_ & WS_THICKFRAME) != 0;
    params.popup = (style_ & WS_POPUP) != 0;
    params.procedure = [this](Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        return SharedProcedure(this, window, message, wparam, lparam);
    };

    // SharedProcedure sets this flag while platform::window::Create is still running, so it is
    // cleared before that call and read after it.
    createRefused_ = false;
    Handle window = platform::window::Create(params);
    if (window && createRefused_) {
        platform::window::Destroy(window);
        window = nullptr;
    }
    if (!window) {
        UnregisterClass();
        return false;
    }
    handle_ = window;
    if (x_ != CW_USEDEFAULT && y_ != CW_USEDEFAULT)
        platform::window::SetWindowPosition(window, x_, y_);
    if (style_ & WS_VISIBLE)
        platform::window::Show(window, platform::window::ShowCommand::Show);
    return true;
}

std::intptr_t CWindow::SharedProcedure(CWindow* creator, Handle window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam)
{
    using namespace platform::window;
    if (message == WM_NCCREATE) {
        if (!creator)
            return DefaultProcedure(window, message, wparam, lparam);
        WindowMap()[window] = creator;
        // Known from here on, so that a callback can destroy the window while it is being made.
        creator->handle_ = window;
    }
    const auto it = WindowMap().find(window);
    if (it == WindowMap().end())
        return DefaultProcedure(window, message, wparam, lparam);
    CWindow* object = it->second;
    if (message == WM_DESTROY) {
        // The entry goes before the callback runs, but object is already fetched, so the callback
        // still gets WM_DESTROY; messages after it take the default procedure.
        WindowMap().erase(it);
        object->handle_ = nullptr;
    }
    if (!object->callback_)
        return DefaultProcedure(window, message, wparam, lparam);
    const std::intptr_t result = object->callback_->WindowProc(window, message, wparam, lparam);
    // A window refusing WM_CREATE is not created, as the callback expects.
    if (message == WM_CREATE && result == -1)
        object->createRefused_ = true;
    return result;
}

} // namespace win32only
