#include "base/win32only/window_timer.h"

namespace win32only {

namespace {
constexpr std::uintptr_t kTimerId = 1;
}

CTimer::~CTimer() { Stop(); }

void CTimer::Stop()
{
    // The window may already be gone (its timers with it).
    if (id_ != 0 && platform::window::IsWindow(window_))
        platform::window::KillTimer(window_, id_);
    id_ = 0;
}

bool CTimer::Start(platform::window::Handle window, std::uint32_t periodMs)
{
    Stop();
    window_ = window;
    id_ = platform::window::SetTimer(window, kTimerId, periodMs) ? kTimerId : 0;
    return true;
}

} // namespace win32only
