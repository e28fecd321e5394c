/*
 * Adds the drawing steps of a plain button picture to a sprite: a shaded backdrop with a bevelled
 * border, then an arrow or a check mark on top. AddProcess derives the backdrop's shades from one
 * base colour and passes the glyph's box, as fractions of the picture's size, to the helpers. It
 * neither creates the surface nor builds the sprite, so the caller has to do both around it.
 */
#include "parts/widgets/gui_plain_cg.h"

#include <algorithm>
#include <cstdint>

#include "parts/core/ll_parts.h"
#include "parts/sprites/construction_sprite.h"

namespace partsengine {

namespace {

// Channels may lie outside 0 to 255, since shades are offsets from the base colour.
struct Colour {
    int r, g, b;
};

// No surface is wider or taller: a glyph of a size read from a save stops there.
constexpr float kMostLines = 16384.0f;

// Nothing on pictures too small for a two-pixel band.
void AddBorder(CConstructionSprite& s, int w, int h, Colour light, Colour dark)
{
    if (w < 8 || h < 8)
        return;
    s.AddRectangleProcess(0, 0, w, 2, light.r, light.g, light.b);
    s.AddRectangleProcess(0, h - 2, w, 2, dark.r, dark.g, dark.b);
    // The outer left column runs one row lower than the inner one, which slants the corner where
    // light meets dark.
    s.AddLineProcess(0, 2, 0, h - 2, light.r, light.g, light.b, 255);
    s.AddLineProcess(1, 2, 1, h - 3, light.r, light.g, light.b, 255);
    s.AddLineProcess(w - 2, 2, w - 2, h - 3, dark.r, dark.g, dark.b, 255);
    s.AddLineProcess(w - 1, 1, w - 1, h - 3, dark.r, dark.g, dark.b, 255);
}

void AddGradation(CConstructionSprite& s, int w, int h, Colour top, Colour bottom)
{
    s.AddGradationProcess(0, 0, w, h, top.r, top.g, top.b, bottom.r, bottom.g, bottom.b);
}

// Lines across the rows (up and down) or the columns (left and right), the
// point at the named side.
void AddArrow(CConstructionSprite& s, CGUIPlainCG::Glyph glyph, float x, float y, float gw, float gh, Colour c)
{
    // Here along is the distance from tip to base and half is half the base's width. Line i
    // reaches d pixels to each side of the middle: with an 8 by 8 box the slope is 0.5, so d is 0
    // at the tip and 4 at i = 7. A length of 0 draws nothing.
    const bool vertical = glyph == CGUIPlainCG::kUpArrow || glyph == CGUIPlainCG::kDownArrow;
    const float along = vertical ? gh : gw;
    const float half = (vertical ? gw : gh) * 0.5f;
    const float slope = half / along;
    for (int i = 0; float(i) < std::min(along, kMostLines); ++i) {
        const int d = int(float(i) * slope + 0.5f);
        if (vertical) {
            const int row = glyph == CGUIPlainCG::kUpArrow ? int(float(i) + y) : int(gh - float(i) + y);
            s.AddLineProcess(int(float(d) + half + x), row, int(half - float(d) + x), row, c.r, c.g, c.b, 255);
        } else {
            const int column = glyph == CGUIPlainCG::kLeftArrow ? int(float(i) + x) : int(gw - float(i) + x);
            s.AddLineProcess(column, int(float(d) + half + y), column, int(half - float(d) + y), c.r, c.g, c.b, 255);
        }
    }
}

void AddCheck(CConstructionSprite& s, float x, float y, float gw, float gh, Colour c)
{
    // The mark is a short stroke falling from 50% to 80% of the height over 30% of the width, then
    // a long one rising to 10% over the rest. In a 20 by 20 box they are 6 and 14 columns, each 4
    // pixels thick. A count of 0 skips its loop, and with it the division by that count.
    const int t = int(std::min(gh * 0.2f, kMostLines));
    const int c1 = int(std::min(gw * 0.3f, kMostLines));
    for (int i = 0; i < c1; ++i) {
        const float v = float(i) * (gh * 0.3f) / float(c1) + (gh * 0.5f + y);
        s.AddLineProcess(int(float(i) + x), int(v), int(float(i) + x), int(v + float(t)), c.r, c.g, c.b, 255);
    }
    const int c2 = int(std::min(gw * 0.7f, kMostLines));
    const int x2 = int(float(c1 > 0 ? c1 : 0) + x);
    for (int j = 0; j < c2; ++j) {
        const float v = (gh * 0.8f + y) - float(j) * (gh * 0.7f) / float(c2);
        s.AddLineProcess(x2 + j, int(v), x2 + j, int(v + float(t)), c.r, c.g, c.b, 255);
    }
}

} // namespace

void CGUIPlainCG::AddProcess(CLLParts& parts, int width, int height, int state)
{
    // Cleared first, so the request counts as handled even when nothing is drawn.
    pending_ = false;
    if (!chosen_)
        return;
    CConstructionSprite* s = parts.GetConstructionSprite(state);
    if (!s)
        return;
    // A base colour read from a save may be anything: it is held to int.
    const auto add = [](int v, int n) { return int(std::clamp<long long>(0LL + v + n, INT32_MIN, INT32_MAX)); };
    // Shifts the three channels alike: from a base of 200, c(10) gives 210 and c(-10) gives 190.
    const auto c = [&](int n) { return Colour{add(r_, n), add(g_, n), add(b_, n)}; };
    const int w = width, h = height;
    switch (background_) {
    case kNormal: AddGradation(*s, w, h, c(10), c(-10)), AddBorder(*s, w, h, c(40), c(-90)); break;
    case kOn: AddGradation(*s, w, h, c(40), c(20)), AddBorder(*s, w, h, c(40), c(-90)); break;
    // The dark shade goes to the top and left here, the reverse of the raised states, so the
    // button looks pushed in.
    case kDown: AddGradation(*s, w, h, c(0), c(-20)), AddBorder(*s, w, h, c(-50), c(40)); break;
    case kDisabled:
        AddGradation(*s, w, h, {240, 240, 240}, {230, 230, 230});
        AddBorder(*s, w, h, {230, 230, 230}, {240, 240, 240});
        AddGradation(*s, w, h, c(40), c(30));
        AddBorder(*s, w, h, c(30), c(40));
        break;
    }
    if (glyph_ == kNoGlyph)
        return;
    const float fw = float(w), fh = float(h);
    // Pressed glyphs sit one pixel lower and further right.
    const float shift = background_ == kDown ? 1.0f : 0.0f;
    const Colour glyphColour = background_ == kDisabled ? Colour{180, 180, 180} : Colour{0, 0, 0};
    // The check fills the middle 60% of the picture and an arrow the middle 40%. On a 20 by 20
    // picture an arrow starts at 6 and is 8 wide; when pressed it starts at 7.
    if (glyph_ == kCheck)
        AddCheck(*s, 0.2f * fw + shift, 0.2f * fh + shift, 0.6f * fw, 0.6f * fh, glyphColour);
    else
        AddArrow(*s, glyph_, 0.3f * fw + shift, 0.3f * fh + shift, 0.4f * fw, 0.4f * fh, glyphColour);
}

} // namespace partsengine
