#include "parts/sprites/geometry.h"

#include <cmath>

namespace partsengine {

CProjection::CProjection(int width, int height)
{
    for (int i = 0; i < 4; ++i)
        matrix(i, i) = inverse(i, i) = 1.0f;
    SetFieldOfView(width, height, 30.0f);
}

void CProjection::SetFieldOfView(int width, int height, float angle)
{
    const double t = std::tan(double(angle) * 0.5 * 3.14159265358979323846 / 180.0);
    matrix = {};
    const float w = float(width);
    const float h = float(height);
    if (angle > 0) {
        matrix(0, 0) = float(1.0 / t);
        matrix(1, 1) = float(double(w) / (double(h) * t));
        matrix(2, 2) = 1.5f;
        matrix(2, 3) = 1.0f;
        matrix(3, 2) = -15.0f;
        matrix(3, 3) = 0.0f;
    } else {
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
    const float dividend = 20.0f * matrix(2, 2) + matrix(3, 2);
    const float divisor = 20.0f * matrix(2, 3) + matrix(3, 3);
    planeDepth = (divisor != 1.0f && divisor != 0.0f) ? dividend / divisor : dividend;
    math::InvertMatrix4(inverse, matrix);
}

int COriginPosMode::GetOffsetX(int mode, int width)
{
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
    r.width = pw < clip.width + r.x ? pw - r.x : clip.width;
    r.height = ph < clip.height + r.y ? ph - r.y : clip.height;
    return r;
}
} // namespace

CRect ClipSizeToRect(const CRect& clip, int pw, int ph)
{
    if (clip.width <= 0 || clip.height <= 0)
        return CRect(0, 0, pw, ph);
    return ClipBoth(clip, pw, ph);
}

CRect ClipSizeToRectTwin(const CRect& clip, int pw, int ph)
{
    if (clip.width <= 0 && clip.height <= 0)
        return CRect(0, 0, pw, ph);
    return ClipBoth(clip, pw, ph);
}

bool IsPartialTurn(int angle) { return angle % 360 != 0; }

} // namespace partsengine
