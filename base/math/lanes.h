#pragma once

// Four floats in one register. Products written on lanes add each lane's
// terms in the order of the scalar formula they replace, so their results
// keep the formula's bits, the sign of a zero included.
namespace math {

using Lanes = float __attribute__((vector_size(16)));
using LaneBits = unsigned __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p)
{
    Lanes v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void StoreLanes(float* p, Lanes v) { __builtin_memcpy(p, &v, sizeof v); }

} // namespace math
