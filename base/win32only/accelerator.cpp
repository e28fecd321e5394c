/*
 * Turns key-down messages into WM_COMMAND messages by means of a table. LoadTable103 replaces the
 * whole table, and Translate sends the command of the first entry that fits; with an empty table
 * it matches nothing.
 */
#include "base/win32only/accelerator.h"

#include "platform/window/messages.h"

namespace win32only {

namespace {
// In a key message, bit 29 of lparam is set while Alt is held.
constexpr std::intptr_t kContextAltBit = std::intptr_t(1) << 29;
constexpr std::uint32_t kAcceleratorNotification = 1;
} // namespace

bool CAccelerator::LoadTable103()
{
    using namespace platform::window;
    entries_ = {
        {VK_RETURN, kAlt, 40020},
        {'R', kAlt, 40021},
        {'S', kAlt, 40022},
        {VK_F11, kNoModifier, 40212},
    };
    return true;
}

bool CAccelerator::Translate(const platform::window::Message& message, platform::window::Handle window) const
{
    using namespace platform::window;
    if (!window || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN))
        return false;
    const bool alt = message.message == WM_SYSKEYDOWN || (message.lparam & kContextAltBit) != 0;
    const std::uint32_t modifiers = alt ? kAlt : kNoModifier;
    for (const Entry& entry : entries_) {
        // The modifiers must be equal, so Alt+F11 does not send 40212 and R without Alt does not
        // send 40021.
        if (entry.key == message.wparam && entry.modifiers == modifiers) {
            SendMessage(window, WM_COMMAND, std::uintptr_t(MakeLong(entry.command, kAcceleratorNotification)), 0);
            return true;
        }
    }
    return false;
}

} // namespace win32only
