#include "platform/ui/imgui_surface.h"

#include <unistd.h>

#include <string>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/text/sjis.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

namespace {

constexpr float kFontSize = 14.0f;

const char* const kJapaneseFonts[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
};

// The toolkit's Japanese set (kana and the common kanji) and every symbol of
// Shift-JIS, which the system's texts use ("※", "→", "①", "■"): the
// characters of its rows before the kanji (lead bytes 0x81 to 0x84) and of
// its row of numbered and unit symbols (0x87).
const ImWchar* GlyphRanges(ImFontAtlas& fonts)
{
    // Kept for the atlas, which reads them whenever it is built, and like it never freed.
    static const auto* ranges = [&fonts] {
        std::string symbols;
        for (const int lead : {0x81, 0x82, 0x83, 0x84, 0x87})
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F)
                    symbols += {char(lead), char(trail)};
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(fonts.GetGlyphRangesJapanese());
        builder.AddText(text::CP932ToUTF8(symbols).c_str());
        auto* built = new ImVector<ImWchar>;
        builder.BuildRanges(built);
        return built;
    }();
    return ranges->Data;
}

// Built once; every context draws from it (each with its own GL texture).
ImFontAtlas& SharedAtlas()
{
    static ImFontAtlas* atlas = [] {
        auto* fonts = new ImFontAtlas;
        // Each context holds a copy of the texture: as tall as the glyphs need, not twice as large.
        fonts->TexDesiredWidth = 1024;
        fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
        ImFont* font = nullptr;
        for (const char* path : kJapaneseFonts) {
            // ImGui asserts on a missing file, so look first.
            if (::access(path, R_OK) != 0)
                continue;
            font = fonts->AddFontFromFileTTF(path, kFontSize, nullptr, GlyphRanges(*fonts));
            if (font)
                break;
        }
        if (!font)
            fonts->AddFontDefault();
        return fonts;
    }();
    return *atlas;
}

} // namespace

float UiFontSize() { return kFontSize; }

const ImFont* UiFont()
{
    ImFontAtlas& atlas = SharedAtlas();
    if (!atlas.IsBuilt())
        atlas.Build();
    return atlas.Fonts.empty() ? nullptr : atlas.Fonts[0];
}

std::unique_ptr<CImGuiSurface> CImGuiSurface::Create(window::Handle window)
{
    SDL_Window* sdl = window::GetSdlWindow(window);
    void* gl = window::GetGLContext(window);
    if (!sdl || !gl)
        return nullptr;
    std::unique_ptr<CImGuiSurface> surface(new CImGuiSurface(window));
    ImGuiContext* previous = ImGui::GetCurrentContext();
    surface->context_ = ImGui::CreateContext(&SharedAtlas());
    ImGui::SetCurrentContext(surface->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the UI is kept between runs
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGui_ImplSDL2_InitForOpenGL(sdl, gl);
    ImGui::SetCurrentContext(previous);
    return surface;
}

CImGuiSurface::~CImGuiSurface()
{
    if (!context_)
        return;
    SDL_Window* savedWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext savedContext = SDL_GL_GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    if (rendererReady_) {
        // Never free our GL names in another window's context: with ours gone, free them in none.
        if (!window::MakeCurrent(window_))
            SDL_GL_MakeCurrent(savedWindow, nullptr);
        ImGui_ImplOpenGL3_Shutdown();
    }
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(nullptr);
    if (savedWindow)
        SDL_GL_MakeCurrent(savedWindow, savedContext);
}

void CImGuiSurface::Select() { ImGui::SetCurrentContext(context_); }

void CImGuiSurface::Feed(const SDL_Event& event)
{
    Select();
    ImGui_ImplSDL2_ProcessEvent(&event);
}

bool CImGuiSurface::BeginFrame()
{
    Select();
    ImGuiIO& io = ImGui::GetIO();
    if (!rendererReady_) {
        if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
            return false;
        rendererReady_ = true;
        ImGui_ImplOpenGL3_NewFrame(); // makes the font texture of this GL context
        fontTexture_ = io.Fonts->TexID;
    } else {
        // The shared atlas holds the texture of whichever context drew last.
        io.Fonts->SetTexID(fontTexture_);
        ImGui_ImplOpenGL3_NewFrame();
    }
    ImGui_ImplSDL2_NewFrame();
    // The backend reads the pointer through the global query, which on X11
    // answers from a cache that a pointer moved by another program leaves
    // stale (a click would land where the pointer was before); the window's own
    // pointer events place it exactly.
    if (ImGui::IsMousePosValid()) {
        SDL_Window* sdl = window::GetSdlWindow(window_);
        int x = 0, y = 0;
        if (SDL_GetMouseFocus() == sdl) {
            SDL_GetMouseState(&x, &y);
        } else {
            int left = 0, top = 0;
            window::GetCursorScreenPos(x, y);
            SDL_GetWindowPosition(sdl, &left, &top);
            x -= left;
            y -= top;
        }
        io.MousePos = ImVec2(float(x), float(y));
    }
    ImGui::NewFrame();
    return true;
}

void CImGuiSurface::EndFrame()
{
    Select();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool RenderOffscreenFrame(int width, int height, const std::function<void()>& draw)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext(&SharedAtlas());
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::StyleColorsLight();
    // The shared atlas names the font texture of the context that drew last; that one keeps it.
    const ImTextureID kept = io.Fonts->TexID;
    const bool ready = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (ready) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        ImGui_ImplOpenGL3_Shutdown();
    }
    io.Fonts->SetTexID(kept);
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    return ready;
}

} // namespace platform::ui
