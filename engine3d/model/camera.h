#pragma once
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"

// The camera, projection and view pyramid of a scene. Row vectors,
// left-handed with +Y up: with both angles 0 the camera looks along +Z.
namespace sealengine {

// An angle in degrees brought into [0, 360); NaN stays NaN, and angles too
// large for repeated steps of 360 (or infinite) take a floating remainder.
float NormalizeAngle(float degrees);

class CCamera {
public:
    // T(-position) x RotY(yaw) x RotX(pitch).
    math::Matrix4 GetViewMatrix() const;
    // RotX(-pitch) x RotY(-yaw): rows are the camera's right, up and forward
    // directions in world space.
    math::Matrix4 GetInverseRotation() const;
    // The rotation of RotY(yaw) x RotX(pitch).
    math::Quaternion GetRotation() const;

    math::Vector3 position{0, 0, 0};
    float yaw = 0;   // degrees about Y
    float pitch = 0; // degrees about X
};

class CProjection {
public:
    CProjection();
    // Perspective when fov (the horizontal angle, degrees) is above 0,
    // otherwise orthographic with scale -fov.
    void Set(int width, int height, float nearZ, float farZ, float fov);

    math::Matrix4 matrix;
    int width = 0;
    int height = 0;
    float nearZ = 0;
    float farZ = 0;
    float fov = 0;
    float nearHalfWidth = 0;
    float nearHalfHeight = 0;
    float farHalfWidth = 0;
    float farHalfHeight = 0;
};

// Six planes (a, b, c, d); a point is inside one when a*x + b*y + c*z + d >= 0.
class CViewPyramid {
public:
    CViewPyramid() = default; // empty: contains every point
    CViewPyramid(const CCamera& camera, const CProjection& projection);
    bool Contains(const math::Vector3& point) const;

    std::vector<math::Plane> planes;
};

} // namespace sealengine
