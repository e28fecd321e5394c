#pragma once
// A window of a client size with the default procedure: headless in tests,
// where its device draws on the offscreen context.
#include <cstdlib>
#include <string>

#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace testsupport {

inline platform::window::Handle OpenWindow(int clientWidth, int clientHeight)
{
    platform::window::CreateParams p;
    p.clientWidth = clientWidth;
    p.clientHeight = clientHeight;
    p.procedure = platform::window::DefaultProcedure;
    return platform::window::Create(p);
}

// Why a test that needs this process's windows on the X display (and, when
// asked, xdotool for a real pointer and keyboard) cannot run; empty when it
// can, and windows are then made on the display.
inline std::string WhyNoXDisplay(bool withXdotool)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no X display";
    if (withXdotool && std::system("command -v xdotool >/dev/null 2>&1") != 0)
        return "no xdotool";
    ::unsetenv("TOBIN_HEADLESS");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    return platform::window::IsHeadless() ? "this process already chose headless windows" : "";
}

} // namespace testsupport
