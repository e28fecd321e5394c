/*
 * Maps an image index to a solid colour and fills a rectangle with it, so no bitmap is loaded.
 */
#include "devtools/debugger/kit/image_marks.h"

#include <algorithm>
#include <cstddef>

#include "devtools/kit/cell_text.h"

namespace debuggerkit {

std::uint32_t ImageMarkColour(int image)
{
    static constexpr std::uint32_t kMarks[] = {0xC00000, 0x008000, 0x0000C0, 0x008080, 0x808000,
                                               0x800080, 0x404040, 0x000000, 0xFF0000, 0x800000};
    // Indexes outside the table take its nearest end: -1 gives 0xC00000, 12 gives 0x800000.
    return kMarks[std::size_t(std::clamp(image, 0, 9))];
}

void DrawImageMark(win32only::CDIBSurface& target, int left, int top, int width, int height, int image, bool enabled)
{
    // A 16 by 15 box at (0, 0) is filled from (3, 3) to (13, 12).
    devkit::FillRect(target, left + 3, top + 3, left + width - 3, top + height - 3,
                     enabled ? ImageMarkColour(image) : 0xA0A0A0);
}

} // namespace debuggerkit
