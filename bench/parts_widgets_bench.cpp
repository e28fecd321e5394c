// A frame of widgets against a frame of plain parts showing the same
// pictures: n buttons, n check boxes (box and label) and n CG parts, against
// 4n plain parts that each show what one of those parts shows (the same
// constructed looks in the same state slots, the same CGs, at the same
// places and draw orders), so both sides have the same engine sprites on
// the screen. A frame is the game's: the input pass, the parts update, the
// script's messages taken, then (third argument 1) the sprite engine's frame
// built and drawn on the graphics engine. The second argument 1 moves the
// cursor onto another widget every frame, so that states change on both
// sides. WidgetBuild times making the widget screen. Run headless and
// pinned, both sides in one run:
//   TOBIN_HEADLESS=1 taskset -c N parts_widgets_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaces/parts_input.h"
#include "bench/parts_stage.h"
#include "bench/spread.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/core/parts_controller.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "render/imaging_supplier.h"
#include "render/sact_engine.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

constexpr int kCGs = 36;
constexpr int kScreenW = 1024, kScreenH = 768;

std::string CGName(int i) { return benchbits::PartsStage::CGName(i, kCGs); }

// The cursor as the bench moves it, always over the window.
struct BenchInput final : IPartsInput {
    BenchInput() { CIbisInputWrapper::SetInput(this); }
    ~BenchInput() { CIbisInputWrapper::SetInput(nullptr); }
    bool IsReady() override { return true; }
    bool IsWindowActive() override { return true; }
    bool GetCursorPos(int& cx, int& cy) override
    {
        cx = x, cy = y;
        return true;
    }
    bool IsKeyDown(int) override { return false; }
    void GetWheel(int& first, int& second) override { first = second = 0; }
    int x = -100, y = -100;
};

// The real sprite engine over an archive of CGs from 16 to 128 pixels a
// side, and the cursor, for the whole run.
struct Stage : benchbits::PartsStage {
    Stage() : PartsStage(kScreenW, kScreenH, kCGs, 113) {}
    BenchInput input;
};

Stage& TheStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

using benchbits::Spread;

// A parts engine with one layer taking input.
struct Screen {
    Screen()
    {
        TheStage();
        engine = std::make_unique<CGUIEngine>(&GetImagingSupplier());
        if (!engine->Init())
            std::abort();
        engine->Stack().EnsureRoot();
        engine->Stack().PushLayer(engine->Stack().AllocateNumber(), -1);
        engine->Stack().ActivateInput();
    }
    ~Screen()
    {
        engine.reset();
        TheStage().sprites->Engine().GetModel().GetCurrentScene().sprites.Clear();
    }
    CGUIComponent* Part(int number, float x, float y, int z)
    {
        CGUIComponent* part = engine->Stack().FindComponent(number);
        part->Model().x = x;
        part->Model().y = y;
        part->Model().z = z;
        part->Model().show = true;
        return part;
    }
    // The game's frame without the drawing: input, update, the messages taken.
    void Frame()
    {
        engine->Update(16, false, false);
        CGUIMessageList& messages = engine->Messages();
        while (!messages.Empty())
            messages.Pop();
    }
    std::unique_ptr<CGUIEngine> engine;
};

CCharSpriteProperty LabelStyle()
{
    return CCharSpriteProperty(testsupport::kFixedFontType, 16, 0, 0, 0, 0, 0, 0, 0, 0);
}

