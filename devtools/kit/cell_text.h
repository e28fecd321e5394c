#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/win32only/dib_surface.h"

// Drawing into the developer windows' back buffers (32-bit or 24-bit
// CDIBSurface pictures, blue first). Colours are 0xRRGGBB. Both window kits
// draw with these; devkit is the ground floor of devtools.
namespace devkit {

// Fills the rectangle [left, right) x [top, bottom), clipped to the picture.
void FillRect(win32only::CDIBSurface& target, int left, int top, int right, int bottom, std::uint32_t rgb);
// Copies the source (24 or 32 bits) with its top-left corner at (x, y), clipped to the target.
void Blit(win32only::CDIBSurface& source, win32only::CDIBSurface& target, int x, int y);
// The colour of one pixel (0 outside the picture).
std::uint32_t PixelAt(win32only::CDIBSurface& target, int x, int y);

// Fixed-cell text: every Shift-JIS character is drawn alone in a cell half
// as wide as the font is high (one byte) or as wide as high (two bytes),
// whatever advances the installed face has, so that text columns are counted
// in bytes as the developer windows expect.
class CCellText {
public:
    // The developer windows' face "ＭＳ ゴシック" at the height in pixels.
    bool Create(int height, int weight = 400);
    bool IsCreated() const { return cells_ != nullptr; }
    int Height() const { return height_; }

    // One character (its one or two bytes) with the top of its cell at (x, y);
    // answers the cell's width. Nothing is drawn without a font.
    int DrawChar(win32only::CDIBSurface& target, int x, int y, std::string_view character, std::uint32_t rgb) const;
    // The text up to its end or first NUL, character by character; answers the pixels advanced.
    int Draw(win32only::CDIBSurface& target, int x, int y, std::string_view text, std::uint32_t rgb) const;
    // Pixels the text takes: half the height per byte.
    int Width(std::string_view text) const;

    // The cells of one font at one size, shared by every CCellText made alike.
    class CGlyphCells;

private:
    int height_ = 16;
    std::shared_ptr<CGlyphCells> cells_;
};

// Columns of a Shift-JIS text up to its end or first NUL: a two-byte character
// counts 2, a tab advances to the next multiple of 4, every other byte 1.
int TextDisplayWidth(std::string_view text);

} // namespace devkit
