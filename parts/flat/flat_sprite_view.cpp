/*
 * Shows a still picture or a numbered series of pictures for a layer, with one engine sprite
 * wrapper per picture. SetUp builds the pictures, hidden; SetFrame then hides them all, chooses
 * one from the frame number and draws it from the key. Drawing first turns the key into a
 * SingleLook of clamped colours, corners and texels, then projects those corners through the key's
 * matrix. The DrawSingle overloads take an engine sprite directly, and one of them reuses a look
 * prepared earlier. pictures_ and names_ run in parallel, so an index into one is valid in the
 * other.
 */
#include "parts/flat/flat_sprite_view.h"

#include <algorithm>
#include <cstdio>

#include "base/common/path.h"
#include "parts/flat/flat.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/sprites/sprite_plane.h"
#include "render/sprites/sprite.h"

namespace partsengine {

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The offset of a picture corner from the key's position for an origin mode.
int OriginOffset(int mode, int size, bool vertical)
{
    // Modes 1 to 9 run row by row through a 3 by 3 grid. Mode 5 on a 100 by 40 picture gives
    // column 1 and row 1, so the offsets are -50 and -20; mode 9 gives -100 and -40. Any other
    // mode leaves the corner on the key's position.
    const int step = vertical ? (mode - 1) / 3 : (mode - 1) % 3;
    if (mode < 1 || mode > 9)
        return 0;
    return step == 0 ? 0 : step == 1 ? -(size / 2) : -size;
}

} // namespace

CFlatSpriteView::CFlatSpriteView(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph,
                                 const CProjection* projection, const CFlatProxyData* proxies)
    : sprites_(sprites),
      factory_(factory),
      graph_(graph),
      projection_(projection),
      proxies_(proxies)
{}

CFlatSpriteView::~CFlatSpriteView() { Clear(); }

// Returns to the state of a view never set up. framesPerPicture_ goes back to 1, not 0, because
// SelectPicture divides by it.
void CFlatSpriteView::Clear()
{
    loopMode_ = CFlatStopMotionData::kSingle;
    framesPerPicture_ = 1;
    lastFrame_ = 0;
    pictures_.clear();
    names_.clear();
    data_.Reset();
}

// A proxy surface wins over the animation's own texture. data_ must be set, as it is read whenever
// no proxy is found.
ISurface* CFlatSpriteView::SurfaceOf(const std::string& name) const
{
    ISurface* proxy = proxies_ ? proxies_->GetTextureProxySurface(name) : nullptr;
    return proxy ? proxy : data_->GetTexture(name);
}

void CFlatSpriteView::AddPicture(const std::string& name)
{
    auto picture = std::make_unique<CLLSprite>(sprites_, factory_, graph_);
    ISurface* surface = SurfaceOf(name);
    picture->SetSurface(surface);
    // Asked for only after SetSurface, as the wrapper may have no engine sprite. The sprite starts
    // hidden; SetFrame decides which one shows.
    if (chipmunk::CSprite* s = picture->GetSprite()) {
        s->textureOption2 = data_->IsMipMapped(surface) ? 1 : 0;
        s->show = 0;
    }
    pictures_.push_back(std::move(picture));
    names_.push_back(name);
}

// In single mode the named picture is added even when no surface is found for it. Otherwise the
// series is the plain name, if it exists, then numbered names from 01: walk.png, walk_01.png,
// walk_02.png and so on. A missing plain name does not stop the numbered ones.
void CFlatSpriteView::SetUp(int loopMode, CFlatData* data, const std::string& name, int framesPerPicture)
{
    if (!data)
        return;
    Clear();
    data->AddRef();
    data_.Reset(data);
    if (loopMode == CFlatStopMotionData::kSingle) {
        AddPicture(name);
        return;
    }
    // Leaves the view with data but no pictures, so nothing is drawn, and keeps a zero divisor out
    // of SelectPicture.
    if (framesPerPicture < 1)
        return;
    framesPerPicture_ = framesPerPicture;
    loopMode_ = loopMode;
    const std::string base = common::RemoveExtension(name);
    const std::string ext = common::GetLowerCaseExtension(name);
    if (SurfaceOf(name))
        AddPicture(name);
    // The library is finite, so the series ends at its first missing name.
    for (int i = 1;; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", i);
        const std::string next = base + "_" + number + "." + ext;
        if (!SurfaceOf(next))
            break;
        AddPicture(next);
    }
}

