#pragma once
#include <cstdint>

#include "base/interfaces/guid.h"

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

namespace guids {
inline constexpr GUID IVMGlobal = MakeGUID("10829C73-33E3-423B-BFBB-1592D483D9F4");
} // namespace guids
