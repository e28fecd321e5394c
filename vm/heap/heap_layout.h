#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelp3vm {

// One typed slot of a local frame, struct type or the global block.
struct SHeapVariable {
    std::int32_t type = 0;        // value-type code of the image
    std::int32_t structType = -1; // struct number for struct and array-of-struct slots
};

struct SHeapStruct {
    std::string name;
    std::int32_t constructor = -1; // function number, -1 for none
    std::int32_t destructor = -1;
    std::vector<SHeapVariable> members;
};

// What the heap needs of the image's layout table: function frames, then
// struct types, then the globals (layout index F, F + s, F + S).
struct SHeapLayout {
    std::vector<std::vector<SHeapVariable>> functions;
    std::vector<SHeapStruct> structs;
    std::vector<SHeapVariable> globals;

    int FunctionCount() const { return static_cast<int>(functions.size()); }
    int StructCount() const { return static_cast<int>(structs.size()); }
    int GlobalLayoutIndex() const { return FunctionCount() + StructCount(); }
    const SHeapStruct* GetStruct(int structNumber) const
    {
        return structNumber >= 0 && structNumber < StructCount() ? &structs[structNumber] : nullptr;
    }
    const std::vector<SHeapVariable>* GetFunction(int function) const
    {
        return function >= 0 && function < FunctionCount() ? &functions[function] : nullptr;
    }
};

} // namespace kelp3vm
