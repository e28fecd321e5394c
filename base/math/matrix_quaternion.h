#pragma once
#include "base/math/vector_math.h"

// Matrices and quaternions the 3D engine shares between its camera, shadows,
// skeletons and detection polygons. Conventions of vector_math.h: row vectors,
// left-handed with +Y up; angles in degrees; quaternions x, y, z, w.
namespace math {

// A plane a·x + b·y + c·z + d = 0.
struct Plane {
    float a, b, c, d;
};

// The identity with the point in the translation row.
Matrix4 MatrixTranslation(const Vector3& point);
// The left-handed view matrix of an eye looking at a target.
Matrix4 MatrixLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
// The rotation of a rotation matrix (the fourth diagonal element counts in
// the trace). A matrix that is no rotation and leaves no usable pivot gives
// the identity quaternion.
Quaternion QuaternionFromMatrix(const Matrix4& m);
// The rotation Rx(x)·Ry(y)·Rz(z): x applies first.
Quaternion QuaternionFromEulerDegrees(float x, float y, float z);
// The angles (x, y, z) of that product back from a unit quaternion.
Vector3 QuaternionToEulerDegrees(const Quaternion& q);
// b at t = 0, a at t = 1 (up to sign), the shorter way round; linear when the
// two are within 0.01 of each other; not renormalised.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);
// Where the segment a-b meets the plane: false (point untouched) when it is
// parallel to the plane or meets it outside the segment.
bool IntersectSegmentPlane(const Vector3& a, const Vector3& b, const Plane& plane, Vector3& point);

} // namespace math
