#pragma once
#include <array>
#include <cstdint>

#include "base/math/vector_math.h"

namespace partsengine {

// The projection through which rotated or scaled part sprites become screen quads.
class CProjection {
public:
    CProjection(int width, int height);
    virtual ~CProjection() = default;

    // Rebuilds every member for a screen size and a field of view in degrees
    // (0 or below: orthographic, its magnitude acting as a scale).
    void SetFieldOfView(int width, int height, float angle);

    math::Matrix4 matrix{};
    math::Matrix4 inverse{};
    float planeOffset[3] = {0, 0, 0};
    float planeDepth = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    float halfWidth = 0;
    float halfHeight = 0;
    float inverseHalfWidth = 0;
    float inverseHalfHeight = 0;
    float nearDistance = 10;
    float farDistance = 30;
    float fieldOfView = 0;
    float nearHalfX = 0;
    float nearHalfY = 0;
    float farHalfX = 0;
    float farHalfY = 0;
};

// Which point of a picture lies at the part's position: 1 top-left .. 9 bottom-right.
class COriginPosMode {
public:
    explicit COriginPosMode(int mode = 1) : mode_(mode) {}
    virtual ~COriginPosMode() = default;
    int GetOffsetX(int width) const { return GetOffsetX(mode_, width); }
    int GetOffsetY(int height) const { return GetOffsetY(mode_, height); }
    static int GetOffsetX(int mode, int width);
    static int GetOffsetY(int mode, int height);

private:
    int mode_;
};

class CRect {
public:
    CRect() = default;
    CRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    virtual ~CRect() = default;
    bool operator==(const CRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    // In 64 bits: a rectangle read from a save may reach past int's range.
    bool Contains(int px, int py) const
    {
        return x <= px && px < std::int64_t(x) + width && y <= py && py < std::int64_t(y) + height;
    }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Picture corners (pixels from the pivot at origin x, y) turned by m and
// projected, as homogeneous points (x, y, z, w) for an engine sprite's
// four-corner placement.
void ProjectSpriteCorners(const math::Matrix4& m, const float (*corners)[2], int count, float originX, float originY,
                          const CProjection& projection, float (*out)[4]);
// The same corners as screen points.
void ProjectSpriteCorners2D(const math::Matrix4& m, const float (*corners)[2], int count, float originX, float originY,
                            const CProjection& projection, float (*out)[2]);

// A point in pixels from a part's origin, carried onto the projection's
// sprite plane, moved by m and projected back: the screen offset from the
// part's position (x, y), the depth and w. Without a projection all zeros.
std::array<float, 4> ProjectScreenPoint(const CProjection* projection, const math::Matrix4& m, float x, float y);
// The scale and the turns (degrees) of a sprite: diagonal (scale x, scale y,
// 1, 1), then about Y, X and Z by the negated angles, an angle of exactly 0
// skipped.
math::Matrix4 MakeSpriteMatrix(float scaleX, float scaleY, float angleX, float angleY, float angleZ);
// That matrix with its translation row moved to the sprite plane point under
// the screen point; the identity without a projection.
math::Matrix4 MakeProjectedSpriteMatrix(const CProjection* projection, float screenX, float screenY, float scaleX,
                                        float scaleY, float angleX, float angleY, float angleZ);

// The visible rectangle of a picture under a clip rectangle.
CRect ClipSizeToRect(const CRect& clip, int pictureWidth, int pictureHeight);
CRect ClipSizeToRectTwin(const CRect& clip, int pictureWidth, int pictureHeight);

// True when an integer angle in degrees is not a whole multiple of 360.
bool IsPartialTurn(int angle);

} // namespace partsengine
