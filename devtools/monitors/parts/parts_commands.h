#pragma once
#include <cstdint>

namespace dpparts {

// Menu commands of the inspector's main window.
enum : std::uint32_t {
    kCommandExit = 40094,
    kCommandListColumns = 40095,
    kCommandHideHiddenParts = 40101,
    kCommandPartsCount = 40211,
    kCommandHideHiddenSprites = 40100,
    kCommandThumbnailBackground = 40099,
    kCommandViewBackground = 40098,
    // The view window's tool bar.
    kCommandViewAlpha = 40087,
    kCommandViewColour = 40088,
    kCommandZoomIn = 40090,
    kCommandZoomOut = 40091,
    kCommandScreenPosition = 40096,
};
// The column dialog.
inline constexpr int kListColumnsDialog = 132;

} // namespace dpparts
