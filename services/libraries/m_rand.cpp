#include "services/libraries/m_rand.h"

#include "base/thread/timer.h"

namespace math {

void CMRand::Seed(std::int32_t seed)
{
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    for (int i = 0; i < 17; ++i) {
        std::uint32_t u = 0;
        for (int bit = 0; bit < 32; ++bit) {
            s = s * 1566083941u + 1u;
            u = (u >> 1) | (s & 0x80000000u);
        }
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
