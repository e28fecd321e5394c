#pragma once
// Row walking and packing shared by the pixel operations.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/interfaces/surface.h"

namespace graph {

inline bool Usable(ISurface* dst, ISurface* src, int w, int h) { return dst && src && w > 0 && h > 0; }

// Rates and colours index the byte tables; out-of-range values are held to them.
inline int ClampByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

inline std::uint32_t PackPixel(int b, int g, int r, int a)
{
    const std::uint8_t bytes[4] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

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
    const std::ptrdiff_t pitch = dst->GetPitch();
    for (int i = 0; i < h; ++i, d += pitch)
        f(d);
}

// Writes one whole pixel value over the rectangle.
inline void FillRows(ISurface* dst, int x, int y, int w, int h, std::uint32_t pixel)
{
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        for (; i + 4 <= w; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), four);
#endif
        for (; i < w; ++i)
            std::memcpy(d + 4 * i, &pixel, 4);
    });
}

#if defined(__SSE2__)
// d = d + (s - d) x (a / 2) / 128 on B, G, R, alpha byte 0, four pixels at a
// time; answers how many pixels it did (a multiple of 4).
inline int BlendHalfAlphaSSE2(std::uint8_t* d, const std::uint8_t* s, int w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
        // Each pixel's alpha / 2 in all four of its 16-bit lanes.
        __m128i a = _mm_srli_epi32(sv, 25);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i aLo = _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 1, 0, 0));
        const __m128i aHi = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 2));
        const __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
        const __m128i dLo = _mm_unpacklo_epi8(dv, zero), dHi = _mm_unpackhi_epi8(dv, zero);
        const __m128i rLo = _mm_add_epi16(dLo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sLo, dLo), aLo), 7));
        const __m128i rHi = _mm_add_epi16(dHi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sHi, dHi), aHi), 7));
        const __m128i packed = _mm_and_si128(_mm_packus_epi16(rLo, rHi), colourMask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), packed);
    }
    return x;
}
#endif

} // namespace graph
