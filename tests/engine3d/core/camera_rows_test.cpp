// The SealEngine rows of the camera, viewport, projection and back CG,
// dispatched to a real engine's scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/interfaces/draw_d3d_plugin.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/seal_engine_rig.h"

namespace sealengine {
namespace {

using testsupport::FakeString;

using rowtest::AsFloat;
using rowtest::F;
using rowtest::Ref;

// Each test starts with a fresh engine rig and one added plug-in. Rows are called by number with
// word arguments, floats going in through F and coming back through a reference or AsFloat, and
// the results are checked through the paired getter row or directly in the scene.
class CameraRows : public ::testing::Test {
protected:
    CameraRows() { p_ = rig_.App().AddPlugin(); }

    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args)
    {
        return rowtest::CallRow(number, std::move(args));
    }
    // A row with three float references after P.
    std::intptr_t Get3(std::uint32_t number, float (&out)[3], int plugin)
    {
        return Call(number, {plugin, Ref(out[0]), Ref(out[1]), Ref(out[2])});
    }
    CSealModel& Model() { return rig_.Scene(p_); }

    testsupport::SealEngineTargetRig rig_;
    // Stays -1 until the constructor adds the plug-in; nearly every row call passes it as the
    // first argument.
    int p_ = -1;
};

TEST_F(CameraRows, AFreshSceneHasItsDefaults)
{
    // The first plug-in of a fresh engine gets number 0, which BackCGBadSlotsAndPlugins also leans
    // on when it takes 1000 as a bad one.
    ASSERT_EQ(p_, 0);
    const CSealModel& m = Model();
    EXPECT_EQ(m.viewport.x, 0);
    EXPECT_EQ(m.viewport.y, 0);
    EXPECT_EQ(m.viewport.width, 800);
    EXPECT_EQ(m.viewport.height, 600);
    EXPECT_EQ(m.projection.width, 800);
    EXPECT_EQ(m.projection.height, 600);
    EXPECT_EQ(m.projection.fov, 45.0f);
    EXPECT_EQ(m.projection.nearZ, 10.0f);
    EXPECT_EQ(m.projection.farZ, 70.0f);
    // This is 1 / tan(45 / 2 degrees) = 2.4142135 with no 800:600 factor in it, so the field of
    // view spans the width. The tolerance covers rounding in the tangent.
    EXPECT_NEAR(m.projection.matrix(0, 0), 2.4142135f, 1e-5f);
    // The whole map is compared, so an additional option fails the test as surely as a changed
    // value.
    EXPECT_EQ(m.settings.renderOptions, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(m.GetDrawMode(), 0);
    EXPECT_EQ(m.settings.splitDepths, (std::vector<float>{0.0f, 0.965f, 0.975f, 1.0f}));
    EXPECT_EQ(m.settings.shadowBias, 0.007f);
    EXPECT_EQ(m.backCG.Count(), 16);
}

TEST_F(CameraRows, PositionAndAngles)
{
    EXPECT_EQ(Call(167, {p_, F(1.5f), F(-2), F(3)}), 1);
    float pos[3] = {};
    EXPECT_EQ(Get3(171, pos, p_), 1);
    EXPECT_EQ(pos[0], 1.5f);
    EXPECT_EQ(pos[1], -2.0f);
    EXPECT_EQ(pos[2], 3.0f);

    // Pairs of the angle passed in and the angle stored. Whole turns are taken off until the value
    // lies from 0 up to but not including 360: -90 + 360 = 270, 725 - 720 = 5, and 720 becomes 0.
    // An angle already in range comes back bit for bit, hence the exact compare.
    const std::pair<float, float> angles[] = {{-90, 270}, {720, 0}, {359.9f, 359.9f}, {725, 5}};
    for (auto [set, stored] : angles) {
        for (auto [setter, getter] : {std::pair{168u, 172u}, {169u, 173u}}) {
            EXPECT_EQ(Call(setter, {p_, F(set)}), 1);
            // No wrapped angle is negative, so a getter that returned 1 without writing would be
            // caught.
            float degrees = -1;
            EXPECT_EQ(Call(getter, {p_, Ref(degrees)}), 1);
            EXPECT_EQ(degrees, stored) << set << " through " << setter;
        }
    }
    // The wrap must let NaN through and still report success. The scene is read directly, which
    // also shows that row 168 sets the yaw.
    EXPECT_EQ(Call(168, {p_, F(std::numeric_limits<float>::quiet_NaN())}), 1);
    EXPECT_TRUE(std::isnan(Model().camera.yaw)) << "NaN is stored as it is";

    // Starts at a value other than 0, so the 0 below has to come from the row.
    std::int32_t reserved = 9;
    EXPECT_EQ(Call(174, {p_, Ref(reserved)}), 1);
    EXPECT_EQ(reserved, 0);
}

TEST_F(CameraRows, Axes)
{
    // Rows 175, 176 and 177 give the camera's x, y and z axes, which are the world's own when both
    // angles are 0. The other cases fix the turning direction: yaw 90 takes the z axis to -x and
    // the x axis to +z, and pitch 90 takes the z axis to +y.
    const struct {
        float yaw, pitch;
        std::uint32_t row;
        float x, y, z;
    } cases[] = {
        {0, 0, 175, 1, 0, 0},   {0, 0, 176, 0, 1, 0},  {0, 0, 177, 0, 0, 1},
        {90, 0, 177, -1, 0, 0}, {90, 0, 175, 0, 0, 1}, {0, 90, 177, 0, 1, 0},
    };
    for (const auto& c : cases) {
        // The angles are written straight into the scene, so a failure here points at the axis
        // rows and not at the angle setters.
        Model().camera.yaw = c.yaw;
        Model().camera.pitch = c.pitch;
        float axis[3] = {9, 9, 9};
        EXPECT_EQ(Get3(c.row, axis, p_), 1);
        // The sine and cosine of 90 degrees are not exact in floats, so the components are
        // compared with a tolerance.
        EXPECT_NEAR(axis[0], c.x, 1e-6f) << c.row << " at " << c.yaw << "/" << c.pitch;
        EXPECT_NEAR(axis[1], c.y, 1e-6f) << c.row << " at " << c.yaw << "/" << c.pitch;
        EXPECT_NEAR(axis[2], c.z, 1e-6f) << c.row << " at " << c.yaw << "/" << c.pitch;
    }
}

// A missing reference fails the call and writes none of the others.
TEST_F(CameraRows, GettersWriteOnlyOnSuccess)
{
    for (std::uint32_t row : {171u, 175u, 176u, 177u}) {
        float a = 9, c = 9;
        // The missing reference is the middle one, so a row that wrote as it went would already
        // have changed the first before failing.
        EXPECT_EQ(Call(row, {p_, Ref(a), 0, Ref(c)}), 0) << row;
        EXPECT_EQ(a, 9.0f);
        EXPECT_EQ(c, 9.0f);
    }
    for (std::uint32_t row : {172u, 173u, 174u})
        EXPECT_EQ(Call(row, {p_, 0}), 0) << row;
}

TEST_F(CameraRows, ViewportAndProjection)
{
    EXPECT_EQ(Call(222, {p_, -5, 7, 640, 480}), 1);
    EXPECT_EQ(Model().viewport.x, -5) << "stored unchecked";
    EXPECT_EQ(Model().viewport.y, 7);
    EXPECT_EQ(Model().viewport.width, 640);
    EXPECT_EQ(Model().viewport.height, 480);

    // The arguments are width, height, near, far and field of view. The sizes come as floats here,
    // unlike the viewport row's, and lose their fraction: 640.9 gives 640, not 641.
    EXPECT_EQ(Call(223, {p_, F(640.9f), F(480), F(1), F(100), F(-2)}), 1);
    // A reference into the scene, so the later calls to row 223 show through it without another
    // lookup.
    const CProjection& p = Model().projection;
    EXPECT_EQ(p.width, 640) << "truncated";
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.nearZ, 1.0f);
    EXPECT_EQ(p.farZ, 100.0f);
    EXPECT_EQ(p.fov, -2.0f);
    // A perspective matrix has 0 in this corner; the 1 shows that the field of view of -2 chose
    // the other kind of projection.
    EXPECT_EQ(p.matrix(3, 3), 1.0f) << "orthographic";

    // Sizes no int holds are held to its range; NaN is 0.
    EXPECT_EQ(Call(223, {p_, F(std::numeric_limits<float>::quiet_NaN()), F(1e20f), F(1), F(100), F(45)}), 1);
    // Converting NaN or an out-of-range float to int is undefined in C++, so the row has to settle
    // these values before the cast.
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Call(223, {p_, F(-1e20f), F(600), F(1), F(100), F(45)}), 1);
    EXPECT_EQ(p.width, std::numeric_limits<std::int32_t>::min());
}

