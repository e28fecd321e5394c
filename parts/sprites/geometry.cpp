/*
 * Works out where part sprites land: origin offsets, clipped rectangles, and the matrices and
 * projection that turn rotated or scaled pictures into screen corners. CProjection sets up a
 * camera whose sprite plane lies at distance 20. A corner in pixels is mapped back onto that
 * plane, moved by a sprite matrix and projected again, then scaled by half the screen size with y
 * flipped. Matrices are for row vectors, so translation sits in row 3.
 */
#include "parts/sprites/geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/sprites/sprite_plane.h"

namespace partsengine {

CProjection::CProjection(int width, int height)
{
    for (int i = 0; i < 4; ++i)
        matrix(i, i) = inverse(i, i) = 1.0f;
    SetFieldOfView(width, height, 30.0f);
}

void CProjection::SetFieldOfView(int width, int height, float angle)
{
    // Tangent of half the angle, in radians: 30 degrees gives tan 15°, about 0.268, and so an x
    // scale of about 3.73.
    const double t = std::tan(double(angle) * 0.5 * 3.14159265358979323846 / 180.0);
    matrix = {};
    const float w = float(width);
    const float h = float(height);
    if (angle > 0) {
        matrix(0, 0) = float(1.0 / t);
        matrix(1, 1) = float(double(w) / (double(h) * t));
        // Depth after the divide by w = z is (1.5z - 15) / z, which runs from 0 at the near
        // distance 10 to 1 at the far distance 30.
        matrix(2, 2) = 1.5f;
        matrix(2, 3) = 1.0f;
        matrix(3, 2) = -15.0f;
        matrix(3, 3) = 0.0f;
    } else {
        // The angle is 0 or below here, so negating it gives the scale. w stays 1, so distance
        // does not change size.
        matrix(0, 0) = -angle;
        matrix(1, 1) = w * -angle / h;
        matrix(2, 2) = 0.05f;
        matrix(3, 3) = 1.0f;
    }
    screenWidth = width;
    screenHeight = height;
    halfWidth = w * 0.5f;
    halfHeight = h * 0.5f;
    inverseHalfWidth = 1.0f / halfWidth;
    inverseHalfHeight = 1.0f / halfHeight;
    nearDistance = 10.0f;
    farDistance = 30.0f;
    fieldOfView = angle;
    nearHalfX = float(t * 10.0);
    nearHalfY = float(t * 10.0 * h / w);
    farHalfX = float(t * 30.0);
    farHalfY = float(t * 30.0 * h / w);
    planeOffset[0] = 0;
    planeOffset[1] = 0;
    planeOffset[2] = 20.0f;
    // The depth the sprite plane projects to: (20 × 1.5 - 15) / 20 = 0.75 in perspective, and 20 ×
    // 0.05 = 1 otherwise.
    const float dividend = 20.0f * matrix(2, 2) + matrix(3, 2);
    const float divisor = 20.0f * matrix(2, 3) + matrix(3, 3);
    planeDepth = (divisor != 1.0f && divisor != 0.0f) ? dividend / divisor : dividend;
    // Taken last, from the finished matrix; code that changes matrix directly must rebuild the
    // inverse too.
    math::InvertMatrix4(inverse, matrix);
}

int COriginPosMode::GetOffsetX(int mode, int width)
{
    // Modes run in rows of three, so 2, 5 and 8 are the middle column. Halving drops the fraction:
    // width 101 gives -50. Modes outside 1 to 9 act as the left edge.
    switch (mode) {
    case 2:
    case 5:
    case 8: return -(width / 2);
    case 3:
    case 6:
    case 9: return -width;
    default: return 0;
    }
}

int COriginPosMode::GetOffsetY(int mode, int height)
{
    if (mode >= 4 && mode <= 6)
        return -(height / 2);
    if (mode >= 7 && mode <= 9)
        return -height;
    return 0;
}

namespace {
CRect ClipBoth(const CRect& clip, int pw, int ph)
{
    CRect r;
    r.x = clip.x > 0 ? clip.x : 0;
    r.y = clip.y > 0 ? clip.y : 0;
    // Clip rectangles come from saves, and a numeral's width may be far
    // below 0: the sums are taken wide, and a remainder is held where the
    // origin offsets can still negate it.
    const auto rest = [](int size, int from) { return int(std::max<long long>(1LL * size - from, -INT_MAX)); };
    // A clip reaching past the picture is cut: x 80 and width 50 on 100 pixels leaves 20. An x of
    // 120 leaves -20, so callers must test for a positive size. A negative origin moves to 0
    // without shortening the width.
    r.width = pw < 1LL * clip.width + r.x ? rest(pw, r.x) : clip.width;
    r.height = ph < 1LL * clip.height + r.y ? rest(ph, r.y) : clip.height;
    return r;
}
} // namespace

CRect ClipSizeToRect(const CRect& clip, int pw, int ph)
{
    // One empty side is enough to mean the whole picture: a 50 × 0 clip on a 100 × 40 picture
    // gives 100 × 40.
    if (clip.width <= 0 || clip.height <= 0)
        return CRect(0, 0, pw, ph);
    return ClipBoth(clip, pw, ph);
}

CRect ClipSizeToRectTwin(const CRect& clip, int pw, int ph)
{
    // Both sides must be empty to mean the whole picture: the same 50 × 0 clip stays 50 × 0 here
    // and shows nothing, as a gauge needs.
    if (clip.width <= 0 && clip.height <= 0)
        return CRect(0, 0, pw, ph);
    return ClipBoth(clip, pw, ph);
}

// The remainder keeps the sign of the angle, so the test is against 0: -90 is partial, -720 is
// not.
bool IsPartialTurn(int angle) { return angle % 360 != 0; }

namespace {

// One picture corner (pixels from the pivot) unprojected onto the plane at
// the projection's distance, turned by m, moved back to that distance and
// projected: the clip-space corner both forms start from.
void ProjectCorner(const CProjection& p, float x, float y, const math::Matrix4& m, float clip[4])
{
    float plane[2];
    sprite_plane::BackMap(p, x, y, plane);
    sprite_plane::ProjectPlanePoint(p, plane, m, clip);
}

// A rotation by degrees in the plane of axes a, b, for row vectors.
math::Matrix4 Rotation(int a, int b, float degrees)
{
    const float radians = degrees * 3.1415927f * 0.0055555557f;
    const float c = std::cos(radians), s = std::sin(radians);
    math::Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        r(i, i) = 1.0f;
    // With row vectors, 90 degrees in axes 0, 1 takes (1, 0) to (0, 1).
    r(a, a) = c;
    r(a, b) = s;
    r(b, a) = -s;
    r(b, b) = c;
    return r;
}

} // namespace

std::array<float, 4> ProjectScreenPoint(const CProjection* projection, const math::Matrix4& m, float x, float y)
{
    if (!projection)
        return {0, 0, 0, 0};
    const CProjection& p = *projection;
    float s[4];
    ProjectCorner(p, x, y, m, s);
    const float w = s[3];
    // A w of 0 skips the divide and passes the raw values on; w is returned as well so the caller
    // can tell.
    const float sx = w == 0.0f ? s[0] : s[0] / w;
    const float sy = w == 0.0f ? s[1] : s[1] / w;
    const float sz = w == 0.0f ? s[2] : s[2] / w;
    return {sx * p.halfWidth, -sy * p.halfHeight, sz, w};
}

math::Matrix4 MakeSpriteMatrix(float scaleX, float scaleY, float angleX, float angleY, float angleZ)
{
    math::Matrix4 m{};
    m(0, 0) = scaleX;
    m(1, 1) = scaleY;
    m(2, 2) = 1.0f;
    m(3, 3) = 1.0f;
    // Order matters, as turns do not commute: scale, then Y, X and Z. Skipping zero angles keeps
    // an unturned matrix exactly diagonal. An angleZ of 90 takes (1, 0) to (0, -1), which the
    // flipped screen y puts below.
    if (angleY != 0.0f)
        math::MultiplyMatrix4(m, Rotation(2, 0, -angleY));
    if (angleX != 0.0f)
        math::MultiplyMatrix4(m, Rotation(1, 2, -angleX));
    if (angleZ != 0.0f)
        math::MultiplyMatrix4(m, Rotation(0, 1, -angleZ));
    return m;
}

math::Matrix4 MakeProjectedSpriteMatrix(const CProjection* projection, float screenX, float screenY, float scaleX,
                                        float scaleY, float angleX, float angleY, float angleZ)
{
    math::Matrix4 m{};
    // Scale and angles are dropped too when there is no projection.
    if (!projection) {
        for (int i = 0; i < 4; ++i)
            m(i, i) = 1.0f;
        return m;
    }
    float plane[2];
    sprite_plane::BackMap(*projection, screenX, screenY, plane);
    m = MakeSpriteMatrix(scaleX, scaleY, angleX, angleY, angleZ);
    // Written after the assignment above, which replaces the whole matrix. It holds the position
    // itself, so it does not suit the corner functions below, which add an origin of their own.
    m(3, 0) = plane[0];
    m(3, 1) = plane[1];
    return m;
}

void ProjectSpriteCorners(const math::Matrix4& m, const float (*corners)[2], int count, float originX, float originY,
                          const CProjection& p, float (*out)[4])
{
    for (int i = 0; i < count; ++i) {
        float clip[4];
        ProjectCorner(p, corners[i][0], corners[i][1], m, clip);
        // The corner stays homogeneous, with its w, for the engine; the 2D form below divides by w
        // instead. out must have room for count entries.
        sprite_plane::PlaceCorner(p, clip, originX, originY, out[i]);
    }
}

void ProjectSpriteCorners2D(const math::Matrix4& m, const float (*corners)[2], int count, float originX, float originY,
                            const CProjection& p, float (*out)[2])
{
    for (int i = 0; i < count; ++i) {
        float clip[4];
        ProjectCorner(p, corners[i][0], corners[i][1], m, clip);
        // With a half width of 400, an origin x of 100 and a projected x of 0.25, the corner lands
        // at 200. y is subtracted because screen y grows downward.
        out[i][0] = originX + (clip[0] / clip[3]) * p.halfWidth;
        out[i][1] = originY - (clip[1] / clip[3]) * p.halfHeight;
    }
}

} // namespace partsengine
