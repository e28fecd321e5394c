// Graph's pixel operations on whole surfaces, each next to a plain SSE2 loop
// written here that computes the same bytes (Name/Graph and Name/Loop, side by
// side; the loop checks its bytes against Graph's before it is timed). MPix/s
// counts the surface's pixels (for the reductions, the source's). Sizes
// 512 x 384 and 1024 x 768 (the engine's view): the time should grow with the
// pixel count. Run a Release build pinned, with the pairs interleaved:
// taskset -c N graph_bench --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_surface.h"
#include "render/graph.h"

namespace {

using benchbits::Surface;

// The count is a rate, so the library divides it by the measured time: 1,000 iterations of 512 x
// 384 in one second give 196.6.
void Report(benchmark::State& state, int w, int h)
{
    state.counters["MPix/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

using Op = void (*)(graph::CGraph&, Surface& dst, Surface& src, int w, int h);

// One set of surfaces per size and destination kind, made once in a fixed order
// and shared by Graph's side and the loop's. Both sides then read and write the
// same addresses: where the source lands behind the destination modulo 4096,
// loads wait on earlier stores (4 KiB aliasing), and surfaces made and let go
// per benchmark landed wherever the heap's history put them, so one process
// measured a placement the next did not. The counter "src-dst%4K" names it.
struct Surfaces {
    // The destination and the expected surface are of the same kind, since their bytes are
    // compared whole; the source has alpha in either case.
    Surfaces(int w, int h, bool dstAlpha) : src(w, h, true), dst(w, h, dstAlpha), expected(w, h, dstAlpha) {}
    Surface src, dst, expected;
};

Surfaces& Shared(int w, bool dstAlpha)
{
    // The first entry stands for the whole table: whichever benchmark asks first, the four sets
    // are made together, so a filtered run does not change their order. They are kept until the
    // process ends.
    static Surfaces* sets[2][2] = {};
    if (!sets[0][0]) {
        for (int size = 0; size < 2; ++size)
            for (int alpha = 0; alpha < 2; ++alpha) {
                const int width = size ? 1024 : 512;
                sets[size][alpha] = new Surfaces(width, width * 3 / 4, alpha != 0);
            }
    }
    // Any width other than 1024 gets the 512 set, so a new size in the benchmark arguments needs a
    // set of its own here first.
    return *sets[w == 1024 ? 1 : 0][dstAlpha ? 1 : 0];
}

void Report(benchmark::State& state, int w, int h, Surfaces& set)
{
    Report(state, w, h);
    // The mask brings a negative difference into 0 to 4095 as well: a source 64 bytes below the
    // destination gives 4032.
    state.counters["src-dst%4K"] = double((set.src.Bytes() - set.dst.Bytes()) & 4095);
}

// Times Graph's side. The patterns are written once, before the loop, so an operation that reads
// its destination works on its own last result from the second iteration on; RunLoop does the
// same, which keeps the two sides comparable.
void Run(benchmark::State& state, bool dstAlpha, const Op& op)
{
    const int w = int(state.range(0)), h = w * 3 / 4;
    static graph::CGraph graph;
    Surfaces& set = Shared(w, dstAlpha);
    set.src.Pattern(1);
    set.dst.Pattern(2);
    for (auto _ : state) {
        op(graph, set.dst, set.src, w, h);
        // Makes the compiler take the written pixels as read, so that no store can be dropped or
        // moved out of the iteration.
        benchmark::ClobberMemory();
    }
    Report(state, w, h, set);
}

using Loop = void (*)(Surface& dst, Surface& src, int w, int h);

// The loop, after a check that it writes the bytes that Graph's operation writes.
[[maybe_unused]] void RunLoop(benchmark::State& state, bool dstAlpha, const Op& op, Loop loop)
{
    const int w = int(state.range(0)), h = w * 3 / 4;
    graph::CGraph graph;
    Surfaces& set = Shared(w, dstAlpha);
    set.src.Pattern(1);
    set.dst.Pattern(2);
    // The expected surface starts from the destination's own pattern, because many operations keep
    // or blend what was there.
    set.expected.Pattern(2);
    op(graph, set.expected, set.src, w, h);
    loop(set.dst, set.src, w, h);
    // Compares the whole buffer, not just the output rectangle, so a loop that writes outside its
    // rectangle fails too.
    if (std::memcmp(set.dst.Bytes(), set.expected.Bytes(), set.dst.Size()) != 0) {
        state.SkipWithError("the loop's bytes differ from Graph's");
        return;
    }
    // The check has already changed the destination; refilling it makes the timed part start from
    // the same bytes as in Run.
    set.dst.Pattern(2);
    for (auto _ : state) {
        loop(set.dst, set.src, w, h);
        benchmark::ClobberMemory();
    }
    Report(state, w, h, set);
}

// Copies between surfaces of its own instead of a shared set, so it reports no src-dst%4K and its
// placement may vary from run to run.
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
BENCHMARK(Memcpy)->Arg(512)->Arg(1024);

// A gradation: each row one FillColor call of its own colour.
std::uint32_t RowColour(int y) { return std::uint32_t(y & 255) | std::uint32_t((255 - (y & 255)) << 16); }

#if defined(__SSE2__)
// --- The SSE2 loops: whole rows of 4-pixel vectors, the formulas written out. ---

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Load and Store take any address, so the rows need no 16-byte alignment.
void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Selects the low three bytes of each pixel: blue lowest, then green, then red. The top byte,
// which the mask leaves out, is alpha.
const __m128i kColour = _mm_set1_epi32(0x00FFFFFF);
const __m128i kZero = _mm_setzero_si128();
__m128i Keep(__m128i colour, __m128i alphaFrom)
{
    // Colour bytes of the first argument, top byte of the second. Swapping the arguments turns a
    // colour copy into an alpha copy.
    return _mm_or_si128(_mm_and_si128(colour, kColour), _mm_andnot_si128(kColour, alphaFrom));
}
// Exact x / 255, rounded down, for any unsigned 16-bit x, as x * 32897 >> 23. For 255 * 255 =
// 65025 the high half of the product is 32640, and 32640 >> 7 = 255; for 254 it is 127, which
// gives 0.
__m128i Over255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }
// Takes two pixels widened to 16-bit lanes and copies lane 3 of each, its alpha, over that pixel's
// four lanes, ready to multiply the channels.
__m128i AlphaLanes(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

// f(d16, s16) on both halves of every 4 pixels of the w x h surfaces (w a multiple of 4).
template <class F>
void EachFour(Surface& dst, Surface& src, int w, int h, F&& f)
{
    for (int y = 0; y < h; ++y) {
        // The address is asked for anew on each row, so the loop assumes nothing about the
        // distance between rows.
        std::uint8_t* d = dst.Get()->GetPixelAddress(0, y);
        const std::uint8_t* s = src.Get()->GetPixelAddress(0, y);
        // Here x counts bytes, 16 for four pixels. A width that is no multiple of 4 would make the
        // last store run past the row's pixels.
        for (int x = 0; x < 4 * w; x += 16)
            Store(d + x, f(Load(d + x), Load(s + x)));
    }
}
// Widens the bytes to 16 bits, hands f two pixels at a time and keeps the destination's alpha, so
// what f puts in the alpha lanes is lost. The lanes f returns must not exceed 32767: the pack
// reads them as signed and would turn larger ones into 0.
template <class F>
void EachHalf(Surface& dst, Surface& src, int w, int h, F&& f)
{
    EachFour(dst, src, w, h, [&](__m128i d, __m128i s) {
        const __m128i lo = f(_mm_unpacklo_epi8(d, kZero), _mm_unpacklo_epi8(s, kZero));
        const __m128i hi = f(_mm_unpackhi_epi8(d, kZero), _mm_unpackhi_epi8(s, kZero));
        return Keep(_mm_packus_epi16(lo, hi), d);
    });
}

void LoopCopyColor(Surface& d, Surface& s, int w, int h)
{
    EachFour(d, s, w, h, [](__m128i dv, __m128i sv) { return Keep(sv, dv); });
}
void LoopCopyAlpha(Surface& d, Surface& s, int w, int h)
{
    // The arguments of Keep are the other way round from LoopCopyColor: the destination gives the
    // colour, the source the alpha.
    EachFour(d, s, w, h, [](__m128i dv, __m128i sv) { return Keep(dv, sv); });
}
void LoopFillColor(Surface& d, Surface& s, int w, int h)
{
    // Red 3, green 2, blue 1, as the FillColor call below passes them; the top byte does not
    // matter, since Keep drops it.
    const __m128i colour = _mm_set1_epi32(0x00030201);
    EachFour(d, s, w, h, [&](__m128i dv, __m128i) { return Keep(colour, dv); });
}
void LoopFillAlpha(Surface& d, Surface& s, int w, int h)
{
    // 0x7F is the 127 that the FillAlpha call passes.
    const __m128i alpha = _mm_set1_epi32(0x7F000000);
    EachFour(d, s, w, h, [&](__m128i dv, __m128i) { return Keep(dv, alpha); });
}
void LoopFillPixel(Surface& d, Surface&, int w, int h)
{
    // Red 1, green 2, blue 3 and alpha 4. The alpha is written as well, so the old pixels need not
    // be loaded.
    const __m128i pixel = _mm_set1_epi32(0x04010203);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = d.Get()->GetPixelAddress(0, y);
        for (int x = 0; x < 4 * w; x += 16)
            Store(row + x, pixel);
    }
}
void LoopAddSaturate(Surface& d, Surface& s, int w, int h)
{
    // The source's alpha is masked to 0 first, so the destination's alpha is left as it was; a
    // colour sum such as 200 + 100 stops at 255.
    EachFour(d, s, w, h, [](__m128i dv, __m128i sv) { return _mm_adds_epu8(dv, _mm_and_si128(sv, kColour)); });
}
// (d * (256 - a) + s * a) >> 8. The sum is at most 255 * 256 = 65280 and fits an unsigned 16-bit
// lane. Full alpha still leaves the destination one part in 256: d 0, s 200, a 255 gives 51000 >>
// 8 = 199, not 200.
void LoopAlphaBlend(Surface& d, Surface& s, int w, int h)
{
    EachHalf(d, s, w, h, [](__m128i dv, __m128i sv) {
        const __m128i a = AlphaLanes(sv);
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(_mm_set1_epi16(256), a)), _mm_mullo_epi16(sv, a)), 8);
    });
}
void LoopAlphaBlendOpaque(Surface& d, Surface& s, int w, int h)
{
    EachFour(d, s, w, h, [](__m128i dv, __m128i sv) {
        auto half = [](__m128i dh, __m128i sh) {
            // Halving alpha to 0..127 keeps the signed product within 255 * 127 = 32385, which
            // fits 16 bits; undivided alpha would overflow.
            const __m128i a = _mm_srli_epi16(AlphaLanes(sh), 1);
            // The arithmetic shift rounds down on both sides of zero: with a 127, going from 100
            // to 200 adds 12700 >> 7 = 99 and gives 199, while going from 200 to 100 adds -100 and
            // gives 100.
            return _mm_add_epi16(dh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sh, dh), a), 7));
        };
        const __m128i lo = half(_mm_unpacklo_epi8(dv, kZero), _mm_unpacklo_epi8(sv, kZero));
        const __m128i hi = half(_mm_unpackhi_epi8(dv, kZero), _mm_unpackhi_epi8(sv, kZero));
        // The top byte is stored as 0 instead of being kept, which is why this loop does its own
        // widening and does not go through EachHalf.
        return _mm_and_si128(_mm_packus_epi16(lo, hi), kColour);
    });
}
void LoopBlendByRate(Surface& d, Surface& s, int w, int h)
{
    // Rate 100 for the source and 255 - 100 for the destination. The two products are rounded down
    // separately, so blending 10 with 10 gives 3 + 6 = 9; one division of the sum would give other
    // bytes.
    const __m128i take = _mm_set1_epi16(100), keep = _mm_set1_epi16(155);
    EachHalf(d, s, w, h, [&](__m128i dv, __m128i sv) {
        return _mm_add_epi16(Over255(_mm_mullo_epi16(sv, take)), Over255(_mm_mullo_epi16(dv, keep)));
    });
}
void LoopMultiply(Surface& d, Surface& s, int w, int h)
{
    EachHalf(d, s, w, h, [](__m128i dv, __m128i sv) { return Over255(_mm_mullo_epi16(dv, sv)); });
}
void LoopPaintColorByAlpha(Surface& d, Surface& s, int w, int h)
{
    // The lanes run blue, green, red, alpha, the reverse of the 10, 20, 30 that the call passes.
    const __m128i colour = _mm_setr_epi16(30, 20, 10, 0, 30, 20, 10, 0);
    EachHalf(d, s, w, h, [&](__m128i dv, __m128i sv) {
        const __m128i a = AlphaLanes(sv);
        // With the weights adding up to 255, the ends are exact: alpha 0 leaves the destination as
        // it is and alpha 255 gives the plain colour, unlike the 256-part blend above.
        return _mm_add_epi16(Over255(_mm_mullo_epi16(dv, _mm_sub_epi16(_mm_set1_epi16(255), a))),
                             Over255(_mm_mullo_epi16(colour, a)));
    });
}
void LoopBlendColorByRate(Surface& d, Surface& s, int w, int h)
{
    // t[100][c] for (b 30, g 20, r 10), then t[155][d].
    const __m128i part = _mm_setr_epi16(11, 7, 3, 0, 11, 7, 3, 0), keep = _mm_set1_epi16(155);
    // The colour's share is the same for each pixel and so is a constant, rounded down: 30 * 100 /
    // 255 = 11, 20 * 100 / 255 = 7, 10 * 100 / 255 = 3. A change of colour or rate in the call
    // must be worked out again here.
    EachHalf(d, s, w, h, [&](__m128i dv, __m128i) { return _mm_add_epi16(part, Over255(_mm_mullo_epi16(dv, keep))); });
}
void LoopCopyColorMirrorX(Surface& d, Surface& s, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dr = d.Get()->GetPixelAddress(0, y);
        const std::uint8_t* sr = s.Get()->GetPixelAddress(0, y);
        for (int x = 0; x < w; x += 4) {
            // Takes the four pixels as far from the right end as x is from the left and reverses
            // them: at width 512 and x 0 it loads 508 to 511 and writes 511, 510, 509, 508.
            const __m128i reversed = _mm_shuffle_epi32(Load(sr + 4 * (w - 4 - x)), _MM_SHUFFLE(0, 1, 2, 3));
            Store(dr + 4 * x, Keep(reversed, Load(dr + 4 * x)));
        }
    }
}

