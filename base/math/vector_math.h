#pragma once

#include "base/math/lanes.h"

// Single-precision 3-vectors, row-major 4x4 matrices used with row vectors
// (p' = p·M; M·N applies M first) and rotation quaternions.
namespace math {

struct Vector3 {
    float x, y, z;
};

struct Quaternion {
    float x, y, z, w;
};

struct Matrix4 {
    float m[16]; // element (r, c) at 4r + c

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }
};

// Scales v to length 1; a zero vector stays as it is.
void NormalizeVector3(Vector3& v);
// destination = source scaled to length 1 (unchanged when of length 0).
inline void NormalizeVector(Vector3& destination, const Vector3& source)
{
    destination = source;
    NormalizeVector3(destination);
}
// out = second·first: with row vectors, second applies before first. out
// must be another matrix than either input.
void MultiplyMatrix(const Matrix4& first, const Matrix4& second, Matrix4& out);
// m = m·n; n must be another matrix than m.
void MultiplyMatrix4(Matrix4& m, const Matrix4& n);
// The same for two matrices whose last column is (0, 0, 0, 1), as chains of
// rotations and translations are: the products with that column's zeros are
// left out, which changes the result at most in the sign of a zero. Inline:
// chains of them keep m in registers.
inline void MultiplyAffineMatrix4(Matrix4& m, const Matrix4& n);
// The point as a row vector times m, with x, y and z divided by w unless w
// is 0 or 1.
Vector3 TransformCoord(const Matrix4& m, const Vector3& p);
// out = inverse of in (no test for a zero determinant); out must be another matrix than in.
void InvertMatrix4(Matrix4& out, const Matrix4& in);
// The same inverse, checked: false and out untouched when in is singular or
// the inverse would hold an infinity or NaN. out may be in.
bool TryInvertMatrix4(Matrix4& out, const Matrix4& in);
// Rotation by angle radians about axis; a zero axis gives (0, 0, 0, 0).
void QuaternionFromAxisAngle(Quaternion& out, const Vector3& axis, float angle);
// The rotation matrix of a unit quaternion.
void QuaternionToMatrix4(Matrix4& out, const Quaternion& q);
// Rotations by an angle in degrees about one axis, for row vectors.
void MakeRotationXMatrix(Matrix4& out, float degrees);
void MakeRotationYMatrix(Matrix4& out, float degrees);
void SetRotationZMatrix(Matrix4& out, float degrees);

inline void MultiplyAffineMatrix4(Matrix4& m, const Matrix4& n)
{
    // Row r becomes m(r, 0)·(row 0 of n) + m(r, 1)·(row 1) + m(r, 2)·(row 2), the
    // translation's row plus row 3 of n; the fourth column is set as bits, 0 or 1.
    const Lanes n0 = LoadLanes(&n.m[0]), n1 = LoadLanes(&n.m[4]), n2 = LoadLanes(&n.m[8]), n3 = LoadLanes(&n.m[12]);
    const LaneBits keep{~0u, ~0u, ~0u, 0u}, one{0u, 0u, 0u, 0x3F800000u};
    for (int r = 0; r < 3; ++r) {
        const Lanes a = LoadLanes(&m.m[4 * r]);
        StoreLanes(&m.m[4 * r], Lanes(LaneBits(a[0] * n0 + a[1] * n1 + a[2] * n2) & keep));
    }
    const Lanes a = LoadLanes(&m.m[12]);
    StoreLanes(&m.m[12], Lanes((LaneBits(a[0] * n0 + a[1] * n1 + a[2] * n2 + n3) & keep) | one));
}

} // namespace math
