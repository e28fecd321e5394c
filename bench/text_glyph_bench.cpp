// One character of the system face ("鬱", many strokes) drawn as a text
// picture with a bold width equal to its size (the widest the creator
// allows), and the bold buffer alone over a cell of dense strokes, at three
// sizes. The supersampled buffer has (4 x 3 x size) squared pixels, so the
// time should grow about 4 times from one size to the next. Run a Release
// build pinned:
//   taskset -c N text_glyph_bench
// Processor 3 of a busy machine, Release, median of 3 (ms), 128 / 256 / 512:
//   brush runs stamped per mask run and brush row:
//     BoldGlyph 11.3 / 44.5 / 286, BoldBuffer 82.6 / 656 / 5,660 (one run)
//   the nearest inked pixel of each column per buffer row:
//     BoldGlyph 7.1 / 31.8 / 121, BoldBuffer 8.1 / 29.2 / 126
// The rest of a glyph is the face's drawing, the reduction and the picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sprites/text_pictures.h"
#include "render/surface_factory.h"

namespace {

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
    style.boldWidth = float(style.size);
    style.edgeWidth = state.range(1) ? float(style.size) : 0.0f;
    const std::string text = platform::text::Sjis("鬱");
    for (auto _ : state) {
        ISurface* picture = creater.Create(text, style);
        if (!picture)
            std::abort(); // no system face
        picture->Release();
    }
    creater.Reset();
}
BENCHMARK(BoldGlyph)->Args({128,0})->Args({256,0})->Args({512,0})->Args({512,1})->Unit(benchmark::kMillisecond);

// The bold buffer alone over a cell of dense strokes: a grid of 4-pixel bars
// every 12 supersampled pixels across and down (many runs in every row and
// column), dilated with radius = size.
void BoldBuffer(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int side = 4 * size;
    std::vector<unsigned char> mask(std::size_t(side) * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mask[std::size_t(y) * side + x] = (x % 12 < 4 || y % 12 < 4) ? 255 : 0;
    chipmunk::CTextBoldBuf buffer;
    for (auto _ : state) {
        if (!buffer.Prepare(size, size, size))
            std::abort();
        buffer.Dilate({mask.data(), side, side, side}, float(size));
        benchmark::DoNotOptimize(buffer.View().bits);
    }
}
BENCHMARK(BoldBuffer)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
