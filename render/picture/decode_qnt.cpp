#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/fileimage/file_image_analyser.h"
#include "base/zlib/inflate.h"
#include "render/picture/picture_decoders.h"
#include "render/picture/qnt_format.h"
#include "render/surface_factory.h"

namespace decodecg {
namespace {

struct Header {
    std::int32_t version = 0;
    std::int32_t headerSize = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t colourSize = 0;
    std::int32_t alphaSize = 0;
};

bool ReadHeader(const unsigned char* data, std::size_t size, Header& h)
{
    fileimage::CFileImageAnalyser in(data, size);
    std::int32_t magic = 0, reserved = 0;
    if (!in.ReadInt(magic) || !in.ReadInt(h.version))
        return false;
    if (h.version == 0)
        h.headerSize = qnt::kVersion0HeaderSize;
    else if (h.version != 1 && h.version != 2)
        return false;
    else if (!in.ReadInt(h.headerSize))
        return false;
    return in.ReadInt(h.offsetX) && in.ReadInt(h.offsetY) && in.ReadInt(h.width) && in.ReadInt(h.height) &&
        in.ReadInt(h.depth) && in.ReadInt(reserved) && in.ReadInt(h.colourSize) && in.ReadInt(h.alphaSize) &&
        h.headerSize >= std::int32_t(in.GetPosition());
}

using Byte = unsigned char;

// The stored (filtered) values of one row as pixels b, g, r, a. Colour planes
// list each row pair's values in 2 x 2 blocks (this row's at y & 1, two
// values per column); the alpha plane is row by row. A missing plane reads
// as 0; a missing alpha plane gives alpha 255 once the filter is undone.
// Starts at column from (the columns before it are left alone).
void GatherRow(const Byte* planes, std::size_t plane, const Byte* alpha, int w, int y, int width, std::uint32_t* out,
               int from = 0)
{
    const Byte* sb = planes ? planes + std::size_t(y >> 1) * std::size_t(w) * 2 + std::size_t(y & 1) : nullptr;
    const Byte* sa = alpha ? alpha + std::size_t(y) * std::size_t(w) : nullptr;
    int x = from;
#if defined(__SSE2__)
    if (sb) {
        const __m128i even = _mm_set1_epi16(0x00FF);
        // Odd rows start one byte in: the last 16-byte load must still end inside the row pair.
        for (; x + 8 <= width && 2 * x + 16 + (y & 1) <= 2 * w; x += 8) {
            const std::size_t i = std::size_t(x) * 2;
            const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sb + i)), even);
            const __m128i g = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sb + plane + i)), even);
            const __m128i r =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sb + 2 * plane + i)), even);
            const __m128i a = sa ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sa + x)) : _mm_setzero_si128();
            const __m128i bg = _mm_packus_epi16(b, g); // b0..b7 g0..g7
            const __m128i rr = _mm_packus_epi16(r, r);
            const __m128i bgPairs = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
            const __m128i raPairs = _mm_unpacklo_epi8(rr, a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(bgPairs, raPairs));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(bgPairs, raPairs));
        }
    }
#endif
    for (; x < width; ++x) {
        const std::size_t i = std::size_t(x) * 2;
        const std::uint32_t colour =
            sb ? std::uint32_t(sb[i]) | std::uint32_t(sb[plane + i]) << 8 | std::uint32_t(sb[2 * plane + i]) << 16 : 0;
        out[x] = colour | std::uint32_t(sa ? sa[x] : 0) << 24;
    }
    if (!sa && y == 0 && from == 0)
        out[0] |= 0xFF000000u;
}

#if defined(__SSE2__)
// Sixteen stored pixels from sixteen values of each channel.
void Interleave(__m128i b, __m128i g, __m128i r, __m128i a, std::uint32_t* out)
{
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(bgHigh, raHigh));
}

