// The camera, projection and view pyramid, and the scene model's conversions
// between screen pixels and the world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/math/matrix_quaternion.h"
#include "engine3d/model/camera.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {
namespace {

using math::Vector3;

// Both constants serve as hostile input: every comparison with NaN except != is false, so code
// that only tests for "outside" would let NaN through.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tolerance is absolute and applies to each component on its own. A NaN component fails too,
// since its difference is never within the tolerance. Failures report a line in this helper, which
// is why looping callers add SCOPED_TRACE.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// What the plain steps of 360 give, for angles where they end.
float Stepped(float degrees)
{
    // Ends only while 360 is large enough to change the value: near 1e30f neighbouring floats lie
    // about 7.6e22 apart, so a step would be lost and the loop would spin forever. Pass moderate
    // angles only.
    while (degrees < 0.0f)
        degrees += 360.0f;
    // Has to follow the upward loop, because that one can land on 360 itself: -1e-8f + 360 rounds
    // to 360.0f, and this step takes it to 0.
    while (degrees >= 360.0f)
        degrees -= 360.0f;
    return degrees;
}

TEST(NormalizeAngle, OrdinaryAnglesMatchTheStepsOf360)
{
    const struct {
        float in;
        float out;
    } cases[] = {
        {-90.0f, 270.0f}, {720.0f, 0.0f},  {359.9f, 359.9f}, {-1e-8f, 0.0f}, {360.0f, 0.0f},
        {-360.0f, 0.0f},  {-720.0f, 0.0f}, {0.0f, 0.0f},     {45.5f, 45.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeAngle(c.in), c.out) << c.in;
        // EXPECT_EQ holds -0 and 0 equal, so the sign bit needs its own check. A remainder such as
        // fmod(-360, 360) is -0, which is how a negative zero could slip in.
        EXPECT_FALSE(std::signbit(NormalizeAngle(c.in)) && c.in != 0.0f) << "no -0 from " << c.in;
    }
    // Bit for bit the steps' result, the rounding of the last step up included.
    for (float a : {-1000.3f, 1000.3f, -359.99997f, 12345.678f, -98765.4f, 1.0e7f + 0.5f, -3.0e6f - 0.25f, 5e-7f})
        EXPECT_EQ(NormalizeAngle(a), Stepped(a)) << a;
}

// Angles the steps would never bring into range still end in [0, 360); NaN
// stays NaN and an infinite angle becomes 0.
TEST(NormalizeAngle, HugeInfiniteAndNaNAngles)
{
    // Only the range is checked here, as Stepped cannot serve as the reference for values of this
    // size.
    for (float a : {1e30f, -1e30f, 3.4e38f, -3.4e38f, 1.0e9f}) {
        const float r = NormalizeAngle(a);
        EXPECT_GE(r, 0.0f) << a;
        EXPECT_LT(r, 360.0f) << a;
    }
    // fmod is exact, and a positive angle needs no shift up afterwards, so the results can be
    // compared without a tolerance.
    EXPECT_EQ(NormalizeAngle(1e30f), std::fmod(1e30f, 360.0f));
    EXPECT_EQ(NormalizeAngle(kInf), 0.0f);
    EXPECT_EQ(NormalizeAngle(-kInf), 0.0f);
    EXPECT_TRUE(std::isnan(NormalizeAngle(kNaN)));
}

// Forward is row 2 of the inverse rotation, and the view matrix takes the
// point one unit ahead of the camera to (0, 0, 1).
TEST(Camera, ViewDirections)
{
    // Positive yaw turns forward from +Z towards -X, and positive pitch raises it towards +Y.
    const struct {
        float yaw, pitch;
        Vector3 forward;
    } cases[] = {
        {0, 0, {0, 0, 1}},
        {90, 0, {-1, 0, 0}},
        {0, 90, {0, 1, 0}},
        {180, 0, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
        CCamera camera;
        // A position away from the origin makes the view matrix prove its translation as well: it
        // has to remove the position before it rotates.
        camera.position = {1, 2, 3};
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        const math::Matrix4 r = camera.GetInverseRotation();
        ExpectNear({r(2, 0), r(2, 1), r(2, 2)}, c.forward);
        const Vector3 ahead{1 + c.forward.x, 2 + c.forward.y, 3 + c.forward.z};
        ExpectNear(math::TransformCoord(camera.GetViewMatrix(), ahead), {0, 0, 1});
        ExpectNear(math::TransformCoord(camera.GetViewMatrix(), camera.position), {0, 0, 0});
    }
}

// The rotation is the view matrix's rotation part, RotY applied first.
TEST(Camera, RotationIsTheViewRotation)
{
    // Both angles are non-zero in each pair, so swapping the order of the two rotations would
    // show.
    for (auto [yaw, pitch] : {std::pair{30.0f, 60.0f}, {200.0f, 10.0f}, {90.0f, 90.0f}}) {
        CCamera camera;
        camera.yaw = yaw;
        camera.pitch = pitch;
        math::Matrix4 fromQuaternion;
        // Comparing matrices instead of quaternions avoids a false failure, since q and -q
        // describe the same rotation.
        math::QuaternionToMatrix4(fromQuaternion, camera.GetRotation());
        const math::Matrix4 view = camera.GetViewMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(fromQuaternion(r, c), view(r, c), 1e-5f) << yaw << "/" << pitch << " at " << r << c;
    }
}

TEST(Projection, MatrixGoldens)
{
    // The field of view spans the width: m11 = cot(45 / 2) = 2.4142135 and m22 = m11 * 800 / 600 =
    // 3.2189514. Depth uses m33 = 70 / (70 - 10) and m43 = -10 * 70 / (70 - 10). The negative
    // field of view -2 gives an orthographic matrix with m11 = 2. Where near equals far or the
    // height is 0, the terms that would divide by zero are expected to be 0.
    const struct {
        const char* what;
        int w, h;
        float nearZ, farZ, fov;
        float m11, m22, m33, m43, m34, m44;
    } cases[] = {
        {"perspective", 800, 600, 10, 70, 45, 2.4142135f, 3.2189514f, 70.0f / 60, -700.0f / 60, 1, 0},
        {"orthographic", 800, 600, 10, 70, -2, 2.0f, 2.6666667f, 1.0f / 60, -10.0f / 60, 0, 1},
        {"near equal to far", 800, 600, 10, 10, 45, 2.4142135f, 3.2189514f, 0, 0, 1, 0},
        {"orthographic, near equal to far", 800, 600, 10, 10, -2, 2.0f, 2.6666667f, 0, 0, 0, 1},
        {"zero height", 800, 0, 10, 70, 45, 2.4142135f, 0, 70.0f / 60, -700.0f / 60, 1, 0},
        {"orthographic, zero height", 800, 0, 10, 70, -2, 2.0f, 0, 1.0f / 60, -10.0f / 60, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CProjection p;
        p.Set(c.w, c.h, c.nearZ, c.farZ, c.fov);
        const math::Matrix4& m = p.matrix;
        EXPECT_NEAR(m(0, 0), c.m11, 1e-5f);
        EXPECT_NEAR(m(1, 1), c.m22, 1e-5f);
        EXPECT_NEAR(m(2, 2), c.m33, 1e-5f);
        EXPECT_NEAR(m(3, 2), c.m43, 1e-5f);
        // These two decide w for row vectors: 1 and 0 make w the view depth for the perspective
        // divide, 0 and 1 keep w at 1.
        EXPECT_EQ(m(2, 3), c.m34);
        EXPECT_EQ(m(3, 3), c.m44);
        // The ten elements not named above: all but the diagonal (0, 5, 10, 15), m34 at 11 and m43
        // at 14.
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
            EXPECT_EQ(m.m[i], 0.0f) << i;
    }
    CProjection p;
    EXPECT_EQ(p.matrix(0, 0), 1.0f) << "identity until set";
    EXPECT_EQ(p.matrix(3, 3), 1.0f);
    p.Set(800, 600, 10, 70, 45);
    // Half width is depth * tan(22.5 degrees): 10 * 0.41421356 near and 70 * 0.41421356 far. Half
    // heights are 600 / 800 of that.
    EXPECT_NEAR(p.nearHalfWidth, 4.1421356f, 1e-5f);
    EXPECT_NEAR(p.nearHalfHeight, 3.1066017f, 1e-5f);
    EXPECT_NEAR(p.farHalfWidth, 28.994949f, 1e-4f);
    EXPECT_NEAR(p.farHalfHeight, 21.746212f, 1e-4f);
}

TEST(ViewPyramid, EmptyContainsEverythingBuiltOneHoldsTheView)
{
    // A pyramid built without a camera must accept even NaN, whereas the built one below has to
    // refuse it.
    const CViewPyramid empty;
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{-1e30f, 5, kInf}, Vector3{kNaN, kNaN, kNaN}})
        EXPECT_TRUE(empty.Contains(p));

    CCamera camera;
    CProjection projection;
    projection.Set(800, 600, 10, 70, 45);
    // At depth 40 the view reaches 16.57 to each side and 12.43 up and down, so 20 is outside on
    // either axis while (15, 10) is inside. Depths 5 and 80 fall outside the range 10 to 70.
    const struct {
        float yaw;
        Vector3 point;
        bool inside;
    } cases[] = {
        {0, {0, 0, 40}, true},   {0, {0, 0, 5}, false},     {0, {0, 0, 80}, false},  {0, {0, 0, -40}, false},
        {0, {20, 0, 40}, false}, {0, {0, 20, 40}, false},   {0, {15, 10, 40}, true}, {90, {-40, 0, 0}, true},
        {90, {0, 0, 40}, false}, {0, {kNaN, 0, 40}, false},
    };
    for (const auto& c : cases) {
        camera.yaw = c.yaw;
        // Built anew after each change of yaw, so its planes belong to the current camera.
        const CViewPyramid pyramid(camera, projection);
        EXPECT_EQ(pyramid.planes.size(), 6u);
        EXPECT_EQ(pyramid.Contains(c.point), c.inside)
            << "yaw " << c.yaw << " point " << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

class SceneModel : public ::testing::Test {
protected:
    // Each test gets a freshly initialised model, so changes to camera, projection or viewport
    // don't carry over. The expected numbers rely on the state after Init: an 800 by 600 view,
    // depths 10 to 70 and 45 degrees.
    SceneModel() { model.Init(); }
    CSealModel model{nullptr};
};

TEST_F(SceneModel, ScreenToWorldRayGoesThroughThePixel)
{
    Vector3 nearPoint, farPoint;
    // Pixel (0, 0) is the top left corner, so the ray starts at minus the near half width and plus
    // the near half height: screen y runs down while view y runs up.
    ASSERT_TRUE(model.ScreenToWorldRay(0, 0, nearPoint, farPoint));
    ExpectNear(nearPoint, {-4.1421356f, 3.1066017f, 10});
    ExpectNear(farPoint, {-28.994949f, 21.746212f, 70}, 1e-3f);

    ASSERT_TRUE(model.ScreenToWorldRay(400, 300, nearPoint, farPoint));
    ExpectNear(nearPoint, {0, 0, 10});
    ExpectNear(farPoint, {0, 0, 70}, 1e-3f);

    // Turned and moved: view space x lies along world +Z, forward along -X.
    model.camera.position = {5, 0, 0};
    model.camera.yaw = 90;
    ASSERT_TRUE(model.ScreenToWorldRay(0, 0, nearPoint, farPoint));
    // The view point (-4.142, 3.107, 10) becomes x = 5 - 10 = -5 and z = -4.142, with y unchanged.
    ExpectNear(nearPoint, {-5, 3.1066017f, -4.1421356f});
}

TEST_F(SceneModel, ScreenToWorldRayFailsOffScreenAndWithoutAnInverse)
{
    // The sevens are markers: no failing call below may write to either point, which the last two
    // checks confirm.
    Vector3 nearPoint{7, 7, 7}, farPoint{7, 7, 7};
    for (auto [x, y] : {std::pair{800.0f, 0.0f}, {0.0f, 600.0f}, {-0.5f, 0.0f}, {kNaN, 0.0f}, {0.0f, kInf}})
        EXPECT_FALSE(model.ScreenToWorldRay(x, y, nearPoint, farPoint)) << x << "," << y;

    const struct {
        const char* what;
        void (*spoil)(CSealModel&);
    } singular[] = {
        {"near equal to far", [](CSealModel& m) { m.projection.Set(800, 600, 10, 10, 45); }},
        {"zero projection width", [](CSealModel& m) { m.projection.Set(0, 600, 10, 70, 45); }},
        {"zero projection height", [](CSealModel& m) { m.projection.Set(800, 0, 10, 70, 45); }},
        {"zero field of view", [](CSealModel& m) { m.projection.Set(800, 600, 10, 70, 0); }},
        {"NaN camera",
         [](CSealModel& m) {
             m.camera.position = {kNaN, 0, 0};
         }},
        {"zero viewport", [](CSealModel& m) { m.viewport.width = 0; }},
    };
    for (const auto& s : singular) {
        // A fresh model for each case keeps one spoiled setting from causing the next refusal.
        CSealModel m(nullptr);
        m.Init();
        s.spoil(m);
        // Pixel (1, 1) is on screen in every case but the zero viewport, so the refusal has to
        // come from the matrices.
        EXPECT_FALSE(m.ScreenToWorldRay(1, 1, nearPoint, farPoint)) << s.what;
    }
    ExpectNear(nearPoint, {7, 7, 7});
    ExpectNear(farPoint, {7, 7, 7});
}

TEST_F(SceneModel, WorldToScreen)
{
    // For the second case the view point is (10, 5, 40): x' = 2.4142 * 10 / 40 = 0.6036 gives (1 +
    // 0.6036) * 400 = 641.4, and y' = 3.2190 * 5 / 40 = 0.4024 gives (1 - 0.4024) * 300 = 179.3.
    // Both are cut to whole pixels. The right edge is excluded because x' = 1 would be column 800,
    // one past the last.
    const struct {
        const char* what;
        Vector3 camera;
        float fov;
        Vector3 point;
        bool ok;
        int x, y;
    } cases[] = {
        {"ahead, centre", {0, 0, 0}, 45, {0, 0, 40}, true, 400, 300},
        {"ahead, up and right", {0, 0, -40}, 45, {10, 5, 0}, true, 641, 179},
        {"behind", {0, 0, 0}, 45, {0, 0, -40}, false, 0, 0},
        {"before the near plane", {0, 0, 0}, 45, {0, 0, 5}, false, 0, 0},
        {"NaN", {0, 0, 0}, 45, {0, kNaN, 40}, false, 0, 0},
        // With 90 degrees m11 is 1, so x' is x / z exactly.
        {"right edge, x' = 1", {0, 0, 0}, 90, {40, 0, 40}, false, 0, 0},
        {"just inside the right edge", {0, 0, 0}, 90, {39.99f, 0, 40}, true, 799, 300},
        {"left edge, x' = -1", {0, 0, 0}, 90, {-40, 0, 40}, true, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model.camera.position = c.camera;
        model.projection.Set(800, 600, 10, 70, c.fov);
        int x = -7, y = -7;
        // Stops the whole test on a mismatch, as the pixel checks below mean nothing when the
        // result is wrong.
        ASSERT_EQ(model.WorldToScreen(c.point, x, y), c.ok);
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, -7) << "untouched";
            EXPECT_EQ(y, -7);
        }
    }
    // The viewport's offsets take no part; its size scales the pixels.
    model.camera.position = {0, 0, 0};
    model.projection.Set(800, 600, 10, 70, 45);
    // The centre must come out as half of 400 by 300; adding the offsets would give (300, 200).
    model.viewport = {100, 50, 400, 300};
    int x = 0, y = 0;
    ASSERT_TRUE(model.WorldToScreen({0, 0, 40}, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    model.viewport.width = 0;
    EXPECT_FALSE(model.WorldToScreen({0, 0, 40}, x, y)) << "no pixel to answer";
}

TEST_F(SceneModel, PickInstanceWithoutInstances)
{
    Vector3 hit{7, 7, 7};
    // Column 800 is one past the last, so this call fails on its pixel. The next uses a valid
    // pixel and fails for want of an instance; neither may touch hit.
    EXPECT_FALSE(model.PickInstance(0, 800, 0, hit)) << "off screen";
    ExpectNear(hit, {7, 7, 7});
    EXPECT_FALSE(model.PickInstance(0, 10, 10, hit)) << "no instance 0";
    ExpectNear(hit, {7, 7, 7});
}

} // namespace
} // namespace sealengine