// Nearest neighbour of srcW x srcH source pixels onto outW x outH in 16.16 steps
// (sizes whose ratio is exact in binary).
void LoopStretch(Surface& d, Surface& s, int outW, int outH, int srcW, int srcH)
{
    // From 256 source pixels to 512 the step is 32768, half a pixel, and the columns read are 0,
    // 0, 1, 1; from 512 to 256 it is 131072 and they are 0, 2, 4.
    const std::int64_t stepX = std::int64_t(srcW) * 65536 / outW, stepY = std::int64_t(srcH) * 65536 / outH;
    // Static, so that its storage lasts from call to call and the timed iterations do not
    // allocate. The column table is worked out once per call and serves each row.
    static std::vector<int> columns;
    columns.resize(std::size_t(outW));
    for (int j = 0; j < outW; ++j)
        columns[std::size_t(j)] = int((j * stepX) >> 16);
    for (int y = 0; y < outH; ++y) {
        const auto* sr = reinterpret_cast<const std::int32_t*>(s.Get()->GetPixelAddress(0, int((y * stepY) >> 16)));
        std::uint8_t* dr = d.Get()->GetPixelAddress(0, y);
        for (int x = 0; x < outW; x += 4) {
            const int* c = &columns[std::size_t(x)];
            // SSE2 has no gather, so the four pixels are fetched one by one. They are stored
            // whole, alpha included.
            Store(dr + 4 * x, _mm_setr_epi32(sr[c[0]], sr[c[1]], sr[c[2]], sr[c[3]]));
        }
    }
}
void LoopStretchHalf(Surface& d, Surface& s, int w, int h) { LoopStretch(d, s, w, h, w / 2, h / 2); }
// Writes just the top left quarter of the destination; RunLoop's comparison also checks that the
// rest stays untouched.
void LoopStretchDouble(Surface& d, Surface& s, int w, int h) { LoopStretch(d, s, w / 2, h / 2, w, h); }

