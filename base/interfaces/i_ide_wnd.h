#pragma once
#include "base/interfaces/guid.h"

// The development environment's window, given by the command line; not reference-counted.
class IIDEWnd {
public:
    virtual void* GetHWND() = 0; // null when none
    virtual ~IIDEWnd() = default;
};

namespace guids {
inline constexpr GUID IIDEWnd = MakeGUID("64502E7C-721E-4B2A-B4CC-F2750CAEFEDF");
} // namespace guids
