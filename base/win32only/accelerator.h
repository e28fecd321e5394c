#pragma once
#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace win32only {

// Keyboard shortcuts that become WM_COMMAND messages (notification 1) before
// the key reaches the window.
class CAccelerator {
public:
    enum : std::uint32_t { kNoModifier = 0, kAlt = 0x10 };

    struct Entry {
        std::uint32_t key;       // virtual-key code
        std::uint32_t modifiers; // kAlt or kNoModifier; must match exactly
        std::uint32_t command;
    };

    CAccelerator() = default;
    virtual ~CAccelerator() = default;

    // The game window's table: Alt+Enter, Alt+R, Alt+S and F11.
    bool LoadTable103();
    // Sends the command of a matching key-down to the window; false when none matches.
    bool Translate(const platform::window::Message& message, platform::window::Handle window) const;

    const std::vector<Entry>& GetEntries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace win32only
