/*
 * Picks the joystick system callers get: the testing one if set, otherwise a choice made once and
 * kept.
 */
#include "platform/input/joystick.h"

#include "platform/window/headless.h"

namespace platform::input {

namespace {
IJoystickSystem* g_chosen = nullptr;
IJoystickSystem* g_testing = nullptr;
} // namespace

IJoystickSystem& JoystickSystem()
{
    // Checked before choosing, so a test's system never starts SDL through this call.
    if (g_testing)
        return *g_testing;
    if (!g_chosen) {
        IJoystickSystem* sdl = platform::window::IsHeadless() ? nullptr : SdlJoystickSystem();
        g_chosen = sdl ? sdl : &HeadlessJoystickSystem();
    }
    return *g_chosen;
}

void SetJoystickSystemForTesting(IJoystickSystem* system) { g_testing = system; }

} // namespace platform::input
