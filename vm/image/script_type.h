/*
 * Numbers the value types that the program tables and array code tell apart. Int, float, string
 * and struct occupy 10 to 13; adding 4, 8 or 12 gives their array, reference and
 * reference-to-array codes, so string 12 yields 16, 20 and 24.
 */
#pragma once
#include <cstdint>

namespace kelp3vm {

// Type codes of variable, global, member, function and native records.
enum ScriptType : std::int32_t {
    TYPE_VOID = 0,
    TYPE_INT = 10,
    TYPE_FLOAT = 11,
    TYPE_STRING = 12,
    TYPE_STRUCT = 13,
    TYPE_ARRAY_INT = 14,
    TYPE_ARRAY_FLOAT = 15,
    TYPE_ARRAY_STRING = 16,
    TYPE_ARRAY_STRUCT = 17,
    TYPE_REF_INT = 18,
    TYPE_REF_FLOAT = 19,
    TYPE_REF_STRING = 20,
    TYPE_REF_STRUCT = 21,
    TYPE_REF_ARRAY_INT = 22,
    TYPE_REF_ARRAY_FLOAT = 23,
    TYPE_REF_ARRAY_STRING = 24,
    TYPE_REF_ARRAY_STRUCT = 25,
    // From here on the steps are 3, 4 and 5.
    TYPE_FUNCTYPE = 27,
    TYPE_ARRAY_FUNCTYPE = 30,
    TYPE_REF_FUNCTYPE = 31,
    TYPE_REF_ARRAY_FUNCTYPE = 32,
    TYPE_BOOL = 47,
    TYPE_ARRAY_BOOL = 50,
    TYPE_REF_BOOL = 51,
    TYPE_REF_ARRAY_BOOL = 52,
    TYPE_DELEGATE = 63,
    TYPE_ARRAY_DELEGATE = 66,
    TYPE_REF_DELEGATE = 67,
    TYPE_REF_ARRAY_DELEGATE = 68,
};

} // namespace kelp3vm
