#pragma once
#include <cstdint>

namespace kelp3vm {

struct HLLFunction;

// Calls a plug-in library's export with the C calling convention.
class CCallDLL {
public:
    static constexpr int kMaxArguments = 26;

    // Argument words go over by declared type: int, bool and functype as
    // 32-bit integers, float as a float, every view and slot address as a
    // pointer. The result by the declared return type: none (0), a 32-bit
    // integer (10, 47), a float's bit pattern (11) or a pointer (12, an IString).
    // An unsupported return type or more than 26 arguments shows a message
    // and gives 0 without calling.
    static std::intptr_t DynaCall(const HLLFunction& function, int count, const std::intptr_t* args, void* address);
};

} // namespace kelp3vm
