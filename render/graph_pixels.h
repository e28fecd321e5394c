#pragma once
// Row walking and the per-pixel formulas of the pixel operations. Each formula
// is one struct: One() works on a single pixel's bytes (the portable path and
// the row tails), Four() on four pixels in an SSE2 register; both give the
// same bytes. Pixels are B, G, R, A.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/interfaces/surface.h"

namespace graph {

inline bool Usable(ISurface* dst, ISurface* src, int w, int h) { return dst && src && w > 0 && h > 0; }

// Rates and colours are held to a byte.
inline int ClampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

inline std::uint32_t PackPixel(int b, int g, int r, int a)
{
    const std::uint8_t bytes[4] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

// ⌊x / 255⌋, the product table's rounding: t[a][b] = Div255(a x b).
inline int Div255(int x) { return x / 255; }

// Calls f(dstRow, srcRow) for the h rows of the two rectangles.
template <class F>
void ForEachRow(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int h, F&& f)
{
    std::uint8_t* d = dst->GetPixelAddress(dx, dy);
    const std::uint8_t* s = src->GetPixelAddress(sx, sy);
    const std::ptrdiff_t dPitch = dst->GetPitch();
    const std::ptrdiff_t sPitch = src->GetPitch();
    for (int i = 0; i < h; ++i, d += dPitch, s += sPitch)
        f(d, s);
}

// Calls f(dstRow) for the h rows of one rectangle.
template <class F>
void ForEachRow(ISurface* dst, int x, int y, int h, F&& f)
{
    std::uint8_t* d = dst->GetPixelAddress(x, y);
    // One row (a gradation's fill) needs no pitch: a virtual call saved per row.
    if (h == 1) {
        f(d);
        return;
    }
    const std::ptrdiff_t pitch = dst->GetPitch();
    for (int i = 0; i < h; ++i, d += pitch)
        f(d);
}

#if defined(__SSE2__)
inline __m128i Load4(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The colour bytes of colour with the alpha bytes of alpha.
inline __m128i MergeAlpha(__m128i colour, __m128i alpha)
{
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    return _mm_or_si128(_mm_and_si128(colour, colourMask), _mm_andnot_si128(colourMask, alpha));
}

// The low or high two pixels widened to 16-bit lanes.
inline __m128i Low(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i High(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// Div255 in each 16-bit lane, exact for 0..65535: ⌊x x 0x8081 / 2^23⌋.
inline __m128i Div255x8(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7); }

// Each pixel's alpha in the four lanes of that pixel (of a widened half).
inline __m128i SpreadAlpha(__m128i half) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(half, 0xFF), 0xFF); }

// Four pixels from the widened halves f(low half), f(high half).
template <class F>
__m128i ByHalves(__m128i d, __m128i s, F&& f)
{
    return _mm_packus_epi16(f(Low(d), Low(s)), f(High(d), High(s)));
}
#endif

// --- Formulas of two surfaces: d is the destination pixel, s the source's. ---

// B, G, R copied; A kept.
struct CopyColourPixel {
    void One(std::uint8_t* d, const std::uint8_t* s) const { std::memcpy(d, s, 3); }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const { return MergeAlpha(s, d); }
#endif
};

// A copied; B, G, R kept.
struct CopyAlphaPixel {
    void One(std::uint8_t* d, const std::uint8_t* s) const { d[3] = s[3]; }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const { return MergeAlpha(d, s); }
#endif
};

// d = t[rate][s] + t[255 - rate][d] on B, G, R.
struct BlendByRatePixel {
    int rate;
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(Div255(rate * s[c]) + Div255((255 - rate) * d[c]));
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const
    {
        const __m128i take = _mm_set1_epi16(short(rate)), keep = _mm_set1_epi16(short(255 - rate));
        return MergeAlpha(ByHalves(d, s,
                                   [&](__m128i dh, __m128i sh) {
                                       return _mm_add_epi16(Div255x8(_mm_mullo_epi16(sh, take)),
                                                            Div255x8(_mm_mullo_epi16(dh, keep)));
                                   }),
                          d);
    }
#endif
};

// d = min(d + s, 255) on B, G, R.
struct AddSaturatePixel {
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(d[c] + s[c] > 255 ? 255 : d[c] + s[c]);
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const { return _mm_adds_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF))); }
#endif
};

