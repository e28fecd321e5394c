#pragma once
#include <functional>
#include <memory>

#include <SDL.h>

#include "platform/window/window.h"

struct ImGuiContext;
struct ImFont;

// Platform-internal: one Dear ImGui context drawing into one window's GL
// context. All contexts share one font atlas holding a Japanese face.
namespace platform::ui {

class CImGuiSurface {
public:
    // Null when the window has no SDL window or GL context.
    static std::unique_ptr<CImGuiSurface> Create(platform::window::Handle window);
    ~CImGuiSurface();
    CImGuiSurface(const CImGuiSurface&) = delete;
    CImGuiSurface& operator=(const CImGuiSurface&) = delete;

    platform::window::Handle Window() const { return window_; }
    // Hands an SDL event to the context.
    void Feed(const SDL_Event& event);
    // Starts a frame in the current GL context (the window's); false when it cannot.
    bool BeginFrame();
    // Renders the frame over what the GL frame already holds.
    void EndFrame();
    // Makes this context ImGui's current one (for queries outside a frame).
    void Select();

private:
    explicit CImGuiSurface(platform::window::Handle window) : window_(window) {}

    platform::window::Handle window_ = nullptr;
    ImGuiContext* context_ = nullptr;
    bool rendererReady_ = false;
    void* fontTexture_ = nullptr;
};

// Height in pixels of the shared font.
float UiFontSize();
// The shared font, its glyphs made on first use (no GL needed), for measuring text.
const ImFont* UiFont();
// Test seam: the largest font texture a context takes from now on, below what
// its GL allows (0: what the GL allows). A context that cannot hold the
// shared font draws with a smaller set of characters.
void LimitFontTexture(int size);

// One frame of `draw` rendered into the framebuffer bound in the current GL
// context (width x height, top row at the top), through a context of its own
// that takes no input and is gone afterwards. False when the renderer cannot
// start in that GL context.
bool RenderOffscreenFrame(int width, int height, const std::function<void()>& draw);

} // namespace platform::ui
