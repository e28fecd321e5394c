// The parts engine's per-frame update of thousands of parts against a bare
// loop that sorts as many records by Z, Y, X and writes as many engine
// sprites; the save image against zlib alone on the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/zlib/deflate.h"
#include "base/zlib/inflate.h"
#include "bench/spread.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

constexpr int kLayers = 4;

using benchbits::Spread;

// The real sprite engine over an archive of one 32 x 32 CG, for the whole run.
testsupport::SpriteEngineFixture& Sprites()
{
    static testsupport::SpriteEngineFixture fixture({{"cg", 32, 32}});
    return fixture;
}

// parts parts over four stacked layers, every tenth one moving; each shows a
// 32 x 32 CG in its three state slots.
struct Scene {
    explicit Scene(int parts)
    {
        Sprites();
        engine.Stack().EnsureRoot();
        Spread spread;
        for (int l = 0; l < kLayers; ++l)
            engine.Stack().PushLayer(engine.Stack().AllocateNumber(), -1);
        for (int i = 0; i < parts; ++i) {
            CGUIComponentList& list = engine.Stack().Layers()[std::size_t(i % kLayers)]->Parts();
            CGUIComponent* part = list.GetComponent(i + 1);
            part->Model().x = float(spread.Next(1024));
            part->Model().y = float(spread.Next(768));
            part->SetZ(spread.Next(10));
            CGUIPartsView* view = part->MakePartsView();
            for (int slot = 1; slot <= 3; ++slot)
                view->Parts().GetCGSprite(slot)->SetCG("cg", 0);
            if (i % 10 == 0)
                moving.push_back(part);
        }
    }
    void Move(int frame)
    {
        for (CGUIComponent* part : moving) {
            part->Model().x = float((int(part->Model().x) + frame) % 1024);
            part->Model().dirty = true;
        }
    }
    CGUIEngine engine;
    std::vector<CGUIComponent*> moving;
};

void EngineUpdate(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.engine.Update(16, false, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EngineUpdate)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A cursor resting over the screen, no button or key down.
class RestingCursor final : public IPartsInput {
public:
    bool IsReady() override { return true; }
    bool IsWindowActive() override { return true; }
    bool GetCursorPos(int& x, int& y) override
    {
        x = 500;
        y = 400;
        return true;
    }
    bool IsKeyDown(int) override { return false; }
    void GetWheel(int& first, int& second) override { first = second = 0; }
};

// The same frames with input taken: the top layer runs its input pass, hit
// testing every shown part under the cursor.
void EngineUpdateWithInput(benchmark::State& state)
{
    RestingCursor cursor;
    CIbisInputWrapper::SetInput(&cursor);
    Scene scene(int(state.range(0)));
    scene.engine.Stack().ActivateInput();
    int frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.engine.Update(16, false, false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CIbisInputWrapper::SetInput(nullptr);
}
BENCHMARK(EngineUpdateWithInput)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same records without the engine: sort each layer by Z, Y, X, place the
// moving ones and give every sprite its draw order.
void BareLoop(benchmark::State& state)
{
    struct Record {
        int z;
        float y;
        float x;
        chipmunk::CSprite* sprites[3];
        bool moving;
    };
    const int parts = int(state.range(0));
    Sprites();
    CSpriteEngineWrapper engine;
    std::vector<std::unique_ptr<CLLSprite>> holders;
    std::vector<std::vector<Record>> layers(kLayers);
    Spread spread;
    for (int i = 0; i < parts; ++i) {
        Record r{};
        r.x = float(spread.Next(1024));
        r.y = float(spread.Next(768));
        r.z = spread.Next(10);
        for (chipmunk::CSprite*& s : r.sprites) {
            holders.push_back(std::make_unique<CLLSprite>(&engine));
            holders.back()->CreateSurface(32, 32);
            s = holders.back()->GetSprite();
        }
        r.moving = i % 10 == 0;
        layers[std::size_t(i % kLayers)].push_back(r);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        int order = 1;
        for (auto& layer : layers) {
            std::sort(layer.begin(), layer.end(), [](const Record& a, const Record& b) {
                if (a.z != b.z)
                    return a.z < b.z;
                if (a.y != b.y)
                    return a.y < b.y;
                return a.x < b.x;
            });
            for (Record& r : layer) {
                if (r.moving) {
                    r.x = float((int(r.x) + frame) % 1024);
                    for (chipmunk::CSprite* s : r.sprites)
                        s->x = r.x, s->y = r.y;
                }
                for (chipmunk::CSprite* s : r.sprites)
                    s->z = order++;
            }
        }
        benchmark::DoNotOptimize(order);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareLoop)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void SaveAll(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    std::vector<std::int32_t> saved;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.engine.SaveAll(SaveMode::All, saved));
    state.counters["image bytes"] = double(saved[0]);
}
BENCHMARK(SaveAll)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

// Deflating the very bytes SaveAll writes.
void ZlibDeflate(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    std::vector<std::int32_t> saved;
    scene.engine.SaveAll(SaveMode::All, saved);
    std::vector<unsigned char> image, stream;
    UnpackImageFromIntArray(saved, image);
    for (auto _ : state)
        benchmark::DoNotOptimize(nutria::Deflate(image.data(), image.size(), -1, stream));
}
BENCHMARK(ZlibDeflate)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

void LoadAll(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    std::vector<std::int32_t> saved;
    scene.engine.SaveAll(SaveMode::All, saved);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.engine.LoadAll(saved));
}
BENCHMARK(LoadAll)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same image into a new engine, where every part is made anew; the
// load above finds the parts of the numbers it reads and re-reads them.
void LoadAllFresh(benchmark::State& state)
{
    std::vector<std::int32_t> saved;
    {
        Scene scene(int(state.range(0)));
        scene.engine.SaveAll(SaveMode::All, saved);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<CGUIEngine>();
        engine->Stack().EnsureRoot();
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->LoadAll(saved));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadAllFresh)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

// Inflating the same stream.
void ZlibInflate(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    std::vector<std::int32_t> saved;
    scene.engine.SaveAll(SaveMode::All, saved);
    std::vector<unsigned char> image;
    UnpackImageFromIntArray(saved, image);
    std::vector<unsigned char> stream;
    nutria::Deflate(image.data(), image.size(), -1, stream);
    std::vector<unsigned char> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(nutria::InflateExactly(stream.data(), stream.size(), image.size(), image.size(), out));
}
BENCHMARK(ZlibInflate)->Arg(1250)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
