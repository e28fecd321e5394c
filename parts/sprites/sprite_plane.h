#pragma once
// The plane arithmetic of the projected part sprites, one step a function, so
// that a caller drawing many sprites with the same corners (a flat
// animation's particles) can make the shared steps once and still get every
// bit the one-sprite path gives.
#include "base/math/lanes.h"
#include "base/math/vector_math.h"
#include "parts/sprites/geometry.h"

namespace partsengine::sprite_plane {

inline void Transform(const float in[4], const math::Matrix4& m, float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m(0, c) + in[1] * m(1, c) + in[2] * m(2, c) + in[3] * m(3, c);
}

// A screen offset in pixels carried back onto the sprite plane (x and y).
inline void BackMap(const CProjection& p, float x, float y, float plane[2])
{
    const float u = x * p.inverseHalfWidth;
    const float v = -(y * p.inverseHalfHeight);
    const float in[4] = {u, v, p.planeDepth, 1.0f};
    float out[4];
    Transform(in, p.inverse, out);
    if (out[3] != 1.0f && out[3] != 0.0f) {
        out[0] /= out[3];
        out[1] /= out[3];
    }
    plane[0] = out[0];
    plane[1] = out[1];
}

// A back-mapped picture corner turned by m, moved back to the projection's
// distance and projected (clip space).
inline void ProjectPlanePoint(const CProjection& p, const float plane[2], const math::Matrix4& m, float out[4])
{
    float turned[4];
    const float in2[4] = {plane[0], plane[1], 0.0f, 1.0f};
    Transform(in2, m, turned);
    if (turned[3] == 0.0f) {
        turned[0] = plane[0];
        turned[1] = plane[1];
        turned[2] = 0.0f;
    } else if (turned[3] != 1.0f) {
        turned[0] /= turned[3];
        turned[1] /= turned[3];
        turned[2] /= turned[3];
    }
    turned[2] += p.planeOffset[2];
    const float in3[4] = {turned[0], turned[1], turned[2], 1.0f};
    Transform(in3, p.matrix, out);
}

// A projected corner placed as an engine sprite corner at the origin (pixels).
inline void PlaceCorner(const CProjection& p, const float clip[4], float originX, float originY, float out[4])
{
    out[0] = clip[0] + clip[3] * originX * p.inverseHalfWidth;
    out[1] = clip[1] - clip[3] * originY * p.inverseHalfHeight;
    out[2] = clip[2];
    out[3] = clip[3];
}

// ProjectPlanePoint and PlaceCorner (at the origin) for the four corners of a
// quad at once, a corner to a lane, with each lane's operations those of the
// one-corner steps in their order, so that every bit comes out the same. A
// matrix that leaves a corner off the plane's depth (w other than 1) takes
// the one-corner steps.
inline void ProjectQuad(const CProjection& p, const float (*plane)[2], const math::Matrix4& m, float (*out)[4])
{
    const math::Lanes x{plane[0][0], plane[1][0], plane[2][0], plane[3][0]};
    const math::Lanes y{plane[0][1], plane[1][1], plane[2][1], plane[3][1]};
    const math::Lanes zero{0, 0, 0, 0}, one{1, 1, 1, 1};
    // (x, y, 0, 1) through m, column c.
    const auto turn = [&](int c) { return x * m(0, c) + y * m(1, c) + zero * m(2, c) + one * m(3, c); };
    const math::Lanes w = turn(3);
    if (!(w[0] == 1.0f && w[1] == 1.0f && w[2] == 1.0f && w[3] == 1.0f)) {
        for (int i = 0; i < 4; ++i) {
            float clip[4];
            ProjectPlanePoint(p, plane[i], m, clip);
            PlaceCorner(p, clip, 0.0f, 0.0f, out[i]);
        }
        return;
    }
    const math::Lanes tx = turn(0), ty = turn(1);
    const math::Lanes tz = turn(2) + p.planeOffset[2];
    // (tx, ty, tz, 1) through the projection.
    const auto project = [&](int c) {
        return tx * p.matrix(0, c) + ty * p.matrix(1, c) + tz * p.matrix(2, c) + one * p.matrix(3, c);
    };
    const math::Lanes cw = project(3);
    const math::Lanes cx = project(0) + cw * zero * p.inverseHalfWidth;
    const math::Lanes cy = project(1) - cw * zero * p.inverseHalfHeight;
    const math::Lanes cz = project(2);
    for (int i = 0; i < 4; ++i) {
        out[i][0] = cx[i];
        out[i][1] = cy[i];
        out[i][2] = cz[i];
        out[i][3] = cw[i];
    }
}

// The four corners of a quad back-mapped once for every sprite drawn with them.
struct Quad {
    const CProjection* projection = nullptr;
    float corners[4][2] = {};
    float plane[4][2] = {};

    void Prepare(const CProjection& p, const float (*c)[2])
    {
        bool same = projection == &p;
        for (int i = 0; same && i < 4; ++i)
            same = corners[i][0] == c[i][0] && corners[i][1] == c[i][1];
        if (same)
            return;
        projection = &p;
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = c[i][0];
            corners[i][1] = c[i][1];
            BackMap(p, c[i][0], c[i][1], plane[i]);
        }
    }
};

} // namespace partsengine::sprite_plane
