#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "devtools/kit/window_geometry.h"
#include "platform/ui/dev_window.h"

namespace win32only {
class CDIBSurface;
class CWindow;
} // namespace win32only

// The inspector window kit: one kit serving both inspectors. Its windows are
// top-level developer windows or panes inside them (platform/ui/dev_window.h).
namespace inspectorkit {

using platform::ui::PaneHandle;

// COLORREF (0x00BBGGRR) to the 0xRRGGBB of the back buffers.
constexpr std::uint32_t RgbOf(std::uint32_t colorref)
{
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The value names both inspectors keep their main window's place under, each under its own key.
inline constexpr devkit::GeometryNames kMainWindowGeometry = {"CMainWindowWindowPosX", "CMainWindowWindowPosY",
                                                              "CMainWindowWindowWidth", "CMainWindowWindowHeight"};

// The client width and height a WM_SIZE carries.
inline int SizeWidth(std::intptr_t lparam) { return int(platform::window::LowWord(std::uintptr_t(lparam))); }
inline int SizeHeight(std::intptr_t lparam) { return int(platform::window::HighWord(std::uintptr_t(lparam))); }

// A back buffer shown as the pane's picture; nothing while it has no pixels.
void ShowBackBuffer(PaneHandle pane, win32only::CDIBSurface& picture);

// A window object with a class of its own: every message goes to WindowProc.
class CWindow {
public:
    explicit CWindow(std::string className);
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    virtual std::intptr_t WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam) = 0;

    // Registers the class name (true when this object holds it already); a
    // name another object holds fails with a message box.
    bool addWindowClass();
    // A pane of the parent, or a top-level window without one; shown. Fails with a message box.
    bool cleateWindow(int width, int height, const std::string& title, std::uint32_t style, int x, int y,
                      PaneHandle parent);
    // Destroys the window and gives the class name up.
    void Destroy();
    // A top-level window titled with the class name, at the place an
    // inspector keeps under the key (kMainWindowGeometry), 800 by 600 at
    // (100, 100) when none is stored.
    bool CreateAtStoredPlace(const char* key);
    // The window's restored place under the key, also while it is maximised
    // or minimised, as CreateAtStoredPlace reads it.
    void StorePlace(const char* key) const;

    PaneHandle GetHandle() const { return handle_; }
    bool HasWindow() const { return handle_ && platform::ui::IsPane(handle_); }
    const std::string& GetClassName() const { return className_; }
    bool IsRegistered() const { return registered_; }
    // The position in the parent's client area.
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    bool MoveTo(int x, int y) const;
    bool Resize(int width, int height) const;

    // How the pane is made (a window class's styles): set before cleateWindow.
    platform::ui::PaneStyle paneStyle;

protected:
    static std::intptr_t DefWindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam);

private:
    class CTopLevel;
    std::string className_;
    bool registered_ = false;
    PaneHandle handle_;
    std::unique_ptr<CTopLevel> topLevel_;
};

} // namespace inspectorkit
