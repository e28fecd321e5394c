#include "vm/heap/value_types.h"

namespace kelp3vm::valuetype {

bool IsPlain(std::int32_t t)
{
    return t == kVoid || t == kInt || t == kFloat || t == kFuncType || t == kBool;
}

bool IsPageHolding(std::int32_t t)
{
    return (t >= 12 && t <= 25) || (t >= 30 && t <= 32) || (t >= 50 && t <= 52) || t == 63 || (t >= 66 && t <= 68);
}

bool IsArray(std::int32_t t)
{
    return (t >= 14 && t <= 17) || t == 30 || t == 50 || t == 66;
}

bool IsCountedReference(std::int32_t t)
{
    return (t >= 18 && t <= 25) || t == 31 || t == 32 || t == 51 || t == 52;
}

bool IsReference(std::int32_t t)
{
    return IsCountedReference(t) || t == 67 || t == 68;
}

std::int32_t ElementType(std::int32_t arrayType)
{
    switch (arrayType) {
    case 14: case 22: return kInt;
    case 15: case 23: return kFloat;
    case 16: case 24: return kString;
    case 17: case 25: return kStruct;
    case 30: case 32: return kFuncType;
    case 50: case 52: return kBool;
    case 66: case 68: return kDelegate;
    default: return -1;
    }
}

} // namespace kelp3vm::valuetype
