#include "base/math/m_rand.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace math {

void CMRand::Seed(std::int32_t seed)
{
    // The first 17 words take the top bits of 544 steps of s = s * a + 1, one
    // bit a step from the lowest up. Steps 32 apart (the same bit of the next
    // word) follow s' = s * a^32 + c32, so the bits of a word are made side by
    // side from those of the word before.
    constexpr std::uint32_t kA = 1566083941u;
    std::uint32_t steps[17][32];
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    std::uint32_t jump = 1, carry = 0;
    for (int bit = 0; bit < 32; ++bit) {
        s = s * kA + 1u;
        steps[0][bit] = s;
        carry = carry * kA + 1u;
        jump *= kA;
    }
    for (int i = 1; i < 17; ++i)
        for (int bit = 0; bit < 32; ++bit)
            steps[i][bit] = steps[i - 1][bit] * jump + carry;
    for (int i = 0; i < 17; ++i) {
        std::uint32_t u = 0;
#if defined(__SSE2__)
        for (int bit = 0; bit < 32; bit += 4)
            u |= std::uint32_t(_mm_movemask_ps(
                     _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&steps[i][bit])))))
                << bit;
#else
        for (int bit = 0; bit < 32; ++bit)
            u |= (steps[i][bit] >> 31) << bit;
#endif
        table_[i] = u;
    }
    table_[16] = (table_[16] << 23) ^ (table_[0] >> 9) ^ table_[15];
#if defined(__SSE2__)
    // Four words at a time: the shifted words each takes lie in earlier
    // blocks, and the running xor goes through the block in two steps.
    static_assert((kTableSize - 17) % 4 == 0, "whole blocks of four");
    __m128i last = _mm_set1_epi32(int(table_[16]));
    for (int i = 17; i < kTableSize; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table_[i - 17]));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table_[i - 16]));
        __m128i w = _mm_xor_si128(_mm_slli_epi32(a, 23), _mm_srli_epi32(b, 9));
        w = _mm_xor_si128(w, _mm_slli_si128(w, 4));
        w = _mm_xor_si128(w, _mm_slli_si128(w, 8));
        last = _mm_xor_si128(w, last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&table_[i]), last);
        last = _mm_shuffle_epi32(last, 0xFF);
    }
#else
    for (int i = 17; i < kTableSize; ++i)
        table_[i] = (table_[i - 17] << 23) ^ (table_[i - 16] >> 9) ^ table_[i - 1];
#endif
    Regenerate();
    Regenerate();
    Regenerate();
    index_ = kTableSize - 1;
}

} // namespace math
