/*
 * Draws one window's panes and menu strip over its GL frame and routes SDL events to them. Attach
 * gives a window that has an SDL window its own layer; OnEvent then offers input to the strip
 * first, the ImGui surface next and the scroll bars last. Draw records whether a bar is held, and
 * OnEvent reads that to decide which mouse events stop here. Pane pictures are kept as textures by
 * pane id and uploaded again when their serial changes. The presenter also sets the mouse cursor,
 * from cursors made once for each shape.
 */
#include <map>
#include <memory>
#include <utility>

#include <SDL.h>

#include "platform/ui/dev_window_internal.h"
#include "platform/ui/imgui_surface.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

std::unique_ptr<IUiLayer> MakeMenuStripLayer(window::Handle window); // menu_strip.cpp

namespace devwindow {

namespace {

using window::Handle;

// GL through SDL, as the window layer reaches it: the program links no GL loader.
struct Gl {
    void (*genTextures)(int, unsigned*) = nullptr;
    void (*deleteTextures)(int, const unsigned*) = nullptr;
    void (*bindTexture)(unsigned, unsigned) = nullptr;
    void (*texParameteri)(unsigned, unsigned, int) = nullptr;
    void (*texImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*pixelStorei)(unsigned, int) = nullptr;

    // Looks the functions up once; genTextures doubles as the mark that all six were found.
    bool Load()
    {
        if (genTextures)
            return true;
        genTextures = reinterpret_cast<decltype(genTextures)>(SDL_GL_GetProcAddress("glGenTextures"));
        deleteTextures = reinterpret_cast<decltype(deleteTextures)>(SDL_GL_GetProcAddress("glDeleteTextures"));
        bindTexture = reinterpret_cast<decltype(bindTexture)>(SDL_GL_GetProcAddress("glBindTexture"));
        texParameteri = reinterpret_cast<decltype(texParameteri)>(SDL_GL_GetProcAddress("glTexParameteri"));
        texImage2D = reinterpret_cast<decltype(texImage2D)>(SDL_GL_GetProcAddress("glTexImage2D"));
        pixelStorei = reinterpret_cast<decltype(pixelStorei)>(SDL_GL_GetProcAddress("glPixelStorei"));
        const bool all = genTextures && deleteTextures && bindTexture && texParameteri && texImage2D && pixelStorei;
        // Clearing the mark after a partial lookup makes the next call try again instead of using
        // a half-filled table.
        if (!all)
            genTextures = nullptr;
        return all;
    }
};
constexpr unsigned kTexture2D = 0x0DE1, kRgba8 = 0x8058, kBgra = 0x80E1, kUnsignedByte = 0x1401;
constexpr unsigned kMinFilter = 0x2801, kMagFilter = 0x2800, kNearest = 0x2600, kWrapS = 0x2802, kWrapT = 0x2803;
constexpr unsigned kClampToEdge = 0x812F, kSwizzleA = 0x8E45, kOne = 1, kUnpackAlignment = 0x0CF5;
constexpr unsigned kUnpackRowLength = 0x0CF2;

Gl g_gl;

// The panes of one window, drawn over its GL frame, and its menu strip.
class CDevWindowLayer final : public IUiLayer {
public:
    explicit CDevWindowLayer(Handle window) : window_(window) {}

    ~CDevWindowLayer() override
    {
        // Entries are made only after Load succeeded, so past this test deleteTextures is set. A
        // layer without textures leaves the current context alone.
        if (textures_.empty())
            return;
        // Our texture names belong to the window's context; with the window gone they went with it.
        SDL_Window* savedWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext savedContext = SDL_GL_GetCurrentContext();
        if (window::IsWindow(window_) && window::MakeCurrent(window_))
            for (auto& [id, texture] : textures_)
                g_gl.deleteTextures(1, &texture.name);
        if (savedWindow)
            SDL_GL_MakeCurrent(savedWindow, savedContext);
    }

