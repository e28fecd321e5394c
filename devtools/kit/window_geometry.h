#pragma once
#include <cstdint>

#include "platform/window/window.h"

namespace devkit {

// A developer window's place as its settings keep it: REG_DWORD values under
// a key of the current user. The place is the outer rectangle's (a window
// manager's frame included); what the sizes measure is the owner's choice
// (the client size, or with the menu strip above it for the log viewers).
struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The value names of one window's geometry.
struct GeometryNames {
    const char* x;
    const char* y;
    const char* width;
    const char* height;
};

// The names the debugger, the variable watch and the log viewer keep their windows under.
inline constexpr GeometryNames kWindowGeometry = {"WindowX", "WindowY", "WindowWidth", "WindowHeight"};

// Overwrites each field whose value is stored under the key ("Software\..."
// of the current user); the others keep the caller's default.
void LoadGeometry(const GeometryNames& names, WindowGeometry& geometry, const char* key);
// Writes all four; failures to write are silent.
void SaveGeometry(const GeometryNames& names, const WindowGeometry& geometry, const char* key);
// A window's place as the developer windows keep it: the top-left of its
// restored outer rectangle and the client size there, also while it is
// maximised or minimised; false for a window that is gone.
bool RestoredGeometry(platform::window::Handle window, WindowGeometry& geometry);

} // namespace devkit
