#pragma once

namespace platform::window {

// True when no display is to be used: TOBIN_HEADLESS is set, SDL's video
// driver is "offscreen" or "dummy", or no display server is named.
// Decided once, at the first call. Every facility with a display form and a
// headless form asks this one question, so that all of them choose alike.
bool IsHeadless();

} // namespace platform::window
