#include "parts/sprites/detection_sprite.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/surface.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/parts_services.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

// Coordinates read from saves may be anything: whole pixels are held within
// a billion, where sums of a few of them still fit an int.
constexpr std::int64_t kHold = 1000000000;

int Hold(std::int64_t v) { return int(std::clamp(v, -kHold, kHold)); }

// Cut toward zero, held; NaN gives 0.
int Cut(double v)
{
    if (!(v == v))
        return 0;
    return v >= double(kHold) ? int(kHold) : v <= -double(kHold) ? -int(kHold) : int(v);
}

// Unscaled, and each angle a whole number of turns.
bool WholeTurn(float angle) { return std::fmod(angle, 360.0f) == 0.0f; }

bool IsPlain(const CSpritePlacement& p)
{
    return p.scaleX == 1.0f && p.scaleY == 1.0f && WholeTurn(p.angleX) && WholeTurn(p.angleY) && WholeTurn(p.angleZ);
}

// The extent shown along one axis of a size under a clip rectangle's position
// and size along it, when the clip is in force.
int Shown(double size, int clipPosition, int clipSize)
{
    const std::int64_t from = std::max(clipPosition, 0);
    if (size < double(clipSize) + double(from))
        return Hold(std::int64_t(Cut(size)) - from);
    return Hold(clipSize);
}

// The size of a picture of w x h shown under the clip rectangle.
void ShownSize(const std::array<int, 4>& clip, double w, double h, int& shownW, int& shownH)
{
    if (clip[2] > 0 || clip[3] > 0) {
        shownW = Shown(w, clip[0], clip[2]);
        shownH = Shown(h, clip[1], clip[3]);
    } else {
        shownW = Cut(w);
        shownH = Cut(h);
    }
}

// The four corners of a w x h area at the origin offsets, placed through the
// part's scale, turns and projection, on the screen.
void ProjectArea(const math::Matrix4& m, const CSpritePlacement& p, int ox, int oy, int w, int h, float out[4][4])
{
    const float x0 = float(ox), y0 = float(oy), x1 = float(std::int64_t(ox) + w), y1 = float(std::int64_t(oy) + h);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i) {
        const std::array<float, 4> s = ProjectScreenPoint(&p.projection, m, corners[i][0], corners[i][1]);
        out[i][0] = s[0] + p.x;
        out[i][1] = s[1] + p.y;
        out[i][2] = s[2];
        out[i][3] = s[3];
    }
}

float Edge(const float u[2], const float v[2], const float p[2])
{
    return (v[0] - u[0]) * (p[1] - u[1]) - (v[1] - u[1]) * (p[0] - u[0]);
}

CSpriteEngineWrapper g_defaultEngine;

} // namespace

bool PointInTriangle(const float a[2], const float b[2], const float c[2], const float p[2])
{
    // A triangle of no area (its corners on one line) would hold every point
    // by the centroid test, since the centroid lies on all its edges.
    const float area = Edge(a, b, c);
    if (!(area != 0.0f))
        return false;
    const float g[2] = {(a[0] + b[0] + c[0]) * 0.33333334f, (a[1] + b[1] + c[1]) * 0.33333334f};
    const float* edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& e : edges)
        if (Edge(e[0], e[1], p) * Edge(e[0], e[1], g) < 0.0f)
            return false;
    return true;
}

// Rectangle and quadrilateral detection.

int CRectangleDetectionSprite::GetWidth() const
{
    if (isRectangle)
        return Cut(points[2]);
    const auto [low, high] = std::minmax({points[0], points[2], points[4], points[6]});
    return Cut(double(high) - double(low));
}

int CRectangleDetectionSprite::GetHeight() const
{
    if (isRectangle)
        return Cut(points[5]);
    const auto [low, high] = std::minmax({points[1], points[3], points[5], points[7]});
    return Cut(double(high) - double(low));
}

float CRectangleDetectionSprite::GetLeft(const CSpritePlacement& p)
{
    int w = 0, h = 0;
    ShownSize(clip, GetWidth(), GetHeight(), w, h);
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, w));
}

