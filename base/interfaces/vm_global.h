#pragma once
#include <cstdint>

// A view of the script's global block.
class IVMGlobal {
public:
    virtual const char* GetName(int index) = 0;
    virtual int GetNumof() = 0;
    virtual int GetType(int index) = 0;
    // The value word, or a view (IString, IVMStruct, IVMArray) for reference
    // types: pointer-sized so that a view fits.
    virtual std::intptr_t Get(int index) = 0;
    // A NUL-terminated text for string globals, else the address of a 32-bit word.
    virtual bool Set(int index, const void* value) = 0;
    virtual ~IVMGlobal() = default;
};
