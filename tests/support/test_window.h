#pragma once
// A window of a client size with the default procedure: headless in tests,
// where its device draws on the offscreen context.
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

} // namespace testsupport
