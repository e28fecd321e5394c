#pragma once
#include <cstdint>

#include "platform/window/window.h"

namespace win32only {

// A window timer (WM_TIMER with id 1); killed when restarted or destroyed.
class CTimer {
public:
    CTimer() = default;
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    bool Start(platform::window::Handle window, std::uint32_t periodMs);
    void Stop();
    std::uintptr_t GetId() const { return id_; } // 0 when stopped

private:
    std::uintptr_t id_ = 0;
    platform::window::Handle window_ = nullptr;
};

} // namespace win32only
