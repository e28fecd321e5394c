#include <array>

#include "platform/window/window.h"
#include "platform/window/window_object.h"

// The key state a window procedure sees: it changes as input messages are
// taken from the queue, so a script that pumps once per frame sees each press
// and release in the frame that took it.
namespace platform::window {

namespace {

std::array<bool, 256> g_down{}; // main thread only, like the queue

} // namespace

namespace detail {

void NoteInputMessage(const Message& m)
{
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (m.wparam < g_down.size())
            g_down[m.wparam] = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: g_down[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: g_down[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: g_down[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: g_down[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN: g_down[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: g_down[VK_MBUTTON] = false; break;
    case WM_ACTIVATE:
        // Releases that happen while another program has the focus never reach
        // us; the keyboard passing to another window of ours (named in lparam)
        // loses none of them.
        if (LowWord(m.wparam) == WA_INACTIVE && m.lparam == 0)
            g_down.fill(false);
        break;
    default: break;
    }
}

} // namespace detail

bool IsKeyDownInQueue(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < int(g_down.size()) && g_down[std::size_t(virtualKey)];
}

} // namespace platform::window