TEST_F(CameraRows, BackCGNameAndNumberExcludeEachOther)
{
    FakeString name("keep");
    // The temporary string is gone once this statement ends, so reading "sky" back below also
    // shows that the record keeps its own copy.
    EXPECT_EQ(Call(278, {p_, 0, FakeString("sky").Word()}), 1);
    EXPECT_EQ(Call(270, {p_, 0, name.Word()}), 1);
    EXPECT_EQ(name.text, "sky");
    EXPECT_EQ(Call(271, {p_, 0}), -1) << "a name clears the number";
    EXPECT_EQ(Call(279, {p_, 0, 12}), 1);
    EXPECT_EQ(Call(271, {p_, 0}), 12);
    EXPECT_EQ(Call(270, {p_, 0, name.Word()}), 1);
    EXPECT_EQ(name.text, "") << "a number empties the name";
    EXPECT_EQ(Call(278, {p_, 0, FakeString("sea").Word()}), 1);
    EXPECT_EQ(Call(271, {p_, 0}), -1);
}

TEST_F(CameraRows, BackCGFieldsRoundTrip)
{
    // Row 281 takes only x and y. Giving z a value first makes its reset to 0 visible.
    Model().backCG.records[3].position.z = 9;
    const struct {
        std::uint32_t set, get;
        std::intptr_t value;
    } fields[] = {{280, 272, F(0.25f)}, {282, 275, F(2.0f)}, {283, 276, F(-3.5f)}};
    for (const auto& f : fields) {
        EXPECT_EQ(Call(f.set, {p_, 3, f.value}), 1) << f.set;
        // These getters return the float as a word, so the setter's argument and the answer are
        // compared without a tolerance.
        EXPECT_EQ(Call(f.get, {p_, 3}), f.value) << f.get;
    }
    EXPECT_EQ(Call(281, {p_, 3, F(10), F(20)}), 1);
    EXPECT_EQ(AsFloat(Call(273, {p_, 3})), 10.0f);
    EXPECT_EQ(AsFloat(Call(274, {p_, 3})), 20.0f);
    EXPECT_EQ(Model().backCG.records[3].position.z, 0.0f) << "the setter writes z 0";
    EXPECT_EQ(Call(277, {p_, 3}), 1) << "visible from the start";
    EXPECT_EQ(Call(284, {p_, 3, 0}), 1);
    EXPECT_EQ(Call(277, {p_, 3}), 0);
    EXPECT_EQ(Call(284, {p_, 3, 2}), 1) << "any non-zero word is on";
    // The 2 passed in reads back as 1: visibility is kept as on or off, not as the word itself.
    EXPECT_EQ(Call(277, {p_, 3}), 1);
}

