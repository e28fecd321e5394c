#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace math {

// The Math library's random generator, also used on its own by other subsystems.
class CMRand {
public:
    // Placeholder until the table generator is built: keeps the seed only.
    void Seed(std::int32_t seed) { seed_ = seed; }
    std::int32_t LastSeed() const { return seed_; }

private:
    std::int32_t seed_ = 0;
};

} // namespace math

// Replaces the Math slot's object with a new one; always true.
bool CreateMathComponent();
void ReleaseMathComponent();
// The slot's object without a reference added, or null.
math::CMRand* GetMathComponent();
// Script library "Math".
bool CallMathFunction(int function, std::intptr_t* args, std::intptr_t* result);
// Seeds the Math library's generator from the millisecond clock, when it exists.
void SeedMathRandom();
