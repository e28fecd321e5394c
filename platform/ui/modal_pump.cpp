#include "platform/ui/modal_pump.h"

#include "platform/clock/clock.h"
#include "platform/window/window.h"

namespace platform::ui {

bool RunModalPump(const std::function<bool()>& running, const std::function<void()>& idle)
{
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
        }
        if (!any) {
            if (idle)
                idle();
            platform::clock::SleepMilliseconds(5); // nothing to do: do not spin a core
        }
    }
    return true;
}

} // namespace platform::ui