CLLSprite* CFlatSpriteView::SelectPicture(int frame) const
{
    if (!data_ || pictures_.empty())
        return nullptr;
    const int n = int(pictures_.size());
    // One picture must return here: the back-and-forth period 2 * n - 2 would be 0 for it.
    if (loopMode_ == CFlatStopMotionData::kSingle || n == 1)
        return pictures_.front().get();
    // Frames before the layer's first are shown as its first picture.
    const int i = std::max(frame, 0) / framesPerPicture_;
    int index = 0;
    if (loopMode_ == CFlatStopMotionData::kLoop || (loopMode_ == CFlatStopMotionData::kBackAndForth && n == 2)) {
        index = i % n;
    } else if (loopMode_ == CFlatStopMotionData::kBackAndForth) {
        // The end pictures are not repeated. With 4 pictures the period is 6 and the indexes run
        // 0, 1, 2, 3, 2, 1: at i = 4, r is 4 and the index is 6 - 4 = 2.
        const int r = i % (2 * n - 2);
        index = r < n ? r : 2 * n - 2 - r;
    } else {
        // Play once; a loop mode the format does not know plays once too.
        index = std::min(i, n - 1);
    }
    return pictures_[std::size_t(index)].get();
}

void CFlatSpriteView::SetFrame(int frame, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& key,
                               sprite_plane::Quad* quad)
{
    if (!data_ || pictures_.empty())
        return;
    CLLSprite* picture = SelectPicture(frame);
    // The picture shown before may be a different one, so all are hidden before the chosen one is
    // drawn.
    HideAll();
    if (picture)
        Draw(*picture, shown, alphaClipper, key, quad);
    lastFrame_ = frame;
}

void CFlatSpriteView::HideAll()
{
    for (const auto& p : pictures_)
        if (chipmunk::CSprite* s = p->GetSprite())
            s->show = 0;
}

// Hidden pictures get the same z, so a change of picture keeps the layer's place in the draw
// order.
void CFlatSpriteView::SetZ(int z)
{
    for (const auto& p : pictures_)
        if (chipmunk::CSprite* s = p->GetSprite())
            s->z = z;
}

void CFlatSpriteView::ForgetEngineSprites()
{
    for (const auto& p : pictures_)
        p->Forget();
}

void CFlatSpriteView::ReloadTexture(const std::string& name)
{
    if (!data_)
        return;
    // Goes through the whole list, as each picture keeps its own surface and must be given the new
    // one.
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (names_[i] == name)
            pictures_[i]->SetSurface(SurfaceOf(name));
}

void CFlatSpriteView::CollectSpriteNumbers(std::vector<int>& out) const
{
    // A picture without an engine sprite still adds an entry, -1, so callers must be ready to drop
    // it.
    for (const auto& p : pictures_)
        out.push_back(p->GetSprite() ? p->GetNumber() : -1);
}

chipmunk::CSprite* CFlatSpriteView::GetSingleSprite() const
{
    // A series that found just one picture does not count as single, since its loop mode is set.
    if (!data_ || pictures_.size() != 1 || loopMode_ != CFlatStopMotionData::kSingle)
        return nullptr;
    return pictures_.front()->GetSprite();
}

void CFlatSpriteView::DrawSingle(chipmunk::CSprite& sprite, const CProjection& projection, bool shown, int alphaClipper,
                                 const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad& quad)
{
    DrawOn(sprite, nullptr, &projection, shown, alphaClipper, key, &quad);
}

void CFlatSpriteView::DrawSingle(chipmunk::CSprite& sprite, const CProjection& projection, const SingleLook& look,
                                 const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad& quad)
{
    // The look's corners and texels were worked out for one picture size, so another size means
    // preparing afresh from the key. When the sizes agree only the key's matrix is read: a change
    // to its colours, rectangle or flags, or to shown or the clipper, needs a new Prepare by the
    // caller.
    if (look.width != sprite.GetWidth() || look.height != sprite.GetHeight())
        DrawOn(sprite, nullptr, &projection, look.shown, look.alphaClipper, key, &quad);
    else
        Place(sprite, projection, look, key.matrix, quad);
}

void CFlatSpriteView::Draw(CLLSprite& picture, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& key,
                           sprite_plane::Quad* quad)
{
    if (chipmunk::CSprite* s = picture.GetSprite())
        DrawOn(*s, &picture, projection_, shown, alphaClipper, key, quad);
}