// d = d + ⌊(s - d) x a / 256⌋ on B, G, R with a the source alpha; A kept. The
// vector form is (d x (256 - a) + s x a) >> 8: the same value, never negative.
struct AlphaBlendPixel {
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        const int a = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(d[c] + (((s[c] - d[c]) * a) >> 8));
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const
    {
        return MergeAlpha(ByHalves(d, s,
                                   [](__m128i dh, __m128i sh) {
                                       const __m128i a = SpreadAlpha(sh);
                                       const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), a);
                                       return _mm_srli_epi16(
                                           _mm_add_epi16(_mm_mullo_epi16(dh, rest), _mm_mullo_epi16(sh, a)), 8);
                                   }),
                          d);
    }
#endif
};

// The blend onto a surface without alpha: d = d + ⌊(s - d) x ⌊a / 2⌋ / 128⌋ on
// B, G, R. The alpha byte gets 0 on the SSE2 path and is blended like a colour
// on the MMX path.
struct HalfAlphaBlendPixel {
    bool blendAlpha;
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        const int a = s[3] >> 1;
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(d[c] + (((s[c] - d[c]) * a) >> 7));
        d[3] = blendAlpha ? std::uint8_t(d[3] + (((s[3] - d[3]) * a) >> 7)) : 0;
    }
#if defined(__SSE2__)
    // Only on the SSE2 path: alpha 0.
    __m128i Four(__m128i d, __m128i s) const
    {
        const __m128i blended = ByHalves(d, s, [](__m128i dh, __m128i sh) {
            const __m128i a = _mm_srli_epi16(SpreadAlpha(sh), 1);
            return _mm_add_epi16(dh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sh, dh), a), 7));
        });
        return _mm_and_si128(blended, _mm_set1_epi32(0x00FFFFFF));
    }
#endif
};

// The source alpha a as coverage of a colour: d = t[255 - a][d] + t[c][a] on
// B, G, R (a = 0 leaves d, a = 255 gives c); A kept.
struct PaintByAlphaPixel {
    std::uint8_t colour[3]; // B, G, R
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        const int a = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(Div255((255 - a) * d[c]) + Div255(colour[c] * a));
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const
    {
        const __m128i c = _mm_setr_epi16(colour[0], colour[1], colour[2], 0, colour[0], colour[1], colour[2], 0);
        return MergeAlpha(ByHalves(d, s,
                                   [&](__m128i dh, __m128i sh) {
                                       const __m128i a = SpreadAlpha(sh);
                                       const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
                                       return _mm_add_epi16(Div255x8(_mm_mullo_epi16(dh, rest)),
                                                            Div255x8(_mm_mullo_epi16(c, a)));
                                   }),
                          d);
    }
#endif
};

// d = t[d][s] on B, G, R.
struct MultiplyPixel {
    void One(std::uint8_t* d, const std::uint8_t* s) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(Div255(d[c] * s[c]));
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const
    {
        return MergeAlpha(ByHalves(d, s, [](__m128i dh, __m128i sh) { return Div255x8(_mm_mullo_epi16(dh, sh)); }), d);
    }
#endif
};

// --- Formulas of one surface. ---

// B, G, R set; A kept.
struct FillColourPixel {
    std::uint32_t colour; // B, G, R in the first three bytes
    void One(std::uint8_t* d) const { std::memcpy(d, &colour, 3); }
#if defined(__SSE2__)
    __m128i Four(__m128i d) const { return MergeAlpha(_mm_set1_epi32(int(colour)), d); }
#endif
};

// A set; B, G, R kept.
struct FillAlphaPixel {
    std::uint8_t alpha;
    void One(std::uint8_t* d) const { d[3] = alpha; }
#if defined(__SSE2__)
    __m128i Four(__m128i d) const { return MergeAlpha(d, _mm_set1_epi32(int(std::uint32_t(alpha) << 24))); }
#endif
};