float CRectangleDetectionSprite::GetTop(const CSpritePlacement& p)
{
    int w = 0, h = 0;
    ShownSize(clip, GetWidth(), GetHeight(), w, h);
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, h));
}

std::array<int, 8> CRectangleDetectionSprite::GetWholePoints() const
{
    std::array<int, 8> out{};
    for (std::size_t i = 0; i < 8; ++i)
        out[i] = Cut(points[i]);
    return out;
}

bool CRectangleDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    const float at[2] = {float(x), float(y)};
    const auto corner = [this](int i) { return &points[std::size_t(2 * i)]; };
    if (!isRectangle) {
        // Only the whole-pixel position places the points.
        const float local[2] = {float(std::int64_t(x) - Cut(p.x)), float(std::int64_t(y) - Cut(p.y))};
        return PointInTriangle(corner(0), corner(1), corner(2), local) ||
            PointInTriangle(corner(2), corner(1), corner(3), local);
    }
    int w = 0, h = 0;
    ShownSize(clip, points[2], points[5], w, h);
    const int ox = COriginPosMode::GetOffsetX(p.originMode, w);
    const int oy = COriginPosMode::GetOffsetY(p.originMode, h);
    if (IsPlain(p))
        return CRect(Cut(p.x) + ox, Cut(p.y) + oy, w, h).Contains(x, y);
    if (w < 1 || h < 1)
        return false;
    const math::Matrix4 m = MakeSpriteMatrix(p.scaleX, p.scaleY, WholeTurn(p.angleX) ? 0.0f : p.angleX,
                                             WholeTurn(p.angleY) ? 0.0f : p.angleY, p.angleZ);
    float c[4][4];
    ProjectArea(m, p, ox, oy, w, h, c);
    return PointInTriangle(c[0], c[1], c[2], at) || PointInTriangle(c[2], c[1], c[3], at);
}

bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU8(isRectangle ? 1 : 0);
    for (float v : points)
        image.WriteFloat(v);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CRectangleDetectionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    if (!image.ReadBool(isRectangle))
        return false;
    for (float& v : points)
        if (!image.ReadFloat(v))
            return false;
    for (int& v : clip)
        if (!image.ReadInt(v))
            return false;
    return true;
}

// CG detection.

CCGDetectionSprite::CCGDetectionSprite(const PartsServices* services)
    : sprites_(services && services->sprites ? services->sprites : &g_defaultEngine),
      surfaces_(services ? services->spriteSurfaces : nullptr),
      graph_(services ? services->spriteGraph : nullptr)
{}

bool CCGDetectionSprite::SetCG(const std::string& name)
{
    if (name == name_)
        return true;
    std::vector<std::uint8_t> alpha;
    int w = 0, h = 0;
    if (!name.empty()) {
        // Read through an engine sprite of its own, let go at once.
        CLLSprite loader(sprites_, surfaces_, graph_);
        if (!loader.SetCG(name))
            return false;
        const chipmunk::CSprite* s = loader.GetSprite();
        w = s->GetWidth();
        h = s->GetHeight();
        ISurface* surface = loader.GetSurface();
        if (surface && surface->HasAlpha() && surface->GetBitsPerPixel() == 32 && w > 0 && h > 0) {
            const int sw = surface->GetWidth(), sh = surface->GetHeight();
            alpha.assign(std::size_t(w) * std::size_t(h), 0);
            for (int row = 0; row < std::min(h, sh); ++row)
                for (int column = 0; column < std::min(w, sw); ++column)
                    alpha[std::size_t(row) * std::size_t(w) + std::size_t(column)] =
                        surface->GetPixelAddress(column, row)[3];
        }
    }
    name_ = name;
    alpha_ = std::move(alpha);
    width_ = w;
    height_ = h;
    dirty = true;
    return true;
}

bool CCGDetectionSprite::Opaque(std::int64_t column, std::int64_t row) const
{
    const std::int64_t index = row * width_ + column;
    return index >= 0 && std::uint64_t(index) < alpha_.size() && alpha_[std::size_t(index)] != 0;
}

