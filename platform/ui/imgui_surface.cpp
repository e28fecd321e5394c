#include "platform/ui/imgui_surface.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_opengl3_loader.h>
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

// Glyph ranges kept for the atlas, which reads them whenever it is built, and like it never freed.
const ImVector<ImWchar>* Ranges(const ImWchar* base, const std::string& utf8)
{
    ImFontGlyphRangesBuilder builder;
    if (base)
        builder.AddRanges(base);
    builder.AddText(utf8.c_str());
    auto* built = new ImVector<ImWchar>;
    builder.BuildRanges(built);
    return built;
}

// The characters of the Shift-JIS pairs with these lead bytes, one pair at a
// time: a pair without a character converts to the replacement alone, left out.
std::string Characters(int firstLead, int lastLead)
{
    std::string characters;
    for (int lead = firstLead; lead <= lastLead; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string utf8 = text::CP932ToUTF8(std::string{char(lead), char(trail)});
            if (utf8 != "\xEF\xBF\xBD")
                characters += utf8;
        }
    }
    return characters;
}

// The characters texts use most: the toolkit's Japanese set (kana and the
// common kanji) and every symbol of Shift-JIS, which the system's texts use
// ("※", "→", "①", "■"): its rows before the kanji (lead bytes 0x81 to 0x84)
// and its row of numbered and unit symbols (0x87).
const ImWchar* CommonRanges(ImFontAtlas& fonts)
{
    static const auto* const ranges =
        Ranges(fonts.GetGlyphRangesJapanese(), Characters(0x81, 0x84) + Characters(0x87, 0x87));
    return ranges->Data;
}

// Every other character of Shift-JIS (code page 932): the rest of both levels
// of kanji, the NEC-selected and IBM extensions; for a box, a log line or a
// source line may hold any of them. The atlas skips code points the face
// lacks; those alone show the fallback.
const ImWchar* AllRanges()
{
    static const auto* const ranges = Ranges(nullptr, Characters(0x81, 0xFC));
    return ranges->Data;
}

// An atlas of the UI face (the toolkit's own font when none is installed):
// the common characters, and with `everything` every other one of Shift-JIS.
ImFontAtlas* MakeAtlas(bool everything)
{
    auto* fonts = new ImFontAtlas;
    // Each context holds a copy of the texture: as tall as the glyphs need, not twice as large.
    fonts->TexDesiredWidth = 1024;
    fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    ImFont* font = nullptr;
    for (const char* path : kJapaneseFonts) {
        // ImGui asserts on a missing file, so look first.
        if (::access(path, R_OK) != 0)
            continue;
        font = fonts->AddFontFromFileTTF(path, kFontSize, nullptr, CommonRanges(*fonts));
        if (font)
            break;
    }
    if (!font) {
        fonts->AddFontDefault();
        return fonts;
    }
    if (!everything)
        return fonts;
    // The rest merged into the same font from the same face data, placed at
    // whole pixels: a third of the width in the atlas and of the time to
    // make it, for characters seldom more than a few to a text.
    const ImFontConfig& common = fonts->ConfigData.back();
    ImFontConfig rest;
    rest.MergeMode = true;
    rest.FontDataOwnedByAtlas = false;
    rest.OversampleH = 1;
    rest.PixelSnapH = true;
    fonts->AddFontFromMemoryTTF(common.FontData, common.FontDataSize, kFontSize, &rest, AllRanges());
    return fonts;
}

// Built once; every context draws from it (each with its own GL texture).
ImFontAtlas& SharedAtlas()
{
    static ImFontAtlas* atlas = MakeAtlas(true);
    return *atlas;
}

// The smaller sets for a context whose GL cannot hold the shared atlas (a
// texture taller than it allows): the common characters, then the toolkit's
// own font; each built on first use.
ImFontAtlas& CommonAtlas()
{
    static ImFontAtlas* atlas = MakeAtlas(false);
    return *atlas;
}

ImFontAtlas& DefaultAtlas()
{
    static ImFontAtlas* atlas = [] {
        auto* fonts = new ImFontAtlas;
        fonts->AddFontDefault();
        return fonts;
    }();
    return *atlas;
}

int g_fontTextureLimit = 0;

// GL 3.3's names the renderer's loader leaves out.
constexpr GLenum kGlRed = 0x1903;
constexpr GLenum kGlR8 = 0x8229;
constexpr GLenum kGlSwizzle[4] = {0x8E42, 0x8E43, 0x8E44, 0x8E45}; // GL_TEXTURE_SWIZZLE_R, G, B, A

