// One character of the system face ("鬱", many strokes) drawn as a text
// picture with a bold width equal to its size (the widest the creator
// allows) at three sizes; at size 512 also with an edge as wide (the edge
// buffer is then not read), with an edge one wider (both buffers read), and
// with narrower bolds. Then the bold buffer alone over a cell of dense
// strokes, at three sizes with the width equal to the size and at size 512
// with three widths. The supersampled
// picture has (4 x 3 x size) squared pixels at the widest, so the time may
// grow up to 4 times from one size to the next; at one size, ten times the
// width should cost well under ten times the time. Run a Release build pinned:
//   taskset -c N text_glyph_bench
// Figures: docs/notes/rendering.md.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sprites/text_pictures.h"
#include "render/surface_factory.h"

namespace {

// Arguments: the size, the bold width and the edge width.
void BoldGlyph(benchmark::State& state)
{
    static bool created = (kSurfaceFactoryComponent.create(ComponentContext{}), true);
    (void)created;
    static graph::CGraph graph;
    chipmunk::CTextSpriteCreater creater;
    creater.SetSurfaceFactory(GetSurfaceFactoryComponent());
    creater.SetGraph(&graph);
    chipmunk::CTextSpriteProperty style;
    style.size = int(state.range(0));
    style.boldWidth = float(state.range(1));
    style.edgeWidth = float(state.range(2));
    const std::string text = platform::text::Sjis("鬱");
    for (auto _ : state) {
        ISurface* picture = creater.Create(text, style);
        if (!picture)
            std::abort(); // no system face
        picture->Release();
    }
    creater.Reset();
}
BENCHMARK(BoldGlyph)
    ->Args({128, 128, 0})
    ->Args({256, 256, 0})
    ->Args({512, 512, 0})
    ->Args({512, 512, 512})
    ->Args({512, 511, 512})
    ->Args({512, 51, 0})
    ->Args({512, 5, 0})
    ->Unit(benchmark::kMillisecond);

// The bold buffer alone over a cell of dense strokes: a grid of 4-pixel bars
// every 12 supersampled pixels across and down (many runs in every row and
// column). Arguments: the size and the width.
void BoldBuffer(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int width = int(state.range(1));
    const int side = 4 * size;
    std::vector<unsigned char> mask(std::size_t(side) * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask[std::size_t(y) * side + x] = (x % 12 < 4 || y % 12 < 4) ? 255 : 0;
    chipmunk::CTextBoldBuf buffer;
    for (auto _ : state) {
        if (!buffer.Prepare(size, size, width))
            std::abort();
        buffer.Dilate({mask.data(), side, side, side}, float(width));
        benchmark::DoNotOptimize(buffer.View().bits);
    }
}
BENCHMARK(BoldBuffer)
    ->Args({128, 128})
    ->Args({256, 256})
    ->Args({512, 512})
    ->Args({512, 51})
    ->Args({512, 5})
    ->Unit(benchmark::kMillisecond);

} // namespace
