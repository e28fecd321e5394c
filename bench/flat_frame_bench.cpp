// A frame of a flat animation played on a flat sprite against placing as
// many engine sprites directly: 40 moving graphic layers and emitters holding
// the given number of live particles, a tenth of them on curved paths when
// the second argument is 1, their directions scattered through the third
// argument's spread angle (0: not scattered). The direct side sets every
// sprite's corners from a matrix made beforehand, which is all a frame must
// do at the least.
// Run headless and pinned:
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1 taskset -c N flat_frame_bench
// Figures (Release, processor 6 of a shared machine, smallest of five runs,
// microseconds a frame; before the births were made cheaper and the corners
// projected four at a time → now, with direct placing):
//   particles  straight           a tenth curved      direct
//   200        95 → 53            99 → 58             1.3
//   2,000      324 → 179–190      393 → 212–232       11.4–11.7
//   20,000     2,670 → 1,270–1,350  3,170 → 1,620–2,100  128–138
// Ratio direct / ours at 2,000: 0.036 → 0.06 (curved 0.029 → 0.05); where the
// rest goes is in docs/notes/parts-engine.md. Scattering alone (spread 60
// against 0, processor 5, median of 3) costs 66 of 278 µs at 2,000 straight
// particles, more than 0.3 times the direct frame's 11.6 µs allows for all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "parts/core/component_list.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/flatc/flat_text.h"

