#pragma once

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

namespace detail {

// Four floats in one register. Each lane adds its products in the order of
// the element formulas m(r, c) = a(r, 0)·n(0, c) + a(r, 1)·n(1, c) + …, so
// the results are those of the formulas to the bit.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = unsigned __attribute__((vector_size(16)));

inline Lanes Row(const Matrix4& m, int r)
{
    Lanes v;
    __builtin_memcpy(&v, &m.m[4 * r], sizeof v);
    return v;
}

inline void SetRow(Matrix4& m, int r, Lanes v) { __builtin_memcpy(&m.m[4 * r], &v, sizeof v); }

} // namespace detail

inline void MultiplyAffineMatrix4(Matrix4& m, const Matrix4& n)
{
    using detail::LaneBits;
    using detail::Lanes;
    const Lanes n0 = detail::Row(n, 0), n1 = detail::Row(n, 1), n2 = detail::Row(n, 2), n3 = detail::Row(n, 3);
    // The fourth column as bits: 0 in the rotation's rows, 1 in the translation's.
    const LaneBits keep{~0u, ~0u, ~0u, 0u}, one{0u, 0u, 0u, 0x3F800000u};
    for (int r = 0; r < 3; ++r) {
        const Lanes a = detail::Row(m, r);
        detail::SetRow(m, r, Lanes(LaneBits(a[0] * n0 + a[1] * n1 + a[2] * n2) & keep));
    }
    const Lanes a = detail::Row(m, 3);
    detail::SetRow(m, 3, Lanes((LaneBits(a[0] * n0 + a[1] * n1 + a[2] * n2 + n3) & keep) | one));
}

} // namespace math
