// Constructed pictures on the real sprite engine: the surface maker running a
// 30-step list beside the same Graph calls made directly on a factory
// surface, and a second Make of the same list served from the cache. Two
// picture sizes. Run headless and pinned:
//   TOBIN_HEADLESS=1 taskset -c N construction_bench
// MakeBesideTheDirectCalls runs both in each iteration, each timed alone, and
// reports percentiles of each and their ratios (direct / Make): on a busy
// machine separate runs of the two drift apart by more than their gap.
// The direct calls make their surfaces as the engine does and are checked to
// make Make's bytes. 128 x 64, Release, processor 5 of a busy machine, 6
// processes, direct / Make at the 25th percentile: g++ 0.845-0.869, clang
// 0.867-0.897 (docs/notes/parts-engine.md says where the rest goes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"
#include "parts/sprites/construction_surface_maker.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/graph.h"
#include "render/surface_factory.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

// The sprite engine and the wrappers the maker draws through, for the whole run.
struct Stage {
    Stage() : fixture(std::vector<testsupport::SpriteEngineFixture::CG>{})
    {
        surfaces.Set(GetSurfaceFactoryComponent());
        graph.Set(GetGraphComponent());
        if (!surfaces.Get() || !graph.Get())
            std::abort();
    }
    testsupport::SpriteEngineFixture fixture;
    CSpriteEngineWrapper sprites;
    CSurfaceFactory surfaces;
    CGraph graph;
};

Stage& TheStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

// One of the steps of the list, with rectangles inside a w x h picture, so
// that the maker's clipping leaves them as they are.
struct Rect {
    int x, y, w, h;
};
Rect RectOf(int i, int w, int h) { return {(i * 7) % (w / 4), (i * 5) % (h / 4), w / 2 + i % 8, h / 2 + i % 4}; }

// A create step and 29 steps of the Graph-backed kinds, in turn.
CConstructionProcessList ThirtySteps(int w, int h)
{
    CConstructionSprite s;
    s.AddCreateProcess(w, h);
    for (int i = 1; i < 30; ++i) {
        const Rect r = RectOf(i, w, h);
        const int c = (i * 37) % 256;
        switch (i % 8) {
        case 0: s.AddFillProcess(r.x, r.y, r.w, r.h, c, 255 - c, 90); break;
        case 1: s.AddBlendFillProcess(r.x, r.y, r.w, r.h, c, 40, 255 - c, 128); break;
        case 2: s.AddFillAlphaOnlyProcess(r.x, r.y, r.w, r.h, c); break;
        case 3: s.AddFillWithAlphaProcess(r.x, r.y, r.w, r.h, 20, c, 200, 255 - c); break;
        case 4: s.AddGradationProcess(r.x, r.y, r.w, r.h / 2, 0, c, 255, 255, 255 - c, 0); break;
        case 5: s.AddRectangleProcess(r.x, r.y, r.w, r.h, 255, c, 0); break;
        case 6: s.AddAddFilterProcess(r.x, r.y, r.w, r.h, 30, c / 4, 10, false); break;
        default: s.AddMultiplyFilterProcess(r.x, r.y, r.w, r.h, 200, c, 255, false); break;
        }
    }
    return s.processes;
}

// The Graph calls the maker makes for ThirtySteps, on factory surfaces made as
// the engine makes them: the picture and each filter's colour plane for
// overwriting (not zeroed first), the colour plane without alpha.
ISurface* DrawDirectly(IGraph& g, ISurfaceFactory& factory, int w, int h)
{
    ISurface* target = factory.CreateForOverwrite(w, h, 32, true);
    g.FillPixel(target, 0, 0, w, h, 0, 0, 0, 255);
    for (int i = 1; i < 30; ++i) {
        const Rect r = RectOf(i, w, h);
        const int c = (i * 37) % 256;
        const auto filter = [&](int red, int green, int blue, bool multiply) {
            const auto colour = RefPtr<ISurface>::Adopt(factory.CreateForOverwrite(r.w, r.h, 32, false));
            g.FillColor(colour.Get(), 0, 0, r.w, r.h, red, green, blue);
            if (multiply)
                g.Multiply(target, r.x, r.y, colour.Get(), 0, 0, r.w, r.h);
            else
                g.AddSaturate(target, r.x, r.y, colour.Get(), 0, 0, r.w, r.h);
        };
        switch (i % 8) {
        case 0: g.FillColor(target, r.x, r.y, r.w, r.h, c, 255 - c, 90); break;
        case 1: g.BlendColorByRate(target, r.x, r.y, r.w, r.h, c, 40, 255 - c, 128); break;
        case 2: g.FillAlpha(target, r.x, r.y, r.w, r.h, c); break;
        case 3: g.FillPixel(target, r.x, r.y, r.w, r.h, 20, c, 200, 255 - c); break;
        case 4:
            for (int row = 0; row < r.h / 2; ++row)
                g.FillColor(target, r.x, r.y + row, r.w, 1, row * 255 / (r.h / 2), c + row * (255 - 2 * c) / (r.h / 2),
                            255 + row * -255 / (r.h / 2));
            break;
        case 5:
            g.FillColor(target, r.x, r.y, r.w, 1, 255, c, 0);
            g.FillColor(target, r.x, r.y + r.h - 1, r.w, 1, 255, c, 0);
            g.FillColor(target, r.x, r.y, 1, r.h, 255, c, 0);
            g.FillColor(target, r.x + r.w - 1, r.y, 1, r.h, 255, c, 0);
            break;
        case 6: filter(30, c / 4, 10, false); break;
        default: filter(200, c, 255, true); break;
        }
    }
    return target;
}

