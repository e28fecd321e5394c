/*
 * Places sprites on the screen and keeps their display settings. A placement without scale or turn
 * is written as a plain position, while others become a projection of four corners through a
 * matrix. CSprite stores a setting first and then passes it to the engine sprite if there is one,
 * so NoteEngineSprite can bring a new engine sprite up to date from the stored values. Hit tests
 * and edges use the unscaled, unturned box.
 */
#include "parts/sprites/part_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

// A position in whole pixels; one read from a save may lie beyond any
// screen, so it is held to a range where the origin offsets still add.
int ToPixel(float v)
{
    constexpr float kLimit = 1.0e9f;
    // Rounds down, also below zero: -0.5 becomes -1. NaN fails both limit checks and the
    // comparison with itself, and becomes 0.
    const float floor = std::floor(v);
    return floor >= kLimit ? int(kLimit) : floor <= -kLimit ? -int(kLimit) : floor == floor ? int(floor) : 0;
}

int ClampColor(int v) { return std::clamp(v, 0, 255); }

// Unscaled, and each angle a whole number of turns: nothing to project.
bool IsPlain(const CSpritePlacement& p)
{
    // Negative turns such as -720 count as whole too; a NaN angle does not.
    const auto whole = [](float a) { return std::fmod(a, 360.0f) == 0.0f; };
    return p.scaleX == 1.0f && p.scaleY == 1.0f && whole(p.angleX) && whole(p.angleY) && whole(p.angleZ);
}

// A screen coordinate beyond any screen (one read from a save) is held where
// whole-pixel arithmetic on it still holds.
float HoldOnScreen(float v)
{
    constexpr float kLimit = 1.0e9f;
    // Keeps the fraction, unlike ToPixel; NaN ends up as 0.
    return v >= kLimit ? kLimit : v <= -kLimit ? -kLimit : v == v ? v : 0.0f;
}

void Turn(math::Matrix4& m, void (*rotation)(math::Matrix4&, float), float degrees)
{
    // Skips the product for an angle of exactly zero; other angles are passed on with their sign
    // reversed.
    if (degrees == 0.0f)
        return;
    math::Matrix4 r;
    rotation(r, -degrees);
    math::MultiplyMatrix4(m, r);
}

} // namespace

bool InPlacedBox(const CSpritePlacement& p, int w, int h, int x, int y)
{
    // The position is rounded before the whole-pixel origin offset is added. Scale and angles in
    // the placement have no effect on this box.
    const int left = ToPixel(p.x) + COriginPosMode::GetOffsetX(p.originMode, w);
    const int top = ToPixel(p.y) + COriginPosMode::GetOffsetY(p.originMode, h);
    return CRect(left, top, w, h).Contains(x, y);
}

void PlaceSprite(CLLSprite& sprite, const CRect& visible, const CSpritePlacement& p)
{
    PlaceSpritePart(sprite, visible, CRect(0, 0, visible.width, visible.height), p);
}

