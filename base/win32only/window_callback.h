#pragma once
#include <cstdint>

#include "platform/window/window.h"

namespace win32only {

// Receives the messages of a CWindow.
class CWindowCallback {
public:
    virtual std::intptr_t WindowProc(platform::window::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam) = 0;
    virtual ~CWindowCallback() = default;
};

} // namespace win32only