    // True means the event was used up here. The surface is fed even with events that are then
    // answered false, so ImGui's idea of the pointer stays current.
    bool OnEvent(const SDL_Event& event) override
    {
        // An event the strip takes reaches neither the panes' surface nor the scroll bar state.
        if (IUiLayer* strip = Strip(); strip && strip->OnEvent(event))
            return true;
        if (!surface_)
            surface_ = CImGuiSurface::Create(window_);
        if (surface_)
            surface_->Feed(event);
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
            window::PostMessage(window_, window::WM_MOUSELEAVE, 0, 0);
            // A bar's hover and a tip end with the pointer gone, though nothing the panes show changed.
            if (std::exchange(onBar_, false) || HasTips())
                window::Invalidate(window_);
            return false;
        }
        int x = 0, y = 0;
        switch (event.type) {
        case SDL_MOUSEMOTION: x = event.motion.x, y = event.motion.y; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: x = event.button.x, y = event.button.y; break;
        default: return false;
        }
        // Bars are placed from below the menu strip, events from the window's top: with a strip 20
        // high, an event at y 50 is tested at 30.
        y -= window::MenuStripHeight(window_);
        // While a bar is held the pointer counts as on it wherever it goes, so a drag that slips
        // off the bar keeps its release from passing on.
        const bool onBar = held_ || OverScrollBar(x, y);
        const bool wasOnBar = std::exchange(onBar_, onBar);
        if (onBar || wasOnBar || HasTips())
            window::Invalidate(window_); // bars and tips answer in the next frame, and so does leaving a bar
        // Presses and releases on a bar are the bar's; so is every move while it is held.
        return onBar && (event.type != SDL_MOUSEMOTION || held_);
    }

    void Draw() override
    {
        if (!surface_)
            surface_ = CImGuiSurface::Create(window_);
        // When no frame can begin, held_ keeps its last value and the strip below is still drawn.
        if (surface_ && surface_->BeginFrame()) {
            const float top = float(window::MenuStripHeight(window_));
            bool tipWaiting = false;
            // The frame itself finds out whether a bar is held; OnEvent works with this answer
            // until the next frame.
            held_ = DrawDevWindowFrame(
                window_, top, [this](const PaneView& pane) { return TextureOf(pane); }, &tipWaiting);
            surface_->EndFrame();
            if (held_ || tipWaiting)
                window::Invalidate(window_); // repeats and tips need the frames to go on
        }
        // Drawn after the panes, so that open menus lie over them.
        if (IUiLayer* strip = Strip())
            strip->Draw();
    }

    // Pop-ups show in the strip's context, which a window without a bar makes for them.
    bool RequestPopup(MenuHandle menu, float x, float y) override
    {
        if (!strip_)
            strip_ = MakeMenuStripLayer(window_);
        return strip_ && strip_->RequestPopup(menu, x, y);
    }
    bool PopupActive() const override { return strip_ && strip_->PopupActive(); }

private:
    // Name 0 means no texture made yet; serial is that of the picture last uploaded.
    struct PaneTexture {
        unsigned name = 0;
        std::uint32_t serial = 0;
    };

    // Makes the strip once the window has a menu and answers null before that. Once made, also by
    // RequestPopup, it stays for the layer's life.
    IUiLayer* Strip()
    {
        if (!strip_ && GetWindowMenu(window_))
            strip_ = MakeMenuStripLayer(window_);
        return strip_.get();
    }

    bool OverScrollBar(int x, int y) const
    {
        WindowView view;
        if (!ViewOf(window_, view))
            return false;
        for (const PaneView& pane : view.panes)
            for (const BarView& bar : pane.bars) {
                const window::Rect& r = bar.whole;
                // Right and bottom edges are outside: a bar from 90 to 100 is hit at 99 but not at
                // 100. The part of a bar cut off by its pane's clip does not count.
                if (bar.shown && x >= r.left && x < r.right && y >= r.top && y < r.bottom && x >= pane.clip.left &&
                    x < pane.clip.right && y >= pane.clip.top && y < pane.clip.bottom)
                    return true;
            }
        return false;
    }

    // Tells whether some pane has tips at all, not whether the pointer is over one; OnEvent then
    // asks for a frame on each mouse event.
    bool HasTips() const
    {
        WindowView view;
        if (!ViewOf(window_, view))
            return false;
        for (const PaneView& pane : view.panes)
            if (pane.tips && !pane.tips->empty())
                return true;
        return false;
    }

