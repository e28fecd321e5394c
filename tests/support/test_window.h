#pragma once
// A window of a client size with the default procedure: headless in tests,
// where its device draws on the offscreen context.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "tests/support/build_paths.h"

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
    if (withXdotool && WindowFinder().empty())
        return "no wm_find (the build found no X11)";
    ::unsetenv("TOBIN_HEADLESS");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    return platform::window::IsHeadless() ? "this process already chose headless windows" : "";
}

// The shell command that prints the ids of the windows on the display that
// match wm_find's options (tests/app/wm_find.c), e.g. "--visible --name
// '^devsmoke$' --wait 10": the one window search of the display tests, which
// passes over a window that vanishes while it looks.
inline std::string FindWindowCommand(const std::string& options) { return "'" + WindowFinder() + "' " + options; }

// A shell command's standard output.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// The first window those options find (waiting as they say); empty when none.
inline std::string FindWindow(const std::string& options)
{
    const std::string ids = CommandOutput(FindWindowCommand(options) + " 2>/dev/null");
    return ids.substr(0, ids.find('\n'));
}

// The window shown with exactly that title (no quote in it), waited for up to
// 10 s; empty when none shows.
inline std::string ShownWindow(const std::string& title)
{
    return FindWindow("--visible --wait 10 --title '" + title + "'");
}

// Whether the X input focus is on that window (its id in any base): where the
// keys a person types now go.
inline bool HoldsKeyboard(const std::string& id)
{
    const unsigned long window = std::strtoul(id.c_str(), nullptr, 0);
    return window != 0 &&
        std::strtoul(CommandOutput("timeout 10 xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 0) == window;
}

// Waits up to `seconds` for that window to hold the keyboard, as a person
// waits for the window before typing into it; false when it never does.
inline bool KeyboardComesTo(const std::string& id, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!HoldsKeyboard(id)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace testsupport
