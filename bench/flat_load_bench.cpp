// Loading a flat animation file of about 20 MB against inflating its
// timeline streams alone: reading the layers and keys should cost little
// beside the inflate every load needs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/zlib/inflate.h"
#include "parts/flat/flat_data.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/flatc/flat_text.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A version 9 file: a main timeline and nested timelines of graphic layers
// whose keys move, turn and fade at random, so the streams pack about as
// real ones do.
Bytes MakeFile()
{
    // The fixed seed gives the same numbers on each run with the same standard library, so runs
    // load the same file and their times can be compared.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-2000, 2000), angle(0, 359), alpha(0, 255);
    std::string text = "header long version 9 fps 30 stage 1280 720 part 640 360 draworder 40\n";
    // Adds layers of 1,000 keys each; the calls below, 40 layers once and 20 layers 33 times, come
    // to 700 layers and 700,000 keys.
    auto layers = [&](int count) {
        for (int l = 0; l < count; ++l) {
            text += " layer \"layer" + std::to_string(l) + "\" \"pic\" kind 3\n";
            for (int k = 0; k < 1000; ++k)
                text += "  key pos " + std::to_string(coordinate(random)) + "." + std::to_string(angle(random)) + " " +
                    std::to_string(coordinate(random)) + "." + std::to_string(angle(random)) + " rot " +
                    std::to_string(angle(random)) + " " + std::to_string(angle(random)) + " " +
                    std::to_string(angle(random)) + " mul " + std::to_string(alpha(random)) + " " +
                    std::to_string(alpha(random)) + " 255 alpha " + std::to_string(alpha(random)) + " scale 1." +
                    std::to_string(angle(random)) + " 0." + std::to_string(angle(random)) + "\n";
        }
    };
    text += "timeline\n";
    layers(40);
    text += " layer \"se\" \"\" kind 4 frames 1000\n  sound 0 100 500\nend\nlibrary\n";
    for (int t = 0; t < 33; ++t) {
        text += " timeline \"nested" + std::to_string(t) + "\"\n";
        layers(20);
        text += " end\n";
    }
    text += "end\n";
    Bytes file;
    std::string error;
    if (!flatc::CompileFlat(text, file, error))
        file.clear();
    return file;
}

// The packed streams of a file's timelines: the main one and each nested one.
struct Stream {
    // Points into the file's own bytes, so the file must outlive the stream and must not be
    // resized meanwhile.
    const unsigned char* packed;
    std::size_t size;
    std::uint32_t unpacked;
};

std::uint32_t U32(const unsigned char* p) { return bytes::LoadU32(p); }

std::vector<Stream> FindStreams(const Bytes& file)
{
    std::vector<Stream> streams;
    std::size_t at = 0;
    // A chunk is a four-byte tag, a four-byte body size and the body; the walk ends when fewer
    // than the 8 bytes of a header are left.
    while (at + 8 <= file.size()) {
        const unsigned char* chunk = file.data() + at;
        const std::size_t size = U32(chunk + 4);
        // The body opens with the unpacked size, so the packed bytes start 12 into the chunk and
        // are 4 fewer than the body size.
        if (std::memcmp(chunk, "MTLC", 4) == 0)
            streams.push_back({chunk + 12, size - 4, U32(chunk + 8)});
        // This body is a count and then the entries one after another, with no table of offsets,
        // so each entry must be stepped over to reach the next.
        if (std::memcmp(chunk, "LIBL", 4) == 0) {
            std::size_t r = at + 12;
            for (std::uint32_t i = 0, n = U32(chunk + 8); i < n; ++i) {
                // Steps over a length word and that many bytes rounded up to a multiple of 4: a
                // length of 7 moves r by 4 + 8 = 12.
                r += 4 + ((U32(file.data() + r) + 3) & ~3u);
                const std::uint32_t kind = U32(file.data() + r), d = U32(file.data() + r + 4);
                if (kind == 5)
                    streams.push_back({file.data() + r + 12, d - 4, U32(file.data() + r + 8)});
                // The two words just read, then the data, padded to 4 bytes like the name before
                // it.
                r += 8 + ((d + 3) & ~3u);
            }
        }
        // Chunks follow one another without padding, unlike the entries inside them.
        at += 8 + size;
    }
    return streams;
}

const Bytes& File()
{
    // Made on the first call and shared by both benchmarks, which ask for it before their timed
    // loops, so building the file is in neither time.
    static const Bytes file = [] {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
        return MakeFile();
    }();
    return file;
}

void BM_LoadFlatFile(benchmark::State& state)
{
    const Bytes& file = File();
    for (auto _ : state) {
        auto data = RefPtr<partsengine::CFlatData>::Adopt(new partsengine::CFlatData);
        if (!data->Load(file.data(), std::int64_t(file.size()))) {
            state.SkipWithError("the file did not load");
            return;
        }
        benchmark::DoNotOptimize(data.Get());
        // Letting the animation go is not part of loading it.
        state.PauseTiming();
        // Released here by hand: left to the end of the scope, the destructor would run after the
        // clock is going again.
        data.Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
    state.counters["file_MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_LoadFlatFile)->Unit(benchmark::kMillisecond);

void BM_InflateTimelinesOnly(benchmark::State& state)
{
    const Bytes& file = File();
    const std::vector<Stream> streams = FindStreams(file);
    std::uint64_t unpacked = 0;
    for (const Stream& s : streams)
        unpacked += s.unpacked;
    for (auto _ : state)
        for (const Stream& s : streams) {
            // A new buffer for each stream, so its allocation and release are timed along with the
            // inflating.
            Bytes out;
            if (!nutria::InflateExactly(s.packed, s.size, s.unpacked, std::size_t(1) << 30, out)) {
                state.SkipWithError("a stream did not inflate");
                return;
            }
            benchmark::DoNotOptimize(out.data());
        }
    // Counts the whole file, as the load benchmark does, so that the two byte rates stand in the
    // same ratio as the times.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
    state.counters["streams"] = double(streams.size());
    state.counters["unpacked_MB"] = double(unpacked) / 1e6;
}
BENCHMARK(BM_InflateTimelinesOnly)->Unit(benchmark::kMillisecond);

} // namespace
