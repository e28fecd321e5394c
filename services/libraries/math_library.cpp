// The Math script library: degree trigonometry, roots and powers, minimum and
// maximum, swaps, the Bézier point and the table generator's random numbers.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/component/script_library.h"
#include "base/interfaces/vm_array.h"
#include "base/thread/timer.h"
#include "services/libraries/m_rand.h"

namespace {

// Both constants are floats, so degree conversion stays in single precision.
constexpr float kPi = 3.1415927f;
constexpr float kOneOver180 = 0.0055555557f;

// Truncation toward zero; a value with no int32 (NaN, out of range) gives the
// most negative int, as the processor's conversion does, instead of undefined behaviour.
std::int32_t TruncateToInt(double value)
{
    // The test is written as a negation so that NaN, which fails every comparison, also lands
    // here. The lower bound lies one below the int32 minimum because -2147483648.5 still truncates
    // to a valid -2147483648.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Squares the base once per exponent bit and multiplies in the powers whose bit is set: exponent 5
// is binary 101, so the result is base times base^4. Exponent 0 gives 1 even for base 0, which the
// Bézier end points need at t = 0 and t = 1. A negative exponent also gives 1.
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
    // The product is unsigned because signed overflow would be undefined. 12! = 479001600 still
    // fits; 13! = 6227020800 wraps to 1932053504.
    std::uint32_t product = 1;
    for (int k = 2; k <= n; ++k)
        product *= static_cast<std::uint32_t>(k);
    return static_cast<float>(static_cast<std::int32_t>(product));
}

// Sums the control points weighted by the Bernstein polynomials of degree count - 1. With x values
// 0, 10, 20 and t = 0.5 the weights are 0.25, 0.5, 0.25, giving x = 0 + 5 + 5 = 10. The outputs
// are written only after the loop, so a failure leaves them as they were.
bool BezierPoint(const CLibraryArgs& args)
{
    auto* xs = args.Ptr<IVMArray>(0);
    auto* ys = args.Ptr<IVMArray>(1);
    const std::int32_t count = args.Int(2);
    const float t = args.Float(3);
    std::int32_t* x = args.IntRef(4);
    std::int32_t* y = args.IntRef(5);
    if (!x || !y)
        return false;
    // No points is a success with the point 0, 0, and it is decided before the arrays are looked
    // at, so they may be missing here.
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

// T must match the script variable's type, as the storage is exchanged directly. When either
// reference is missing, nothing is swapped and the call still counts as served.
template <class T>
bool Swap(const CLibraryArgs& args, std::intptr_t*)
{
    T* a = args.Ptr<T>(0);
    T* b = args.Ptr<T>(1);
    if (a && b)
        std::swap(*a, *b);
    return true;
}

// Functions of one or two floats with a float result.
template <float (*f)(float)>
bool Unary(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = FloatWord(f(a.Float(0)));
    return true;
}

template <float (*f)(float, float)>
bool Binary(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = FloatWord(f(a.Float(0), a.Float(1)));
    return true;
}

template <std::int32_t (*f)(std::int32_t, std::int32_t)>
bool BinaryInt(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = f(a.Int(0), a.Int(1));
    return true;
}

// Converts degrees to radians: 90 becomes about 1.5708.
float Degrees(float x) { return x * kPi * kOneOver180; }

// The generator's functions do nothing (and answer 0) while no generator exists.
bool Seed(const CLibraryArgs& a, std::intptr_t*)
{
    if (math::CMRand* random = GetMathComponent())
        random->Seed(a.Int(0));
    return true;
}

// The cast keeps the low 32 bits of the clock, which is enough for a seed.
bool SeedByTime(const CLibraryArgs&, std::intptr_t*)
{
    if (math::CMRand* random = GetMathComponent())
        random->Seed(static_cast<std::int32_t>(GetTickCountMonotonic()));
    return true;
}

// Clearing the top bit keeps the result from 0 to 2147483647, never negative.
bool Rand(const CLibraryArgs&, std::intptr_t* result)
{
    math::CMRand* random = GetMathComponent();
    *result = random ? static_cast<std::int32_t>(random->NextUInt() & 0x7FFFFFFFu) : 0;
    return true;
}

// The scaling runs in double, but narrowing to float can round up: 4294967295 gives exactly 1.0,
// so callers must allow for both 0 and 1.
bool RandF(const CLibraryArgs&, std::intptr_t* result)
{
    math::CMRand* random = GetMathComponent();
    *result = FloatWord(random ? static_cast<float>(random->NextUInt() * (1.0 / 4294967296.0)) : 0.0f);
    return true;
}

// Negating as unsigned avoids overflow for the most negative int, which has no positive
// counterpart and comes back unchanged.
bool Abs(const CLibraryArgs& a, std::intptr_t* result)
{
    const std::int32_t x = a.Int(0);
    *result = x < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)) : x;
    return true;
}

// Rounds up, so 2.1 gives 3 and -2.5 gives -2; values outside int32 follow TruncateToInt.
bool Ceil(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = TruncateToInt(std::ceil(static_cast<double>(a.Float(0))));
    return true;
}

// Success or failure travels in the result word, while the handler itself returns true in both
// cases.
bool Bezier(const CLibraryArgs& a, std::intptr_t* result)
{
    *result = BezierPoint(a) ? 1 : 0;
    return true;
}

using F = float;
using I = std::int32_t;

// Cos, Sin and Tan take degrees, but ASin, ACos, ATan and ATan2 answer in radians. ATan2 takes y
// first. MinF and MaxF return their second argument when either one is NaN, since the comparison
// is then false.
constexpr LibraryFunction kFunctions[] = {
    {0, "Cos", 1, Unary<[](F x) { return std::cos(Degrees(x)); }>},
    {1, "Sin", 1, Unary<[](F x) { return std::sin(Degrees(x)); }>},
    {2, "Tan", 1, Unary<[](F x) { return std::tan(Degrees(x)); }>},
    {3, "Sqrt", 1, Unary<[](F x) { return std::sqrt(x); }>},
    {4, "ASin", 1, Unary<[](F x) { return std::asin(x); }>},
    {5, "ACos", 1, Unary<[](F x) { return std::acos(x); }>},
    {6, "ATan", 1, Unary<[](F x) { return std::atan(x); }>},
    {7, "ATan2", 2,
     Binary<[](F y, F x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }>},
    {8, "Abs", 1, Abs},
    {9, "AbsF", 1, Unary<[](F x) { return x < 0.0f ? -x : x; }>},
    {10, "Pow", 2, Binary<[](F x, F y) { return std::pow(x, y); }>},
    {11, "SetSeed", 1, Seed},
    {12, "SetSeedByTime", 0, SeedByTime},
    {13, "Rand", 0, Rand},
    {14, "RandF", 0, RandF},
    {15, "Min", 2, BinaryInt<[](I a, I b) { return a < b ? a : b; }>},
    {16, "MinF", 2, Binary<[](F a, F b) { return a < b ? a : b; }>},
    {17, "Max", 2, BinaryInt<[](I a, I b) { return (a > b) ? a : b; }>},
    {18, "MaxF", 2, Binary<[](F a, F b) { return (a > b) ? a : b; }>},
    {19, "Swap", 2, Swap<std::int32_t>},
    {20, "SwapF", 2, Swap<float>},
    {21, "Log", 1, Unary<[](F x) { return std::log(x); }>},
    {22, "Log10", 1, Unary<[](F x) { return std::log10(x); }>},
    {23, "Ceil", 1, Ceil},
    {24, "Bezier", 6, Bezier},
};

} // namespace

const ScriptLibrary kMathLibrary{"Math", kFunctions};