// Whether both pictures hold the same bytes, colour and alpha.
bool SameBytes(ISurface& a, ISurface& b)
{
    const int w = a.GetWidth(), h = a.GetHeight();
    if (b.GetWidth() != w || b.GetHeight() != h || a.GetBitsPerPixel() != 32 || b.GetBitsPerPixel() != 32 ||
        a.HasAlpha() != b.HasAlpha())
        return false;
    for (int y = 0; y < h; ++y) {
        if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), std::size_t(w) * 4) != 0)
            return false;
        const unsigned char *alphaA = a.GetAlphaAddress(0, y), *alphaB = b.GetAlphaAddress(0, y);
        if (!alphaA != !alphaB || (alphaA && std::memcmp(alphaA, alphaB, std::size_t(w)) != 0))
            return false;
    }
    return true;
}

// The direct calls are the same work as Make only while they make its picture.
bool DirectCallsMakeTheSamePicture(Stage& stage, const CConstructionProcessList& list, int w, int h)
{
    CConstructionSurfaceMaker maker(&stage.sprites, &stage.surfaces, &stage.graph);
    bool failed = false;
    const auto made = RefPtr<ISurface>::Adopt(maker.Make(list, failed));
    const auto drawn = RefPtr<ISurface>::Adopt(DrawDirectly(*stage.graph.Get(), *stage.surfaces.Get(), w, h));
    return made && drawn && !failed && SameBytes(*made.Get(), *drawn.Get());
}

// One Make by a maker of its own, so nothing is found in the cache.
void MakeOnce(Stage& stage, const CConstructionProcessList& list, benchmark::State& state)
{
    CConstructionSurfaceMaker maker(&stage.sprites, &stage.surfaces, &stage.graph);
    bool failed = false;
    ISurface* surface = maker.Make(list, failed);
    if (!surface || failed) {
        state.SkipWithError("the list did not build");
        return;
    }
    benchmark::DoNotOptimize(surface);
    surface->Release();
}

void BM_MakeThirtySteps(benchmark::State& state)
{
    Stage& stage = TheStage();
    const int w = int(state.range(0)), h = int(state.range(1));
    const CConstructionProcessList list = ThirtySteps(w, h);
    for (auto _ : state)
        MakeOnce(stage, list, state);
}
BENCHMARK(BM_MakeThirtySteps)->Args({128, 64})->Args({512, 256})->Unit(benchmark::kMicrosecond);

void BM_GraphCallsDirectly(benchmark::State& state)
{
    Stage& stage = TheStage();
    const int w = int(state.range(0)), h = int(state.range(1));
    if (!DirectCallsMakeTheSamePicture(stage, ThirtySteps(w, h), w, h)) {
        state.SkipWithError("the direct calls make another picture");
        return;
    }
    for (auto _ : state) {
        ISurface* surface = DrawDirectly(*stage.graph.Get(), *stage.surfaces.Get(), w, h);
        benchmark::DoNotOptimize(surface);
        surface->Release();
    }
}
BENCHMARK(BM_GraphCallsDirectly)->Args({128, 64})->Args({512, 256})->Unit(benchmark::kMicrosecond);

void BM_MakeFromTheCache(benchmark::State& state)
{
    Stage& stage = TheStage();
    const int w = int(state.range(0)), h = int(state.range(1));
    const CConstructionProcessList list = ThirtySteps(w, h);
    CConstructionSurfaceMaker maker(&stage.sprites, &stage.surfaces, &stage.graph);
    bool failed = false;
    const auto held = RefPtr<ISurface>::Adopt(maker.Make(list, failed));
    for (auto _ : state) {
        ISurface* surface = maker.Make(list, failed);
        benchmark::DoNotOptimize(surface);
        surface->Release();
    }
}
BENCHMARK(BM_MakeFromTheCache)->Args({128, 64})->Args({512, 256})->Unit(benchmark::kMicrosecond);

// Make and the direct calls in turn, so that both meet the same load.
void BM_MakeBesideTheDirectCalls(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Stage& stage = TheStage();
    const int w = int(state.range(0)), h = int(state.range(1));
    const CConstructionProcessList list = ThirtySteps(w, h);
    if (!DirectCallsMakeTheSamePicture(stage, list, w, h)) {
        state.SkipWithError("the direct calls make another picture");
        return;
    }
    std::vector<double> make, direct;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        MakeOnce(stage, list, state);
        const Clock::time_point made = Clock::now();
        ISurface* surface = DrawDirectly(*stage.graph.Get(), *stage.surfaces.Get(), w, h);
        benchmark::DoNotOptimize(surface);
        surface->Release();
        const Clock::time_point drawn = Clock::now();
        make.push_back(std::chrono::duration<double, std::micro>(made - start).count());
        direct.push_back(std::chrono::duration<double, std::micro>(drawn - made).count());
    }
    std::sort(make.begin(), make.end());
    std::sort(direct.begin(), direct.end());
    for (const int percent : {5, 25, 50}) {
        const auto at = [&](const std::vector<double>& v) { return v[(v.size() - 1) * std::size_t(percent) / 100]; };
        const std::string suffix = "_p" + std::to_string(percent);
        state.counters["make_us" + suffix] = at(make);
        state.counters["direct_us" + suffix] = at(direct);
        state.counters["ratio" + suffix] = at(direct) / at(make);
    }
}
BENCHMARK(BM_MakeBesideTheDirectCalls)->Args({128, 64})->Args({512, 256})->Unit(benchmark::kMicrosecond);

} // namespace
