// The Math script library: degree trigonometry, roots and powers, minimum and
// maximum, swaps, the Bézier point and the table generator's random numbers.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/interfaces/vm_array.h"
#include "base/thread/timer.h"
#include "startup/libraries/m_rand.h"

namespace {

// Script angles come in degrees and are multiplied by kPi and then by kOneOver180, so 90 becomes
// about 1.5708 radians.
constexpr float kPi = 3.1415927f;
constexpr float kOneOver180 = 0.0055555557f;

// An argument word carries a float as a bit pattern in its low 32 bits, so the bits are
// reinterpreted, not converted: 0x3F800000 reads as 1.0.
float FloatArg(std::intptr_t word) { return std::bit_cast<float>(static_cast<std::uint32_t>(word)); }
std::int32_t IntArg(std::intptr_t word) { return static_cast<std::int32_t>(word); }
// Passes through an unsigned int so that a negative float is not sign-extended in a wider word:
// -1.0 becomes 0xBF800000 with zeros above it.
std::intptr_t FloatWord(float value) { return static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(value)); }

// Truncation toward zero; a value with no int32 (NaN, out of range) gives the
// most negative int, as the processor's conversion does, instead of undefined behaviour.
std::int32_t TruncateToInt(double value)
{
    // The range test is negated because NaN fails both comparisons and so lands here too. The low
    // bound is exclusive and one below the smallest int, so -2147483648.5 still passes and
    // truncates to a valid value.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Squares base once per exponent bit and multiplies in the squares whose bit is set: exponent 5,
// binary 101, gives base times base^4. An exponent of zero gives 1 even for base 0, which
// BezierPoint needs at t = 0 and t = 1.
float Power(float base, int exponent)
{
    float result = 1.0f;
    while (exponent > 0) {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Products of 32-bit ints, wrapping as the weights did.
float Factorial(int n)
{
    // Unsigned, because signed overflow would be undefined. 12! = 479001600 still fits, while 13!
    // wraps to 1932053504.
    std::uint32_t product = 1;
    for (int k = 2; k <= n; ++k)
        product *= static_cast<std::uint32_t>(k);
    return static_cast<float>(static_cast<std::int32_t>(product));
}

// Sums the control points weighted by the Bernstein polynomials of degree count - 1. Three points
// at t = 0.5 weigh 0.25, 0.5 and 0.25, so x values 0, 10 and 20 give 10. The outputs are written
// after the last point was read, so a false return leaves them untouched.
bool BezierPoint(std::intptr_t* args)
{
    auto* xs = reinterpret_cast<IVMArray*>(args[0]);
    auto* ys = reinterpret_cast<IVMArray*>(args[1]);
    const std::int32_t count = IntArg(args[2]);
    const float t = FloatArg(args[3]);
    auto* x = reinterpret_cast<std::int32_t*>(args[4]);
    auto* y = reinterpret_cast<std::int32_t*>(args[5]);
    if (!x || !y)
        return false;
    // No points counts as success at the origin. This is decided before the arrays are looked at,
    // so they may be null here.
    if (count <= 0) {
        *x = 0;
        *y = 0;
        return true;
    }
    if (!xs || !ys || xs->GetNumof() < count || ys->GetNumof() < count)
        return false;
    const int n = count - 1;
    const float nFactorial = Factorial(n);
    float sx = 0.0f;
    float sy = 0.0f;
    for (int i = 0; i < count; ++i) {
        const int* px = xs->GetIntPointer(i);
        const int* py = ys->GetIntPointer(i);
        if (!px || !py)
            return false;
        const float w = nFactorial / (Factorial(i) * Factorial(n - i)) * Power(t, i) * Power(1.0f - t, n - i);
        sx += static_cast<float>(*px) * w;
        sy += static_cast<float>(*py) * w;
    }
    *x = TruncateToInt(sx);
    *y = TruncateToInt(sy);
    return true;
}

template <class T>
bool Swap(std::intptr_t* args)
{
    auto* a = reinterpret_cast<T*>(args[0]);
    auto* b = reinterpret_cast<T*>(args[1]);
    // A null on either side leaves both values alone, and the call still counts as served.
    if (a && b)
        std::swap(*a, *b);
    return true;
}

} // namespace

// False means that the number names no function; a Bézier failure is reported through result
// instead. The seeding and swapping functions leave result unwritten.
bool CallMathFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    math::CMRand* random = GetMathComponent();
    switch (function) {
    case 0: *result = FloatWord(std::cos(FloatArg(args[0]) * kPi * kOneOver180)); return true;
    case 1: *result = FloatWord(std::sin(FloatArg(args[0]) * kPi * kOneOver180)); return true;
    case 2: *result = FloatWord(std::tan(FloatArg(args[0]) * kPi * kOneOver180)); return true;
    case 3: *result = FloatWord(std::sqrt(FloatArg(args[0]))); return true;
    // The arc functions hand back radians; the degree conversion applies to the inputs of cases 0
    // to 2.
    case 4: *result = FloatWord(std::asin(FloatArg(args[0]))); return true;
    case 5: *result = FloatWord(std::acos(FloatArg(args[0]))); return true;
    case 6: *result = FloatWord(std::atan(FloatArg(args[0]))); return true;
    case 7:
        *result = FloatWord(static_cast<float>(
            std::atan2(static_cast<double>(FloatArg(args[0])), static_cast<double>(FloatArg(args[1])))));
        return true;
    case 8: {
        // Negated as unsigned so that the most negative int, which has no positive counterpart,
        // wraps back to itself instead of overflowing.
        const std::int32_t x = IntArg(args[0]);
        *result = x < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)) : x;
        return true;
    }
    case 9: {
        const float x = FloatArg(args[0]);
        *result = FloatWord(x < 0.0f ? -x : x);
        return true;
    }
    case 10: *result = FloatWord(std::pow(FloatArg(args[0]), FloatArg(args[1]))); return true;
    case 11:
        if (random)
            random->Seed(IntArg(args[0]));
        return true;
    case 12:
        if (random)
            random->Seed(static_cast<std::int32_t>(GetTickCountMonotonic()));
        return true;
    case 13: *result = random ? static_cast<std::int32_t>(random->NextUInt() & 0x7FFFFFFFu) : 0; return true;
    case 14:
        *result = FloatWord(random ? static_cast<float>(random->NextUInt() * (1.0 / 4294967296.0)) : 0.0f);
        return true;
    case 15: *result = IntArg(args[0]) < IntArg(args[1]) ? IntArg(args[0]) : IntArg(args[1]); return true;
    // A NaN makes the comparison false and so selects the second argument: NaN and 1 give 1, but 1
    // and NaN give NaN. Case 18 behaves alike.
    case 16:
        *result = FloatWord(FloatArg(args[0]) < FloatArg(args[1]) ? FloatArg(args[0]) : FloatArg(args[1]));
        return true;
    case 17: *result = IntArg(args[0]) > IntArg(args[1]) ? IntArg(args[0]) : IntArg(args[1]); return true;
    case 18:
        *result = FloatWord(FloatArg(args[0]) > FloatArg(args[1]) ? FloatArg(args[0]) : FloatArg(args[1]));
        return true;
    case 19: return Swap<std::int32_t>(args);
    case 20: return Swap<float>(args);
    case 21: *result = FloatWord(std::log(FloatArg(args[0]))); return true;
    case 22: *result = FloatWord(std::log10(FloatArg(args[0]))); return true;
    // The result is an int, not a float word: 2.1 gives 3 and -2.7 gives -2.
    case 23: *result = TruncateToInt(std::ceil(static_cast<double>(FloatArg(args[0])))); return true;
    case 24: *result = BezierPoint(args) ? 1 : 0; return true;
    default: return false;
    }
}
