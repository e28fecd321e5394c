#pragma once
#include <cstdint>

#include "base/interfaces/i_ide_wnd.h"

namespace kelp0 {

// The development environment's window named by switch H; null without one.
class CIDEWnd : public IIDEWnd {
public:
    void SetHandle(std::uintptr_t handle) { handle_ = handle; }
    void* GetHWND() override { return reinterpret_cast<void*>(handle_); }

private:
    std::uintptr_t handle_ = 0;
};

} // namespace kelp0