// Bilinear of srcW x srcH source pixels from (start / 256, start / 256) onto
// outW x outH: four taps per output pixel, two pixels per vector.
void LoopBilinear(Surface& d, Surface& s, int outW, int outH, int srcW, int srcH, int start)
{
    // The two source lines that an output line mixes, and the weight of the second in 256ths.
    struct Tap {
        int first, second, fraction;
    };
    auto tap = [start](int i, int length, int out) {
        // The position in 256ths of a source pixel. For 256 pixels onto 512 with start 128, output
        // 0 lies at 128, halfway between pixels 0 and 1, and output 3 at 384 + 128 = 512, exactly
        // on pixel 2.
        const std::int64_t p = std::int64_t(i) * length * 256 / out + start;
        const int line = int(p >> 8), f = int(p & 255);
        return line >= length - 1 ? Tap{length - 1, length - 1, f} : Tap{line, line + 1, f};
    };
    static std::vector<Tap> columns;
    columns.resize(std::size_t(outW));
    for (int j = 0; j < outW; ++j)
        columns[std::size_t(j)] = tap(j, srcW, outW);
    auto pixel = [](const std::uint8_t* row, int x) {
        return _mm_cvtsi32_si128(*reinterpret_cast<const int*>(row + 4 * x));
    };
    // The weights add up to 256, so the sum stays within 65280 and fits an unsigned 16-bit lane.
    auto lerp = [](__m128i a, __m128i b, __m128i f) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), f)), _mm_mullo_epi16(b, f)), 8);
    };
    for (int y = 0; y < outH; ++y) {
        // Rows use the same rule as columns; one pair of source rows and one weight serve the
        // whole output row.
        const Tap r = tap(y, srcH, outH);
        const std::uint8_t* upper = s.Get()->GetPixelAddress(0, r.first);
        const std::uint8_t* lower = s.Get()->GetPixelAddress(0, r.second);
        const __m128i fy = _mm_set1_epi16(short(r.fraction));
        std::uint8_t* dr = d.Get()->GetPixelAddress(0, y);
        for (int x = 0; x < outW; x += 2) {
            const Tap& a = columns[std::size_t(x)];
            const Tap& b = columns[std::size_t(x + 1)];
            // Puts one pixel for each of the two output pixels side by side, widened to 16 bits,
            // so that one lerp serves both.
            auto two = [&](const std::uint8_t* row, int ca, int cb) {
                return _mm_unpacklo_epi8(_mm_unpacklo_epi32(pixel(row, ca), pixel(row, cb)), kZero);
            };
            const __m128i fx =
                _mm_setr_epi16(short(a.fraction), short(a.fraction), short(a.fraction), short(a.fraction),
                               short(b.fraction), short(b.fraction), short(b.fraction), short(b.fraction));
            // Across first, then down. Each lerp drops its fraction, so the other order could give
            // different bytes.
            const __m128i top = lerp(two(upper, a.first, b.first), two(upper, a.second, b.second), fx);
            const __m128i bottom = lerp(two(lower, a.first, b.first), two(lower, a.second, b.second), fx);
            const __m128i out = lerp(top, bottom, fy);
            // Stores 8 bytes, the two finished pixels. Alpha is interpolated like the colours, so
            // Keep is not needed.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dr + 4 * x), _mm_packus_epi16(out, out));
        }
    }
}
// Start 128 is the 0.5 source offset of the StretchBilinear call that this loop is checked
// against.
void LoopBilinearHalf(Surface& d, Surface& s, int w, int h) { LoopBilinear(d, s, w, h, w / 2, h / 2, 128); }
void LoopBilinearDouble(Surface& d, Surface& s, int w, int h) { LoopBilinear(d, s, w / 2, h / 2, w, h, 0); }

