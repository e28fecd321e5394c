// A frame of CG sprites at 1024 x 768 built and drawn through the sprite
// scene (model, Direct3D sprite lists, scene renderer) against the graphics
// engine drawing the same quads directly (the same pictures' textures, the same
// order, one vertex buffer filled per frame, state set and a draw call at each
// change of texture). Sprites have mixed sizes (8 to 128 pixels, pictures with
// an alpha plane, normal blending) and share 64 CG pictures as a CG cache
// would; a quarter of them move each frame. Shapes: 500, 2,000 and 8,000
// sprites. Both wait for the frame to finish.
// Headless, pinned, one process per shape as for the graphics benchmark:
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N sprite_scene_bench --benchmark_filter='/sprites:2000$'
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/interfaces/view_transition.h"
#include "bench/bench_surface.h"
#include "platform/window/window.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/sprites/sact_model.h"
#include "render/sprites/scene_renderer_d3d9.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPictures = 64;

// The scene renderer draws only with a transition object; this one never runs.
class IdleTransition final : public IViewTransitionD3D9 {
public:
    static IViewTransitionD3D9* Make() { return new IdleTransition; }
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        if (--refs_ > 0)
            return refs_;
        delete this;
        return 0;
    }
    bool Init(IGraphEngine*, int, int, int) override { return true; }
    bool Start(int) override { return false; }
    bool End() override { return false; }
    bool BeginCaptureIn(IGraphEngine*) override { return true; }
    bool EndCaptureIn() override { return true; }
    bool BeginCaptureOut(IGraphEngine*) override { return true; }
    bool EndCaptureOut() override { return true; }
    bool Draw(IGraphEngine*) override { return true; }
    bool IsRunning() override { return false; }
    void SetProgress(float) override {}

private:
    int refs_ = 1;
};

int PictureSide(int i) { return 8 << (i % 5); } // 8, 16, 32, 64, 128

struct Placement {
    float x, y;
    int z;
    int picture;
};

std::vector<Placement> Place(int sprites)
{
    std::vector<Placement> out;
    for (int i = 0; i < sprites; ++i) {
        const int picture = (i * 37) % kPictures;
        const int side = PictureSide(picture);
        out.push_back({static_cast<float>((i * 97) % (kWidth - side)), static_cast<float>((i * 61) % (kHeight - side)),
                       (i * 13) % 50, picture});
    }
    return out;
}

// Every fourth sprite moves a pixel to the right and back.
float Moved(const Placement& p, int index, long frame) { return p.x + ((index % 4 == 0 && (frame & 1)) ? 1.0f : 0.0f); }

struct World {
    platform::window::Handle window = nullptr;
    graphengine::CGraphEngine* engine = nullptr;
    std::vector<benchbits::Surface*> pictures;
    void (*finish)() = nullptr;
    bool ready = false;

    World()
    {
        platform::window::CreateParams p;
        p.clientWidth = kWidth;
        p.clientHeight = kHeight;
        p.procedure = platform::window::DefaultProcedure;
        window = platform::window::Create(p);
        engine = new graphengine::CGraphEngine(kWidth, kHeight);
        engine->SetWindow(window);
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        using GetProc = void* (*)(const char*);
        auto get = egl ? reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress")) : nullptr;
        finish = get ? reinterpret_cast<void (*)()>(get("glFinish")) : nullptr;
        if (!engine->CreateDevice() || !finish)
            return;
        for (int i = 0; i < kPictures; ++i) {
            auto* s = new benchbits::Surface(PictureSide(i), PictureSide(i), true);
            s->Pattern(static_cast<unsigned>(i));
            pictures.push_back(s);
        }
        ready = true;
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void Report(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Scene(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    const auto placements = Place(static_cast<int>(state.range(0)));
    graph::CGraph graph;
    chipmunk::CSactModel model;
    model.SetGraph(&graph);
    chipmunk::CSceneRendererD3D9 renderer;
    renderer.Initialise(&IdleTransition::Make);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        chipmunk::CSprite* s = model.GetSprite(static_cast<int>(i) + 1);
        s->SetSurface(w.pictures[static_cast<std::size_t>(placements[i].picture)]->Get());
        s->z = placements[i].z;
        s->y = placements[i].y;
    }
    long frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < placements.size(); ++i)
            model.GetSprite(static_cast<int>(i) + 1)->x = Moved(placements[i], static_cast<int>(i), frame);
        renderer.Build(w.engine, 0, 0, kWidth, kHeight, model.GetCurrentScene(), model.GetOldScene());
        w.engine->BeginScene();
        w.engine->ResetStates();
        renderer.Draw(w.engine);
        w.engine->EndScene();
        w.engine->Present();
        w.finish();
    }
    state.counters["calls"] = renderer.GetCurrentList().LastDrawCalls();
    renderer.Detach();
    model.Clear();
    w.engine->CollectGarbage();
    Report(state);
}

