// The parts engine's sprites on the real sprite engine, each beside the same
// work done on engine sprites directly: building a screen of CG parts,
// swapping CGs, the per-frame update, and a frame of CG and text parts.
// Parts are made and set by number through the library's own functions.
// The frame benchmarks also build and draw the frame as a game does (the
// sprite engine's frame build, then the graphics engine's listeners drawn and
// presented, waiting for the frame to finish); run them headless and pinned:
//   TOBIN_HEADLESS=1 taskset -c N parts_sprites_bench --benchmark_filter=Scene
// Building, Release, processor 7, median of 5 (ms; parts / direct): 1,250
// 0.67 / 0.15, 5,000 2.92 / 0.62, 20,000 13.1 / 2.49, about 4.7 times
// (before the radix draw-order sort and the sprite list's index check, best
// of 5 on a busier machine: 0.73 / 0.25, 3.28 / 1.06, 17.3 / 5.2).
// The direct build plus only the memory of the parts' own objects, allocated
// and cleared, is already 1.8-1.9 times the direct build (5,000: 1.25-1.32
// against 0.68-0.70 ms, processor 7). Where the rest goes:
// docs/notes/parts-engine.md, "Building a screen".
// A frame built and drawn, direct / parts, processor 7 on a busy machine,
// median of 3 (ms): 500 CG parts 127 / 113 (1.13 times), 2,000 291 / 278
// (1.05 times); setting alone 0.025 / 0.32 and 0.048 / 0.64 (the software
// rasteriser's drawing is nearly all of a drawn frame). Before the direct
// side's turned sprites had their projection size and texel corners, they
// collapsed to nothing and the direct frame left out half its CGs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "bench/parts_stage.h"
#include "bench/spread.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/part_rows.h"
#include "parts/engine/library/parts_library.h"
#include "parts/engine/library/sprite_rows.h"
#include "parts/sprites/cg_sprite.h"
#include "render/graphics/texture_atlas.h"
#include "render/imaging_supplier.h"
#include "render/sact_engine.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "render/sprites/sprite.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;
using testsupport::FakeString;

constexpr int kCGs = 36;
constexpr int kScreenW = 1024, kScreenH = 768;

std::string CGName(int i) { return benchbits::PartsStage::CGName(i, kCGs); }

// The real sprite engine over an archive of CGs from 16 to 256 pixels a
// side, for the whole run.
benchbits::PartsStage& TheStage()
{
    static auto* stage = new benchbits::PartsStage(kScreenW, kScreenH, kCGs, 241);
    return *stage;
}

testsupport::SpriteEngineFixture& Sprites() { return *TheStage().sprites; }

using benchbits::Spread;

std::intptr_t FloatArg(float v) { return std::intptr_t(std::bit_cast<std::uint32_t>(v)); }

// One library call with these argument words.
// The words lie on the stack, as the script machine passes them.
void Call(CGUIEngine& engine, void (*handler)(CPartsCall&), std::initializer_list<std::intptr_t> given)
{
    std::array<std::intptr_t, 16> words{};
    std::copy(given.begin(), given.end(), words.begin());
    CLibraryArgs args(words.data());
    std::intptr_t result = 0;
    CPartsCall call(engine, args, &result);
    handler(call);
}

// A parts engine over the fixture's sprite engine, with its strings for the calls.
struct PartsScreen {
    PartsScreen()
    {
        Sprites();
        // Initialised as the program does, so that flips and texts have their factory and Graph.
        engine = std::make_unique<CGUIEngine>(&GetImagingSupplier());
        if (!engine->Init())
            std::abort();
        engine->Stack().EnsureRoot();
        engine->Stack().PushLayer(engine->Stack().AllocateNumber(), -1);
        for (int i = 0; i < kCGs; ++i)
            names.push_back(std::make_unique<FakeString>(CGName(i)));
    }
    ~PartsScreen()
    {
        engine.reset();
        Sprites().Engine().GetModel().GetCurrentScene().sprites.Clear();
    }
    void SetCG(int part, int cg)
    {
        Call(*engine, rows::PartsSetCG, {part, names[std::size_t(cg % kCGs)]->Word(), 0, 1});
    }
    void SetPos(int part, float x, float y) { Call(*engine, rows::PartsSetPos, {part, FloatArg(x), FloatArg(y)}); }
    void AddCGPart(int part, Spread& spread)
    {
        SetCG(part, part);
        // x, then y, as the direct screen draws them: each compiler picks its own
        // order for the arguments of one call.
        const int x = spread.Next(kScreenW);
        const int y = spread.Next(kScreenH);
        SetPos(part, float(x), float(y));
        Call(*engine, rows::PartsSetZ, {part, spread.Next(10)});
        Call(*engine, rows::PartsSetShow, {part, 1});
    }
    void AddTextPart(int part, Spread& spread, FakeString& text)
    {
        Call(*engine, rows::PartsSetTextStyle,
             {part, testsupport::kFixedFontType, 16, 255, 255, 255, FloatArg(0), 0, 0, 0, FloatArg(0), 1});
        Call(*engine, rows::PartsSetText, {part, text.Word(), 1});
        const int x = spread.Next(kScreenW);
        const int y = spread.Next(kScreenH);
        SetPos(part, float(x), float(y));
        Call(*engine, rows::PartsSetShow, {part, 1});
    }
    void Frame() { engine->Update(16, false, false); }