// n buttons, n check boxes with labels and n CG parts, spread over the screen.
struct WidgetScreen : Screen {
    explicit WidgetScreen(int n)
    {
        Spread spread;
        for (int i = 0; i < n; ++i) {
            const float x = float(spread.Next(kScreenW - 96)), y = float(spread.Next(kScreenH - 24));
            CGUIButtonView* button = Part(1 + i, x, y, spread.Next(10))->MakeButtonView();
            button->BeginUpdate();
            button->Model().SetSize(96, 24);
            button->Model().SetTextStyle(LabelStyle());
            button->Model().SetText("Button " + std::to_string(i));
            button->EndUpdate();
            buttons.push_back(button);
        }
        for (int i = 0; i < n; ++i) {
            const float x = float(spread.Next(kScreenW - 120)), y = float(spread.Next(kScreenH - 16));
            CGUICheckBoxView* box = Part(1 + n + i, x, y, spread.Next(10))->MakeCheckBoxView();
            box->BeginUpdate();
            box->Model().SetTextStyle(LabelStyle());
            box->Model().SetText("Option " + std::to_string(i));
            box->EndUpdate();
            if (i % 2)
                box->SetChecked(true);
            boxes.push_back(box);
        }
        for (int i = 0; i < n; ++i) {
            const float x = float(spread.Next(kScreenW)), y = float(spread.Next(kScreenH));
            CGUIComponent* part = Part(1 + 2 * n + i, x, y, spread.Next(10));
            part->MakePartsView()->Parts().GetCGSprite(1)->SetCG(CGName(i), 0);
        }
        Frame();
    }
    std::vector<CGUIButtonView*> buttons;
    std::vector<CGUICheckBoxView*> boxes;
};

// What one part of the widget screen shows, for a plain part to show it too.
struct Shown {
    float x, y;
    int z;
    bool clickable;
    std::string cg;                               // a CG part
    std::vector<CConstructionProcessList> states; // slots 1, 2, ... constructed
};

void NoteInner(std::vector<Shown>& out, CGUIComponent* inner, int z, int states)
{
    CGUIPartsView* view = inner->GetPartsView();
    Shown s{inner->Model().x, inner->Model().y, z, view->IsClickable(), {}, {}};
    for (int state = 1; state <= states; ++state)
        s.states.push_back(view->Parts().GetConstructionSprite(state)->processes);
    out.push_back(std::move(s));
}

const std::vector<Shown>& ShownOf(int n)
{
    static std::map<int, std::vector<Shown>> made;
    auto [it, fresh] = made.try_emplace(n);
    if (!fresh)
        return it->second;
    WidgetScreen screen(n);
    std::vector<Shown>& out = it->second;
    for (CGUIButtonView* b : screen.buttons)
        NoteInner(out, b->InnerParts()[0], b->GetComponent()->Model().z, 3);
    for (CGUICheckBoxView* c : screen.boxes) {
        NoteInner(out, c->InnerParts()[0], c->GetComponent()->Model().z, 3);
        NoteInner(out, c->InnerParts()[1], c->GetComponent()->Model().z, 1);
    }
    for (int i = 0; i < n; ++i) {
        CGUIComponent* part = screen.engine->Stack().FindComponent(1 + 2 * n + i);
        out.push_back({part->Model().x, part->Model().y, part->Model().z, false, CGName(i), {}});
    }
    return out;
}

// 4n plain parts showing what the widget screen's parts show.
struct PlainScreen : Screen {
    explicit PlainScreen(int n)
    {
        const std::vector<Shown>& shown = ShownOf(n);
        int number = 1;
        for (const Shown& s : shown) {
            CGUIPartsView* view = Part(number++, s.x, s.y, s.z)->MakePartsView();
            view->SetClickable(s.clickable);
            if (!s.cg.empty())
                view->Parts().GetCGSprite(1)->SetCG(s.cg, 0);
            for (std::size_t k = 0; k < s.states.size(); ++k) {
                CConstructionSprite* c = view->Parts().GetConstructionSprite(int(k) + 1);
                c->processes = s.states[k];
                c->Build();
            }
        }
        Frame();
    }
};

