#pragma once
#include <cstddef>

// The fields of a flat emitter record in file order, with their kinds and the
// first data version that holds each.
namespace flatc {

enum class FieldType { Int, Float, Flag, Text };

struct EmitterField {
    const char* name;
    FieldType type;
    int fromVersion;
    double defaultValue;
};

extern const EmitterField kEmitterFields[];
extern const std::size_t kEmitterFieldCount;

} // namespace flatc
