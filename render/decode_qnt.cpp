#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/fileimage/file_image_analyser.h"
#include "base/zlib/inflate.h"
#include "render/picture_decoders.h"
#include "render/qnt_format.h"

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
void GatherRow(const Byte* planes, std::size_t plane, const Byte* alpha, int w, int y, int width, std::uint32_t* out)
{
    const Byte* sb = planes ? planes + std::size_t(y >> 1) * std::size_t(w) * 2 + std::size_t(y & 1) : nullptr;
    const Byte* sa = alpha ? alpha + std::size_t(y) * std::size_t(w) : nullptr;
    int x = 0;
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
    if (!sa && y == 0)
        out[0] |= 0xFF000000u;
}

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

// The planes straight into the surface: the padding column and row are never
// a neighbour of a shown pixel, so they are not restored.
bool Restore(const Byte* planes, const Byte* alpha, int w, int h, ISurface& surface)
{
    const int width = surface.GetWidth(), height = surface.GetHeight();
    std::unique_ptr<std::uint32_t[]> stored(new (std::nothrow) std::uint32_t[std::size_t(width)]);
    if (!stored)
        return false;
    const std::size_t plane = std::size_t(w) * std::size_t(h);
    for (int y = 0; y < height; ++y) {
        GatherRow(planes, plane, alpha, w, y, width, stored.get());
        RestoreRow(stored.get(), y == 0 ? nullptr : surface.GetPixelAddress(0, y - 1), surface.GetPixelAddress(0, y),
                   width);
    }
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
    if (hasColour || !hasAlpha) {
        if (h.depth != qnt::kBitsPerPixel)
            return false;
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
