/*
 * Turns a camera's position and angles and a projection's settings into view and projection
 * matrices and into planes for testing points. Matrices act on row vectors, so the leftmost factor
 * of a product applies first. CProjection::Set keeps its inputs beside the matrix, and
 * CViewPyramid builds its planes from those stored values and the camera, so Set has to run first.
 * The pyramid is a snapshot: a change to either source needs a new one.
 */
#include "engine3d/model/camera.h"

#include <cmath>

namespace sealengine {

namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

math::Vector3 Row(const math::Matrix4& m, int r) { return {m(r, 0), m(r, 1), m(r, 2)}; }

float Dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The plane with this normal through the point.
math::Plane PlaneThrough(const math::Vector3& normal, const math::Vector3& point)
{
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

} // namespace

float NormalizeAngle(float degrees)
{
    if (std::isnan(degrees))
        return degrees;
    // An infinite angle names no direction; it becomes the default one.
    if (std::isinf(degrees))
        return 0.0f;
    // Below 2^27 every step of 360 is exact, so the remainder is what the
    // steps reach; only the last step up from a negative angle rounds (-1e-8
    // + 360 gives 360), and it rounds the same here.
    if (degrees < 0.0f)
        degrees = std::fmod(degrees, 360.0f) + 360.0f;
    else if (degrees >= 360.0f)
        degrees = std::fmod(degrees, 360.0f);
    // Keeps 360 itself out of the range: for -720 the remainder is -0, the step up gives exactly
    // 360, and this makes it 0.
    if (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

math::Matrix4 CCamera::GetViewMatrix() const
{
    // Translating first puts the camera at the origin, so the rotations turn the world about the
    // camera.
    math::Matrix4 view = math::MatrixTranslation({-position.x, -position.y, -position.z});
    math::Matrix4 rotation;
    math::MakeRotationYMatrix(rotation, yaw);
    math::MultiplyMatrix4(view, rotation);
    math::MakeRotationXMatrix(rotation, pitch);
    math::MultiplyMatrix4(view, rotation);
    return view;
}

math::Matrix4 CCamera::GetInverseRotation() const
{
    math::Matrix4 inverse, rotation;
    // Undoing RotY(yaw) x RotX(pitch) takes the opposite angles in the opposite order.
    math::MakeRotationXMatrix(inverse, -pitch);
    math::MakeRotationYMatrix(rotation, -yaw);
    math::MultiplyMatrix4(inverse, rotation);
    return inverse;
}

math::Quaternion CCamera::GetRotation() const
{
    math::Matrix4 ry, rx, product;
    math::MakeRotationYMatrix(ry, yaw);
    math::MakeRotationXMatrix(rx, pitch);
    math::MultiplyMatrix(rx, ry, product); // RotY first
    return math::QuaternionFromMatrix(product);
}

CProjection::CProjection() : matrix(Identity()) {}

void CProjection::Set(int w, int h, float nearValue, float farValue, float fieldOfView)
{
    // For a perspective view, half its width at distance 1: a fov of 90 gives t = 1, and at 1600 x
    // 900 the scales become 1 across and 1.778 up.
    const double t = std::tan(double(fieldOfView) / 2.0 * M_PI / 180.0);
    matrix = math::Matrix4{};
    const bool flat = farValue == nearValue;
    if (fieldOfView > 0) {
        if (t != 0) {
            matrix(0, 0) = float(1.0 / t);
            // A zero height would make the scale infinite (or NaN).
            matrix(1, 1) = h != 0 ? float(double(w) / (double(h) * t)) : 0.0f;
        }
        if (!flat) {
            // After the division by w, depth runs from 0 at nearValue to 1 at farValue. Equal
            // distances skip this, as they would divide by zero.
            matrix(2, 2) = farValue / (farValue - nearValue);
            matrix(3, 2) = -nearValue * farValue / (farValue - nearValue);
        }
        matrix(2, 3) = 1.0f;
    } else {
        const float s = -fieldOfView;
        matrix(0, 0) = s;
        matrix(1, 1) = h != 0 ? s * float(w) / float(h) : 0.0f;
        if (!flat) {
            matrix(2, 2) = 1.0f / (farValue - nearValue);
            matrix(3, 2) = -nearValue / (farValue - nearValue);
        }
        matrix(3, 3) = 1.0f;
    }
    width = w;
    height = h;
    nearZ = nearValue;
    farZ = farValue;
    fov = fieldOfView;
    const double aspect = w != 0 ? double(h) / double(w) : 0.0;
    nearHalfWidth = float(t * nearValue);
    nearHalfHeight = float(t * nearValue * aspect);
    farHalfWidth = float(t * farValue);
    farHalfHeight = float(t * farValue * aspect);
}

CViewPyramid::CViewPyramid(const CCamera& camera, const CProjection& projection)
{
    const math::Matrix4 r = camera.GetInverseRotation();
    const math::Vector3 right = Row(r, 0), up = Row(r, 1), forward = Row(r, 2);
    const math::Vector3& p = camera.position;
    const float a = float(1.0 / std::tan(double(projection.fov) / 2.0 * M_PI / 180.0));
    const float aspectA = a * float(projection.width) / float(projection.height);
    // Inward normals in camera space: with a = 1 the first accepts x >= -z and the second x <= z;
    // the last two bound y in the same way.
    const math::Vector3 sides[4] = {{a, 0, 1}, {-a, 0, 1}, {0, -aspectA, 1}, {0, aspectA, 1}};
    planes.reserve(6);
    for (math::Vector3 n : sides) {
        math::NormalizeVector3(n);
        const math::Vector3 world{n.x * right.x + n.y * up.x + n.z * forward.x,
                                  n.x * right.y + n.y * up.y + n.z * forward.y,
                                  n.x * right.z + n.y * up.z + n.z * forward.z};
        planes.push_back(PlaneThrough(world, p));
    }
    const auto along = [&](float distance) {
        return math::Vector3{p.x + distance * forward.x, p.y + distance * forward.y, p.z + distance * forward.z};
    };
    // The near plane faces forward and the far one back, so a point between them is on the
    // positive side of both.
    planes.push_back(PlaneThrough(forward, along(projection.nearZ)));
    planes.push_back(PlaneThrough({-forward.x, -forward.y, -forward.z}, along(projection.farZ)));
}

bool CViewPyramid::Contains(const math::Vector3& point) const
{
    // The negated test also rejects a point with a NaN coordinate; a point exactly on a plane
    // counts as inside.
    for (const math::Plane& plane : planes)
        if (!(plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d >= 0.0f))
            return false;
    return true;
}

} // namespace sealengine
