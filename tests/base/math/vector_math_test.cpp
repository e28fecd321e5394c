/*
 * Checks the matrix, vector and quaternion functions under the row-vector convention: a point
 * stands left of the matrix and translation sits in row 3, so in a x n the matrix a applies first.
 * MultiplyMatrix4(m, n) replaces m with m x n, while MultiplyMatrix(n, a, out) writes a x n, with
 * its factors named the other way round. Most tests use small hand-worked numbers; the product
 * test compares bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/math/vector_math.h"

namespace math {
namespace {

Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// The tolerance is absolute, for results such as inverses where rounding is expected.
void ExpectNear(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

TEST(VectorMathTest, Normalize)
{
    // A vector without length has no direction; it must stay zero instead of turning into NaN
    // through a division by 0.
    Vector3 zero{0, 0, 0};
    NormalizeVector3(zero);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    // The length is 5, so the result is 3/5 = 0.6 and 4/5 = 0.8.
    Vector3 v{3, 0, 4};
    NormalizeVector3(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(VectorMathTest, MultiplyAppliesTheLeftMatrixFirst)
{
    Matrix4 translate = Identity();
    translate(3, 0) = 5; // row vectors: translation in row 3
    Matrix4 scale = Identity();
    scale(0, 0) = 2;
    Matrix4 m = translate;
    MultiplyMatrix4(m, scale); // translate, then scale: x' = (x + 5) * 2
    // Row 3 of translate (5, 0, 0, 1) times column 0 of scale (2, 0, 0, 0) gives 10; the other
    // order would give 5.
    EXPECT_FLOAT_EQ(m(3, 0), 10.0f);
    EXPECT_FLOAT_EQ(m(0, 0), 2.0f);
}

TEST(VectorMathTest, MultiplyMatrixPutsTheSecondFirst)
{
    Matrix4 translate = Identity();
    translate(3, 0) = 5;
    Matrix4 scale = Identity();
    scale(0, 0) = 2;
    Matrix4 out{};
    MultiplyMatrix(scale, translate, out); // out = translate x scale: translate applies first
    EXPECT_FLOAT_EQ(out(3, 0), 10.0f);
    MultiplyMatrix(translate, scale, out); // scale first: x' = 2x + 5
    EXPECT_FLOAT_EQ(out(3, 0), 5.0f);
    EXPECT_FLOAT_EQ(TransformCoord(out, {1, 0, 0}).x, 7.0f);
    // The in-place form is the same product.
    const Matrix4 general{{2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 1}};
    MultiplyMatrix(translate, general, out);
    Matrix4 m = general;
    MultiplyMatrix4(m, translate);
    ExpectNear(m, out);
}

// Products must not drift from the element formulas, whose order of
// additions decides the last bit and the sign of a zero.
TEST(VectorMathTest, ProductsAreTheElementFormulasToTheBit)
{
    // The values mix negative zeros with magnitudes from 1e-30 to 1e30, so that adding the terms
    // in another order can round differently or flip the sign of a zero.
    const Matrix4 cases[] = {
        Identity(),
        {{0.36f, 0.48f, -0.8f, 0, -0.8f, 0.6f, 0, 0, 0.48f, 0.64f, 0.6f, 0, 1.016f, -2.5f, 0.125f, 1}},
        {{-0.0f, 1, 0, 0, -1, -0.0f, 0, 0, 0, 0, 1, 0, -0.0f, 0, -0.0f, 1}},
        {{1e-30f, -3, 7.25f, 0, 1e30f, 0.1f, -0.0f, 0, 2, -0.3f, 1.5f, 0, 3.3f, 1e-7f, -9, 1}},
        {{2, 1, -0.0f, 0.5f, 1, 3, 1, -2, 0, 1, 4, 1e-20f, 1, -0.0f, 0, 0.75f}}, // not affine
    };
    // Compares bytes because == takes -0.0f and 0.0f as equal and would hide a changed sign.
    const auto same = [](const Matrix4& x, const Matrix4& y) { return std::memcmp(x.m, y.m, sizeof x.m) == 0; };
    for (const Matrix4& a : cases)
        for (const Matrix4& n : cases) {
            const long i = &a - cases, j = &n - cases;
            Matrix4 full;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    full(r, c) = a(r, 0) * n(0, c) + a(r, 1) * n(1, c) + a(r, 2) * n(2, c) + a(r, 3) * n(3, c);
            Matrix4 out;
            MultiplyMatrix(n, a, out);
            EXPECT_TRUE(same(out, full)) << i << " x " << j;
            // The product in place of its first factor is the same.
            Matrix4 m = a;
            MultiplyMatrix4(m, n);
            EXPECT_TRUE(same(m, full)) << i << " x " << j;

            // The affine product takes the last column of both factors as (0, 0, 0, 1). The upper
            // rows drop the term a(r, 3) * n(3, c) altogether, and row 3 adds n(3, c)
            // unmultiplied. For the non-affine case this differs from the full product, and that
            // is the expected result.
            Matrix4 affine;
            for (int c = 0; c < 3; ++c) {
                for (int r = 0; r < 3; ++r)
                    affine(r, c) = a(r, 0) * n(0, c) + a(r, 1) * n(1, c) + a(r, 2) * n(2, c);
                affine(3, c) = a(3, 0) * n(0, c) + a(3, 1) * n(1, c) + a(3, 2) * n(2, c) + n(3, c);
            }
            // The last column is set outright, whatever the factors hold there.
            affine(0, 3) = affine(1, 3) = affine(2, 3) = 0;
            affine(3, 3) = 1;
            m = a;
            MultiplyAffineMatrix4(m, n);
            EXPECT_TRUE(same(m, affine)) << i << " x " << j;
        }
}

TEST(VectorMathTest, TransformCoordDividesByWUnlessItIsZeroOrOne)
{
    const struct {
        float w; // the product's w for the point (1, 2, 3)
        Vector3 want;
    } cases[] = {{1, {2, 4, 6}}, {0, {2, 4, 6}}, {2, {1, 2, 3}}, {-4, {-0.5f, -1, -1.5f}}};
    // Doubling (1, 2, 3) gives (2, 4, 6) before any division. With w = -4 that becomes (-0.5, -1,
    // -1.5); with w = 0 it stays undivided.
    for (const auto& c : cases) {
        Matrix4 m{};
        m(0, 0) = m(1, 1) = m(2, 2) = 2; // doubles the point
        m(3, 3) = c.w;                   // w comes from the last row alone
        const Vector3 got = TransformCoord(m, {1, 2, 3});
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.w;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.w;
        EXPECT_FLOAT_EQ(got.z, c.want.z) << c.w;
    }
    Matrix4 translate = Identity();
    translate(3, 0) = 1, translate(3, 1) = 2, translate(3, 2) = 3;
    const Vector3 moved = TransformCoord(translate, {1, 1, 1});
    EXPECT_FLOAT_EQ(moved.x, 2.0f);
    EXPECT_FLOAT_EQ(moved.z, 4.0f);
}

TEST(VectorMathTest, InvertUndoesTheMatrix)
{
    Matrix4 out{};
    InvertMatrix4(out, Identity());
    ExpectNear(out, Identity());

    Matrix4 translate = Identity();
    translate(3, 0) = 1;
    translate(3, 1) = 2;
    translate(3, 2) = 3;
    InvertMatrix4(out, translate);
    Matrix4 expected = Identity();
    expected(3, 0) = -1;
    expected(3, 1) = -2;
    expected(3, 2) = -3;
    ExpectNear(out, expected);

    Matrix4 general{{2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 1}};
    InvertMatrix4(out, general);
    // Leaves general x out in general, which is the identity only if out really is the inverse.
    MultiplyMatrix4(general, out);
    ExpectNear(general, Identity());
}

TEST(VectorMathTest, Quaternions)
{
    Quaternion q{};
    // A zero axis gives w = 0 even for a non-zero angle, so the result is not the identity
    // rotation, whose w is 1.
    QuaternionFromAxisAngle(q, {0, 0, 0}, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
    // The axis has length 2, yet z must be sin(pi/2) = 1: the length of the axis must not scale
    // the quaternion.
    QuaternionFromAxisAngle(q, {0, 0, 2}, 3.14159265f);
    EXPECT_FLOAT_EQ(q.z, 1.0f);
    // In float the cosine of this half angle is not exactly 0, so the test asks for the very value
    // std::cos returns.
    EXPECT_EQ(q.w, std::cos(3.14159265f * 0.5f));

    Matrix4 m{};
    QuaternionToMatrix4(m, {0, 0, 0, 1});
    ExpectNear(m, Identity());
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0) with row vectors.
    QuaternionFromAxisAngle(q, {0, 0, 1}, 3.14159265f / 2);
    QuaternionToMatrix4(m, q);
    EXPECT_NEAR(m(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m(0, 1), 1.0f, 1e-6f);
}

} // namespace
} // namespace math