// Rows y and y + 1 (y even, above 0) as GatherRow gives them: the two rows
// share their colour bytes, so each byte is loaded once.
void GatherPair(const Byte* planes, std::size_t plane, const Byte* alpha, int w, int y, int width, std::uint32_t* even,
                std::uint32_t* odd)
{
    int x = 0;
    if (planes) {
        const Byte* sb = planes + std::size_t(y >> 1) * std::size_t(w) * 2;
        const Byte* sa = alpha ? alpha + std::size_t(y) * std::size_t(w) : nullptr;
        const __m128i low = _mm_set1_epi16(0x00FF);
        auto channel = [&](const Byte* p, __m128i& e, __m128i& o) {
            const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            e = _mm_packus_epi16(_mm_and_si128(c0, low), _mm_and_si128(c1, low));
            o = _mm_packus_epi16(_mm_srli_epi16(c0, 8), _mm_srli_epi16(c1, 8));
        };
        for (; x + 16 <= width; x += 16) {
            const std::size_t i = std::size_t(x) * 2;
            __m128i b0, b1, g0, g1, r0, r1;
            channel(sb + i, b0, b1);
            channel(sb + plane + i, g0, g1);
            channel(sb + 2 * plane + i, r0, r1);
            const __m128i a0 = sa ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sa + x)) : _mm_setzero_si128();
            const __m128i a1 = sa ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(sa + w + x)) : _mm_setzero_si128();
            Interleave(b0, g0, r0, a0, even + x);
            Interleave(b1, g1, r1, a1, odd + x);
        }
    }
    GatherRow(planes, plane, alpha, w, y, width, even, x);
    GatherRow(planes, plane, alpha, w, y + 1, width, odd, x);
}
#endif

// Undoes the prediction of all four channels of one row at once. Row 0
// predicts from the left, later rows from above (column 0) or the floor of
// the average of above and left; restored = prediction - stored, per byte.
// The chain runs on complements: with L = ~left and A = ~above,
// ~restored = pavgb(A, L) + stored, since pavgb(~a, ~b) = ~floor((a + b) / 2).
void RestoreRow(const std::uint32_t* stored, const Byte* above, Byte* out, int width)
{
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi32(-1);
    auto load = [](const void* p) {
        std::int32_t v = 0;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
    auto put = [&](int x, __m128i complement) {
        const std::int32_t v = _mm_cvtsi128_si32(_mm_xor_si128(complement, ones));
        std::memcpy(out + 4 * x, &v, 4);
    };
    if (!above) {
        __m128i left = _mm_xor_si128(load(stored), ones);
        put(0, left);
        for (int x = 1; x < width; ++x) {
            left = _mm_add_epi8(left, load(stored + x));
            put(x, left);
        }
        return;
    }
    __m128i left = _mm_add_epi8(_mm_xor_si128(load(above), ones), load(stored));
    put(0, left);
    for (int x = 1; x < width; ++x) {
        left = _mm_add_epi8(_mm_avg_epu8(_mm_xor_si128(load(above + 4 * x), ones), left), load(stored + x));
        put(x, left);
    }
#else
    Byte p[4];
    for (int x = 0; x < width; ++x) {
        const Byte* s = reinterpret_cast<const Byte*>(stored + x);
        for (int c = 0; c < 4; ++c) {
            Byte predicted = 0;
            if (!above)
                predicted = x == 0 ? 0 : p[c];
            else if (x == 0)
                predicted = above[c];
            else
                predicted = Byte((unsigned(above[4 * x + c]) + p[c]) >> 1);
            p[c] = (!above && x == 0) ? s[c] : Byte(predicted - s[c]);
            out[4 * x + c] = p[c];
        }
    }
#endif
}

#if defined(__SSE2__)
// One pixel of a row below the first, from the surface's row above and the
// pixel on its left: the two ends of the wavefront below.
void RestorePixel(const std::uint32_t* stored, const Byte* above, Byte* out, int x)
{
    const Byte* s = reinterpret_cast<const Byte*>(stored + x);
    for (int c = 0; c < 4; ++c) {
        const unsigned predicted = x == 0 ? above[c] : (unsigned(above[4 * x + c]) + out[4 * x - 4 + c]) >> 1;
        out[4 * x + c] = Byte(predicted - s[c]);
    }
}

void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), cd0 = _mm_unpacklo_epi32(c, d);
    const __m128i ab1 = _mm_unpackhi_epi32(a, b), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
}