    std::unique_ptr<CGUIEngine> engine;
    std::vector<std::unique_ptr<FakeString>> names;
};

// Engine sprites made and set directly, the way the parts end up.
struct DirectScreen {
    DirectScreen()
    {
        Sprites();
        for (int i = 0; i < kCGs; ++i)
            names.push_back(std::make_unique<common::CStringWrapper>(CGName(i).c_str()));
    }
    ~DirectScreen() { Model().GetCurrentScene().sprites.Clear(); }
    static chipmunk::CSactModel& Model() { return Sprites().Engine().GetModel(); }
    chipmunk::CSprite* SetCG(int number, int cg)
    {
        if (!ChipmunkSetSpriteCG(names[std::size_t(cg % kCGs)].get(), number))
            return nullptr;
        return Model().GetCurrentScene().sprites.Find(number);
    }
    chipmunk::CSprite* AddCGSprite(int number, Spread& spread)
    {
        chipmunk::CSprite* s = SetCG(number, number);
        const int x = spread.Next(kScreenW), y = spread.Next(kScreenH), z = spread.Next(10);
        if (s) {
            s->x = float(x);
            s->y = float(y);
            s->z = z;
            s->show = 1;
        }
        return s;
    }
    std::vector<std::unique_ptr<common::CStringWrapper>> names;
};

// Turns a sprite by an angle about its top-left corner, as a quad. A
// transformed sprite's corners are in the units of its projection, a screen
// of projectionWidth x projectionHeight (2 across, y up), and its corner
// texels in the picture's pixels.
void Rotate(chipmunk::CSprite& s, float x, float y, float degrees)
{
    const float r = degrees * 3.14159265f / 180.0f, c = std::cos(r), n = std::sin(r);
    const float w = float(s.GetWidth()), h = float(s.GetHeight());
    const float px[4] = {0, w, 0, w}, py[4] = {0, 0, h, h};
    for (int k = 0; k < 4; ++k) {
        const float sx = x + px[k] * c - py[k] * n, sy = y + px[k] * n + py[k] * c;
        s.corners[k] = {2.0f * sx / kScreenW, -2.0f * sy / kScreenH, 0.5f, 1};
        s.cornerTexels[k] = {px[k], py[k]};
    }
    s.projectionWidth = kScreenW;
    s.projectionHeight = kScreenH;
    s.transformed = 1;
}

// Building: N CG parts from nothing to their first frame.
void BuildParts(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<PartsScreen>();
        Spread spread;
        state.ResumeTiming();
        for (int i = 1; i <= n; ++i)
            screen->AddCGPart(i, spread);
        screen->Frame();
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildParts)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BuildDirect(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<DirectScreen>();
        Spread spread;
        state.ResumeTiming();
        for (int i = 1; i <= n; ++i)
            benchmark::DoNotOptimize(screen->AddCGSprite(i, spread));
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildDirect)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The direct build plus only the memory of a CG part's own objects (the part
// with its model, its view, its CG sprite), allocated and cleared: the least
// a parts build can cost before any call, update or sort.
void BuildDirectWithPartMemory(benchmark::State& state)
{
    const int n = int(state.range(0));
    struct Blocks {
        std::unique_ptr<std::array<std::byte, sizeof(CGUIComponent)>> part;
        std::unique_ptr<std::array<std::byte, sizeof(CGUIPartsView)>> view;
        std::unique_ptr<std::array<std::byte, sizeof(CCGSprite)>> sprite;
    };
    std::vector<Blocks> blocks;
    blocks.reserve(std::size_t(n));
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<DirectScreen>();
        Spread spread;
        state.ResumeTiming();
        for (int i = 1; i <= n; ++i) {
            blocks.push_back({std::make_unique<std::array<std::byte, sizeof(CGUIComponent)>>(),
                              std::make_unique<std::array<std::byte, sizeof(CGUIPartsView)>>(),
                              std::make_unique<std::array<std::byte, sizeof(CCGSprite)>>()});
            benchmark::DoNotOptimize(screen->AddCGSprite(i, spread));
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        blocks.clear();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["part bytes"] = double(sizeof(CGUIComponent) + sizeof(CGUIPartsView) + sizeof(CCGSprite));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildDirectWithPartMemory)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

constexpr int kSwaps = 100;

// Swapping: the CGs of 100 parts a frame, the parts spread over the screen.
void SwapParts(benchmark::State& state)
{
    const int n = int(state.range(0));
    PartsScreen screen;
    Spread spread;
    for (int i = 1; i <= n; ++i)
        screen.AddCGPart(i, spread);
    screen.Frame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int k = 0; k < kSwaps; ++k)
            screen.SetCG(1 + (k * n / kSwaps + frame) % n, k + frame);
    }
    state.SetItemsProcessed(state.iterations() * kSwaps);
}
BENCHMARK(SwapParts)->Arg(1250)->Arg(5000)->Unit(benchmark::kMicrosecond);