// d = t[rate][c] + t[255 - rate][d] on B, G, R.
struct BlendColourPixel {
    BlendColourPixel(int rate, const std::uint8_t colour[3]) : keep(255 - rate)
    {
        for (int c = 0; c < 3; ++c)
            part[c] = std::uint8_t(Div255(rate * colour[c]));
    }
    int keep;
    std::uint8_t part[3]; // t[rate][c] for B, G, R

    void One(std::uint8_t* d) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(part[c] + Div255(keep * d[c]));
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d) const
    {
        const __m128i parts = _mm_setr_epi16(part[0], part[1], part[2], 0, part[0], part[1], part[2], 0);
        const __m128i keeps = _mm_set1_epi16(short(keep));
        auto half = [&](__m128i dh) { return _mm_add_epi16(parts, Div255x8(_mm_mullo_epi16(dh, keeps))); };
        return MergeAlpha(_mm_packus_epi16(half(Low(d)), half(High(d))), d);
    }
#endif
};

// --- Row drivers: four pixels at a time where vectors are on, then one by one. ---

// One row of w pixels: d[j] meets s[j].
// The drivers work on a local copy of the formula: the stores through byte
// pointers could otherwise alias it, and its constants would be rebuilt per pixel.
template <class Pixel>
void CombineRow(std::uint8_t* d, const std::uint8_t* s, int w, bool vectors, const Pixel& formula)
{
    const Pixel pixel = formula;
    int x = 0;
#if defined(__SSE2__)
    if (vectors)
        for (const int whole = w & ~3; x < whole; x += 4)
            Store4(d + 4 * x, pixel.Four(Load4(d + 4 * x), Load4(s + 4 * x)));
#else
    (void)vectors;
#endif
    for (; x < w; ++x)
        pixel.One(d + 4 * x, s + 4 * x);
}

template <class Pixel>
void CombineRows(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, bool vectors,
                 const Pixel& pixel)
{
    ForEachRow(dst, dx, dy, src, sx, sy, h,
               [&](std::uint8_t* d, const std::uint8_t* s) { CombineRow(d, s, w, vectors, pixel); });
}

template <class Pixel>
void UpdateRows(ISurface* dst, int x, int y, int w, int h, bool vectors, const Pixel& formula)
{
    const Pixel pixel = formula;
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        int i = 0;
#if defined(__SSE2__)
        if (vectors)
            for (const int whole = w & ~3; i < whole; i += 4)
                Store4(d + 4 * i, pixel.Four(Load4(d + 4 * i)));
#else
        (void)vectors;
#endif
        for (; i < w; ++i)
            pixel.One(d + 4 * i);
    });
}

// Row d takes row s's pixels in reverse order: d[j] meets s[w - 1 - j].
template <class Pixel>
void CombineRowMirrored(std::uint8_t* d, const std::uint8_t* s, int w, bool vectors, const Pixel& formula)
{
    const Pixel pixel = formula;
    int x = 0;
#if defined(__SSE2__)
    if (vectors)
        for (const int whole = w & ~3; x < whole; x += 4) {
            const __m128i reversed = _mm_shuffle_epi32(Load4(s + 4 * (w - 4 - x)), _MM_SHUFFLE(0, 1, 2, 3));
            Store4(d + 4 * x, pixel.Four(Load4(d + 4 * x), reversed));
        }
#else
    (void)vectors;
#endif
    for (; x < w; ++x)
        pixel.One(d + 4 * x, s + 4 * (w - 1 - x));
}

// Writes one whole pixel value over the rectangle.
inline void FillRows(ISurface* dst, int x, int y, int w, int h, std::uint32_t pixel)
{
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        for (const int whole = w & ~3; i < whole; i += 4)
            Store4(d + 4 * i, four);
#endif
        for (; i < w; ++i)
            std::memcpy(d + 4 * i, &pixel, 4);
    });
}

} // namespace graph
