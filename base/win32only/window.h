#pragma once
#include <climits>
#include <cstdint>
#include <string>

#include "base/interfaces/interface.h"
#include "base/win32only/window_callback.h"
#include "platform/window/window.h"

namespace win32only {

// Class and window style bits the engine sets; only WS_THICKFRAME (resizable),
// WS_VISIBLE and WS_POPUP change what the platform window does, the rest is kept as data.
enum : std::uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_THICKFRAME = 0x00040000,
    WS_VISIBLE = 0x10000000,
    WS_POPUP = 0x80000000,
};
inline constexpr int CW_USEDEFAULT = INT_MIN;

// A top-level window whose messages go to a callback object. Set the fields,
// then Create; the destructor destroys the window.
class CWindow {
public:
    CWindow() = default;
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // False when the class name is taken or empty, or the window cannot be made
    // (including a callback answering -1 to WM_CREATE); nothing stays registered then.
    bool Create(InstanceHandle instance = nullptr);
    // Destroys the window (WM_DESTROY reaches the callback); the class stays registered.
    bool Destroy();

    void SetClassName(const std::string& name) { className_ = name; }
    void SetWindowName(const std::string& name) { windowName_ = name; } // Shift-JIS
    void SetClassStyle(std::uint32_t style) { classStyle_ = style; }
    void SetStyle(std::uint32_t style) { style_ = style; }
    void SetExStyle(std::uint32_t style) { exStyle_ = style; }
    void SetPosition(int x, int y)
    {
        x_ = x;
        y_ = y;
    }
    void SetClientSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    void SetCallback(CWindowCallback* callback) { callback_ = callback; }

    platform::window::Handle GetHandle() const { return handle_; }
    const std::string& GetClassName() const { return className_; }
    std::uint32_t GetClassStyle() const { return classStyle_; }
    std::uint32_t GetStyle() const { return style_; }
    std::uint32_t GetExStyle() const { return exStyle_; }
    InstanceHandle GetInstance() const { return instance_; }
    bool IsClassRegistered() const { return registered_; }

    // Whether any CWindow holds the class name registered (names compare exactly).
    static bool IsClassNameRegistered(const std::string& className);

private:
    static std::intptr_t SharedProcedure(CWindow* creator, platform::window::Handle window, std::uint32_t message,
                                         std::uintptr_t wparam, std::intptr_t lparam);
    bool RegisterClass();
    void UnregisterClass();

    platform::window::Handle handle_ = nullptr;
    std::uint32_t classStyle_ = CS_HREDRAW | CS_VREDRAW;
    std::string className_;
    std::string windowName_;
    InstanceHandle instance_ = nullptr;
    std::uint32_t exStyle_ = 0;
    std::uint32_t style_ = WS_OVERLAPPEDWINDOW;
    int x_ = CW_USEDEFAULT, y_ = CW_USEDEFAULT;
    int width_ = CW_USEDEFAULT, height_ = CW_USEDEFAULT;
    CWindowCallback* callback_ = nullptr;
    bool registered_ = false;
    std::string registeredName_;
    bool createRefused_ = false;
};

} // namespace win32only
