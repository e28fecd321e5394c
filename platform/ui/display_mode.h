#pragma once

namespace platform::ui {

// True when no display is to be used: TOBIN_HEADLESS is set, SDL's video
// driver is "offscreen" or "dummy", or no display server is named.
// Decided once, at the first call.
bool IsHeadless();

} // namespace platform::ui
