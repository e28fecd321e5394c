#include "base/math/vector_math.h"

#include <cmath>

namespace math {

void NormalizeVector3(Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return;
    const float scale = 1.0f / length;
    v.x *= scale;
    v.y *= scale;
    v.z *= scale;
}

void MultiplyMatrix(const Matrix4& first, const Matrix4& second, Matrix4& out)
{
    // out(r, c) = a(r, 0)·b(0, c) + a(r, 1)·b(1, c) + a(r, 2)·b(2, c) + a(r, 3)·b(3, c)
    // with a = second and b = first, a row at a time.
    const Lanes b0 = LoadLanes(&first.m[0]), b1 = LoadLanes(&first.m[4]), b2 = LoadLanes(&first.m[8]),
                b3 = LoadLanes(&first.m[12]);
    for (int r = 0; r < 4; ++r) {
        const Lanes a = LoadLanes(&second.m[4 * r]);
        StoreLanes(&out.m[4 * r], a[0] * b0 + a[1] * b1 + a[2] * b2 + a[3] * b3);
    }
}

void MultiplyMatrix4(Matrix4& m, const Matrix4& n)
{
    const Matrix4 a = m;
    MultiplyMatrix(n, a, m);
}

Vector3 TransformCoord(const Matrix4& m, const Vector3& p)
{
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    if (v[3] == 0.0f || v[3] == 1.0f)
        return {v[0], v[1], v[2]};
    return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
}

namespace {

// Determinant of the 3x3 minor that leaves out row `row` and column `column`.
float Minor(const Matrix4& a, int row, int column)
{
    int rows[3], columns[3];
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != row)
            rows[r++] = i;
        if (i != column)
            columns[c++] = i;
    }
    auto at = [&](int r, int c) { return a(rows[r], columns[c]); };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
        at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) + at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

} // namespace

namespace {

// The transposed cofactors (the adjugate) of in, and its determinant.
float Adjugate(const Matrix4& in, Matrix4& adjugate)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            adjugate(c, r) = ((r + c) % 2 ? -1.0f : 1.0f) * Minor(in, r, c);
    return in(0, 0) * adjugate(0, 0) + in(0, 1) * adjugate(1, 0) + in(0, 2) * adjugate(2, 0) +
        in(0, 3) * adjugate(3, 0);
}

} // namespace

void InvertMatrix4(Matrix4& out, const Matrix4& in)
{
    Matrix4 adjugate;
    const float scale = 1.0f / Adjugate(in, adjugate);
    for (int i = 0; i < 16; ++i)
        out.m[i] = adjugate.m[i] * scale;
}

bool TryInvertMatrix4(Matrix4& out, const Matrix4& in)
{
    Matrix4 adjugate;
    const float determinant = Adjugate(in, adjugate);
    if (determinant == 0.0f || !std::isfinite(determinant))
        return false;
    const float scale = 1.0f / determinant;
    Matrix4 inverse;
    for (int i = 0; i < 16; ++i) {
        inverse.m[i] = adjugate.m[i] * scale;
        // A determinant near 0 overflows the scale, and non-finite input stays non-finite.
        if (!std::isfinite(inverse.m[i]))
            return false;
    }
    out = inverse;
    return true;
}

void QuaternionFromAxisAngle(Quaternion& out, const Vector3& axis, float angle)
{
    const float s = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (s <= 0.0f) {
        out = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float inverseLength = 1.0f / std::sqrt(s);
    const float h = angle * 0.5f;
    const float sinH = std::sin(h);
    out = {axis.x * inverseLength * sinH, axis.y * inverseLength * sinH, axis.z * inverseLength * sinH, std::cos(h)};
}

void QuaternionToMatrix4(Matrix4& out, const Quaternion& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0, 2 * (x * y - w * z),
            1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0, 2 * (x * z + w * y), 2 * (y * z - w * x),
            1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1}};
}

namespace {

// The identity with the 2 x 2 block of rows and columns a, b turned by the angle.
void Rotation(Matrix4& out, int a, int b, float degrees)
{
    const float radians = degrees * 3.1415927f / 180.0f;
    // One call for both: glibc's sincosf gives sinf's and cosf's bits for every float.
    float s = 0.0f, c = 0.0f;
    ::sincosf(radians, &s, &c);
    out = Matrix4{};
    for (int i = 0; i < 4; ++i)
        out(i, i) = 1.0f;
    out(a, a) = c;
    out(a, b) = s;
    out(b, a) = -s;
    out(b, b) = c;
}

} // namespace

void MakeRotationXMatrix(Matrix4& out, float degrees) { Rotation(out, 1, 2, degrees); }

void MakeRotationYMatrix(Matrix4& out, float degrees) { Rotation(out, 2, 0, degrees); }

void SetRotationZMatrix(Matrix4& out, float degrees) { Rotation(out, 0, 1, degrees); }

} // namespace math
