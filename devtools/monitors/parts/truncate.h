#pragma once
#include <cstdint>

namespace dpparts {

// A float cut toward zero to an int: positions and angles come from scripts
// and saves unchecked, so NaN reads 0 and values past int's range stop at its ends.
inline std::int32_t Truncate(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483648.0))
        return INT32_MAX;
    return std::int32_t(v);
}

} // namespace dpparts
