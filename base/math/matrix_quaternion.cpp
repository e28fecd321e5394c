#include "base/math/matrix_quaternion.h"

#include <cmath>

namespace math {

namespace {

constexpr float kDegreesPerRadian = 180.0f * 0.31830987f;

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

} // namespace

Matrix4 MatrixTranslation(const Vector3& point)
{
    Matrix4 m = Identity();
    m(3, 0) = point.x;
    m(3, 1) = point.y;
    m(3, 2) = point.z;
    return m;
}

Matrix4 MatrixLookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    Vector3 z{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    NormalizeVector3(z);
    Vector3 x = Cross(up, z);
    NormalizeVector3(x);
    const Vector3 y = Cross(z, x);
    return {{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
}

Quaternion QuaternionFromMatrix(const Matrix4& m)
{
    const float trace = m(0, 0) + m(1, 1) + m(2, 2) + m(3, 3);
    if (trace >= 1.0f) {
        const float s = 2.0f * std::sqrt(trace);
        return {(m(1, 2) - m(2, 1)) / s, (m(2, 0) - m(0, 2)) / s, (m(0, 1) - m(1, 0)) / s, s / 4.0f};
    }
    int i = m(0, 0) > m(1, 1) ? 0 : 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const float square = m(i, i) - m(j, j) - m(k, k) + 1.0f;
    // Only a matrix that is no rotation gets here without a positive pivot;
    // dividing by its root would answer infinities or NaN.
    if (!(square > 0.0f) || !std::isfinite(square))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    const float s = 2.0f * std::sqrt(square);
    float q[3];
    q[i] = s / 4.0f;
    q[j] = (m(i, j) + m(j, i)) / s;
    q[k] = (m(i, k) + m(k, i)) / s;
    return {q[0], q[1], q[2], (m(j, k) - m(k, j)) / s};
}

namespace {

// The sine and cosine of the Make...RotationMatrix functions.
void SinCosDegrees(float degrees, float& s, float& c)
{
    const float radians = degrees * 3.1415927f / 180.0f;
    ::sincosf(radians, &s, &c);
}

} // namespace

Quaternion QuaternionFromEulerDegrees(float x, float y, float z)
{
    // Rx·Ry·Rz as MultiplyMatrix4 forms it, a row at a time on lanes in
    // registers: every term is kept, the zeros' too, so the bits are those
    // of the two 4 x 4 products.
    float sx = 0.0f, cx = 0.0f, sy = 0.0f, cy = 0.0f, sz = 0.0f, cz = 0.0f;
    SinCosDegrees(x, sx, cx);
    SinCosDegrees(y, sy, cy);
    SinCosDegrees(z, sz, cz);
    const Lanes y0{cy, 0, -sy, 0}, y1{0, 1, 0, 0}, y2{sy, 0, cy, 0}, y3{0, 0, 0, 1};
    const Lanes z0{cz, sz, 0, 0}, z1{-sz, cz, 0, 0}, z2{0, 0, 1, 0}, z3{0, 0, 0, 1};
    const auto row = [&](float a0, float a1, float a2, float a3) {
        const Lanes p = a0 * y0 + a1 * y1 + a2 * y2 + a3 * y3;
        return p[0] * z0 + p[1] * z1 + p[2] * z2 + p[3] * z3;
    };
    Matrix4 product;
    StoreLanes(&product.m[0], row(1, 0, 0, 0));
    StoreLanes(&product.m[4], row(0, cx, sx, 0));
    StoreLanes(&product.m[8], row(0, -sx, cx, 0));
    StoreLanes(&product.m[12], row(0, 0, 0, 1));
    return QuaternionFromMatrix(product);
}

Vector3 QuaternionToEulerDegrees(const Quaternion& q)
{
    // The five elements of QuaternionToMatrix4 that the angles read.
    const float qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    const float m00 = 1 - 2 * (qy * qy + qz * qz), m01 = 2 * (qx * qy + qw * qz), m02 = 2 * (qx * qz - qw * qy);
    const float m12 = 2 * (qy * qz + qw * qx), m22 = 1 - 2 * (qx * qx + qy * qy);
    // Rounding can push the sine just past 1, where asin has no answer. The
    // comparisons are fmax(-1, fmin(1, s)) without the library calls, NaN
    // becoming 1 as there.
    const float s = -m02, below = s < 1.0f ? s : 1.0f;
    const float sine = below > -1.0f ? below : -1.0f;
    const float y = std::asin(sine);
    float c = std::cos(y);
    if (c == 0.0f)
        c = 0.0001f;
    const float x = std::atan2(m12 / c, m22 / c);
    const float z = std::atan2(m01 / c, m00 / c);
    return {x * kDegreesPerRadian, y * kDegreesPerRadian, z * kDegreesPerRadian};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion from = a;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0f) {
        from = {-a.x, -a.y, -a.z, -a.w};
        d = -d;
    }
    float wb = 1.0f - t, wa = t;
    if (1.0f - d > 0.01f) {
        const float theta = std::acos(d);
        const float sine = std::sin(theta);
        wb = std::sin((1.0f - t) * theta) / sine;
        wa = std::sin(t * theta) / sine;
    }
    return {wb * b.x + wa * from.x, wb * b.y + wa * from.y, wb * b.z + wa * from.z, wb * b.w + wa * from.w};
}

bool IntersectSegmentPlane(const Vector3& a, const Vector3& b, const Plane& plane, Vector3& point)
{
    const Vector3 n{plane.a, plane.b, plane.c};
    const Vector3 direction{b.x - a.x, b.y - a.y, b.z - a.z};
    const float denominator = Dot(n, direction);
    if (denominator == 0.0f)
        return false;
    const float t = (-plane.d - Dot(n, a)) / denominator;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = {a.x + direction.x * t, a.y + direction.y * t, a.z + direction.z * t};
    return true;
}

} // namespace math
