/*
 * Holds a text style and moves it between its forms: the style inside a construction step, two
 * saved record layouts, and the text property the sprite engine draws with. Styles given as
 * separate colour components, and those read by ReadTextStyleRecord, are clamped and made opaque
 * on the way in. Styles taken from step words, from a step or by ReadCharSpriteProperty keep their
 * numbers unchanged, so code that uses a style must cope with any value. The writer and reader of
 * each layout must change together.
 */
#include "parts/sprites/char_sprite_property.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "parts/sprites/construction_sprite.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {
namespace {
int Clamp255(int v) { return std::clamp(v, 0, 255); }
// A width from a save may be anything: below int's range (or NaN) it counts as int's least.
long long CeilLimited(float width, int size)
{
    // At size 24 a width of 1.2 gives 2 and a width of 100 gives 24. The bounds are tested on the
    // double, because converting one that does not fit an integer is undefined.
    const double c = std::ceil(double(width));
    constexpr double kLeast = std::numeric_limits<int>::min();
    return c > size ? size : c >= kLeast ? static_cast<long long>(c) : static_cast<long long>(kLeast);
}
} // namespace

CCharSpriteProperty::CCharSpriteProperty(int fontType, int size, int r, int g, int b, float charWidth, float edgeWidth,
                                         int edgeR, int edgeG, int edgeB)
    : fontType(fontType),
      size(size),
      textColor{Clamp255(r), Clamp255(g), Clamp255(b), 255},
      charWidth(charWidth),
      edgeWidth(edgeWidth),
      edgeColor{Clamp255(edgeR), Clamp255(edgeG), Clamp255(edgeB), 255}
{}

// Nothing is clamped here, and the alphas are taken from the words. Words 6 and 7 hold float bits,
// so a numeric cast in place of the bit_cast would give other widths.
CCharSpriteProperty::CCharSpriteProperty(const std::array<std::int32_t, kStepWordCount>& w)
    : fontType(w[0]),
      size(w[1]),
      textColor{w[2], w[3], w[4], w[5]},
      charWidth(std::bit_cast<float>(w[6])),
      edgeWidth(std::bit_cast<float>(w[7])),
      edgeColor{w[8], w[9], w[10], w[11]}
{}

CCharSpriteProperty::CCharSpriteProperty(const CConstructionProcess& step)
    : fontType(step.style.fontType),
      size(step.style.size),
      textColor{step.style.textColor[0], step.style.textColor[1], step.style.textColor[2], step.style.textColor[3]},
      charWidth(step.style.charWidth),
      edgeWidth(step.style.edgeWidth),
      edgeColor{step.style.edgeColor[0], step.style.edgeColor[1], step.style.edgeColor[2], step.style.edgeColor[3]}
{}

// Alpha counts too: styles that differ only in an alpha are unequal.
bool ColorDiffers(const int a[4], const int b[4])
{
    return a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3];
}

// The widths compare as floats, so 0 equals -0, and a style with a NaN width is unequal even to
// itself.
bool CCharSpriteProperty::operator==(const CCharSpriteProperty& o) const
{
    return fontType == o.fontType && size == o.size && !ColorDiffers(textColor, o.textColor) &&
        charWidth == o.charWidth && edgeWidth == o.edgeWidth && !ColorDiffers(edgeColor, o.edgeColor);
}

int CCharSpriteProperty::GetCharCellSize() const
{
    // An odd size is rounded up to even, and the wider stroke is added on both sides: size 25 with
    // edge 1.5 and character width 0.5 gives 26 + 2 * 2 = 30. The sum is taken in 64 bits and only
    // then held to int's range.
    const long long s = size + (size % 2 != 0 ? 1LL : 0LL);
    const long long e = CeilLimited(edgeWidth, size);
    const long long c = CeilLimited(charWidth, size);
    const long long cell = s + 2 * std::max(e, c);
    return int(std::clamp<long long>(cell, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void WriteCharSpriteProperty(fileimage::CFileImageMaker& image, const CCharSpriteProperty& s)
{
    image.WriteInt(s.fontType).WriteInt(s.size);
    for (int c : s.textColor)
        image.WriteInt(c);
    image.WriteFloat(s.charWidth).WriteFloat(s.edgeWidth);
    for (int c : s.edgeColor)
        image.WriteInt(c);
}

bool ReadCharSpriteProperty(fileimage::CFileImageAnalyser& image, CCharSpriteProperty& s)
{
    // The first failed read stops all later ones, but the fields read before it have already been
    // overwritten in s.
    bool ok = image.ReadInt(s.fontType) && image.ReadInt(s.size);
    for (int& c : s.textColor)
        ok = ok && image.ReadInt(c);
    ok = ok && image.ReadFloat(s.charWidth) && image.ReadFloat(s.edgeWidth);
    for (int& c : s.edgeColor)
        ok = ok && image.ReadInt(c);
    return ok;
}

void WriteTextStyleRecord(fileimage::CFileImageMaker& image, const CCharSpriteProperty& s)
{
    image.WriteInt(s.fontType).WriteInt(s.size);
    image.WriteInt(s.textColor[2]).WriteInt(s.textColor[1]).WriteInt(s.textColor[0]);
    image.WriteFloat(s.charWidth).WriteFloat(s.edgeWidth);
    image.WriteInt(s.edgeColor[2]).WriteInt(s.edgeColor[1]).WriteInt(s.edgeColor[0]);
}

bool ReadTextStyleRecord(fileimage::CFileImageAnalyser& image, CCharSpriteProperty& s)
{
    // Everything is read into locals first, so a short record leaves s untouched.
    int font = 0, size = 0, r = 0, g = 0, b = 0, edgeR = 0, edgeG = 0, edgeB = 0;
    float charWidth = 0, edgeWidth = 0;
    if (!image.ReadInt(font) || !image.ReadInt(size) || !image.ReadInt(b) || !image.ReadInt(g) || !image.ReadInt(r) ||
        !image.ReadFloat(charWidth) || !image.ReadFloat(edgeWidth) || !image.ReadInt(edgeB) || !image.ReadInt(edgeG) ||
        !image.ReadInt(edgeR))
        return false;
    s = CCharSpriteProperty(font, size, r, g, b, charWidth, edgeWidth, edgeR, edgeG, edgeB);
    return true;
}

void MakeOpaqueColor(int color[4], int r, int g, int b)
{
    color[0] = std::clamp(r, 0, 255);
    color[1] = std::clamp(g, 0, 255);
    color[2] = std::clamp(b, 0, 255);
    color[3] = 255;
}

void WriteTextProperty(chipmunk::CTextSpriteProperty& p, const CCharSpriteProperty& s)
{
    p.fontType = s.fontType;
    p.size = s.size;
    for (int i = 0; i < 3; ++i) {
        // The cast wraps rather than clamps: a component of 300 becomes 44.
        p.textColor[i] = static_cast<std::uint8_t>(s.textColor[i]);
        p.edgeColor[i] = static_cast<std::uint8_t>(s.edgeColor[i]);
    }
    p.textColor[3] = 255;
    p.edgeColor[3] = 255;
    p.boldWidth = s.charWidth;
    p.edgeWidth = s.edgeWidth;
}

} // namespace partsengine