// Rows y to y + 4G - 1 (y >= 1, width >= 4G + 4) at once. Each row's chain
// of predictions runs serially from the left, so one row alone waits on it at
// every pixel; here lane k of G registers carries row y + k, one pixel behind
// the row above it, and each step takes lane k's "above" from lane k - 1 of
// the step before. Lane k restores x = t - k at step t; the triangles at both
// ends, where a lane is outside the row or on column 0, are restored one
// pixel at a time. stored holds the rows' stored values, width apart. Same
// complement chain as RestoreRow.
template <int G>
void RestoreRows(const std::uint32_t* stored, ISurface& surface, int y, int width)
{
    constexpr int kRows = 4 * G;
    Byte* rows[kRows + 1];
    for (int k = 0; k <= kRows; ++k)
        rows[k] = surface.GetPixelAddress(0, y - 1 + k);
    const std::uint32_t* s[kRows];
    for (int k = 0; k < kRows; ++k)
        s[k] = stored + std::size_t(k) * std::size_t(width);
    for (int k = 0; k < kRows; ++k)
        for (int x = 0; x < kRows - k; ++x)
            RestorePixel(s[k], rows[k], rows[k + 1], x);

    auto load = [](const Byte* p) {
        std::int32_t v = 0;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i laneZeroOnes = _mm_cvtsi32_si128(-1);
    __m128i prev[G];
    for (int g = 0; g < G; ++g) {
        const int k = 4 * g;
        prev[g] = _mm_unpacklo_epi64(
            _mm_unpacklo_epi32(load(rows[k + 1] + 4 * (kRows - 1 - k)), load(rows[k + 2] + 4 * (kRows - 2 - k))),
            _mm_unpacklo_epi32(load(rows[k + 3] + 4 * (kRows - 3 - k)), load(rows[k + 4] + 4 * (kRows - 4 - k))));
        prev[g] = _mm_xor_si128(prev[g], ones);
    }
    const int end = kRows + (width - kRows) / 4 * 4;
    for (int t = kRows; t < end; t += 4) {
        __m128i v[G][4];
        for (int g = 0; g < G; ++g) {
            for (int i = 0; i < 4; ++i) {
                const int k = 4 * g + i;
                v[g][i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[k] + t - k));
            }
            Transpose(v[g][0], v[g][1], v[g][2], v[g][3]);
        }
        for (int j = 0; j < 4; ++j) {
            __m128i above[G];
            above[0] = _mm_xor_si128(load(rows[0] + 4 * (t + j)), laneZeroOnes);
            for (int g = 1; g < G; ++g)
                above[g] = _mm_srli_si128(prev[g - 1], 12);
            for (int g = 0; g < G; ++g) {
                prev[g] =
                    _mm_add_epi8(_mm_avg_epu8(_mm_or_si128(_mm_slli_si128(prev[g], 4), above[g]), prev[g]), v[g][j]);
                v[g][j] = prev[g];
            }
        }
        for (int g = 0; g < G; ++g) {
            Transpose(v[g][0], v[g][1], v[g][2], v[g][3]);
            for (int i = 0; i < 4; ++i) {
                const int k = 4 * g + i;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[k + 1] + 4 * (t - k)), _mm_xor_si128(v[g][i], ones));
            }
        }
    }
    for (int k = 0; k < kRows; ++k)
        for (int x = end - k; x < width; ++x)
            RestorePixel(s[k], rows[k], rows[k + 1], x);
}
#endif

