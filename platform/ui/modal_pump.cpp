#include "platform/ui/modal_pump.h"

#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace platform::ui {

namespace {
// Windows behind a modal one may keep the queue from emptying (a developer
// window redrawn at each of its ticks): idle then still runs this often.
constexpr std::uint64_t kIdleEveryMs = 50;
} // namespace

bool RunModalPump(const std::function<bool()>& running, const std::function<void()>& idle)
{
    std::uint64_t idled = platform::clock::MonotonicMilliseconds();
    const auto runIdle = [&] {
        if (idle)
            idle();
        idled = platform::clock::MonotonicMilliseconds();
    };
    while (running()) {
        window::Message message;
        bool any = false;
        while (window::PeekMessage(message)) {
            any = true;
            if (message.message == window::WM_QUIT) {
                window::PostQuitMessage(int(message.wparam));
                return false;
            }
            window::DispatchMessage(message);
            if (!running())
                return true;
            if (platform::clock::MonotonicMilliseconds() - idled >= kIdleEveryMs)
                runIdle();
        }
        if (!any) {
            runIdle();
            platform::clock::SleepMilliseconds(5); // nothing to do: do not spin a core
        }
    }
    return true;
}

} // namespace platform::ui