// A gradation: each row one FillColor call of its own colour.
void LoopGradation(Surface& d, Surface&, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        // Row 300 has 300 & 255 = 44, so blue is 44 and red 211; the colours repeat after 256
        // rows.
        const __m128i colour = _mm_set1_epi32(int(RowColour(y)));
        std::uint8_t* row = d.Get()->GetPixelAddress(0, y);
        for (int x = 0; x < 4 * w; x += 16)
            Store(row + x, Keep(colour, Load(row + x)));
    }
}

// ⌊sum / 9⌋ in 32-bit lanes through single precision, corrected by one either way.
__m128i Ninth(__m128i sum)
{
    const __m128 sf = _mm_cvtepi32_ps(sum), nine = _mm_set1_ps(9.0f);
    // The factor 1/9 is not exact in binary, so a product that should be a whole number may fall
    // just below it and lose one when cut.
    __m128 q = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(sf, _mm_set1_ps(1.0f / 9.0f))));
    // The remainder shows the error: 9 or more means the quotient is one too small, below 0 one
    // too large. For 2295, a quotient cut to 254 leaves 9 and is raised to 255. The sums are small
    // whole numbers, which floats hold exactly.
    const __m128 rest = _mm_sub_ps(sf, _mm_mul_ps(q, nine));
    q = _mm_add_ps(q, _mm_and_ps(_mm_cmpge_ps(rest, nine), _mm_set1_ps(1.0f)));
    q = _mm_sub_ps(q, _mm_and_ps(_mm_cmplt_ps(rest, _mm_setzero_ps()), _mm_set1_ps(1.0f)));
    return _mm_cvttps_epi32(q);
}