// Where the cursor goes in the frames of the hover runs: onto the next
// widget, buttons and check boxes by turns.
std::vector<std::pair<int, int>> CursorPath(int n)
{
    const std::vector<Shown>& shown = ShownOf(n);
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < n; ++i) {
        const Shown& button = shown[std::size_t(i)];
        const Shown& box = shown[std::size_t(n + 2 * i)];
        points.emplace_back(int(button.x) + 48, int(button.y) + 12);
        points.emplace_back(int(box.x) + 8, int(box.y) + 8);
    }
    return points;
}

constexpr int kSizes[] = {300, 900};

// Runs later in a process measured slower than the same run alone (up to
// twice): the process's history of screens made and let go counts, not
// only the run's own. So before the first frame run every screen of the
// benchmark is made once and run for some frames, and every run then
// follows that same history, whichever runs and in what order.
void WarmUpProcess()
{
    static bool warm = false;
    if (std::exchange(warm, true))
        return;
    for (const int n : kSizes) {
        CursorPath(n);
        WidgetScreen widgets(n);
        for (int i = 0; i < 20; ++i)
            widgets.Frame();
        PlainScreen plain(n);
        for (int i = 0; i < 20; ++i)
            plain.Frame();
    }
}

template <class ScreenType>
void WidgetFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool hover = state.range(1) != 0;
    const bool draws = state.range(2) != 0;
    Stage& stage = TheStage();
    if (draws && !stage.drawing) {
        state.SkipWithError("no graphics device");
        return;
    }
    WarmUpProcess();
    const std::vector<std::pair<int, int>> path = CursorPath(n);
    ScreenType screen(n);
    stage.input.x = stage.input.y = -100;
    std::size_t frame = 0;
    const auto step = [&] {
        if (hover) {
            const auto [x, y] = path[frame++ % path.size()];
            stage.input.x = x, stage.input.y = y;
        }
        screen.Frame();
        if (draws)
            stage.DrawFrame();
    };
    // Not measured: the first frames drawn compile the shaders and make the
    // textures, and a screen just built runs slow frames for a while (its
    // memory first touched, the processor's caches and predictors cold), so
    // that a run's figure would depend on what ran before it. The frames
    // run until a tenth of a second has passed, at least 20 of them; the
    // hover runs then start again at the path's first widget.
    const auto warmEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (int i = 0; i < 20 || std::chrono::steady_clock::now() < warmEnd; ++i)
        step();
    frame = 0;
    stage.input.x = stage.input.y = -100;
    for (auto _ : state)
        step();
    stage.input.x = stage.input.y = -100;
    state.counters["engine sprites"] = double(stage.sprites->Engine().GetModel().GetCurrentScene().sprites.Count());
    if (draws)
        state.counters["draw calls"] =
            double(stage.sprites->Engine().GetSceneRenderer()->GetCurrentList().LastDrawCalls());
}

void Widgets(benchmark::State& state) { WidgetFrame<WidgetScreen>(state); }

// Building the widget screen (n buttons, n check boxes, n CG parts) and its
// first frame; letting it go is not measured. Equal looks share their
// surfaces through the surface maker's cache, so the build should grow
// with n, not with n².
void WidgetBuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    ShownOf(n); // one build first: the glyphs and CGs it loads stay cached
    for (auto _ : state) {
        auto screen = std::make_unique<WidgetScreen>(n);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
}
void Plain(benchmark::State& state) { WidgetFrame<PlainScreen>(state); }

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(Widgets)
    ->ArgsProduct({{kSizes[0], kSizes[1]}, {0, 1}, {0, 1}})
    ->ArgNames({"n", "hover", "drawn"})
    ->ComputeStatistics("min", Least)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WidgetBuild)
    ->Arg(300)
    ->Arg(900)
    ->ArgNames({"n"})
    ->ComputeStatistics("min", Least)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Plain)
    ->ArgsProduct({{kSizes[0], kSizes[1]}, {0, 1}, {0, 1}})
    ->ArgNames({"n", "hover", "drawn"})
    ->ComputeStatistics("min", Least)
    ->Unit(benchmark::kMicrosecond);

} // namespace
