/*
 * Decides from environment variables whether the process runs without a display, and keeps the
 * first answer.
 */
#include "platform/window/headless.h"

#include <cstdlib>
#include <cstring>

namespace platform::window {

namespace {
bool HasValue(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

bool DetectHeadless()
{
    if (HasValue("TOBIN_HEADLESS"))
        return true;
    // Another driver name does not settle it: "x11" with neither display variable set is still
    // headless.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
            return true;
    return !HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY");
}
} // namespace

bool IsHeadless()
{
    static const bool headless = DetectHeadless();
    return headless;
}

} // namespace platform::window
