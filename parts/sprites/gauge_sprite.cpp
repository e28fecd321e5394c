#include "parts/sprites/gauge_sprite.h"

#include <array>

#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/parts_services.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

CSpriteEngineWrapper g_defaultEngine;

// The filled length of a side of `size` pixels: size × value / maximum in
// single precision, cut toward zero. The value is held to 0..maximum first,
// a NaN as 0; a maximum of 0 or below (or NaN) fills nothing.
int Filled(int size, float value, float maximum)
{
    if (!(maximum > 0.0f))
        return 0;
    if (value == maximum)
        return size;
    const float v = value > 0.0f ? (value < maximum ? value : maximum) : 0.0f;
    const float filled = float(size) * v / maximum;
    return filled > 0.0f ? (filled < float(size) ? int(filled) : size) : 0;
}

} // namespace

CGaugeSprite::CGaugeSprite(const PartsServices* services, bool vertical)
    : vertical_(vertical),
      engine_(services && services->sprites ? services->sprites : &g_defaultEngine),
      sprite_(engine_)
{}

bool CGaugeSprite::SetCG(const std::string& name)
{
    if (name == name_)
        return true;
    // Checked first: a failed load would let the held picture go.
    if (!name.empty() && !engine_->ExistsCG(name))
        return false;
    const bool ok = sprite_.SetCG(name);
    NoteEngineSprite(sprite_);
    dirty = true;
    // A CG that is there but cannot be read took the held picture with it.
    name_ = ok ? name : std::string();
    return ok;
}

void CGaugeSprite::ForgetEngineSprites()
{
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

CRect CGaugeSprite::Visible() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), s ? s->GetWidth() : 0, s ? s->GetHeight() : 0);
}

void CGaugeSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    if (!sprite_.GetSprite())
        return;
    const CRect v = Visible();
    const bool shows = v.width > 0 && v.height > 0 && maximum_ > 0.0f;
    // The part of the visible rectangle drawn, relative to its origin: the
    // left of it, or the bottom of it. Nothing shows as a clip of no width
    // (height) while the drawn part keeps the whole size.
    CRect drawn(0, 0, v.width, v.height);
    if (!vertical_) {
        const int w = shows ? Filled(v.width, value_, maximum_) : 0;
        sprite_.SetClipRect(EngineClip(CRect(v.x, v.y, w, v.height)));
        if (shows)
            drawn.width = w;
    } else {
        const int h = shows ? Filled(v.height, value_, maximum_) : 0;
        if (shows) {
            drawn.y = v.height - h;
            drawn.height = h;
            sprite_.SetClipRect(EngineClip(CRect(v.x, v.y + drawn.y, v.width, h)));
        } else {
            sprite_.SetClipRect(EngineClip(CRect(v.x, v.y, v.width, 0)));
        }
    }
    PlaceSpritePart(sprite_, v, drawn, p);
}

bool CGaugeSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    if (!sprite_.GetSprite())
        return false;
    Update(p);
    return sprite_.HitTest(x, y, alphaTest);
}

float CGaugeSprite::GetLeft(const CSpritePlacement& p)
{
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, Visible().width));
}

float CGaugeSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, Visible().height));
}

int CGaugeSprite::GetWidth() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetWidth() : 0;
}

int CGaugeSprite::GetHeight() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetHeight() : 0;
}

bool CGaugeSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(name_.c_str());
    image.WriteFloat(value_).WriteFloat(maximum_);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CGaugeSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string name;
    float value = 0, maximum = 0;
    std::array<int, 4> rect{};
    if (!image.ReadString(name) || !image.ReadFloat(value) || !image.ReadFloat(maximum))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    SetClip(rect);
    // A CG gone since the save leaves the gauge without a picture rather
    // than failing the whole load for one picture, as the CG sprite does.
    if (!SetCG(name))
        SetCG("");
    SetRate(value, maximum);
    return true;
}

} // namespace partsengine
