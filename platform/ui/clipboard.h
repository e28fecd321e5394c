#pragma once
#include <string>

namespace platform::ui {

// The system clipboard's text (Shift-JIS inside the engine, UTF-8 outside).
// Headless runs, and runs before the display is up, keep it in the process.
bool SetClipboardText(const std::string& cp932);
std::string GetClipboardText();

} // namespace platform::ui