void CFlatSpriteView::SingleLook::Prepare(int w, int h, bool isShown, int clipper, const CFlatKeyDataGraphicMatrix& k)
{
    // The full picture size is stored before w and h are cut to the source rectangle below,
    // because DrawSingle compares it with the sprite's size.
    width = w;
    height = h;
    shown = isShown;
    alphaClipper = clipper;
    drawType = k.blend;
    textureOption = k.textureOption;
    int srcLeft = 0, srcTop = 0, srcRight = w, srcBottom = h;
    // An empty rectangle, or one starting past the right or bottom edge, is ignored and the whole
    // picture used. Otherwise it is cut at the edge: x 80 with width 50 on a picture 100 wide
    // leaves 20.
    if (k.srcWidth > 0 && k.srcHeight > 0 && k.srcX < w && k.srcY < h) {
        // A rectangle starting left of or above the picture is read from its edge.
        const int x = std::max(k.srcX, 0);
        const int y = std::max(k.srcY, 0);
        const int cw = int(std::min<std::int64_t>(k.srcWidth, w - x));
        const int ch = int(std::min<std::int64_t>(k.srcHeight, h - y));
        srcLeft = x;
        srcTop = y;
        srcRight = x + cw;
        srcBottom = y + ch;
        w = cw;
        h = ch;
    }
    if (k.flipH)
        std::swap(srcLeft, srcRight);
    if (k.flipV)
        std::swap(srcTop, srcBottom);

    // Keys may hold values outside a byte's range, so each channel is held to 0 to 255; 300
    // becomes 255 and -5 becomes 0.
    alpha = Clamp255(k.alpha);
    for (int i = 0; i < 3; ++i)
        multiplyColor[i] = Clamp255(k.mulColor[i]);
    multiplyColor[3] = 255;
    for (int i = 0; i < 3; ++i)
        addColor[i] = Clamp255(k.addColor[i]);
    addColor[3] = 0;

    // Offsets use the cut size, so the origin refers to the visible rectangle and not to the whole
    // picture.
    const float ox = float(OriginOffset(k.originMode, w, false));
    const float oy = float(OriginOffset(k.originMode, h, true));
    float left = ox, right = ox + float(w), top = oy, bottom = oy + float(h);
    if (k.flipH)
        std::swap(left, right);
    if (k.flipV)
        std::swap(top, bottom);
    // Corners and texels share one order, top left, top right, bottom left, bottom right before
    // any flip. Place pairs them by index, so the two tables must change together.
    const float c[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    const float t[4][2] = {{float(srcLeft), float(srcTop)},
                           {float(srcRight), float(srcTop)},
                           {float(srcLeft), float(srcBottom)},
                           {float(srcRight), float(srcBottom)}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) {
            corners[i][j] = c[i][j];
            source[i][j] = t[i][j];
        }
}

// Writes the look without touching the sprite's corners, so it also serves when there is no
// projection.
void CFlatSpriteView::Paint(chipmunk::CSprite& s, const SingleLook& look)
{
    s.alpha = look.alpha;
    for (int i = 0; i < 4; ++i) {
        s.multiplyColor[i] = look.multiplyColor[i];
        s.addColor[i] = look.addColor[i];
    }
    s.drawType = look.drawType;
    s.show = look.shown ? 1 : 0;
    s.alphaClipper = look.alphaClipper;
    s.textureOption1 = look.textureOption;
}

void CFlatSpriteView::Place(chipmunk::CSprite& s, const CProjection& projection, const SingleLook& look,
                            const math::Matrix4& matrix, sprite_plane::Quad& quad)
{
    Paint(s, look);
    // What SetProjection writes, from corners back-mapped once.
    quad.Prepare(projection, look.corners);
    s.transformed = 1;
    float out[4][4];
    // The matrix is applied here on every call, which is why a prepared look stays usable while
    // the layer only moves.
    sprite_plane::ProjectQuad(projection, quad.plane, matrix, out);
    for (int i = 0; i < 4; ++i) {
        s.corners[i] = {out[i][0], out[i][1], out[i][2], out[i][3]};
        s.cornerTexels[i] = {look.source[i][0], look.source[i][1]};
    }
    s.projectionWidth = projection.screenWidth;
    s.projectionHeight = projection.screenHeight;
}

// Without a projection only the look is painted and the corners stay as they were. Without a quad
// the wrapper projects the corners itself, which needs a picture. With both, Place does the work
// and picture may be null, as it is from DrawSingle.
void CFlatSpriteView::DrawOn(chipmunk::CSprite& sprite, CLLSprite* picture, const CProjection* projection, bool shown,
                             int alphaClipper, const CFlatKeyDataGraphicMatrix& key, sprite_plane::Quad* quad)
{
    SingleLook look;
    look.Prepare(sprite.GetWidth(), sprite.GetHeight(), shown, alphaClipper, key);
    if (!projection) {
        Paint(sprite, look);
        return;
    }
    if (!quad) {
        Paint(sprite, look);
        if (picture)
            picture->SetProjection(look.corners, 0.0f, 0.0f, key.matrix, look.source, *projection);
        return;
    }
    Place(sprite, *projection, look, key.matrix, *quad);
}

} // namespace partsengine
