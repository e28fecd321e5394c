// A drawn message box, from the ask to its first frame finished in its
// window's GL context: the first box of a run makes the drawn UI's font atlas
// (every Shift-JIS character the face has) and each box uploads it to its own
// context. FirstBox times the first box of the run, LaterBox the boxes after
// it, Atlas making the atlas alone ("atlas_px" and "atlas_h" its size). The
// target is the first box within 0.3 s on software GL (Mesa's llvmpipe).
// Release build under Xvfb, three runs: FirstBox 130-191 ms (79-85 before the
// atlas held every character), LaterBox 13-16 ms, Atlas 84 ms (36), 1,024 by
// 2,893 pixels (2,089).
// Needs an X display (xvfb-run -a first_box_bench).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <SDL.h>
#include <imgui.h>

#include "platform/ui/imgui_surface.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window.h"

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using Clock = std::chrono::steady_clock;

using GlFinish = void (*)();

// Seconds from the ask to the box's first frame finished; the box is then answered with Return.
double OneBox(win::Handle owner)
{
    static Clock::time_point drawn;
    static bool seen;
    seen = false;
    win::SetChromeDrawer([](win::Handle painted) {
        const bool done = ui::DrawWindowChrome(painted);
        if (done && !seen && painted == ui::ModalWindow()) {
            reinterpret_cast<GlFinish>(SDL_GL_GetProcAddress("glFinish"))();
            drawn = Clock::now();
            seen = true;
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.state = SDL_PRESSED;
            event.key.keysym.sym = SDLK_RETURN;
            event.key.keysym.scancode = SDL_SCANCODE_RETURN;
            event.key.windowID = SDL_GetWindowID(win::GetSdlWindow(painted));
            SDL_PushEvent(&event);
        }
        return done;
    });
    const Clock::time_point asked = Clock::now();
    ui::DrawnMessageBoxBackend().Show({owner, "box", "嘘だと呟いて、扉を叩いた。", ui::MessageButtons::Ok});
    return seen ? std::chrono::duration<double>(drawn - asked).count() : 0.0;
}

win::Handle Owner()
{
    static win::Handle owner = [] {
        ::unsetenv("TOBIN_HEADLESS");
        win::CreateParams params;
        params.title = "owner";
        params.clientWidth = 320;
        params.clientHeight = 240;
        params.procedure = win::DefaultProcedure;
        const win::Handle made = win::Create(params);
        if (made)
            win::Show(made, win::ShowCommand::Show);
        ui::InstallUiHooks();
        return made;
    }();
    return owner;
}

void FirstBox(benchmark::State& state)
{
    const win::Handle owner = Owner();
    if (!owner) {
        state.SkipWithError("no window (needs an X display)");
        return;
    }
    for (auto _ : state) {
        const double seconds = OneBox(owner);
        if (seconds <= 0) {
            state.SkipWithError("the box was never drawn");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
// Once a run: the atlas is made once.
BENCHMARK(FirstBox)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void LaterBox(benchmark::State& state)
{
    const win::Handle owner = Owner();
    for (auto _ : state) {
        const double seconds = OneBox(owner);
        if (seconds <= 0) {
            state.SkipWithError("the box was never drawn");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(LaterBox)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Making an atlas of the same font as the UI's, without GL.
void Atlas(benchmark::State& state)
{
    const ImFont* ui = ui::UiFont();
    if (!ui || !ui->ConfigData) {
        state.SkipWithError("no UI font");
        return;
    }
    const ImFontAtlas& shared = *ui->ContainerAtlas;
    int width = 0, height = 0;
    for (auto _ : state) {
        ImFontAtlas atlas;
        atlas.TexDesiredWidth = shared.TexDesiredWidth;
        atlas.Flags = shared.Flags;
        for (const ImFontConfig& source : shared.ConfigData) {
            ImFontConfig config = source;
            config.FontDataOwnedByAtlas = false;
            config.DstFont = nullptr;
            atlas.AddFont(&config);
        }
        atlas.Build();
        width = atlas.TexWidth;
        height = atlas.TexHeight;
    }
    state.counters["atlas_px"] = double(width) * height;
    state.counters["atlas_h"] = height;
}
BENCHMARK(Atlas)->Unit(benchmark::kMillisecond);

} // namespace
