#include "services/libraries/m_rand.h"

#include "base/thread/timer.h"

namespace math {

void CMRand::Seed(std::int32_t seed)
{
    // The first 17 words take the top bits of 544 steps of s = s * a + 1, one
    // bit a step from the lowest up. Eight steps apart the states follow
    // s' = s * a^8 + c8, so eight chains of them run side by side.
    constexpr std::uint32_t kA = 1566083941u;
    constexpr int kSteps = 17 * 32, kChains = 8;
    std::uint32_t states[kSteps];
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    std::uint32_t jump = 1, carry = 0;
    for (int i = 0; i < kChains; ++i) {
        s = s * kA + 1u;
        states[i] = s;
        carry = carry * kA + 1u;
        jump *= kA;
    }
    for (int i = kChains; i < kSteps; ++i)
        states[i] = states[i - kChains] * jump + carry;
    for (int i = 0; i < 17; ++i) {
        std::uint32_t u = 0;
        for (int bit = 0; bit < 32; ++bit)
            u |= (states[32 * i + bit] >> 31) << bit;
        table_[i] = u;
    }
    table_[16] = (table_[16] << 23) ^ (table_[0] >> 9) ^ table_[15];
    for (int i = 17; i < kTableSize; ++i)
        table_[i] = (table_[i - 17] << 23) ^ (table_[i - 16] >> 9) ^ table_[i - 1];
    Regenerate();
    Regenerate();
    Regenerate();
    index_ = kTableSize - 1;
}


} // namespace math

namespace {
CComponentSlot<math::CMRand, SlotRelease::Delete> g_slot("Math");
}

const ComponentDescriptor kMathComponent{"Math", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, &kMathLibrary};

math::CMRand* GetMathComponent() { return g_slot.Get(); }

void SeedMathRandom()
{
    if (math::CMRand* random = g_slot.Get())
        random->Seed(static_cast<std::int32_t>(GetTickCountMonotonic()));
}
