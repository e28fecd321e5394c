/*
 * Maps an array type, or a reference to an array, to its element's type code: 14 and 22 both give
 * kInt, which is 10.
 */
#include "vm/heap/value_types.h"

namespace kelp3vm::valuetype {

std::int32_t ElementType(std::int32_t arrayType)
{
    switch (arrayType) {
    case 14:
    case 22: return kInt;
    case 15:
    case 23: return kFloat;
    case 16:
    case 24: return kString;
    case 17:
    case 25: return kStruct;
    case 30:
    case 32: return kFuncType;
    case 50:
    case 52: return kBool;
    case 66:
    case 68: return kDelegate;
    default: return -1;
    }
}

} // namespace kelp3vm::valuetype