// The drawn rectangle is relative to the visible one, and the origin offset comes from the full
// visible size, so a part lands where it would lie in the whole image. With an offset of -50 and
// drawn.x of 30 it starts 20 left of the placement point.
void PlaceSpritePart(CLLSprite& sprite, const CRect& visible, const CRect& drawn, const CSpritePlacement& p)
{
    chipmunk::CSprite* s = sprite.GetSprite();
    if (!s)
        return;
    const int w = visible.width, h = visible.height;
    const float ox = float(COriginPosMode::GetOffsetX(p.originMode, w)) + float(drawn.x);
    const float oy = float(COriginPosMode::GetOffsetY(p.originMode, h)) + float(drawn.y);
    if (IsPlain(p)) {
        // Has to be cleared in case an earlier placement of the same sprite was projected.
        s->transformed = 0;
        s->x = HoldOnScreen(p.x + ox);
        s->y = HoldOnScreen(p.y + oy);
        return;
    }
    // An empty area has nothing to project, and the sprite keeps its former placement.
    if (w < 1 || h < 1)
        return;
    // Starts from the scale and then turns about Y, X and Z. Matrix products depend on their
    // order, so swapping these calls changes the picture.
    math::Matrix4 m{};
    m(0, 0) = p.scaleX;
    m(1, 1) = p.scaleY;
    m(2, 2) = 1.0f;
    m(3, 3) = 1.0f;
    Turn(m, math::MakeRotationYMatrix, p.angleY);
    Turn(m, math::MakeRotationXMatrix, p.angleX);
    Turn(m, math::SetRotationZMatrix, p.angleZ);
    const float fw = float(drawn.width), fh = float(drawn.height);
    const float rx = float(visible.x) + float(drawn.x), ry = float(visible.y) + float(drawn.y);
    // Corners and sources must list the points in the same order: top left, top right, bottom
    // left, bottom right. The corners are offsets from the placement point, which is passed
    // separately.
    const float corners[4][2] = {{ox, oy}, {ox + fw, oy}, {ox, oy + fh}, {ox + fw, oy + fh}};
    const float sources[4][2] = {{rx, ry}, {rx + fw, ry}, {rx, ry + fh}, {rx + fw, ry + fh}};
    sprite.SetProjection(corners, HoldOnScreen(p.x), HoldOnScreen(p.y), m, sources, p.projection);
}

CSprite::~CSprite() = default;

void CSprite::DropEngineSprites()
{
    // The stored settings survive this. With the list empty, the next engine sprite noted is
    // treated as new and receives them.
    engineSprites_.clear();
    ForgetDrawOrder();
}

void CSprite::NoteEngineSprite(const CLLSprite& sprite)
{
    chipmunk::CSprite* s = sprite.GetSprite();
    const int number = s ? s->GetNumber() : -1;
    // The same engine sprite as last time already has the settings, so neither they nor the draw
    // order are touched.
    if (engineSprites_.size() == 1 && engineSprites_.front() == number)
        return;
    engineSprites_.clear();
    if (s)
        engineSprites_.push_back(number);
    ForgetDrawOrder();
    if (!s)
        return;
    const Settings& k = settings_;
    // Setters called while there was no engine sprite have only reached settings_, and this is
    // where their values arrive.
    s->show = k.shown ? 1 : 0;
    s->alpha = k.alpha;
    s->drawType = k.drawType;
    s->alphaClipper = k.alphaClipper;
    std::copy(k.addColor.begin(), k.addColor.end(), s->addColor);
    std::copy(k.multiplyColor.begin(), k.multiplyColor.end(), s->multiplyColor);
    s->textureOption1 = k.textureOption;
    s->textureOption2 = k.textureFlag ? 1 : 0;
}

void CSprite::ResetSettings()
{
    DropEngineSprites();
    settings_ = Settings();
    clip = {};
    dirty = true;
}

void CSprite::Update(const CSpritePlacement& p)
{
    // The least kinds keep the transform for the day they draw.
    Keep(settings_.transform, {p.scaleX, p.scaleY, p.angleX, p.angleY, p.angleZ});
    // Only the address is stored, so the projection has to outlive its use through settings_.
    settings_.projection = &p.projection;
}

void CSprite::SetZ(int z)
{
    // The flag lets the first call through even if z equals the initial setting.
    if (zWritten_ && z == settings_.z)
        return;
    Keep(settings_.z, z);
    zWritten_ = true;
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->z = z;
}

// Goes through the separate setters, which fetch the engine sprite themselves; ApplyLook stores
// the same look for a caller that already has the pointer.
void CSprite::Apply(const CSpritePlacement& p, const CSpriteLook& look)
{
    Update(p);
    SetAlpha(look.alpha);
    SetDrawType(look.drawType);
    SetAddColor(look.addColor[0], look.addColor[1], look.addColor[2]);
    SetMultiplyColor(look.multiplyColor[0], look.multiplyColor[1], look.multiplyColor[2]);
    SetTextureOptions(look.textureOption, look.textureFlag);
}

