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
// left out, which changes the result at most in the sign of a zero.
void MultiplyAffineMatrix4(Matrix4& m, const Matrix4& n);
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

} // namespace math
