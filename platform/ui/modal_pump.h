#pragma once
#include <functional>

// Platform-internal: the nested message loop of modal pop-ups and dialogs.
namespace platform::ui {

// Dispatches messages while running() holds; idle() runs whenever the queue is
// empty, and every 50 ms while it does not empty. A WM_QUIT ends the loop and
// is posted again for the outer pump; false then.
bool RunModalPump(const std::function<bool()>& running, const std::function<void()>& idle = {});

} // namespace platform::ui