void CSprite::ApplyLook(const CSpriteLook& look, chipmunk::CSprite* s)
{
    Keep(settings_.alpha, look.alpha);
    Keep(settings_.drawType, look.drawType);
    const auto& a = look.addColor;
    const auto& m = look.multiplyColor;
    // The three channels are held to 0..255, so 300 becomes 255 and -5 becomes 0. The fourth value
    // is fixed at 0 here and at 255 for the multiply colour.
    Keep(settings_.addColor, {ClampColor(a[0]), ClampColor(a[1]), ClampColor(a[2]), 0});
    Keep(settings_.multiplyColor, {ClampColor(m[0]), ClampColor(m[1]), ClampColor(m[2]), 255});
    Keep(settings_.textureOption, look.textureOption);
    Keep(settings_.textureFlag, look.textureFlag);
    // Without an engine sprite the look is still stored, ready for NoteEngineSprite.
    if (!s)
        return;
    s->alpha = look.alpha;
    s->drawType = look.drawType;
    std::copy(settings_.addColor.begin(), settings_.addColor.end(), s->addColor);
    std::copy(settings_.multiplyColor.begin(), settings_.multiplyColor.end(), s->multiplyColor);
    s->textureOption1 = look.textureOption;
    s->textureOption2 = look.textureFlag ? 1 : 0;
}

void CSprite::SetShow(bool shown)
{
    Keep(settings_.shown, shown);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->show = shown ? 1 : 0;
}

void CSprite::SetAlpha(int alpha)
{
    Keep(settings_.alpha, alpha);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->alpha = alpha;
}

void CSprite::SetDrawType(int type)
{
    Keep(settings_.drawType, type);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->drawType = type;
}

void CSprite::SetAlphaClipper(int spriteNumber)
{
    Keep(settings_.alphaClipper, spriteNumber);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->alphaClipper = spriteNumber;
}

void CSprite::SetAddColor(int r, int g, int b)
{
    Keep(settings_.addColor, {ClampColor(r), ClampColor(g), ClampColor(b), 0});
    // Copies from settings_ and not from the arguments, so the engine sprite gets the clamped
    // values.
    if (chipmunk::CSprite* s = GetEngineSprite())
        std::copy(settings_.addColor.begin(), settings_.addColor.end(), s->addColor);
}

void CSprite::SetMultiplyColor(int r, int g, int b)
{
    Keep(settings_.multiplyColor, {ClampColor(r), ClampColor(g), ClampColor(b), 255});
    if (chipmunk::CSprite* s = GetEngineSprite())
        std::copy(settings_.multiplyColor.begin(), settings_.multiplyColor.end(), s->multiplyColor);
}

void CSprite::SetTextureOptions(int option, bool flag)
{
    Keep(settings_.textureOption, option);
    Keep(settings_.textureFlag, flag);
    if (chipmunk::CSprite* s = GetEngineSprite()) {
        s->textureOption1 = option;
        s->textureOption2 = flag ? 1 : 0;
    }
}

bool CSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    // The placement is stored even when the test then fails. The last argument is ignored.
    Update(p);
    return IsCreated() && InPlacedBox(p, GetWidth(), GetHeight(), x, y);
}

float CSprite::GetLeft(const CSpritePlacement& p)
{
    // Not rounded, so it can differ by a fraction from the edge InPlacedBox tests against.
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, GetWidth()));
}

float CSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, GetHeight()));
}

void CSprite::SetClipUnlessNegative(const std::array<int, 4>& rect)
{
    // One negative value rejects the whole rectangle: {0, 0, -1, 10} leaves the clip as it was.
    if (std::none_of(rect.begin(), rect.end(), [](int v) { return v < 0; }))
        SetClip(rect);
}

void CSprite::SetClipEach(const std::array<int, 4>& rect)
{
    // Here a negative value skips just its own place. A clip of {0, 0, 50, 50} given {-1, 10, -1,
    // 50} becomes {0, 10, 50, 50}, and dirty is set because one value changed.
    for (std::size_t i = 0; i < 4; ++i)
        if (rect[i] >= 0 && clip[i] != rect[i])
            clip[i] = rect[i], dirty = true;
}

} // namespace partsengine
