#pragma once
#include <cstdint>

namespace kelp3vm {

class CJaffaVM;

// The pages a native call was given by value, released after it returns.
struct SHLLPageLists {
    static constexpr int kCapacity = 26;
    std::int32_t strings[kCapacity];
    std::int32_t structs[kCapacity];
    std::int32_t arrays[kCapacity];
    int stringCount = 0;
    int structCount = 0;
    int arrayCount = 0;
};

// Pops the arguments of a native call (the last one first) and turns each into
// its word by declared type: the value itself, a view of its page, or the
// address of a referenced slot. A failure is reported and ends the marshalling.
bool MarshalHLLArguments(CJaffaVM& vm, int count, const std::int32_t* types, SHLLPageLists& lists,
                         std::intptr_t* words);

} // namespace kelp3vm