    // The pane's picture as a texture of this window's context, uploaded when it changed.
    void* TextureOf(const PaneView& pane)
    {
        const Picture& picture = *pane.picture;
        if (!g_gl.Load())
            return nullptr;
        // The first use of a pane id inserts an entry with name 0, which the next test turns into
        // a texture.
        PaneTexture& texture = textures_[pane.pane.id];
        if (texture.name == 0) {
            g_gl.genTextures(1, &texture.name);
            g_gl.bindTexture(kTexture2D, texture.name);
            g_gl.texParameteri(kTexture2D, kMinFilter, int(kNearest));
            g_gl.texParameteri(kTexture2D, kMagFilter, int(kNearest));
            g_gl.texParameteri(kTexture2D, kWrapS, int(kClampToEdge));
            g_gl.texParameteri(kTexture2D, kWrapT, int(kClampToEdge));
            // The pictures' fourth bytes are not kept: every pixel shows opaque.
            g_gl.texParameteri(kTexture2D, kSwizzleA, int(kOne));
        }
        // An unchanged picture costs no upload, however many frames show it.
        if (texture.serial != picture.serial) {
            texture.serial = picture.serial;
            g_gl.bindTexture(kTexture2D, texture.name);
            // Unpack settings belong to the context and other drawing may have changed them. Rows
            // are read tightly packed at 4 bytes a pixel, so a picture 3 wide has rows of 12
            // bytes.
            g_gl.pixelStorei(kUnpackAlignment, 4);
            g_gl.pixelStorei(kUnpackRowLength, 0);
            // Specifies the whole image anew, so a picture may change its size between serials.
            g_gl.texImage2D(kTexture2D, 0, int(kRgba8), picture.width, picture.height, 0, kBgra, kUnsignedByte,
                            picture.bits.data());
        }
        // The texture's name travels in the pointer as a plain number; it is not an address.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(texture.name));
    }

    Handle window_;
    std::unique_ptr<CImGuiSurface> surface_;
    std::unique_ptr<IUiLayer> strip_;
    std::map<int, PaneTexture> textures_;
    // Set by Draw, read by OnEvent.
    bool held_ = false;
    bool onBar_ = false; // the pointer was over a scroll bar at its last move
};

SDL_Cursor* CursorFor(CursorShape shape)
{
    static std::map<CursorShape, SDL_Cursor*> cursors;
    // A reference to the map's slot, so the cursor made below is stored by the assignment. If SDL
    // fails the slot stays null and the next call tries again.
    SDL_Cursor*& cursor = cursors[shape];
    if (!cursor) {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (shape) {
        case CursorShape::SizeWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case CursorShape::SizeNS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case CursorShape::SizeNWSE: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case CursorShape::Arrow: break;
        }
        cursor = SDL_CreateSystemCursor(id);
    }
    return cursor;
}

class CDrawnDevWindowPresenter final : public IDevWindowPresenter {
public:
    void Attach(Handle window) override
    {
        if (!window::GetSdlWindow(window))
            return;
        // The hooks go in before the layer is handed over.
        ui::InstallUiHooks();
        ui::SetUiLayer(window, std::make_unique<CDevWindowLayer>(window));
    }

    // Draws no pane itself; that is done in the layer's Draw.
    void Present(Handle window) override { window::PaintClientBlack(window); }

    void ShowCursor(CursorShape shape) override
    {
        if (shape == shown_)
            return;
        if (SDL_Cursor* cursor = CursorFor(shape)) {
            SDL_SetCursor(cursor);
            // Recorded only once the cursor is set, so a shape whose cursor could not be made is
            // tried again at the next request.
            shown_ = shape;
        }
    }

private:
    CursorShape shown_ = CursorShape::Arrow;
};

} // namespace

IDevWindowPresenter& DrawnDevWindowPresenter()
{
    static CDrawnDevWindowPresenter presenter;
    return presenter;
}

} // namespace devwindow
} // namespace platform::ui
