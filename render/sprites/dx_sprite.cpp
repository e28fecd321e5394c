/*
 * Turns sprites into what Direct3D draws: a texture, a few state values and six vertices each.
 * CDXSprite::Update copies a sprite's settings and picks its texture, and the comparisons, the
 * colours and WriteVertices then work from that copy. CSpriteRun gathers sprites for one draw
 * call: Start takes the first, Join each next one until it answers -1, and the stage they return
 * goes into WriteVertices. A run holds plain pointers to its first sprite and to the textures, so
 * these must stay as they are while the run is in use.
 */
#include "render/sprites/dx_sprite.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_graph_engine.h"
#include "render/graphics/texture.h"

namespace chipmunk {

namespace {

// The step from 1 to the next float: 12.0 passes as whole, 12.5 leaves 0.5 and does not.
constexpr float kWholePixelEpsilon = 1.1920929e-7f;

// Truncating split: a negative coordinate has a negative fraction and passes.
bool IsWhole(float v) { return v - std::trunc(v) < kWholePixelEpsilon; }

// Users clamp the colour words; a stray value still may not spill into the next byte.
std::uint32_t Byte(std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

// Alpha comes first here although the colour arrays hold red, green, blue: (255, 255, 128, 0)
// gives 0xFFFF8000.
std::uint32_t Argb(std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b)
{
    return Byte(a) << 24 | Byte(r) << 16 | Byte(g) << 8 | Byte(b);
}

} // namespace

// The texture's size is worked out from the picture's: 300 x 200 lies in 512 x 256. It binds as
// itself, so only sprites with the same texture object match.
CSpriteTexture::CSpriteTexture(ITexture* texture, int pictureWidth, int pictureHeight, bool mipmaps)
    : texture_(RefPtr<ITexture>::Adopt(texture)),
      textureWidth_(graphengine::PowerOfTwo(pictureWidth)),
      textureHeight_(graphengine::PowerOfTwo(pictureHeight)),
      width_(pictureWidth),
      height_(pictureHeight),
      mipmaps_(mipmaps),
      binding_(texture)
{}

// Reads the size from the texture, which must not be null. It binds as the page, so different
// pictures on one page can go into the same draw call.
CSpriteTexture::CSpriteTexture(ITexture* texture, int pictureWidth, int pictureHeight, int originX, int originY,
                               const void* page)
    : texture_(RefPtr<ITexture>::Adopt(texture)),
      textureWidth_(texture->GetTextureWidth()),
      textureHeight_(texture->GetTextureHeight()),
      width_(pictureWidth),
      height_(pictureHeight),
      originX_(originX),
      originY_(originY),
      mipmaps_(false),
      binding_(page)
{}

CSpriteTexture::~CSpriteTexture() = default;

int CSpriteTexture::Release()
{
    // Kept in a local because refs_ is gone after the delete.
    const int left = --refs_;
    if (left <= 0)
        delete this;
    return left;
}

// texture_ only borrows what own_ or shared_ holds, so it is cleared before they let go; the
// sprite is released last.
CDXSprite::~CDXSprite()
{
    // In this order, not the members' reverse order.
    texture_ = nullptr;
    own_.Reset();
    shared_.Reset();
    picture_.Reset();
    plugin_.Reset();
    sprite_.Reset();
}

bool CDXSprite::Update(IGraphEngine* engine, CSprite* sprite)
{
    if (!sprite)
        return false;
    if (sprite != sprite_.Get())
        sprite_ = RefPtr<CSprite>::Share(sprite);

    ISurface* picture = sprite->GetSurface();
    // Only the low byte counts: 0x100 means no mipmaps, 0x101 means mipmaps.
    const bool mipmaps = (sprite->textureOption2 & 0xFF) != 0;
    // Both textures belong to one picture and one mipmap flag, so a change of either drops them
    // and allows a new try at sharing. Pictures are compared by address; new pixels in the same
    // surface do not come through here.
    if (picture != picture_.Get() || mipmaps != wantMipmaps_) {
        picture_ = RefPtr<ISurface>::Share(picture);
        texture_ = nullptr;
        own_.Reset();
        shared_.Reset();
        sharedTried_ = false;
        wantMipmaps_ = mipmaps;
    }
    // Only point sampling at texel centres, 1 : 1, reads the same texels from a shared texture
    // whatever lies beside the picture there; filtering or turning would reach its neighbours.
    // A negative position half a pixel off samples on texel edges, so it must be an integer.
    const bool shareable = !mipmaps && sprite->transformed == 0 && sprite->x == std::floor(sprite->x) &&
        sprite->y == std::floor(sprite->y);
    // Chosen anew at each update, since a move of half a pixel is enough to switch between the
    // shared and the own texture.
    texture_ = nullptr;
    if (shareable && picture) {
        if (!shared_ && !sharedTried_ && engine) {
            // One try per picture: a refusal is remembered, so the engine is not asked again at
            // every build.
            sharedTried_ = true;
            int ox = 0, oy = 0;
            const void* page = nullptr;
            if (ITexture* made = engine->GetSharedTexture(picture, &ox, &oy, &page))
                shared_.Reset(new CSpriteTexture(made, picture->GetWidth(), picture->GetHeight(), ox, oy, page));
        }
        texture_ = shared_.Get();
    }
    // Without a texture the sprite is kept and writes no vertices.
    if (!texture_)
        texture_ = OwnTexture(engine);

    x = sprite->x;
    y = sprite->y;
    z = sprite->z;
    width = sprite->GetWidth();
    height = sprite->GetHeight();
    alpha = sprite->alpha;
    drawType = sprite->drawType;
    alphaClipper = sprite->alphaClipper;
    show = sprite->show;
    transformed = sprite->transformed;
    for (int i = 0; i < 4; ++i) {
        multiplyColor_[i] = sprite->multiplyColor[i];
        addColor_[i] = sprite->addColor[i];
    }
    clipRect_ = sprite->clipRect;
    if (transformed == 1) {
        for (int i = 0; i < 4; ++i) {
            corners_[i] = sprite->corners[i];
            cornerTexels_[i] = sprite->cornerTexels[i];
        }
        projectionWidth_ = sprite->projectionWidth;
        projectionHeight_ = sprite->projectionHeight;
    }
    textureOption1_ = sprite->textureOption1;
    textureOption2_ = sprite->textureOption2;
    wholePixel_ = IsWhole(x) && IsWhole(y);
    pictureAlpha_ = picture && picture->HasAlpha();

    // Held with a reference of its own, so a plug-in taken off the sprite stays here until the
    // next Update or ReleaseDrawPlugin.
    if (IDrawD3DPlugin* plugin = sprite->GetDrawPlugin(); plugin != plugin_.Get())
        plugin_ = RefPtr<IDrawD3DPlugin>::Share(plugin);
    return true;
}

CSpriteTexture* CDXSprite::OwnTexture(IGraphEngine* engine)
{
    ISurface* picture = picture_.Get();
    const int w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
    // Made once and then kept. A failure is not remembered, so the next call tries again; a
    // missing or empty picture gives null.
    if (!own_ && engine && w > 0 && h > 0) {
        // Copies, because the call takes their addresses: whatever it writes there, w and h remain
        // the picture's size.
        int width = w, height = h;
        if (ITexture* made = engine->GetCachedTexture(picture, wantMipmaps_, 1, &width, &height))
            own_.Reset(new CSpriteTexture(made, w, h, wantMipmaps_));
    }
    return own_.Get();
}

void CDXSprite::ReleaseDrawPlugin(IDrawD3DPlugin* plugin)
{
    if (plugin_ && plugin_.Get() == plugin)
        plugin_.Reset();
}

// Must hold before WriteVertices is called, which uses texture_ unchecked.
bool CDXSprite::HasVertices() const { return show != 0 && alpha > 0 && picture_ && texture_; }

// An unturned sprite on whole pixels maps texel to pixel and needs no filter. With option 1, x =
// 10.5 gives 1 and x = 10 (with y whole) gives 0.
int CDXSprite::FilterKind() const { return textureOption1_ == 1 && (transformed || !wholePixel_) ? 1 : 0; }

std::uint32_t CDXSprite::MultiplyColor() const
{
    // The top byte is the sprite's alpha, not multiplyColor_[3]: alpha 128 with white gives
    // 0x80FFFFFF.
    return Argb(alpha, multiplyColor_[0], multiplyColor_[1], multiplyColor_[2]);
}

std::uint32_t CDXSprite::AddColor() const { return Argb(addColor_[3], addColor_[0], addColor_[1], addColor_[2]); }

bool CDXSprite::DrawsAlike(const CDXSprite& other) const
{
    if (!texture_ || !other.texture_ || texture_->Binding() != other.texture_->Binding() ||
        texture_->HasMipmaps() != other.texture_->HasMipmaps())
        return false;
    for (int i = 0; i < 4; ++i)
        if (multiplyColor_[i] != other.multiplyColor_[i] || addColor_[i] != other.addColor_[i])
            return false;
    // Position, size and clip rectangle are left out because they go into the vertices, not into
    // the state.
    return transformed == other.transformed && wholePixel_ == other.wholePixel_ &&
        textureOption1_ == other.textureOption1_ && drawType == other.drawType &&
        PictureHasAlpha() == other.PictureHasAlpha() && alpha == other.alpha && alphaClipper == other.alphaClipper;
}

bool CDXSprite::TakesStages() const { return texture_ && alphaClipper == -1 && !texture_->HasMipmaps() && !Mipmaps(); }

// Looser than DrawsAlike: texture, filter and turning may differ, as each vertex carries its own
// stage and w. The mask needs no comparison, since TakesStages asks for -1 on both sides.
bool CDXSprite::SharesStagedDraw(const CDXSprite& other) const
{
    if (!TakesStages() || !other.TakesStages())
        return false;
    for (int i = 0; i < 4; ++i)
        if (multiplyColor_[i] != other.multiplyColor_[i] || addColor_[i] != other.addColor_[i])
            return false;
    return drawType == other.drawType && PictureHasAlpha() == other.PictureHasAlpha() && alpha == other.alpha;
}

int CSpriteRun::Start(const CDXSprite& first, int stages)
{
    first_ = &first;
    // One stage: the sprites that draw alike, with the first one's state.
    limit_ = 1;
    // Doubles while it fits: 10 stages give a limit of 8. A masked or mipmapped first sprite keeps
    // the limit at 1.
    while (first.TakesStages() && limit_ * 2 <= std::min(stages, kMostStages))
        limit_ *= 2;
    turned_ = first.transformed != 0;
    // The first sprite joins its own run: with a limit of 8 it gets stage 0 when point sampled and
    // stage 7 when filtered.
    if (limit_ > 1) {
        points_ = filtered_ = 0;
        return Join(first);
    }
    points_ = 1;
    filtered_ = 0;
    stages_[0] = {first.GetTexture(), first.FilterKind()};
    return 0;
}

int CSpriteRun::Join(const CDXSprite& sprite)
{
    // turned_ needs no update here, since sprites that draw alike have the same transformed value.
    if (limit_ == 1)
        return first_->DrawsAlike(sprite) ? 0 : -1;
    if (!first_->SharesStagedDraw(sprite))
        return -1;
    const void* binding = sprite.GetTexture()->Binding();
    const int filter = sprite.FilterKind();
    const bool point = filter == 0;
    // Only the sprite's own end is searched. With a limit of 8, two point textures and one
    // filtered, a point sprite looks at stages 0 and 1, a filtered one at 7. A texture used both
    // ways therefore takes two stages.
    const int from = point ? 0 : limit_ - filtered_, to = point ? points_ : limit_;
    int stage = from;
    while (stage < to && stages_[stage].texture->Binding() != binding)
        ++stage;
    if (stage == to) {
        // The two ends have met and no stage is left, so the sprite has to start the next run.
        if (points_ + filtered_ == limit_)
            return -1;
        // In the same example a new point texture takes stage 2 and a new filtered one 8 - 2 = 6.
        stage = point ? points_++ : limit_ - ++filtered_;
        stages_[stage] = {sprite.GetTexture(), filter};
    }
    turned_ = turned_ || sprite.transformed != 0;
    return stage;
}

int CSpriteRun::ShaderStages() const
{
    // Filtered textures are placed from limit_ down, so a smaller shader would not reach them.
    if (filtered_ > 0)
        return limit_;
    // Point textures alone fill the stages from 0, so the smallest power of two from 2 up will do:
    // 3 textures take 4 stages.
    int stages = 2;
    while (stages < points_)
        stages *= 2;
    return stages;
}

CSpriteRun::Stage CSpriteRun::At(int stage) const
{
    if (stage < points_ || stage >= limit_ - filtered_)
        return stages_[stage];
    // A stage between the two ends borrows a texture the run already has: with a limit of 4 and
    // one texture at each end, stages 1 and 2 sample stage 0's by point.
    return {stages_[points_ > 0 ? 0 : limit_ - 1].texture, 0};
}

void CDXSprite::WriteVertices(CSpriteVertex* out, const CViewParams& view, int stage) const
{
    const float W = static_cast<float>(view.width), H = static_cast<float>(view.height);
    const float ox = static_cast<float>(view.offsetX), oy = static_cast<float>(view.offsetY);
    const float tw = static_cast<float>(texture_->GetTextureWidth());
    const float th = static_cast<float>(texture_->GetTextureHeight());
    // Written field by field: the buffer is never read here, and a corner
    // built whole and copied would be read back before its stores land.
    const float stageNumber = static_cast<float>(stage);
    // Fills one of six entries, so out must have room for six vertices.
    const auto put = [out, stageNumber](int at, float px, float py, float pz, float u, float v, float w) {
        CSpriteVertex& o = out[at];
        o.x = px;
        o.y = py;
        o.z = pz;
        o.u = u;
        o.v = v;
        o.w = w;
        o.stage = stageNumber;
    };
    if (transformed) {
        const float pw = static_cast<float>(projectionWidth_), ph = static_cast<float>(projectionHeight_);
        float cx[4], cy[4], cu[4], cv[4];
        for (int i = 0; i < 4; ++i) {
            const CVertex4& c = corners_[i];
            // The same mapping as for an unturned sprite below, multiplied through by the corner's
            // w. With w = 1, no offset and a projection as wide as the view, c.x = 1 lands half a
            // pixel left of the middle, at -1 / W.
            cx[i] = (pw * 0.5f * c.x + ox * c.w) / (W * 0.5f) - c.w - c.w / W;
            cy[i] = c.w - (oy * c.w - ph * 0.5f * c.y) / (H * 0.5f) + c.w / H;
            cu[i] = cornerTexels_[i].u / tw;
            cv[i] = cornerTexels_[i].v / th;
        }
        // Corners 1 and 2 are the diagonal both triangles share; the order matches the six
        // vertices of the unturned case.
        static constexpr int kCorner[6] = {0, 1, 2, 2, 1, 3};
        for (int k = 0; k < 6; ++k) {
            const int i = kCorner[k];
            put(k, cx[i], cy[i], corners_[i].z, cu[i], cv[i], corners_[i].w);
        }
    } else {
        // The source rectangle stays inside the picture, whatever the clip rectangle says.
        int sx = 0, sy = 0, sw = width, sh = height;
        // With neither size above 0 the whole picture is drawn; with only one above 0 the other
        // clamps to 0 and the quad is empty.
        if (clipRect_.width > 0 || clipRect_.height > 0) {
            sx = std::clamp(clipRect_.x, 0, width);
            sy = std::clamp(clipRect_.y, 0, height);
            // Limited to what is left after sx: width 100 with a clip at 80 of width 50 gives 20.
            // sx must be clamped first, or the upper bound could fall below 0.
            sw = std::clamp(clipRect_.width, 0, width - sx);
            sh = std::clamp(clipRect_.height, 0, height - sy);
        }
        // The clipped part is drawn at the sprite's own position, not moved by sx and sy.
        const float left = ox + x, top = oy + y;
        const float right = left + static_cast<float>(sw), bottom = top + static_cast<float>(sh);
        // The half-pixel offset of the engine's pixel centres.
        const float L = left * 2.0f / W - 1.0f - 1.0f / W, R = right * 2.0f / W - 1.0f - 1.0f / W;
        // Clip space runs upwards, so y is turned over: with H = 480, top 0 gives 1 + 1/480.
        const float T = 1.0f - top * 2.0f / H + 1.0f / H, B = 1.0f - bottom * 2.0f / H + 1.0f / H;
        // Added only after clamping, which works in the picture's coordinates; a texture of its
        // own has origin 0.
        sx += texture_->OriginX();
        sy += texture_->OriginY();
        // Divided by the texture's size, not the picture's: a 300 wide picture in a 512 wide
        // texture ends at u = 300/512, about 0.586.
        const float u0 = static_cast<float>(sx) / tw, u1 = static_cast<float>(sx + sw) / tw;
        const float v0 = static_cast<float>(sy) / th, v1 = static_cast<float>(sy + sh) / th;
        // Depth is 0.5 and w is 1 for every unturned sprite; the sprite's z does not reach the
        // vertices.
        put(0, L, T, 0.5f, u0, v0, 1.0f);
        put(1, R, T, 0.5f, u1, v0, 1.0f);
        put(2, L, B, 0.5f, u0, v1, 1.0f);
        put(3, L, B, 0.5f, u0, v1, 1.0f);
        put(4, R, T, 0.5f, u1, v0, 1.0f);
        put(5, R, B, 0.5f, u1, v1, 1.0f);
    }
}

} // namespace chipmunk