struct Vertex {
    float x, y, z, u, v, w, unused;
};

void Direct(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    const auto placements = Place(static_cast<int>(state.range(0)));
    graphengine::CGraphEngine* e = w.engine;
    std::vector<ITexture*> textures;
    for (benchbits::Surface* s : w.pictures)
        textures.push_back(e->GetCachedTexture(s->Get(), false, 1, nullptr, nullptr));
    // The quads in the scene's order: z, then y, then x.
    std::vector<std::size_t> order(placements.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Placement &p = placements[a], &q = placements[b];
        return p.z != q.z ? p.z < q.z : p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    IVertexBuffer* vb = e->CreateVertexBuffer();
    const std::int32_t kinds[] = {1, 6, 7};
    vb->Create(static_cast<int>(placements.size()) * 6, kinds, 3, true);
    const float W = kWidth, H = kHeight;
    long frame = 0;
    int calls = 0;
    for (auto _ : state) {
        ++frame;
        auto* out = static_cast<Vertex*>(vb->Lock());
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Placement& p = placements[order[k]];
            const float side = static_cast<float>(PictureSide(p.picture));
            const float left = Moved(p, static_cast<int>(order[k]), frame), top = p.y;
            const float L = left * 2 / W - 1 - 1 / W, R = (left + side) * 2 / W - 1 - 1 / W;
            const float T = 1 - top * 2 / H + 1 / H, B = 1 - (top + side) * 2 / H + 1 / H;
            const Vertex lt{L, T, 0.5f, 0, 0, 1, 0}, rt{R, T, 0.5f, 1, 0, 1, 0}, lb{L, B, 0.5f, 0, 1, 1, 0},
                rb{R, B, 0.5f, 1, 1, 1, 0};
            Vertex* v = out + 6 * k;
            v[0] = lt;
            v[1] = rt;
            v[2] = lb;
            v[3] = lb;
            v[4] = rt;
            v[5] = rb;
        }
        vb->Unlock();
        e->BeginScene();
        e->ResetStates();
        e->ClearTargetAndDepth(0xFF000000u, 1.0f);
        vb->SetStream();
        calls = 0;
        for (std::size_t k = 0; k < order.size();) {
            const int picture = placements[order[k]].picture;
            std::size_t end = k + 1;
            while (end < order.size() && placements[order[end]].picture == picture)
                ++end;
            textures[static_cast<std::size_t>(picture)]->SetToStage(0);
            e->SetTextureFilter(0, 0, false);
            e->SetSpriteShader(false, 0, true, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, kWidth, kHeight);
            vb->DrawTriangles(static_cast<int>(6 * k), static_cast<int>(2 * (end - k)));
            ++calls;
            k = end;
        }
        e->ResetStates();
        e->EndScene();
        e->Present();
        w.finish();
    }
    state.counters["calls"] = calls;
    vb->Release();
    for (ITexture* t : textures)
        t->Release();
    e->CollectGarbage();
    Report(state);
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int sprites : {500, 2000, 8000})
        b->Arg(sprites);
    // The first frames compile the shader variants and make the textures (hundreds of
    // milliseconds with 2,000 sprites); they are not measured.
    b->ArgName("sprites")->UseRealTime()->MinWarmUpTime(2.0)->MinTime(3.0)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Scene)->Apply(Shapes);
BENCHMARK(Direct)->Apply(Shapes);

// Numbering a scene's sprites as the parts engine does (each new sprite takes
// the lowest free number, every tenth is deleted again so the scan meets
// holes) against creating them under numbers already known.
void Numbering(benchmark::State& state, bool scan)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        chipmunk::CSpriteList list;
        int known = 0;
        for (int i = 0; i < count; ++i) {
            const int number = scan ? list.GetFreeNumber() : ++known;
            list.Create(number);
            if (i % 10 == 9)
                list.Delete(number - 5);
        }
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void NumberingShapes(benchmark::internal::Benchmark* b)
{
    b->ArgName("sprites")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(Numbering, free_number, true)->Apply(NumberingShapes);
BENCHMARK_CAPTURE(Numbering, known_number, false)->Apply(NumberingShapes);

} // namespace
