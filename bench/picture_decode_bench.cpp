// Decoding large pictures through DecodeCG against the raw library on the
// same bytes: zlib inflating a QNT's planes, libpng's own read of a PNG,
// libjpeg-turbo's own decompress of a JPEG. Three sizes each. Run pinned:
//   taskset -c 2 ./picture_decode_bench
// Processor time, raw ÷ decode, Release, one processor, three runs (before →
// after the kept surface mappings, the unzeroed decode surfaces and the SSE2
// check value; docs/notes/rendering.md has the table):
//                 g++                        clang
//   QNT  640x480   0.92–0.95× → 1.10–1.15×   0.94–0.97× → 1.03–1.09×
//   QNT  720p      0.79–0.80× → 1.12–1.17×   0.76–0.79× → 1.06–1.11×
//   QNT  1080p     0.78–0.81× → 1.07–1.10×   0.78–0.84× → 1.03–1.08×
//   JPEG 640x480   0.95–1.00× → 1.00–1.02×   0.94–1.01× → 0.95–0.99×
//   JPEG 720p      0.64–0.70× → 0.97–1.03×   0.63–0.67× → 0.96–1.00×
//   JPEG 1080p     0.75–0.76× → 0.95–0.99×   0.71–0.75× → 0.99–1.05×
// The decode loop lets go of each picture before the next, so from the second
// iteration on its surface reuses a kept mapping; a first picture of a size
// pays the fresh mapping's faults and zeroing as before.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using Bytes = std::vector<unsigned char>;

const int kSizes[][2] = {{640, 480}, {1280, 720}, {1920, 1080}};

struct Components {
    Components()
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
    }
    ~Components()
    {
        kDecodeCGComponent.release();
        kSurfaceFactoryComponent.release();
    }
};

Components& Setup()
{
    static Components components;
    return components;
}

// A picture with the texture of game art: smooth shading, a band of noise,
// flat areas and hard edges, and a soft-edged alpha.
ISurface* MakePicture(int w, int h, bool withAlpha)
{
    Setup();
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    ISurface* s = withAlpha ? factory->CreateSurfaceWithAlpha(w, h, 32) : factory->CreateSurface(w, h, 32);
    std::uint32_t noise = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            unsigned char* p = s->GetPixelAddress(x, y);
            const bool flat = (x / 64 + y / 64) % 5 == 0;
            const int n = (y > h / 3 && y < h / 2) ? int(noise >> 28) : 0;
            p[0] = flat ? 40 : std::uint8_t(x * 255 / w + n);
            p[1] = flat ? 90 : std::uint8_t(y * 255 / h + n);
            p[2] = flat ? 200 : std::uint8_t((x + y) * 255 / (w + h) + n);
            const int dx = x - w / 2, dy = y - h / 2;
            const int d = (dx * dx + dy * dy) / (w + 1);
            p[3] = withAlpha ? std::uint8_t(d > 255 ? 0 : 255 - d) : 255;
        }
    return s;
}

struct Sample {
    int w = 0, h = 0;
    Bytes qnt, png, jpeg;
};

const Sample& SampleOf(int index)
{
    static Sample samples[3];
    Sample& s = samples[index];
    if (s.qnt.empty()) {
        s.w = kSizes[index][0];
        s.h = kSizes[index][1];
        ISurface* alpha = MakePicture(s.w, s.h, true);
        ISurface* opaque = MakePicture(s.w, s.h, false);
        s.qnt = cgconv::EncodeQNT(*alpha);
        s.png = cgconv::EncodePNG(*alpha);
        s.jpeg = cgconv::EncodeJPEG(*opaque, 90);
        alpha->Release();
        opaque->Release();
    }
    return s;
}

std::int32_t IntAt(const Bytes& b, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void Label(benchmark::State& state, const Sample& s, std::size_t bytes)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.w) * s.h);
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * s.w * s.h / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(s.w) + "x" + std::to_string(s.h) + ", " + std::to_string(bytes / 1024) + " KiB");
}

void Decode(benchmark::State& state, const Bytes Sample::*format)
{
    const Sample& s = SampleOf(int(state.range(0)));
    const Bytes& file = s.*format;
    IDecodeCG* decoder = GetDecodeCGComponent();
    for (auto _ : state) {
        ICGSurface* picture = decoder->Decode(file.data(), int(file.size()));
        if (!picture) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(picture->GetPixelAddress(0, 0));
        picture->Release();
    }
    Label(state, s, file.size());
}

void QntDecode(benchmark::State& state) { Decode(state, &Sample::qnt); }
void PngDecode(benchmark::State& state) { Decode(state, &Sample::png); }
void JpegDecode(benchmark::State& state) { Decode(state, &Sample::jpeg); }

// The planes of the same file inflated into buffers of their sizes, nothing more.
void QntRawInflate(benchmark::State& state)
{
    const Sample& s = SampleOf(int(state.range(0)));
    const std::size_t plane = std::size_t(s.w + (s.w & 1)) * std::size_t(s.h + (s.h & 1));
    const std::size_t colourSize = std::size_t(IntAt(s.qnt, 36)), alphaSize = std::size_t(IntAt(s.qnt, 40));
    for (auto _ : state) {
        Bytes colour(plane * 3), alpha(plane);
        uLongf n = uLongf(colour.size());
        uncompress(colour.data(), &n, s.qnt.data() + 68, uLong(colourSize));
        n = uLongf(alpha.size());
        uncompress(alpha.data(), &n, s.qnt.data() + 68 + colourSize, uLong(alphaSize));
        benchmark::DoNotOptimize(colour.data());
        benchmark::DoNotOptimize(alpha.data());
    }
    Label(state, s, s.qnt.size());
}

// libpng reading the same file into its own rows, no transforms.
void PngRawRead(benchmark::State& state)
{
    const Sample& s = SampleOf(int(state.range(0)));
    struct Source {
        const unsigned char* p;
        std::size_t left;
    };
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Source source{s.png.data(), s.png.size()};
        png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
            auto* src = static_cast<Source*>(png_get_io_ptr(p));
            std::memcpy(out, src->p, n);
            src->p += n;
            src->left -= n;
        });
        png_read_info(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        Bytes pixels(rowBytes * std::size_t(s.h));
        std::vector<png_bytep> rows(std::size_t(s.h));
        for (int y = 0; y < s.h; ++y)
            rows[std::size_t(y)] = pixels.data() + rowBytes * std::size_t(y);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state, s, s.png.size());
}

// libjpeg-turbo decompressing the same stream into a 3-byte buffer.
void JpegRawDecompress(benchmark::State& state)
{
    const Sample& s = SampleOf(int(state.range(0)));
    tjhandle tj = tjInitDecompress();
    Bytes pixels(std::size_t(s.w) * std::size_t(s.h) * 3);
    for (auto _ : state) {
        tjDecompress2(tj, s.jpeg.data(), static_cast<unsigned long>(s.jpeg.size()), pixels.data(), s.w, 0, s.h,
                      TJPF_BGR, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(tj);
    Label(state, s, s.jpeg.size());
}

BENCHMARK(QntRawInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(QntDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PngRawRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegRawDecompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
