#pragma once
#include <optional>

#include <SDL.h>

#include "platform/window/window_object.h"

// Internal to platform/window: a window on a display, one SDL window with the
// OpenGL context made for it (none when the driver gives no GL).
namespace platform::window {

class CSdlWindow final : public WindowObject {
public:
    CSdlWindow(SDL_Window* sdl, SDL_GLContext gl) : sdl_(sdl), gl_(gl)
    {
        SDL_GetWindowSize(sdl, &swappedWidth, &swappedHeight);
    }

    SDL_Window* Sdl() const { return sdl_; }
    SDL_GLContext Gl() const { return gl_; }
    bool& Composing() { return composing_; }

    void ReleaseNative() override;
    void ApplyTitle() override;
    void Show(ShowCommand command) override;
    bool IsVisible() const override;
    bool IsMinimized() const override;
    bool IsMaximized() const override;
    bool IsActive() const override;
    bool HoldsKeyboard() const override;
    void ClientSize(int& width, int& height) const override;
    void ResizeClient(int width, int height) override;
    WindowBounds Bounds() const override;
    WindowBounds NormalBounds() const override;
    // Keeps the bounds the window has while it is neither maximised,
    // minimised nor full screen as its restored ones: SDL does not keep them.
    // Called at each of its window events.
    void NoteBounds();
    void MoveTo(int x, int y) override;
    void ClientOrigin(int& x, int& y) const override;
    void Focus() override;
    bool SetFullScreen(bool on) override;
    bool DisplayModeChanged() override;
    void WarpCursor(int x, int y) override;
    void CaptureMouse() override;
    void StartTextInput() override;
    void StopTextInput() override;
    void SetTextInputRect(int x, int y, int width, int height) override;
    void ClearComposition() override;
    void SetActive(bool) override {}
    void MenuStripChanged(int clientWidth, int clientHeight) override;

    // The window's size when its context last swapped (or was made): a
    // software driver reads the size of a window only at a swap.
    int swappedWidth = 0, swappedHeight = 0;

private:
    bool IsRestored() const; // neither maximised, minimised nor full screen
    FrameExtents Frame() const;
    // The bounds as far as they are known: read back once an event of the
    // window has been taken since our last request placed it, else placed as
    // kept then (with the size it has now).
    WindowBounds KnownBounds() const;
    // The window is restored and is placed, shown or leaving that state at
    // our request: these bounds count at once.
    void KeepBounds(const WindowBounds& bounds);
    // The restored bounds once the window has left that state, as far as the
    // events taken tell (none before any).
    std::optional<WindowBounds> RestoredBeforeState() const;

    SDL_Window* sdl_;
    SDL_GLContext gl_;
    bool composing_ = false; // an IME composition is open
    std::optional<WindowBounds> normal_;
    std::optional<WindowBounds> seen_; // at the last event while restored, since our last request placed it
};

// The SDL window behind a live handle; null when it is headless or gone.
CSdlWindow* SdlWindowOf(Handle window);

} // namespace platform::window
