// Graph's pixel operations on whole surfaces, in megapixels per second, next
// to a plain memcpy of the same surface bytes. Sizes: 512 x 384, 1024 x 768
// (the engine's view) and 2048 x 1536. Run pinned: taskset -c N graph_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_surface.h"
#include "render/graph.h"

namespace {

using benchbits::Surface;

void Report(benchmark::State& state, int w, int h)
{
    state.counters["MPix/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

using Op = std::function<void(graph::CGraph&, Surface&, Surface&, int, int)>;

void Run(benchmark::State& state, bool dstAlpha, const Op& op)
{
    const int w = int(state.range(0)), h = w * 3 / 4;
    static graph::CGraph graph;
    Surface src(w, h, true), dst(w, h, dstAlpha);
    src.Pattern(1);
    dst.Pattern(2);
    for (auto _ : state) {
        op(graph, dst, src, w, h);
        benchmark::ClobberMemory();
    }
    Report(state, w, h);
}

void Memcpy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = w * 3 / 4;
    Surface src(w, h, true), dst(w, h, true);
    src.Pattern(1);
    for (auto _ : state) {
        std::memcpy(dst.Bytes(), src.Bytes(), dst.Size());
        benchmark::ClobberMemory();
    }
    Report(state, w, h);
}

#define GRAPH_BENCH(name, alpha, body)                                                                                 \
    void name(benchmark::State& state)                                                                                 \
    {                                                                                                                  \
        Run(state, alpha, [](graph::CGraph& g, Surface& d, Surface& s, int w, int h) { body; });                       \
    }                                                                                                                  \
    BENCHMARK(name)->Arg(512)->Arg(1024)->Arg(2048)

BENCHMARK(Memcpy)->Arg(512)->Arg(1024)->Arg(2048);
GRAPH_BENCH(CopyPixel, true, g.CopyPixel(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(CopyColorOntoAlpha, true, g.CopyColor(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(CopyColorOntoOpaque, false, g.CopyColor(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(CopyAlpha, true, g.CopyAlpha(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(FillPixel, true, g.FillPixel(d.Get(), 0, 0, w, h, 1, 2, 3, 4));
GRAPH_BENCH(FillColorOntoAlpha, true, g.FillColor(d.Get(), 0, 0, w, h, 1, 2, 3));
GRAPH_BENCH(AlphaBlendOntoAlpha, true, g.AlphaBlend(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(AlphaBlendOntoOpaque, false, g.AlphaBlend(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(BlendByRate, true, g.BlendByRate(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 100));
GRAPH_BENCH(AddSaturate, true, g.AddSaturate(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(Multiply, true, g.Multiply(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(PaintColorByAlpha, true, g.PaintColorByAlpha(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 10, 20, 30));
GRAPH_BENCH(BlendColorByRate, true, g.BlendColorByRate(d.Get(), 0, 0, w, h, 10, 20, 30, 100));
GRAPH_BENCH(CopyColorMirrorX, true, g.CopyColorMirrorX(d.Get(), 0, 0, s.Get(), 0, 0, w, h));
GRAPH_BENCH(StretchCopyPixelHalfSource, true,
            g.StretchCopyPixel(d.Get(), 0, 0, w, h, s.Get(), 0.f, 0.f, float(w / 2), float(h / 2)));
GRAPH_BENCH(ReduceColorFromHalf, true, g.ReduceColor(d.Get(), 0, 0, w / 2, h / 2, s.Get(), 0, 0, w, h));
GRAPH_BENCH(StretchBilinearHalfSource, true,
            g.StretchBilinear(d.Get(), 0.f, 0.f, float(w), float(h), s.Get(), 0.5f, 0.5f, float(w / 2), float(h / 2)));
GRAPH_BENCH(BlurXRadius4, true, g.BlurX(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 4));
GRAPH_BENCH(BlurYRadius4, true, g.BlurY(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 4));

} // namespace
