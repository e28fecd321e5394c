#pragma once
#include <array>
#include <cstdint>
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace math {

// Table generator of 521 words: the Math library's random numbers, also used
// on its own by other subsystems, each with instances of their own.
class CMRand {
public:
    CMRand() { Seed(0); }
    virtual ~CMRand() = default;

    void Seed(std::int32_t seed);
    // Produces the next 521 words.
    void Regenerate();
    std::uint32_t NextUInt();
    // The next word over 4294967295: 0 to 1 inclusive.
    double NextDouble() { return NextUInt() / 4294967295.0; }

private:
    static constexpr int kTableSize = 521;
    std::int32_t index_ = 0;
    std::array<std::uint32_t, kTableSize> table_{};
};

} // namespace math

// The Math component as the main system lists it (its creator makes a new
// generator seeded with 0), with its script library "Math".
extern const ComponentDescriptor kMathComponent;
extern const ScriptLibrary kMathLibrary;
// The slot's object without a reference added, or null.
math::CMRand* GetMathComponent();
// Seeds the Math library's generator from the millisecond clock, when it exists.
void SeedMathRandom();
