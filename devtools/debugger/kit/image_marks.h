#pragma once
#include <cstdint>

#include "base/win32only/dib_surface.h"

namespace debuggerkit {

// The pictures of the tool bars and the trees' image lists are the program's
// own: a plain mark per image index, told apart by colour (grey when
// disabled), inset 3 pixels in the image's box at (left, top).
std::uint32_t ImageMarkColour(int image);
void DrawImageMark(win32only::CDIBSurface& target, int left, int top, int width, int height, int image,
                   bool enabled = true);

} // namespace debuggerkit