// The planes straight into the surface: the padding column and row are never
// a neighbour of a shown pixel, so they are not restored.
bool Restore(const Byte* planes, const Byte* alpha, int w, int h, ISurface& surface)
{
    const int width = surface.GetWidth(), height = surface.GetHeight();
    constexpr int kMostRows = 8;
    std::unique_ptr<std::uint32_t[]> stored(new (std::nothrow) std::uint32_t[std::size_t(width) * kMostRows]);
    if (!stored)
        return false;
    const std::size_t plane = std::size_t(w) * std::size_t(h);
    int y = 0;
    auto oneRow = [&] {
        GatherRow(planes, plane, alpha, w, y, width, stored.get());
        RestoreRow(stored.get(), y == 0 ? nullptr : surface.GetPixelAddress(0, y - 1), surface.GetPixelAddress(0, y),
                   width);
        ++y;
    };
    oneRow();
#if defined(__SSE2__)
    // Groups start on an even row, so that they gather whole row pairs.
    if (height > 1)
        oneRow();
    auto gather = [&](int rowCount) {
        for (int k = 0; k < rowCount; k += 2)
            GatherPair(planes, plane, alpha, w, y + k, width, stored.get() + std::size_t(k) * std::size_t(width),
                       stored.get() + std::size_t(k + 1) * std::size_t(width));
    };
    if (width >= 12)
        for (; y + 8 <= height; y += 8) {
            gather(8);
            RestoreRows<2>(stored.get(), surface, y, width);
        }
    if (width >= 8)
        for (; y + 4 <= height; y += 4) {
            gather(4);
            RestoreRows<1>(stored.get(), surface, y, width);
        }
#endif
    while (y < height)
        oneRow();
    return true;
}

std::unique_ptr<Byte[]> Allocate(std::size_t n) { return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[n]); }

} // namespace

bool CDecodeQNT::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory)
{
    Header h;
    if (!factory || !data || size < 4 || data[0] != 'Q' || data[1] != 'N' || data[2] != 'T' ||
        !ReadHeader(data, size, h))
        return false;
    const bool hasColour = h.colourSize > 0, hasAlpha = h.alphaSize > 0;
    // Both streams lie inside the file, the alpha one straight after the colour one.
    const std::uint64_t colourStart = std::uint64_t(h.headerSize);
    const std::uint64_t colourSize = hasColour ? std::uint64_t(h.colourSize) : 0;
    const std::uint64_t alphaStart = colourStart + colourSize;
    const std::uint64_t alphaSize = hasAlpha ? std::uint64_t(h.alphaSize) : 0;
    if (alphaStart + alphaSize > size)
        return false;
    if (!PictureSizeAllowed(h.width, h.height))
        return false;
    const int w = qnt::RoundUpEven(h.width), hh = qnt::RoundUpEven(h.height);
    const std::size_t planeSize = std::size_t(w) * std::size_t(hh);
    if ((hasColour && !nutria::IsPlausibleInflatedSize(planeSize * 3, colourSize, UINT64_MAX)) ||
        (hasAlpha && !nutria::IsPlausibleInflatedSize(planeSize, alphaSize, UINT64_MAX)))
        return false;

    ISurface* surface = nullptr;
    if ((hasColour || !hasAlpha) && h.depth != qnt::kBitsPerPixel)
        return false;
    if (factory == GetSurfaceFactoryComponent()) {
        // Restore writes every byte of every pixel: the factory's own surface need not be zeroed first.
        surface = surfacefactory::CSurface::CreateForOverwrite(h.width, h.height, hasColour || !hasAlpha, hasAlpha);
    } else if (hasColour || !hasAlpha) {
        surface = hasAlpha ? factory->CreateSurfaceWithAlpha(h.width, h.height, 32)
                           : factory->CreateSurface(h.width, h.height, 32);
    } else {
        surface = factory->CreateAlphaSurface(h.width, h.height);
    }
    if (!surface)
        return false;
    picture.SetSurface(surface);

    std::unique_ptr<Byte[]> planes, plane;
    if (hasColour) {
        planes = Allocate(planeSize * 3);
        if (!planes || !nutria::InflateExactly(data + colourStart, colourSize, planes.get(), planeSize * 3))
            return false;
    }
    if (hasAlpha) {
        plane = Allocate(planeSize);
        if (!plane || !nutria::InflateExactly(data + alphaStart, alphaSize, plane.get(), planeSize))
            return false;
    }
    // Neither stream gives a blank picture, opaque like every surface without alpha.
    if (!Restore(planes.get(), plane.get(), w, hh, *surface))
        return false;
    picture.SetOffset(h.offsetX, h.offsetY);
    return true;
}

} // namespace decodecg