// A slot outside the records (and, for the float getters, a bad plug-in)
// answers each row's own value and changes nothing.
TEST_F(CameraRows, BackCGBadSlotsAndPlugins)
{
    // The table below uses 16 as the first slot past the end, which holds only for this count.
    ASSERT_EQ(Model().backCG.Count(), 16);
    const int bad = 1000;
    FakeString text("x");
    // Rows 272, 275 and 276 answer 1 for a bad slot but 0 for a bad plug-in, and row 271 answers
    // -1 for both, so each failure has its own expected column.
    const struct {
        std::uint32_t row;
        std::vector<std::intptr_t> args; // after P
        std::intptr_t badSlot, badPlugin;
    } rows[] = {
        {271, {16}, -1, -1},
        {272, {16}, F(1.0f), F(0.0f)},
        {273, {16}, F(0.0f), F(0.0f)},
        {274, {-1}, F(0.0f), F(0.0f)},
        {275, {16}, F(1.0f), F(0.0f)},
        {276, {-1}, F(1.0f), F(0.0f)},
        {277, {16}, 0, 0},
        {278, {16, text.Word()}, 0, 0},
        {279, {-1, 3}, 0, 0},
        {280, {16, F(0.5f)}, 0, 0},
        {281, {16, F(1), F(2)}, 0, 0},
        {282, {-1, F(2)}, 0, 0},
        {283, {16, F(2)}, 0, 0},
        {284, {16, 0}, 0, 0},
    };
    for (const auto& r : rows) {
        std::vector<std::intptr_t> args{p_};
        args.insert(args.end(), r.args.begin(), r.args.end());
        EXPECT_EQ(Call(r.row, args), r.badSlot) << r.row << " bad slot";
        // The slot stays bad in this second call. Row 272 now answers 0 instead of 1, so the
        // plug-in is checked before the slot.
        args[0] = bad;
        EXPECT_EQ(Call(r.row, args), r.badPlugin) << r.row << " bad plug-in";
    }
    FakeString name("keep");
    // Row 270 is kept out of the table because its result goes into a string, which must stay as
    // it was on failure.
    EXPECT_EQ(Call(270, {p_, 16, name.Word()}), 0);
    EXPECT_EQ(name.text, "keep");
    EXPECT_EQ(Call(270, {p_, 0, 0}), 0) << "no string to write";
    // None of the refused setters above may have reached a record, so all of them still hold their
    // starting values.
    for (const BackCGRecord& r : Model().backCG.records) {
        EXPECT_EQ(r.name, "");
        EXPECT_EQ(r.cgNumber, -1);
        EXPECT_EQ(r.alpha, 1.0f);
        EXPECT_TRUE(r.visible);
    }
    // A loaded scene may bring another count: the slot check follows it.
    Model().backCG.records.resize(3);
    // With three records, slot 3 is the first bad one and slot 2 the last good one. A starting
    // alpha is 1 as well, so it is the two setter calls below that prove the new limit.
    EXPECT_EQ(AsFloat(Call(272, {p_, 3})), 1.0f);
    EXPECT_EQ(Call(279, {p_, 3, 4}), 0);
    EXPECT_EQ(Call(279, {p_, 2, 4}), 1);
}

} // namespace
} // namespace sealengine