float CCGDetectionSprite::GetLeft(const CSpritePlacement& p)
{
    const CRect shown = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), width_, height_);
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, Hold(shown.width)));
}

float CCGDetectionSprite::GetTop(const CSpritePlacement& p)
{
    const CRect shown = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), width_, height_);
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, Hold(shown.height)));
}

bool CCGDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    // Only the shown size counts: the area starts at the CG's top-left pixel.
    const CRect shown = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), width_, height_);
    const int w = Hold(shown.width), h = Hold(shown.height);
    const int ox = COriginPosMode::GetOffsetX(p.originMode, w);
    const int oy = COriginPosMode::GetOffsetY(p.originMode, h);
    if (IsPlain(p)) {
        const float lx = float(x) - p.x - float(ox);
        const float ly = float(y) - p.y - float(oy);
        if (!(lx >= 0.0f && ly >= 0.0f && lx < float(w) && ly < float(h)))
            return false;
        const float index = float(width_) * ly + lx;
        return index < float(alpha_.size()) && alpha_[std::size_t(index)] != 0;
    }
    if (w < 1 || h < 1)
        return false;
    const math::Matrix4 m = MakeSpriteMatrix(p.scaleX, p.scaleY, p.angleX, p.angleY, p.angleZ);
    float c[4][4];
    ProjectArea(m, p, ox, oy, w, h, c);
    const float x0 = c[0][0], y0 = c[0][1], x1 = c[1][0], y1 = c[1][1];
    const float x2 = c[2][0], y2 = c[2][1], x3 = c[3][0], y3 = c[3][1];
    bool perspective = false;
    for (int i = 1; i < 4; ++i)
        perspective = perspective || std::fabs(c[0][2] - c[i][2]) >= 0.0001f;
    const bool aligned = Cut(x2) == Cut(x0) && Cut(x3) == Cut(x1) && Cut(y1) == Cut(y0) && Cut(y3) == Cut(y2);
    // Twice the signed areas of P0, P1, P2 and P1, P3, P2: a back turned to
    // the viewer, or an edge, never hits (NaN neither).
    const float a1 = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    const float a2 = (x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1);
    if (!(a1 >= 0.0001f) || !(a2 >= 0.0001f))
        return false;
    const auto [left, right] = std::minmax({x0, x1, x2, x3});
    const auto [top, bottom] = std::minmax({y0, y1, y2, y3});
    if (!(Cut(left) <= x && x < Cut(right) && Cut(top) <= y && y < Cut(bottom)))
        return false;
    const float px = float(x), py = float(y);
    const float l1 = ((px - x0) * (y2 - y0) - (py - y0) * (x2 - x0)) / a1;
    const float l2 = ((x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)) / a1;
    const float l0 = 1.0f - l1 - l2;
    if (!aligned) {
        const float m1 = ((x3 - px) * (y2 - py) - (y3 - py) * (x2 - px)) / a2;
        const float m2 = ((x3 - x1) * (py - y1) - (y3 - y1) * (px - x1)) / a2;
        if (l1 < 0.0f || l2 < 0.0f || m1 < 0.0f || m2 < 0.0f)
            return false;
    }
    float u = l1 * float(w), v = l2 * float(h);
    if (perspective) {
        const float d = l0 / c[0][3] + l1 / c[1][3] + l2 / c[2][3];
        u = (l1 * float(w) / c[1][3]) / d;
        v = (l2 * float(h) / c[2][3]) / d;
    }
    if (!(u == u) || !(v == v) || width_ < 1 || height_ < 1)
        return false;
    const int column = int(std::clamp(u, 0.0f, float(width_ - 1)));
    const int row = int(std::clamp(v, 0.0f, float(height_ - 1)));
    return Opaque(column, row);
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(name_.c_str());
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CCGDetectionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string name;
    std::array<int, 4> rect{};
    if (!image.ReadString(name))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    SetClip(rect);
    // A CG gone since the save leaves no area, as in a new sprite, rather
    // than the area this sprite had before.
    if (!SetCG(name))
        SetCG("");
    return true;
}

} // namespace partsengine