void SwapDirect(benchmark::State& state)
{
    const int n = int(state.range(0));
    DirectScreen screen;
    Spread spread;
    for (int i = 1; i <= n; ++i)
        screen.AddCGSprite(i, spread);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int k = 0; k < kSwaps; ++k)
            benchmark::DoNotOptimize(screen.SetCG(1 + (k * n / kSwaps + frame) % n, k + frame));
    }
    state.SetItemsProcessed(state.iterations() * kSwaps);
}
BENCHMARK(SwapDirect)->Arg(1250)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The per-frame update: second argument 0 nothing changes, 1 every tenth
// part moves.
void UpdateParts(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool moving = state.range(1) != 0;
    PartsScreen screen;
    Spread spread;
    std::vector<float> xs(std::size_t(n) + 1), ys(std::size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        screen.AddCGPart(i, spread);
        CGUIModel& m = screen.engine->Stack().FindComponent(i)->Model();
        xs[std::size_t(i)] = m.x;
        ys[std::size_t(i)] = m.y;
    }
    screen.Frame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (moving)
            for (int i = 1; i <= n; i += 10)
                screen.SetPos(i, float((int(xs[std::size_t(i)]) + frame) % kScreenW), ys[std::size_t(i)]);
        screen.Frame();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(UpdateParts)->ArgsProduct({{1250, 5000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void UpdateDirect(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool moving = state.range(1) != 0;
    DirectScreen screen;
    Spread spread;
    std::vector<chipmunk::CSprite*> sprites;
    std::vector<float> xs, ys;
    for (int i = 1; i <= n; ++i) {
        sprites.push_back(screen.AddCGSprite(i, spread));
        xs.push_back(sprites.back()->x);
        ys.push_back(sprites.back()->y);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const bool moves = moving && i % 10 == 0;
            sprites[i]->x = moves ? float((int(xs[i]) + frame) % kScreenW) : xs[i];
            sprites[i]->y = ys[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(UpdateDirect)->ArgsProduct({{1250, 5000}, {0, 1}})->Unit(benchmark::kMicrosecond);

constexpr int kTextParts = 200;
const std::string kFortyChars = "The quick brown fox jumps over a lazy do";

// Whether a frame benchmark draws its frames; skipped when it should but cannot.
// Drawn 1 is the engine as it is on this device: small pictures sharing
// textures, and a draw selecting among texture stages unless the device shades
// on the processor; drawn 3 shares textures and selects among every stage, as
// on a graphics processor; drawn 2 the baseline, each picture a texture of its
// own, a texture a draw. The frame drawn here lets the last benchmark's sprites
// and textures go before the next screen is made.
bool DrawsFrames(benchmark::State& state)
{
    const bool draws = state.range(1) != 0;
    if (draws && !TheStage().drawing)
        state.SkipWithError("no graphics device");
    if (draws && TheStage().drawing) {
        TheStage().graphics->Atlas().SetLargestSide(state.range(1) == 2 ? 0 : graphengine::CTextureAtlas::kLargestSide);
        const int stages = state.range(1) == 1 ? 0 : state.range(1) == 3 ? platform::gfx::kMaxSamplers : 1;
        TheStage().graphics->LimitSpriteStages(stages);
        TheStage().DrawFrame();
    }
    return draws;
}

// The first frames drawn compile the shader variants and make the textures: not measured.
void WarmUp(bool draws)
{
    if (draws)
        for (int i = 0; i < 3; ++i)
            TheStage().DrawFrame();
}

// A frame of CG parts (every other one turned) and 200 texts of 40
// characters, everything moving: the setting alone (second argument 0) or
// with the frame built and drawn (1; 3 every texture stage; 2 neither shared
// textures nor stages). Drawn, the counters give the draw calls of the frame and the
// processor time of its build and draw in the calling thread, with the
// driver's drawing and without the driver (the device reading lost).
void SceneParts(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool draws = DrawsFrames(state);
    if (draws && !TheStage().drawing)
        return;
    PartsScreen screen;
    FakeString text(kFortyChars);
    Spread spread;
    std::vector<float> xs, ys;
    for (int i = 1; i <= n + kTextParts; ++i) {
        if (i <= n) {
            screen.AddCGPart(i, spread);
            if (i % 2 == 0)
                Call(*screen.engine, rows::PartsSetRotateZ, {i, FloatArg(30.0f)});
        } else {
            screen.AddTextPart(i, spread, text);
        }
        CGUIModel& m = screen.engine->Stack().FindComponent(i)->Model();
        xs.push_back(m.x);
        ys.push_back(m.y);
    }
    screen.Frame();
    WarmUp(draws);
    TheStage().threadSeconds = 0;
    int frame = 0;
    auto step = [&] {
        ++frame;
        for (int i = 1; i <= n + kTextParts; ++i)
            screen.SetPos(i, float((int(xs[std::size_t(i - 1)]) + frame) % kScreenW), ys[std::size_t(i - 1)]);
        screen.Frame();
    };
    for (auto _ : state) {
        step();
        if (draws)
            TheStage().DrawFrame();
    }
    state.SetItemsProcessed(state.iterations() * (n + kTextParts));
    state.counters["engine sprites"] = double(DirectScreen::Model().GetCurrentScene().sprites.Count());
    if (draws) {
        state.counters["draw calls"] = double(Sprites().Engine().GetSceneRenderer()->GetCurrentList().LastDrawCalls());
        state.counters["thread us/frame"] = TheStage().threadSeconds * 1e6 / double(state.iterations());
        state.counters["no driver us/frame"] = TheStage().SecondsWithoutDriver(5, step) * 1e6;
    }
}
BENCHMARK(SceneParts)
    ->ArgsProduct({{500, 2000}, {0, 2, 3, 1}})
    ->ArgNames({"parts", "drawn"})
    ->Unit(benchmark::kMicrosecond);

void SceneDirect(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool draws = DrawsFrames(state);
    if (draws && !TheStage().drawing)
        return;
    DirectScreen screen;
    Spread spread;
    struct Item {
        std::vector<chipmunk::CSprite*> sprites; // a CG, or a text's characters
        float x, y;
        bool turned;
    };
    std::vector<Item> items;
    for (int i = 1; i <= n; ++i) {
        chipmunk::CSprite* s = screen.AddCGSprite(i, spread);
        items.push_back({{s}, s->x, s->y, i % 2 == 0});
    }
    // Each character its own sprite, as the text parts draw them.
    int number = n + 1;
    for (int t = 0; t < kTextParts; ++t) {
        Item item{{}, float(spread.Next(kScreenW)), float(spread.Next(kScreenH)), false};
        for (char ch : kFortyChars) {
            common::CStringWrapper one(std::string(1, ch).c_str());
            ChipmunkSetSpriteText(&one, number);
            item.sprites.push_back(DirectScreen::Model().GetCurrentScene().sprites.Find(number++));
        }
        items.push_back(item);
    }
    WarmUp(draws);
    TheStage().threadSeconds = 0;
    int frame = 0;
    auto step = [&] {
        ++frame;
        for (Item& item : items) {
            const float x = float((int(item.x) + frame) % kScreenW);
            if (item.turned) {
                Rotate(*item.sprites[0], x, item.y, 30.0f);
                continue;
            }
            float left = x;
            for (chipmunk::CSprite* s : item.sprites) {
                if (!s)
                    continue;
                s->x = left;
                s->y = item.y;
                left += float(s->GetWidth());
            }
        }
        benchmark::ClobberMemory();
    };
    for (auto _ : state) {
        step();
        if (draws)
            TheStage().DrawFrame();
    }
    state.SetItemsProcessed(state.iterations() * (n + kTextParts));
    state.counters["engine sprites"] = double(DirectScreen::Model().GetCurrentScene().sprites.Count());
    if (draws) {
        state.counters["draw calls"] = double(Sprites().Engine().GetSceneRenderer()->GetCurrentList().LastDrawCalls());
        state.counters["thread us/frame"] = TheStage().threadSeconds * 1e6 / double(state.iterations());
        state.counters["no driver us/frame"] = TheStage().SecondsWithoutDriver(5, step) * 1e6;
    }
}
BENCHMARK(SceneDirect)
    ->ArgsProduct({{500, 2000}, {0, 2, 3, 1}})
    ->ArgNames({"parts", "drawn"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