namespace {

using namespace partsengine;

constexpr int kGraphicLayers = 40;
constexpr int kFrames = 3000;
constexpr int kLife = 30;
constexpr int kEmitters = 10;

testsupport::SpriteEngineFixture& Fixture()
{
    static auto* fixture = [] {
        auto* f =
            new testsupport::SpriteEngineFixture(std::vector<testsupport::SpriteEngineFixture::CG>{{"dot", 4, 4}});
        return f;
    }();
    return *fixture;
}

// Keys that move, turn and fade a little every frame.
std::string Keys(int layer)
{
    std::string text;
    for (int k = 0; k < kFrames; ++k)
        text += "  key pos " + std::to_string(100 + (layer * 23 + k) % 800) + " " +
            std::to_string(80 + (layer * 41 + k * 3) % 600) + " rot 0 0 " + std::to_string((layer + k) % 360) +
            " alpha " + std::to_string(128 + (k + layer) % 128) + " scale 1 1\n";
    return text;
}

// Emitters spawn evenly over frames + 1 - life and each particle lives
// kLife frames, so about count * life / (frames + 1 - life) are alive at once.
int SpawnTotal(int live) { return live * (kFrames + 1 - kLife) / kLife; }

std::string Emitter(const std::string& name, int live, bool curved, int spread)
{
    std::string text = " emitter \"" + name + "\"\n  pictureName \"dot\"\n  particleCount " +
        std::to_string(SpawnTotal(live)) + "\n  lifeFrames " + std::to_string(kLife) +
        "\n  scaleStart 1\n  scaleEnd 0.5\n  scaleXStart 1\n  scaleXEnd 1\n  scaleYStart 1\n  scaleYEnd 1\n"
        "  emitShape 3\n  shapeSizeA 0.5\n  shapeSizeB 0.2\n  directionMode 1\n  directionX 1\n  spreadAngle " +
        std::to_string(spread) + "\n  speed 3\n  speedRandomPercent 20\n  fadeInFrames 2\n  fadeOutFrames 2\n"
        "  rotationZStart 0\n  rotationZEnd 180\n  randomSeed 1234\n";
    if (curved)
        text += "  pathMode 1\n  targetX 2\n  targetY 1\n  acceleration 1\n";
    else
        text += "  gravityOn 1\n";
    return text + " end\n";
}

std::vector<unsigned char> MakeFile(int particles, bool curved, int spread)
{
    const int curvedLive = curved ? particles / 10 : 0;
    std::string text = "header long version 9 fps 30 stage 1024 768 metres 10.24 part 1024 768 draworder " +
        std::to_string(kGraphicLayers + kEmitters + 1) + "\ntimeline\n";
    for (int l = 0; l < kGraphicLayers; ++l)
        text += " layer \"g" + std::to_string(l) + "\" \"dot\" kind 3\n" + Keys(l);
    const std::string still = "  key pos 500 380 repeat " + std::to_string(kFrames) + "\n";
    for (int e = 0; e < kEmitters; ++e)
        text += " layer \"e" + std::to_string(e) + "\" \"e" + std::to_string(e) + "\" kind 3\n" + still;
    if (curved)
        text += " layer \"c\" \"c\" kind 3\n" + still;
    text += "end\nlibrary\n picture \"dot\" png 4 4\n";
    const int straight = particles - curvedLive;
    for (int e = 0; e < kEmitters; ++e)
        text += Emitter("e" + std::to_string(e), straight / kEmitters, false, spread);
    if (curved)
        text += Emitter("c", curvedLive, true, spread);
    text += "end\n";
    std::vector<unsigned char> file;
    std::string error;
    if (!flatc::CompileFlat(text, file, error))
        file.clear();
    return file;
}

// The clock of a frame: the first millisecond that counts as it.
int FrameClock(int frame) { return int(std::ceil(double(frame) * 1000.0 / 30.0)); }

void FlatFrame(benchmark::State& state)
{
    const int particles = int(state.range(0));
    const bool curved = state.range(1) != 0;
    const int spread = int(state.range(2));
    Fixture();
    CSpriteEngineWrapper engine;
    PartsServices services;
    services.sprites = &engine;
    const std::vector<unsigned char> file = MakeFile(particles, curved, spread);
    auto data = RefPtr<CFlatData>::Adopt(new CFlatData);
    if (file.empty() || !data->Load(file.data(), std::int64_t(file.size()))) {
        state.SkipWithError("the animation did not load");
        return;
    }
    {
        CFlatSprite sprite(&services);
        sprite.GetView()->SetData(data.Get());
        sprite.playing = true;
        sprite.Update(CSpritePlacement{0, 0, 1, 1, 1, 0, 0, 0, sprite.GetView()->GetProjection()});
        int frame = 0;
        auto step = [&] {
            ++frame;
            sprite.AdvanceTime(FrameClock(frame) - FrameClock(frame - 1));
            sprite.ClearDirty();
        };
        // Past the first lives, so that the emitters hold their full count.
        auto warm = [&] {
            sprite.Rewind();
            frame = 0;
            sprite.ClearDirty();
            for (int i = 0; i < 3 * kLife; ++i)
                step();
        };
        warm();
        for (auto _ : state) {
            if (frame >= kFrames - 2) {
                state.PauseTiming();
                warm();
                state.ResumeTiming();
            }
            step();
        }
        std::vector<int> numbers;
        sprite.CollectSpriteNumbers(numbers);
        int shown = 0;
        for (int n : numbers)
            if (const chipmunk::CSprite* s = Fixture().Engine().GetModel().GetCurrentScene().sprites.Find(n);
                s && s->show)
                ++shown;
        state.counters["engine sprites"] = double(numbers.size());
        state.counters["shown"] = double(shown);
    }
    state.SetItemsProcessed(state.iterations() * (kGraphicLayers + particles));
}
BENCHMARK(FlatFrame)
    ->ArgsProduct({{200, 2000, 20000}, {0, 1}, {60, 0}})
    ->ArgNames({"particles", "curved", "spread"})
    ->Unit(benchmark::kMicrosecond);

// The same count of engine sprites, each placed by a matrix of its own made
// beforehand, shifted a little every frame.
void DirectFrame(benchmark::State& state)
{
    const int count = kGraphicLayers + int(state.range(0));
    Fixture();
    chipmunk::CSactModel& model = Fixture().Engine().GetModel();
    common::CStringWrapper dot("dot");
    struct Placed {
        chipmunk::CSprite* sprite;
        float a, b, c, d, tx, ty; // x' = a x + c y + tx, y' = b x + d y + ty
    };
    std::vector<Placed> placed;
    const int first = 100000;
    for (int i = 0; i < count; ++i) {
        if (!ChipmunkSetSpriteCG(&dot, first + i)) {
            state.SkipWithError("no engine sprite");
            return;
        }
        const float r = float(i % 360) * 3.14159265f / 180.0f, s = 0.5f + float(i % 7) * 0.1f;
        placed.push_back({model.GetCurrentScene().sprites.Find(first + i), s * std::cos(r), s * std::sin(r),
                          -s * std::sin(r), s * std::cos(r), float(i * 13 % 1024), float(i * 29 % 768)});
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const float shift = float(frame % 64);
        for (Placed& p : placed) {
            chipmunk::CSprite& s = *p.sprite;
            const float w = float(s.GetWidth()), h = float(s.GetHeight());
            const float px[4] = {0, w, 0, w}, py[4] = {0, 0, h, h};
            for (int k = 0; k < 4; ++k) {
                s.corners[k] = {p.a * px[k] + p.c * py[k] + p.tx + shift, p.b * px[k] + p.d * py[k] + p.ty, 0, 1};
                s.cornerTexels[k] = {px[k] / w, py[k] / h};
            }
            s.transformed = 1;
            s.show = 1;
        }
        benchmark::ClobberMemory();
    }
    model.GetCurrentScene().sprites.Clear();
    state.counters["engine sprites"] = double(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DirectFrame)
    ->ArgsProduct({{200, 2000, 20000}, {0, 1}})
    ->ArgNames({"particles", "curved"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
