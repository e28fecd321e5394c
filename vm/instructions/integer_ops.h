#pragma once
#include <cstdint>
#include <limits>

namespace kelp3vm::intops {

// Script integers are signed 32-bit and wrap; unsigned arithmetic keeps the
// wrap defined.
constexpr std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Sub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Mul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Neg(std::int32_t a) { return Sub(0, a); }

// A zero divisor gives 0; INT_MIN / -1 wraps to INT_MIN (remainder 0) instead of trapping.
constexpr std::int32_t Div(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return Neg(a);
    return a / b;
}
constexpr std::int32_t Mod(std::int32_t a, std::int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

// Only the low five bits of the count are used.
constexpr std::int32_t ShiftLeft(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
}
constexpr std::int32_t ShiftRight(std::int32_t a, std::int32_t b) { return a >> (b & 31); }

} // namespace kelp3vm::intops
