/*
 * Holds the one random generator in a component slot and publishes it together with the Math
 * script library; seeding an empty slot does nothing.
 */
#include "services/libraries/m_rand.h"

#include "base/thread/timer.h"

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
