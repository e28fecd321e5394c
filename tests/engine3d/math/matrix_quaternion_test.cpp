/*
 * Checks the matrix, quaternion, plane, vector and colour helpers against values worked out by
 * hand or rebuilt through a second route. Small builders make the matrices, and the ExpectNear
 * overloads compare results element by element within a tolerance. Points are transformed in the
 * order the matrices are multiplied, left to right, and angles are given in degrees. Failure paths
 * matter as much as results: several tests fill the output with a marker value first, to show that
 * a refused operation leaves it alone. One test compares exact bits instead of using a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/math/color_math.h"
#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"

namespace math {
namespace {

Matrix4 Identity() { return MatrixTranslation({0, 0, 0}); }

// Turns about x first, then y, then z: MultiplyMatrix4 multiplies its first argument in place by
// the second on the right. The quaternion tests use this as their reference, so changing the order
// here breaks them.
Matrix4 Euler(float x, float y, float z)
{
    Matrix4 m, ry, rz;
    MakeRotationXMatrix(m, x);
    MakeRotationYMatrix(ry, y);
    SetRotationZMatrix(rz, z);
    MultiplyMatrix4(m, ry);
    MultiplyMatrix4(m, rz);
    return m;
}

// A tolerance of 0 asks for equal values, which the tests of untouched outputs rely on.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Compares the components with their signs. A quaternion and its negation are the same turn but
// fail here, so a caller that accepts both has to align the sign first.
void ExpectNear(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST(TransformTest, PointsThroughTranslationLookAtAndProducts)
{
    Matrix4 turnThenMove; // about Y by 90 degrees, then 5 along x
    MakeRotationYMatrix(turnThenMove, 90);
    MultiplyMatrix4(turnThenMove, MatrixTranslation({5, 0, 0}));
    // The view looks along +z: from an eye at z -10 the origin lies at depth 10. In the last case
    // the turn takes (0, 0, 1) to (1, 0, 0) and the move makes it (6, 0, 0); with the order
    // swapped the result would be (1, 0, -5).
    struct Case {
        const char* name;
        Matrix4 m;
        Vector3 in, want;
    } cases[] = {
        {"translation", MatrixTranslation({1, -2, 3}), {1, 1, 1}, {2, -1, 4}},
        {"look at the origin from z -10", MatrixLookAt({0, 0, -10}, {0, 0, 0}, {0, 1, 0}), {0, 0, 0}, {0, 0, 10}},
        {"look along +x: x ahead is depth", MatrixLookAt({0, 0, 0}, {3, 0, 0}, {0, 1, 0}), {2, 0, 0}, {0, 0, 2}},
        {"look along +x: +z is to the left", MatrixLookAt({0, 0, 0}, {3, 0, 0}, {0, 1, 0}), {0, 0, 1}, {-1, 0, 0}},
        {"eye on the target keeps an unscaled axis", MatrixLookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0}), {1, 1, 1}, {0, 0, 0}},
        {"rotation then translation", turnThenMove, {0, 0, 1}, {6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(TransformCoord(c.m, c.in), c.want);
    }
}

// Only element (3, 3) changes, so x, y and z come through as they are and the result shows the
// division alone: 2, 4, 6 over 2 gives 1, 2, 3.
TEST(TransformTest, DividesByWOnlyWhenNeitherZeroNorOne)
{
    Matrix4 m = Identity();
    m(3, 3) = 2; // w = 2 for every point
    ExpectNear(TransformCoord(m, {2, 4, 6}), {1, 2, 3});
    m(3, 3) = 0; // w = 0: left undivided
    ExpectNear(TransformCoord(m, {2, 4, 6}), {2, 4, 6});
    ExpectNear(TransformCoord(Identity(), {2, 4, 6}), {2, 4, 6});
}

TEST(InverseTest, UndoesTheMatrixInPlaceToo)
{
    // The first two are rigid movements. The third has entries in both its last row and its last
    // column, so a shortcut for rotation plus translation would not invert it.
    const Matrix4 matrices[] = {MatrixLookAt({3, 4, -10}, {1, 0, 2}, {0, 1, 0}), Euler(10, 20, 30),
                                {{2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 1}}};
    for (const Matrix4& m : matrices) {
        Matrix4 inverse = m;
        // Input and output are the same object, so the function must not overwrite elements it
        // still has to read.
        ASSERT_TRUE(TryInvertMatrix4(inverse, inverse));
        Matrix4 product;
        MultiplyMatrix(inverse, m, product);
        ExpectNear(product, Identity());
    }
}

// A product of three 1e-20 factors is 1e-60, below the smallest float, so it becomes 0. With 1e-39
// the determinant survives as a subnormal, but its reciprocal, 1e39, exceeds the largest float; a
// test for zero alone would let it through.
TEST(InverseTest, SingularOrNonFiniteMatricesFailAndLeaveTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Matrix4 tiny = Identity();
    tiny(0, 0) = tiny(1, 1) = tiny(2, 2) = 1e-20f; // the determinant underflows to 0
    Matrix4 small = Identity();
    small(0, 0) = 1e-39f; // a subnormal determinant whose inverse overflows
    const Matrix4 cases[] = {Matrix4{},
                             {{1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}}, // row 1 = 2 x row 0
                             {{1, nan, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                             {{inf, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                             tiny,
                             small};
    for (const Matrix4& m : cases) {
        // The marker matrix must come back exactly, so a caller may keep using its old value after
        // a failure.
        Matrix4 out = MatrixTranslation({7, 7, 7});
        EXPECT_FALSE(TryInvertMatrix4(out, m));
        ExpectNear(out, MatrixTranslation({7, 7, 7}), 0);
    }
}

TEST(QuaternionTest, FromMatrixTakesEachBranch)
{
    // A half turn has 1 on the diagonal at its own axis and -1 at the other two, so each of these
    // matrices has a different largest entry and leads to a different branch.
    Matrix4 rx, ry, rz;
    MakeRotationXMatrix(rx, 180);
    MakeRotationYMatrix(ry, 180);
    SetRotationZMatrix(rz, 180);
    struct Case {
        const char* name;
        Matrix4 m;
        Quaternion want;
    } cases[] = {
        {"identity (trace branch)", Identity(), {0, 0, 0, 1}},
        {"Rx 180 (i = 0)", rx, {1, 0, 0, 0}},
        {"Ry 180 (i = 1)", ry, {0, 1, 0, 0}},
        {"Rz 180 (i = 2)", rz, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quaternion q = QuaternionFromMatrix(c.m);
        // A rotation and its negation are the same turn.
        const float sign = q.x * c.want.x + q.y * c.want.y + q.z * c.want.z + q.w * c.want.w < 0 ? -1.0f : 1.0f;
        ExpectNear({q.x * sign, q.y * sign, q.z * sign, q.w * sign}, c.want);
    }
    // A matrix with a negative pivot has no rotation: the identity, never NaN.
    const Matrix4 zeroPivot{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -3}};
    // All four diagonal entries sum to 0 here and to -4 in the next matrix, though the upper three
    // alone sum to 3 and 6.
    ExpectNear(QuaternionFromMatrix(zeroPivot), {0, 0, 0, 1});
    const Matrix4 negativePivot{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -10}};
    ExpectNear(QuaternionFromMatrix(negativePivot), {0, 0, 0, 1});
}

TEST(QuaternionTest, EulerAnglesAndMatricesRoundTrip)
{
    // Each y lies strictly between -90 and 90, where the arcsine gives back the same angle.
    // Outside that range another triple would describe the same turn and the comparison would
    // fail.
    const Vector3 angles[] = {{10, 20, 30}, {-45, 10, 170}, {0, 0, 0}, {90, -30, 0}, {179, 5, -120}};
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        const Quaternion q = QuaternionFromEulerDegrees(a.x, a.y, a.z);
        Matrix4 back;
        QuaternionToMatrix4(back, q);
        ExpectNear(back, Euler(a.x, a.y, a.z), 1e-5f);
        ExpectNear(QuaternionToEulerDegrees(q), a, 2e-3f);
    }
    // At y = 90 degrees the cosine is near 0: x and z share one turn, but every angle stays finite.
    const Vector3 lock = QuaternionToEulerDegrees(QuaternionFromEulerDegrees(30, 90, 0));
    EXPECT_NEAR(lock.y, 90.0f, 0.1f);
    EXPECT_TRUE(std::isfinite(lock.x) && std::isfinite(lock.z));
}

// The conversions skip the 4 x 4 scaffolding of their formulas: the bits
// must stay those of the matrices, zero signs and non-numbers included.
TEST(QuaternionTest, EulerConversionsKeepTheBitsOfTheirMatrices)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // All 4096 triples of these values are tried. They include both zeros, a subnormal, quarter
    // and half turns, an angle far too large to be meaningful, and the non-finite values.
    const float values[] = {0.0f, -0.0f, 1e-40f, -1e-30f, 1e-6f, 30.0f, -45.0f, 90.0f, -90.0f, 180.0f, -180.0f,
                            359.9f, 1e30f, inf, -inf, nan};
    // Comparing memory tells -0 from 0 and accepts two NaNs with equal bits; the == operator does
    // the opposite in both cases.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (float x : values)
        for (float y : values)
            for (float z : values) {
                const Quaternion q = QuaternionFromEulerDegrees(x, y, z);
                EXPECT_TRUE(same(q, QuaternionFromMatrix(Euler(x, y, z)))) << x << " " << y << " " << z;
                // Back to angles: a unit quaternion, and the raw one scaled past
                // unit length so that the sine leaves [-1, 1].
                for (const Quaternion& r : {q, Quaternion{q.x * 1.5f, q.y * 1.5f, q.z * 1.5f, q.w * 1.5f}}) {
                    Matrix4 m;
                    QuaternionToMatrix4(m, r);
                    // Element (0, 2) holds minus the sine of y. fmin and fmax return the other
                    // argument when one is NaN, so a NaN element becomes 1 and y comes out as 90
                    // degrees, not NaN.
                    const float y1 = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -m(0, 2))));
                    float c = std::cos(y1);
                    // Keeps the divisions below from dividing by zero. Dividing both atan2
                    // arguments by c removes the cosine factor they share, and the sign of c can
                    // change the quadrant, so the division cannot be dropped.
                    if (c == 0.0f)
                        c = 0.0001f;
                    // The result is compared by bits, so this factor must keep its float rounding.
                    const float degrees = 180.0f * 0.31830987f;
                    const Vector3 expected{std::atan2(m(1, 2) / c, m(2, 2) / c) * degrees, y1 * degrees,
                                           std::atan2(m(0, 1) / c, m(0, 0) / c) * degrees};
                    EXPECT_TRUE(same(QuaternionToEulerDegrees(r), expected)) << x << " " << y << " " << z;
                }
            }
}

// The weight belongs to the first argument: 0 returns the second quaternion and 1 returns the
// first, so swapping the arguments reverses the blend.
TEST(QuaternionTest, Slerp)
{
    const Quaternion identity{0, 0, 0, 1};
    const float h = std::sqrt(0.5f);
    const Quaternion z90{0, 0, h, h};
    ExpectNear(QuaternionSlerp(z90, identity, 0), identity);
    ExpectNear(QuaternionSlerp(z90, identity, 1), z90);
    // A quaternion stores half the angle: 45 degrees is pi / 4, hence pi / 8 here, and h above is
    // the sine and cosine of 45 for the 90 degree turn.
    const Quaternion z45{0, 0, std::sin(3.1415927f / 8), std::cos(3.1415927f / 8)};
    ExpectNear(QuaternionSlerp(z90, identity, 0.5f), z45);
    // The negated a is the same turn: the shorter way gives the same answer.
    ExpectNear(QuaternionSlerp({0, 0, -h, -h}, identity, 0.5f), z45);
    // Within 0.01 of each other: linear weights, not renormalised.
    const Quaternion near{0.1f, 0, 0, std::sqrt(1 - 0.01f)};
    // The dot product is near.w, about 0.995, which is within 0.01 of 1. Plain averaging gives w
    // about 0.9975; renormalising would give about 0.9987, well outside the tolerance.
    const Quaternion half = QuaternionSlerp(near, identity, 0.5f);
    ExpectNear(half, {0.05f, 0, 0, (1 + near.w) / 2});
}

TEST(PlaneTest, SegmentAgainstPlane)
{
    // A point is on the plane when normal . p + d is 0, here y - 2 = 0. The crossing case has
    // distances -2 and 2 at its ends, so t = 0.5 and the hit is (1, 2, 2). Both ends count as
    // hits; a segment lying in the plane does not.
    const Plane ground{0, 1, 0, -2}; // y = 2
    struct Case {
        const char* name;
        Vector3 a, b;
        bool hit;
        Vector3 want;
    } cases[] = {
        {"crossing", {1, 0, 1}, {1, 4, 3}, true, {1, 2, 2}},
        {"ending on the plane (t = 1)", {0, 0, 0}, {0, 2, 0}, true, {0, 2, 0}},
        {"starting on the plane (t = 0)", {5, 2, 5}, {5, 9, 5}, true, {5, 2, 5}},
        {"parallel", {0, 1, 0}, {9, 1, 9}, false, {}},
        {"in the plane (parallel)", {0, 2, 0}, {9, 2, 9}, false, {}},
        {"short of the plane", {0, 0, 0}, {0, 1, 0}, false, {}},
        {"beyond the start", {0, 3, 0}, {0, 5, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A miss must leave this marker in place.
        Vector3 point{-7, -7, -7};
        EXPECT_EQ(IntersectSegmentPlane(c.a, c.b, ground, point), c.hit);
        ExpectNear(point, c.hit ? c.want : Vector3{-7, -7, -7}, 1e-6f);
    }
}

TEST(VectorTest, NormalizeIntoAnotherVector)
{
    Vector3 out{9, 9, 9};
    // A zero vector has no direction: the output becomes zero, neither NaN nor the old 9s.
    NormalizeVector(out, {0, 0, 0});
    ExpectNear(out, {0, 0, 0}, 0);
    const Vector3 in{0, 3, 4};
    NormalizeVector(out, in);
    ExpectNear(out, {0, 0.6f, 0.8f}, 1e-6f);
    ExpectNear(in, {0, 3, 4}, 0);
}

TEST(ColorTest, ToARGBAndComparison)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F.
    // Alpha goes in the top byte, then red, green and blue.
    EXPECT_EQ(ColorToARGB({1.5f, -0.2f, 0.5f, 1.0f}), 0xFFFF007Fu);
    EXPECT_EQ(ColorToARGB({0, 0, 0, 0}), 0u);
    EXPECT_EQ(ColorToARGB({0.999f, 1e30f, -1e30f, 0.004f}), 0x01FEFF00u); // 254.7 -> 254, 1.02 -> 1
    EXPECT_EQ(ColorToARGB({nan, nan, nan, nan}), 0u);

    const Color c{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(ColorNotEqual(c, c));
    // Each colour differs from c in one channel only, so a comparison that skipped a channel would
    // fail on its entry.
    const Color others[] = {{0.2f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.3f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.4f, 0.4f},
                            {0.1f, 0.2f, 0.3f, 0.5f}};
    for (const Color& o : others)
        EXPECT_TRUE(ColorNotEqual(c, o));
}

} // namespace
} // namespace math
