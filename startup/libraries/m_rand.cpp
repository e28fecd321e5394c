#include "startup/libraries/m_rand.h"
#include "base/component/component_slot.h"
#include <chrono>

namespace {
CComponentSlot<math::CMRand, SlotRelease::Delete> g_slot("Math");
}

bool CreateMathComponent()
{
    g_slot.Replace(new math::CMRand);
    return true;
}

void ReleaseMathComponent() { g_slot.Reset(); }

math::CMRand* GetMathComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallMathFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

void SeedMathRandom()
{
    math::CMRand* random = g_slot.Get();
    if (!random)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The clock's low 32 bits, as the tick count wraps.
    random->Seed(static_cast<std::int32_t>(static_cast<std::uint32_t>(ms.count())));
}