// Box blur of radius 4 along rows: one pixel's four sums in 32-bit lanes.
void LoopBlurX(Surface& d, Surface& s, int w, int h)
{
    const int r = 4;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* sr = s.Get()->GetPixelAddress(0, y);
        std::uint8_t* dr = d.Get()->GetPixelAddress(0, y);
        auto at = [&](int k) {
            // Positions beyond either end read the edge pixel, so the window has nine pixels
            // everywhere and the divisor stays 9.
            const __m128i p = _mm_cvtsi32_si128(*reinterpret_cast<const int*>(sr + 4 * std::clamp(k, 0, w - 1)));
            return _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, kZero), kZero);
        };
        __m128i sum = _mm_setzero_si128();
        // The window of pixel 0: pixel 0 itself counts five times, for -4 to 0, and pixels 1 to 4
        // once each.
        for (int k = -r; k <= r; ++k)
            sum = _mm_add_epi32(sum, at(k));
        for (int k = 0; k < w; ++k) {
            const __m128i q = Ninth(sum);
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(q, q), kZero);
            // The old pixel is read for its alpha alone; the blur changes just the colours.
            const __m128i old = _mm_cvtsi32_si128(*reinterpret_cast<const int*>(dr + 4 * k));
            *reinterpret_cast<int*>(dr + 4 * k) = _mm_cvtsi128_si32(Keep(packed, old));
            // Slides the window from k to k + 1: pixel k + 5 enters and k - 4 leaves. The work per
            // pixel is thus the same for any radius. It must come after the store, which needs the
            // sum for k.
            sum = _mm_sub_epi32(_mm_add_epi32(sum, at(k + r + 1)), at(k - r));
        }
    }
}

