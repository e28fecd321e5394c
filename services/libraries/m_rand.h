#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "base/math/m_rand.h"

// The Math component as the main system lists it (its creator makes a new
// generator seeded with 0), with its script library "Math".
extern const ComponentDescriptor kMathComponent;
extern const ScriptLibrary kMathLibrary;
// The slot's object without a reference added, or null.
math::CMRand* GetMathComponent();
// Seeds the Math library's generator from the millisecond clock, when it exists.
void SeedMathRandom();
