#pragma once
#include <cstdint>

namespace kelp3vm {

// Value-type codes as the image declares them, grouped the way the heap treats them.
namespace valuetype {
inline constexpr std::int32_t kVoid = 0, kInt = 10, kFloat = 11, kString = 12, kStruct = 13;
inline constexpr std::int32_t kArrayInt = 14, kArrayFloat = 15, kArrayString = 16, kArrayStruct = 17;
inline constexpr std::int32_t kRefInt = 18, kRefFloat = 19, kRefString = 20, kRefStruct = 21;
inline constexpr std::int32_t kRefArrayInt = 22, kRefArrayFloat = 23, kRefArrayString = 24, kRefArrayStruct = 25;
inline constexpr std::int32_t kFuncType = 27, kArrayFuncType = 30, kRefFuncType = 31, kRefArrayFuncType = 32;
inline constexpr std::int32_t kBool = 47, kArrayBool = 50, kRefBool = 51, kRefArrayBool = 52;
inline constexpr std::int32_t kDelegate = 63, kArrayDelegate = 66, kRefDelegate = 67, kRefArrayDelegate = 68;

// Inline: the heap asks these for every slot of every call frame.
constexpr bool IsPlain(std::int32_t t) // 0, 10, 11, 27, 47
{
    return t == kVoid || t == kInt || t == kFloat || t == kFuncType || t == kBool;
}
constexpr bool IsPageHolding(std::int32_t t) // 12 to 25, 30 to 32, 50 to 52, 63, 66 to 68
{
    return (t >= 12 && t <= 25) || (t >= 30 && t <= 32) || (t >= 50 && t <= 52) || t == 63 || (t >= 66 && t <= 68);
}
constexpr bool IsArray(std::int32_t t) // 14 to 17, 30, 50, 66
{
    return (t >= 14 && t <= 17) || t == 30 || t == 50 || t == 66;
}
// Reference types whose referenced page gains a count (67 and 68 are left alone).
constexpr bool IsCountedReference(std::int32_t t) // 18 to 25, 31, 32, 51, 52
{
    return (t >= 18 && t <= 25) || t == 31 || t == 32 || t == 51 || t == 52;
}
constexpr bool IsReference(std::int32_t t) // 18 to 25, 31, 32, 51, 52, 67, 68
{
    return IsCountedReference(t) || t == 67 || t == 68;
}
// Element type of an array type, -1 for anything else.
std::int32_t ElementType(std::int32_t arrayType);
} // namespace valuetype

} // namespace kelp3vm