// Box blur of radius 4 down the columns: the sums of a whole row in 32-bit lanes.
void LoopBlurY(Surface& d, Surface& s, int w, int h)
{
    const int r = 4;
    // One pixel's sums, wrapped: a vector of the bare SSE type loses its alignment attribute.
    struct Sums {
        __m128i lanes;
    };
    static std::vector<Sums> sums;
    // The vector keeps its storage between calls, but the sums of the last call must be cleared
    // before the first window is added up.
    sums.assign(std::size_t(w), Sums{_mm_setzero_si128()});
    auto row = [&](int k) { return s.Get()->GetPixelAddress(0, std::clamp(k, 0, h - 1)); };
    // Spreads four pixels from x on into one vector each, a channel per 32-bit lane.
    auto widen = [](const std::uint8_t* p, int x, __m128i out[4]) {
        const __m128i v = Load(p + 4 * x);
        const __m128i lo = _mm_unpacklo_epi8(v, kZero), hi = _mm_unpackhi_epi8(v, kZero);
        out[0] = _mm_unpacklo_epi16(lo, kZero);
        out[1] = _mm_unpackhi_epi16(lo, kZero);
        out[2] = _mm_unpacklo_epi16(hi, kZero);
        out[3] = _mm_unpackhi_epi16(hi, kZero);
    };
    // Adds up the window of row 0, with rows above the surface read as row 0. Going along whole
    // rows reads memory in order, where a column at a time would jump a row for each pixel.
    for (int k = -r; k <= r; ++k)
        for (int x = 0; x < w; x += 4) {
            __m128i v[4];
            widen(row(k), x, v);
            for (int p = 0; p < 4; ++p)
                sums[std::size_t(x + p)].lanes = _mm_add_epi32(sums[std::size_t(x + p)].lanes, v[p]);
        }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dr = d.Get()->GetPixelAddress(0, y);
        // The row that enters and the row that leaves for the next window, both held within the
        // surface by the clamp.
        const std::uint8_t* in = row(y + r + 1);
        const std::uint8_t* out = row(y - r);
        for (int x = 0; x < w; x += 4) {
            Sums* sum = &sums[std::size_t(x)];
            // Narrows four pixels of 32-bit lanes to bytes in two packs, which keep the pixels in
            // order. No average exceeds 255, so nothing is clipped.
            const __m128i q = _mm_packus_epi16(_mm_packs_epi32(Ninth(sum[0].lanes), Ninth(sum[1].lanes)),
                                               _mm_packs_epi32(Ninth(sum[2].lanes), Ninth(sum[3].lanes)));
            Store(dr + 4 * x, Keep(q, Load(dr + 4 * x)));
            __m128i a[4], b[4];
            widen(in, x, a);
            widen(out, x, b);
            for (int p = 0; p < 4; ++p)
                sum[p].lanes = _mm_sub_epi32(_mm_add_epi32(sum[p].lanes, a[p]), b[p]);
        }
    }
}