// The renderer's shader objects, made in the current GL context with no copy
// of the shared atlas: the renderer would make its own as RGBA, four bytes a
// pixel in the atlas and in every context, where the glyphs need one.
bool StartRenderer()
{
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
        return false;
    // It makes its font texture from whatever atlas the context names: a
    // one-pixel stand-in for the moment, which it is then made to drop.
    static ImFontAtlas* const standIn = [] {
        auto* atlas = new ImFontAtlas;
        atlas->TexWidth = atlas->TexHeight = 1;
        atlas->TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(1));
        atlas->TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(4));
        atlas->TexPixelsAlpha8[0] = 0;
        atlas->TexPixelsRGBA32[0] = 0;
        return atlas;
    }();
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* const shared = io.Fonts;
    io.Fonts = standIn;
    ImGui_ImplOpenGL3_NewFrame(); // makes the shaders and buffers
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = shared;
    return true;
}

constexpr GLenum kGlMaxTextureSize = 0x0D33;
constexpr GLenum kGlNoError = 0;

// The atlas as a texture of the current GL context: its coverage in one
// channel, read as white of that alpha, which is what the renderer's RGBA copy
// held. Null, with why, when the GL cannot hold it.
ImTextureID UploadAtlas(ImFontAtlas& atlas, std::string& why)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    GLint limit = 0;
    glGetIntegerv(kGlMaxTextureSize, &limit);
    if (g_fontTextureLimit > 0 && g_fontTextureLimit < limit)
        limit = g_fontTextureLimit;
    if (width > limit || height > limit) {
        why = "its texture (" + std::to_string(width) + " x " + std::to_string(height) +
            ") is larger than this GL allows (" + std::to_string(limit) + ")";
        return nullptr;
    }
    // Errors of earlier calls are not this upload's.
    for (int i = 0; i < 16 && glGetError() != kGlNoError; ++i) {}
    GLint previous = 0, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GLint(kGlRed)};
    for (int i = 0; i < 4; ++i)
        glTexParameteri(GL_TEXTURE_2D, kGlSwizzle[i], swizzle[i]);
    // Rows of the atlas's width (1,024) keep the default four-byte alignment.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(kGlR8), width, height, 0, kGlRed, GL_UNSIGNED_BYTE, pixels);
    const GLenum error = glGetError();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    if (error != kGlNoError) {
        glDeleteTextures(1, &texture);
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", unsigned(error));
        why = std::string("GL error ") + code + " making its texture";
        return nullptr;
    }
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

// The context's font texture: the shared atlas, or where the GL cannot hold
// it the next smaller set, which the context then draws with (its missing
// characters show the fallback), said on standard error.
ImTextureID UploadFonts(ImGuiIO& io)
{
    ImFontAtlas* const sets[] = {&SharedAtlas(), &CommonAtlas(), &DefaultAtlas()};
    const char* const names[] = {"every character", "the common characters", "the toolkit's own font"};
    constexpr int kSets = 3;
    for (int i = 0; i < kSets; ++i) {
        std::string why;
        if (const ImTextureID texture = UploadAtlas(*sets[i], why)) {
            io.Fonts = sets[i];
            return texture;
        }
        std::fprintf(stderr, "TobinRun: the UI font with %s cannot be drawn: %s%s\n", names[i], why.c_str(),
                     i + 1 < kSets ? (std::string("; drawing with ") + names[i + 1]).c_str() : "");
    }
    return nullptr;
}

void DeleteTexture(ImTextureID texture)
{
    const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    if (name)
        glDeleteTextures(1, &name);
}

} // namespace

float UiFontSize() { return kFontSize; }

void LimitFontTexture(int size) { g_fontTextureLimit = size; }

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
        if (window::MakeCurrent(window_))
            DeleteTexture(fontTexture_);
        else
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
    // The backend reads the modifiers as they are now, when a key waiting for
    // its frame may come after its chord's Ctrl went up: the key keeps the
    // modifiers it was pressed with.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        ImGuiIO& io = ImGui::GetIO();
        const Uint16 mod = event.key.keysym.mod;
        io.KeyShift = (mod & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mod & KMOD_CTRL) != 0;
        io.KeyAlt = (mod & KMOD_ALT) != 0;
        io.KeySuper = (mod & KMOD_GUI) != 0;
    }
}

bool CImGuiSurface::BeginFrame()
{
    Select();
    ImGuiIO& io = ImGui::GetIO();
    if (!rendererReady_) {
        if (!StartRenderer())
            return false;
        rendererReady_ = true;
        fontTexture_ = UploadFonts(io);
    }
    // The shared atlas holds the texture of whichever context drew last.
    io.Fonts->SetTexID(fontTexture_);
    ImGui_ImplOpenGL3_NewFrame();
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
    const bool ready = StartRenderer();
    if (ready) {
        const ImTextureID texture = UploadFonts(io);
        io.Fonts->SetTexID(texture);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        DeleteTexture(texture);
        ImGui_ImplOpenGL3_Shutdown();
    }
    SharedAtlas().SetTexID(kept);
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    return ready;
}

} // namespace platform::ui
