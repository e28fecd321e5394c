/*
 * Unpacks zlib streams in one pass, in a lenient and a strict form. InflateStream lets zlib read
 * the whole format and reports how much came out. InflateExactly accepts only a stream that yields
 * the declared size: it reads header and trailer itself, has zlib inflate the raw data between
 * them and compares the trailer with Adler32. Its vector overload bounds the size first, then
 * allocates and goes through either the given decompressor or the strict form.
 */
#include "base/zlib/inflate.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/interfaces/zlib.h"

namespace nutria {

bool InflateStream(const void* packed, std::size_t packedSize, void* destination, std::size_t size,
                   std::size_t& produced)
{
    produced = 0;
    // One pass takes 32-bit counts; no stream we read comes near 4 GiB.
    if (packedSize > UINT_MAX || size > UINT_MAX || (packedSize > 0 && !packed) || (size > 0 && !destination))
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    // zlib refuses null buffers even when nothing is due.
    unsigned char spare = 0;
    zs.next_in = packedSize > 0 ? static_cast<Bytef*>(const_cast<void*>(packed)) : &spare;
    zs.avail_in = static_cast<uInt>(packedSize);
    zs.next_out = size > 0 ? static_cast<Bytef*>(destination) : &spare;
    zs.avail_out = static_cast<uInt>(size);
    const int result = inflate(&zs, Z_FINISH);
    // Set before the result is judged, so a caller also learns how much a broken or cut stream
    // gave.
    produced = static_cast<std::size_t>(zs.total_out);
    const bool ended = inflateEnd(&zs) == Z_OK;
    return (result == Z_STREAM_END || result == Z_OK) && ended;
}

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* p, std::size_t n)
{
    constexpr std::uint32_t kBase = 65521;
    // Most bytes before the sums can overflow 32 bits.
    constexpr std::size_t kMostRun = 5552;
    std::uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        std::size_t run = n < kMostRun ? n : kMostRun;
        n -= run;
#if defined(__SSE2__)
        // Sixteen bytes a step: a gains their sum, b gains 16 a plus the
        // bytes weighted 16 down to 1.
        const __m128i zero = _mm_setzero_si128();
        const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
        const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
        __m128i sums = zero, weighted = zero, earlier = zero;
        const std::size_t steps = run / 16;
        for (std::size_t i = 0; i < steps; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Must come before sums takes in this block: earlier collects what the previous blocks
            // added to a, which b gains again for each of the 16 bytes here.
            earlier = _mm_add_epi32(earlier, sums);
            // The difference from zero is the byte itself, so this adds up eight bytes into each
            // 64-bit half.
            sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
        }
        auto total = [](__m128i x) {
            x = _mm_add_epi32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
            x = _mm_add_epi32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
            return std::uint64_t(std::uint32_t(_mm_cvtsi128_si32(x)));
        };
        // For 32 bytes of value 1 and adler 1, steps is 2, earlier 16 and weighted 272: b is 0 +
        // 32 + 256 + 272 = 560 and a is 33, as the byte loop would give.
        std::uint64_t wideB = b + std::uint64_t(a) * 16 * steps + 16 * total(earlier) + total(weighted);
        a = std::uint32_t((a + total(sums)) % kBase);
        b = std::uint32_t(wideB % kBase);
        run -= steps * 16;
#endif
        // After the SSE2 steps at most 15 bytes are left; without SSE2 this loop takes the whole
        // run.
        for (; run > 0; --run) {
            a += *p++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return b << 16 | a;
}

bool InflateExactly(const void* packed, std::size_t packedSize, void* destination, std::size_t size)
{
    // The stream's frame is read here and its check value computed over the
    // whole result at once, several times faster than inflate's own check;
    // what is accepted is the same.
    if (!IsPlausibleInflatedSize(size, packedSize, SIZE_MAX) || packedSize > UINT_MAX || size > UINT_MAX ||
        packedSize < 2 || !packed || (size > 0 && !destination))
        return false;
    const auto* in = static_cast<const unsigned char*>(packed);
    // Big-endian, as the check needs: 78 9C gives 30876, which is 31 * 996, with method 8, window
    // 7 and the dictionary bit clear.
    const unsigned header = unsigned(in[0]) << 8 | in[1];
    // Deflate, a window of at most 32 KiB, a valid header check, no preset dictionary.
    if ((in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 || header % 31 != 0 || (in[1] & 0x20) != 0)
        return false;
    z_stream zs{};
    // Negative window bits mean raw deflate data, so zlib stops behind the last block and next_in
    // is left at the trailer.
    if (inflateInit2(&zs, -15) != Z_OK)
        return false;
    unsigned char spare = 0;
    zs.next_in = const_cast<Bytef*>(in + 2);
    zs.avail_in = static_cast<uInt>(packedSize - 2);
    zs.next_out = size > 0 ? static_cast<Bytef*>(destination) : &spare;
    zs.avail_out = static_cast<uInt>(size);
    const int result = inflate(&zs, Z_FINISH);
    const std::size_t produced = static_cast<std::size_t>(zs.total_out);
    const std::size_t left = zs.avail_in;
    const unsigned char* trailer = zs.next_in;
    const bool ended = inflateEnd(&zs) == Z_OK;
    // The stream must end, fill the size exactly and leave four bytes for the check value; bytes
    // after those four are ignored.
    if (result != Z_STREAM_END || !ended || produced != size || left < 4)
        return false;
    const std::uint32_t expected =
        std::uint32_t(trailer[0]) << 24 | std::uint32_t(trailer[1]) << 16 | std::uint32_t(trailer[2]) << 8 | trailer[3];
    // The sum starts at 1, so an empty result needs the trailer 00 00 00 01.
    return Adler32(1, static_cast<const unsigned char*>(destination), size) == expected;
}

bool InflateExactly(const void* packed, std::size_t packedSize, std::size_t size, std::size_t limit,
                    std::vector<unsigned char>& out, IDecompressor* decompressor)
{
    // Ten packed bytes may claim up to 10320 bytes; 10321 counts as 11 units of 1032 and is
    // refused.
    if (!IsPlausibleInflatedSize(size, packedSize, limit))
        return false;
    std::vector<unsigned char> result(size);
    if (decompressor) {
        // The decompressor interface counts in int, so larger sizes are refused before the casts.
        if (size > INT_MAX || packedSize > INT_MAX)
            return false;
        int produced = 0;
        unsigned char spare = 0;
        if (!decompressor->DecompressWithSize(size > 0 ? result.data() : &spare, static_cast<int>(size), packed,
                                              static_cast<int>(packedSize), produced) ||
            static_cast<std::size_t>(produced) != size)
            return false;
    } else if (!InflateExactly(packed, packedSize, result.data(), size)) {
        return false;
    }
    out.swap(result);
    return true;
}

} // namespace nutria