// --- Pairs: the Graph operation, then the loop. ---

#define GRAPH_PAIR(name, alpha, loop)                                                                                  \
    void name##Graph(benchmark::State& state) { Run(state, alpha, name##Call); }                                       \
    void name##Loop(benchmark::State& state) { RunLoop(state, alpha, name##Call, loop); }                              \
    BENCHMARK(name##Graph)->Name(#name "/Graph")->Arg(512)->Arg(1024);                                                 \
    BENCHMARK(name##Loop)->Name(#name "/Loop")->Arg(512)->Arg(1024)
#else
// Without SSE2 only Graph's side runs.
#define GRAPH_PAIR(name, alpha, loop)                                                                                  \
    void name##Graph(benchmark::State& state) { Run(state, alpha, name##Call); }                                       \
    BENCHMARK(name##Graph)->Name(#name "/Graph")->Arg(512)->Arg(1024)
#endif
// Wraps one Graph call in a function of type Op, under the name that GRAPH_PAIR builds from the
// same first argument, so it must stand before its pair. The call is written in terms of g, d, s,
// w and h. A comma outside parentheses would split it into two macro arguments.
#define GRAPH_CALL(name, call)                                                                                         \
    void name##Call(graph::CGraph& g, Surface& d, [[maybe_unused]] Surface& s, int w, int h) { call; }

// Copies the whole buffer whatever w and h are, so it suits just operations that cover the full
// surface. Without SSE2 GRAPH_PAIR drops its loop argument and this function goes unused.
[[maybe_unused]] void LoopCopyPixel(Surface& d, Surface& s, int, int) { std::memcpy(d.Bytes(), s.Bytes(), d.Size()); }

GRAPH_CALL(CopyPixel, g.CopyPixel(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(CopyPixel, true, LoopCopyPixel);
GRAPH_CALL(CopyColorOntoAlpha, g.CopyColor(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(CopyColorOntoAlpha, true, LoopCopyColor);
// Same call as the pair above, but onto a destination without alpha, where it is held against a
// copy of whole pixels, fourth byte included.
GRAPH_CALL(CopyColorOntoOpaque, g.CopyColor(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(CopyColorOntoOpaque, false, LoopCopyPixel);
GRAPH_CALL(CopyAlpha, g.CopyAlpha(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(CopyAlpha, true, LoopCopyAlpha);
GRAPH_CALL(FillPixel, g.FillPixel(d.Get(), 0, 0, w, h, 1, 2, 3, 4))
GRAPH_PAIR(FillPixel, true, LoopFillPixel);
GRAPH_CALL(FillColorOntoAlpha, g.FillColor(d.Get(), 0, 0, w, h, 3, 2, 1))
GRAPH_PAIR(FillColorOntoAlpha, true, LoopFillColor);
GRAPH_CALL(FillAlpha, g.FillAlpha(d.Get(), 0, 0, w, h, 127))
GRAPH_PAIR(FillAlpha, true, LoopFillAlpha);
GRAPH_CALL(AlphaBlendOntoAlpha, g.AlphaBlend(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(AlphaBlendOntoAlpha, true, LoopAlphaBlend);
// The same call again, yet a different formula: onto a destination without alpha the loop uses the
// halved alpha and clears the top byte.
GRAPH_CALL(AlphaBlendOntoOpaque, g.AlphaBlend(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(AlphaBlendOntoOpaque, false, LoopAlphaBlendOpaque);
GRAPH_CALL(BlendByRate, g.BlendByRate(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 100))
GRAPH_PAIR(BlendByRate, true, LoopBlendByRate);
GRAPH_CALL(AddSaturate, g.AddSaturate(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(AddSaturate, true, LoopAddSaturate);
GRAPH_CALL(Multiply, g.Multiply(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(Multiply, true, LoopMultiply);
GRAPH_CALL(PaintColorByAlpha, g.PaintColorByAlpha(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 10, 20, 30))
GRAPH_PAIR(PaintColorByAlpha, true, LoopPaintColorByAlpha);
GRAPH_CALL(BlendColorByRate, g.BlendColorByRate(d.Get(), 0, 0, w, h, 10, 20, 30, 100))
GRAPH_PAIR(BlendColorByRate, true, LoopBlendColorByRate);
GRAPH_CALL(CopyColorMirrorX, g.CopyColorMirrorX(d.Get(), 0, 0, s.Get(), 0, 0, w, h))
GRAPH_PAIR(CopyColorMirrorX, true, LoopCopyColorMirrorX);
// Here w x h is the output, so MPix/s counts written pixels, four times as many as are read; in
// the DoubleSource pairs it counts the source's.
GRAPH_CALL(StretchCopyPixelHalfSource,
           g.StretchCopyPixel(d.Get(), 0, 0, w, h, s.Get(), 0.f, 0.f, float(w / 2), float(h / 2)))
GRAPH_PAIR(StretchCopyPixelHalfSource, true, LoopStretchHalf);
GRAPH_CALL(StretchBilinearHalfSource,
           g.StretchBilinear(d.Get(), 0.f, 0.f, float(w), float(h), s.Get(), 0.5f, 0.5f, float(w / 2), float(h / 2)))
GRAPH_PAIR(StretchBilinearHalfSource, true, LoopBilinearHalf);
GRAPH_CALL(StretchCopyPixelDoubleSource,
           g.StretchCopyPixel(d.Get(), 0, 0, w / 2, h / 2, s.Get(), 0.f, 0.f, float(w), float(h)))
GRAPH_PAIR(StretchCopyPixelDoubleSource, true, LoopStretchDouble);
GRAPH_CALL(StretchBilinearDoubleSource,
           g.StretchBilinear(d.Get(), 0.f, 0.f, float(w / 2), float(h / 2), s.Get(), 0.f, 0.f, float(w), float(h)))
GRAPH_PAIR(StretchBilinearDoubleSource, true, LoopBilinearDouble);
// The timed operation is a whole loop of one-row fills, 384 calls at width 512, so the cost of a
// call weighs more here than in the single fills.
GRAPH_CALL(
    GradationRows, for (int y = 0; y < h; ++y) {
        const std::uint32_t c = RowColour(y);
        g.FillColor(d.Get(), 0, y, w, 1, int(c >> 16), int((c >> 8) & 255), int(c & 255));
    })
GRAPH_PAIR(GradationRows, true, LoopGradation);
// The last argument is the radius; the blur loops have it fixed as r = 4 and as the division by 9,
// so the three must change together.
GRAPH_CALL(BlurXRadius4, g.BlurX(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 4))
GRAPH_PAIR(BlurXRadius4, true, LoopBlurX);
GRAPH_CALL(BlurYRadius4, g.BlurY(d.Get(), 0, 0, s.Get(), 0, 0, w, h, 4))
GRAPH_PAIR(BlurYRadius4, true, LoopBlurY);

// Area averaging has no loop of its own here: it is not on the drawing paths.
void ReduceColorFromHalf(benchmark::State& state)
{
    // A lambda without captures converts to the plain function pointer Op, which is why the sizes
    // come in as parameters.
    Run(state, true, [](graph::CGraph& g, Surface& d, Surface& s, int w, int h) {
        g.ReduceColor(d.Get(), 0, 0, w / 2, h / 2, s.Get(), 0, 0, w, h);
    });
}
BENCHMARK(ReduceColorFromHalf)->Arg(512)->Arg(1024);

} // namespace
