// Motions, skeletons and height grids as scene objects use them, driven
// through the SealEngine rows on a real engine whose archive is written by
// the project's own writers: a two-bone arm playing key-frame motions, a
// chain of swinging bones and a floor to pick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/seal_model.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"
#include "tools/bonec/bone_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine {
namespace {

using rowtest::AsFloat;
using rowtest::F;
using rowtest::Ref;
using testsupport::FakeString;

// Plays motions on scene objects through numbered engine rows and compares the bone matrices,
// angles, picks and heights with values worked out apart from the engine. The fixture packs
// models, motions and bone settings into an archive and opens it with thread loading off or on. A
// test creates an object, asks for a motion, calls Settle so that a threaded load is done, sets
// frames or weights, and reads the matrices after Frame has updated the scene. Floats travel to
// and from the rows as raw words through F and AsFloat, and further results come back through the
// references made by Ref.
enum : std::uint32_t {
    kSetPos = 15,
    kLoadMotion = 58,
    kExistMotion = 59,
    kGetMotionState = 60,
    kGetMotionFrame = 61,
    kSetMotionState = 62,
    kSetMotionFrame = 63,
    kSetMotionFrameRange = 64,
    kSetMotionLoopRange = 65,
    kLoadNextMotion = 66,
    kSetNextMotionState = 67,
    kSetNextMotionFrame = 68,
    kSetNextMotionFrameRange = 69,
    kSetNextMotionLoopRange = 70,
    kSetBlendRate = 71,
    kSetBlend = 72,
    kIsBlend = 73,
    kSwapMotion = 76,
    kFreeNextMotion = 77,
    kGetFrameRate = 101,
    kSetFrameRate = 102,
    kGetMotionBoneIndex = 106,
    kSaveBoneFile = 108,
    kIsBoneDynamic = 109,
    kSetBoneDynamic = 110,
    kGetBoneRotation = 111,
    kGetBoneAngleMin = 112,
    kGetBoneAngleMax = 113,
    kSetBoneAngleMin = 114,
    kSetBoneAngleMax = 115,
    kSetBoneMass = 116,
    kSetBoneDamping = 117,
    kSetBoneCollisionFactor = 118,
    kGetBoneMass = 119,
    kGetBoneDamping = 120,
    kGetBoneCollisionFactor = 121,
    kShapeCount = 122,
    kGetShapeType = 123,
    kGetShapeP = 124,
    kGetShapeQ = 125,
    kGetShapeRadius = 126,
    kGetShapeBone = 127,
    kSetShapeType = 128,
    kSetShapeP = 129,
    kSetShapeQ = 130,
    kSetShapeRadius = 131,
    kSetShapeBone = 132,
    kAddShape = 133,
    kRemoveShape = 134,
    kGetPolyDataHeight = 147,
    kSetCameraPos = 167,
    kSetCameraAngleX = 169,
    kPickInstance = 289,
};

constexpr float kUnit = 0.0254f; // the files' length unit
constexpr float kPi = 3.14159265f;

// A key turning about Z by degrees, translated by (x, y, z) file units.
motfile::Key TurnZ(float degrees, float x, float y, float z)
{
    motfile::Key key;
    key.t[0] = x, key.t[1] = y, key.t[2] = z;
    // A quaternion holds half the turn, and degrees * kPi / 360 is that half in radians: 90
    // degrees give z = w = 0.7071. Only z and w are written, so the key turns about Z alone as
    // long as a new Key starts with x and y at zero.
    key.q[2] = std::sin(degrees * kPi / 360), key.q[3] = std::cos(degrees * kPi / 360);
    return key;
}

// The arm's key angles (root, tip) and root translations in x per frame.
struct ArmKey {
    float root, tip, x;
};
// No root angle and no tip angle occurs in both tables, so a pose tells which motion and which
// frame it came from. The x column alone would not do, as both motions start at 0.
constexpr ArmKey kWave[] = {{0, 0, 0}, {30, 45, 1}, {60, -30, 2}};
constexpr ArmKey kBend[] = {{90, 10, 0}, {80, 20, 4}, {70, 105, 8}};
constexpr float kTipLength = 10; // the tip's translation in y

// The parameter is a reference to an array of exactly three keys, so a table of another length
// does not compile and frameCount stays in step with the tracks.
motfile::Motion ArmMotion(const ArmKey (&keys)[3])
{
    motfile::Motion motion;
    motion.frameCount = 3;
    motfile::Track root, tip;
    root.name = "root", root.id = 10, root.parent = -1;
    // A track names its parent by id, not by its place in the list: 10 is the root's id, while the
    // root's own parent is -1.
    tip.name = "tip", tip.id = 11, tip.parent = 10;
    for (const ArmKey& k : keys) {
        root.keys.push_back(TurnZ(k.root, k.x, 0, 0));
        tip.keys.push_back(TurnZ(k.tip, 0, kTipLength, 0));
    }
    // The tracks are copied here, so their keys have to be filled in before this line.
    motion.tracks = {root, tip};
    return motion;
}

// The floor without its picture: the rig has no picture decoder.
std::vector<unsigned char> PlainFloor()
{
    polfile::Model floor = polfile::Floors(5, 1);
    floor.materials[0].textures.clear();
    return polfile::Write(floor);
}

// Row-vector 4 × 4 matrices, written out apart from the engine's maths.
using Rows = std::array<std::array<float, 4>, 4>;

// Gives the matrix of the same turn and translation that TurnZ puts into a key. The translation
// sits in the last row, as row vectors need, and is scaled from file units: the tip's 10 in y
// become 0.254.
Rows Local(float degrees, float x, float y, float z)
{
    const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {x * kUnit, y * kUnit, z * kUnit, 1}}};
}

// With row vectors the left matrix applies first: a point multiplied by the result goes through a,
// then through b. A child's local matrix therefore stands on the left and its parent's world
// matrix on the right.
Rows Multiply(const Rows& a, const Rows& b)
{
    // The loop only adds to the entries, so they must start at zero.
    Rows out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[r][c] += a[r][k] * b[k][c];
    return out;
}

// The arm's two world matrices at a key: the tip's local, then the root's.
std::array<Rows, 2> ArmPose(const ArmKey& k)
{
    const Rows root = Local(k.root, k.x, 0, 0);
    // For wave's key 1 the tip turns by 45 + 30 = 75 degrees in all. Its origin, 10 up in the
    // root's space, is turned by 30 degrees to (-5, 8.66) and moved by the root's x of 1 to (-4,
    // 8.66), in file units.
    return {root, Multiply(Local(k.tip, 0, kTipLength, 0), root)};
}

void ExpectMatrix(const math::Matrix4& actual, const Rows& expected, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected[r][c], 1e-5f) << what << " (" << r << ", " << c << ")";
}

// One scene over the archive; the parameter turns thread loading on.
class MotionRows : public ::testing::TestWithParam<bool>, protected rowtest::SceneRows {
protected:
    MotionRows()
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Arm\\Arm.pol", rowtest::ChainModel(2, "root"));
        writer.AddBytes("Model\\Arm\\wave.mot", motfile::Write(ArmMotion(kWave)));
        writer.AddBytes("Model\\Arm\\bend.mot", motfile::Write(ArmMotion(kBend)));
        writer.AddBytes("Model\\Arm\\swing.mot", motfile::Write(motfile::Swing(4)));
        std::vector<unsigned char> broken;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(motfile::Break("short-frame", ArmMotion(kWave), broken));
        writer.AddBytes("Model\\Arm\\broken.mot", broken);
        writer.AddBytes("Model\\Chain\\Chain.pol", rowtest::ChainModel(3, "root"));
        writer.AddBytes("Model\\Chain\\Chain.bone", bonefile::Write(bonefile::Chain(3)));
        motfile::Motion still;
        still.frameCount = 1;
        for (int b = 0; b < 3; ++b) {
            motfile::Track& track = still.tracks.emplace_back();
            track.name = "bone" + std::to_string(b);
            // The ids run 10, 11, 12 and a later bone names the id before it, so bone 2 has parent
            // 11.
            track.id = 10 + b, track.parent = b == 0 ? -1 : 10 + b - 1;
            // The middle bone leans, so that the chain has a side to fall to.
            track.keys.push_back(TurnZ(b == 1 ? 30.0f : 0.0f, 0, b == 0 ? 0 : 40, 0));
        }
        writer.AddBytes("Model\\Chain\\still.mot", motfile::Write(still));
        writer.AddBytes("Model\\Floor\\Floor.pol", PlainFloor());
        const std::string opr = "HeightDetection = true";
        writer.AddBytes("Model\\Floor\\Floor.opr", rowtest::Bytes(opr));
        Open(writer, GetParam());
    }

    // One frame of the scene.
    void Frame(int milliseconds = 16) { List().Update(milliseconds, 1); }
    // Returns the object's own list, not a copy. A value to be compared across frames must be
    // copied out first, as the chain test does with startX.
    const std::vector<math::Matrix4>& Bones(int i) { return List().Get(i)->boneMatrices; }
};

INSTANTIATE_TEST_SUITE_P(Loading, MotionRows, ::testing::Values(false, true), rowtest::LoadingName);

TEST_P(MotionRows, BoneMatricesComposeTheMotionsKeysDownTheHierarchy)
{
    const int i = New(2, "Model\\Arm");
    EXPECT_EQ(Call(kExistMotion, {p_, i}, "wave"), 1);
    EXPECT_EQ(Call(kExistMotion, {p_, i}, "dance"), 0);
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "wave"), 1);
    Settle();
    // The three expected poses differ, so matrices left over from the previous round do not pass.
    for (int key : {2, 1, 0}) {
        EXPECT_EQ(Call(kSetMotionFrame, {p_, i, F(float(key))}), 1);
        Frame();
        ASSERT_EQ(Bones(i).size(), 2u);
        const auto expected = ArmPose(kWave[key]);
        ExpectMatrix(Bones(i)[0], expected[0], "root at key " + std::to_string(key));
        ExpectMatrix(Bones(i)[1], expected[1], "tip at key " + std::to_string(key));
    }

    // Playing once: 30 frames a second, 50 ms make 1.5 frames; the tracker
    // stops at its maximum.
    EXPECT_EQ(Call(kSetMotionFrameRange, {p_, i, F(0), F(2)}), 1);
    // The loop above ended with frame 0, which is where this play starts.
    EXPECT_EQ(Call(kSetMotionState, {p_, i, 1}), 1);
    EXPECT_EQ(AsFloat(Call(kGetFrameRate, {p_, i})), 30.0f);
    Frame(50);
    EXPECT_NEAR(AsFloat(Call(kGetMotionFrame, {p_, i})), 1.5f, 1e-5f);
    // Another 50 ms would reach frame 3, but the range ends at 2. The frame is held at exactly 2,
    // hence the exact comparison, and the state falls back from 1 to 0.
    Frame(50);
    EXPECT_EQ(AsFloat(Call(kGetMotionFrame, {p_, i})), 2.0f);
    EXPECT_EQ(Call(kGetMotionState, {p_, i}), 0);
    ExpectMatrix(Bones(i)[1], ArmPose(kWave[2])[1], "tip at the end");

    // A motion of another bone count cannot pose the skeleton: the matrices
    // keep their bones.
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "swing"), 1);
    Settle();
    Frame();
    EXPECT_EQ(Bones(i).size(), 2u);
}

TEST_P(MotionRows, TheNextMotionBlendsInByItsWeight)
{
    const int i = New(2, "Model\\Arm");
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "wave"), 1);
    EXPECT_EQ(Call(kLoadNextMotion, {p_, i}, "bend"), 1);
    Settle();
    EXPECT_EQ(Call(kSetMotionFrame, {p_, i, F(1)}), 1);
    EXPECT_EQ(Call(kSetNextMotionFrame, {p_, i, F(2)}), 1);
    // Having a next motion loaded does not turn blending on; that takes the flag set below.
    EXPECT_EQ(Call(kIsBlend, {p_, i}), 0);
    EXPECT_EQ(Call(kSetBlend, {p_, i, 1}), 1);
    EXPECT_EQ(Call(kIsBlend, {p_, i}), 1);

    // Weight 0: the current motion alone; 1: the next one's keys.
    EXPECT_EQ(Call(kSetBlendRate, {p_, i, F(0)}), 1);
    Frame();
    ASSERT_EQ(Bones(i).size(), 2u);
    ExpectMatrix(Bones(i)[1], ArmPose(kWave[1])[1], "weight 0");
    EXPECT_EQ(Call(kSetBlendRate, {p_, i, F(1)}), 1);
    Frame();
    ExpectMatrix(Bones(i)[0], ArmPose(kBend[2])[0], "root at weight 1");
    ExpectMatrix(Bones(i)[1], ArmPose(kBend[2])[1], "tip at weight 1");

    // Halfway, turns about one axis blend to the middle angle and the
    // translations to the middle point.
    EXPECT_EQ(Call(kSetBlendRate, {p_, i, F(0.5f)}), 1);
    Frame();
    // Works out to root (30 + 70) / 2 = 50 degrees, tip (45 + 105) / 2 = 75 degrees and x (1 + 8)
    // / 2 = 4.5. The keys are averaged bone by bone before ArmPose composes them; averaging the
    // finished matrices would give another pose. The angles lie 40 and 60 degrees apart, well
    // under 180, so the short way round leads through these middles.
    const ArmKey middle{(kWave[1].root + kBend[2].root) / 2, (kWave[1].tip + kBend[2].tip) / 2,
                        (kWave[1].x + kBend[2].x) / 2};
    ExpectMatrix(Bones(i)[1], ArmPose(middle)[1], "tip at weight 0.5");

    // Swapping plays the other motion from the other tracker's frame.
    EXPECT_EQ(Call(kSetBlend, {p_, i, 0}), 1);
    // Blending is off by now, since the weight is still 0.5 and would mix both motions into the
    // pose checked below. Frame 2 was set on the next motion and turns up as the current frame, so
    // the frame travels with its motion.
    EXPECT_EQ(Call(kSwapMotion, {p_, i}), 1);
    EXPECT_EQ(AsFloat(Call(kGetMotionFrame, {p_, i})), 2.0f);
    Frame();
    ExpectMatrix(Bones(i)[1], ArmPose(kBend[2])[1], "after the swap");
    // The answer is the bone's place in the motion, 1, not the id 11 that the file gives the
    // track.
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "tip"), 1);

    // Without a next motion the blend has nothing to blend with.
    EXPECT_EQ(Call(kFreeNextMotion, {p_, i}), 1);
    EXPECT_EQ(List().Get(i)->GetNextMotion(), nullptr);
    EXPECT_EQ(Call(kSetBlend, {p_, i, 1}), 1);
    // The flag is on and the weight is still 0.5, yet the pose must be bend's key 2 alone.
    Frame();
    ExpectMatrix(Bones(i)[1], ArmPose(kBend[2])[1], "blend without a next motion");
}

TEST_P(MotionRows, SwingingBonesHangUnderAStillMotion)
{
    const int i = New(2, "Model\\Chain");
    EXPECT_EQ(Call(kIsBoneDynamic, {p_, i, 0}), 0);
    EXPECT_EQ(Call(kIsBoneDynamic, {p_, i, 2}), 1) << "read from the .bone file";
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "still"), 1);
    Settle();
    Frame();
    ASSERT_EQ(Bones(i).size(), 3u);
    const Rows root = Local(0, 0, 0, 0);
    ExpectMatrix(Bones(i)[0], root, "the root follows the motion");
    // The swinging bones start where the pose puts them: one frame of
    // gravity moves the tip by millimetres, not towards the unposed bones.
    const Rows joint = Multiply(Local(30, 0, 40, 0), root);
    // Holds bones 1 and 2, hence the b - 1 below. Bone 1 sits at (0, 40) file units and leans by
    // 30 degrees, which puts bone 2 at (-20, 40 + 34.64) = (-20, 74.64), or about (-0.508, 1.896)
    // after scaling.
    const std::array<Rows, 2> posed = {joint, Multiply(Local(0, 0, 40, 0), joint)};
    for (int b : {1, 2})
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(Bones(i)[std::size_t(b)](3, axis), posed[std::size_t(b - 1)][3][axis], 0.01f)
                << "bone " << b << " axis " << axis;
    // Copied as a number, because the matrices are overwritten by the frames that follow.
    const float startX = Bones(i)[2](3, 0);
    // 30 frames of 16 ms are 480 ms of swinging.
    for (int f = 0; f < 30; ++f)
        Frame();
    ExpectMatrix(Bones(i)[0], root, "the root still follows the motion");
    const math::Matrix4& tip = Bones(i)[2];
    // An infinite position would pass the distance check that follows, so finiteness needs a check
    // of its own.
    EXPECT_TRUE(std::isfinite(tip(3, 0)) && std::isfinite(tip(3, 1)));
    EXPECT_GT(std::fabs(tip(3, 0) - startX), 0.1f) << "the chain swung";
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(Call(kGetBoneRotation, {p_, i, 1, Ref(x), Ref(y), Ref(z)}), 1);
    EXPECT_NE(z, 0.0f) << "the swinging bone turned about Z";
    // The slack of 0.001 degrees leaves room for rounding in the angles at the limit itself.
    EXPECT_GE(z, -45.0f - 1e-3f);
    EXPECT_LE(z, 45.0f + 1e-3f) << "within the .bone file's limits";
}

TEST_P(MotionRows, PicksAndHeightsUseTheFloorModelsGrid)
{
    const int floor = New(1, "Model\\Floor");
    // This object never gets a model, so it serves as the case without polygon data in the height
    // and pick checks below.
    const int none = int(Call(kNewInstance, {p_}));
    CSealModel& scene = rig_.Scene(p_);
    ASSERT_NE(List().Get(floor)->GetPolyData(), nullptr);
    EXPECT_EQ(List().Get(floor)->GetPolyData()->heightDetection.built, 1);

    // Looking down at 45 degrees onto the origin from 20 units away.
    const float d = 20 / std::sqrt(2.0f);
    EXPECT_EQ(Call(kSetCameraPos, {p_, F(0), F(d), F(-d)}), 1);
    EXPECT_EQ(Call(kSetCameraAngleX, {p_, F(-45)}), 1);
    math::Vector3 nearPoint, farPoint;
    // The pixel lies 3 and 2 off the screen centre, so the expected x and z are worked out from
    // the ray and not taken to be zero.
    ASSERT_TRUE(scene.ScreenToWorldRay(403, 302, nearPoint, farPoint));
    // With the near end above the plane y = 0 and the far end below it, the divisor of s is
    // positive and s falls between 0 and 1.
    ASSERT_GT(nearPoint.y, 0.0f);
    ASSERT_LT(farPoint.y, 0.0f);
    // The share of the way from the near to the far point at which the ray meets y = 0. With
    // heights of 3 and -1 it would be 3 / 4. The same share of the x and z distances gives the
    // point the pick has to return.
    const float s = nearPoint.y / (nearPoint.y - farPoint.y);
    const float hx = nearPoint.x + s * (farPoint.x - nearPoint.x), hz = nearPoint.z + s * (farPoint.z - nearPoint.z);
    ASSERT_LT(std::fabs(hz), 5 * kUnit) << "the pixel shows the floor";

    float x = 9, y = 9, z = 9;
    EXPECT_EQ(Call(kPickInstance, {p_, floor, 403, 302, Ref(x), Ref(y), Ref(z)}), 1);
    EXPECT_NEAR(x, hx, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    EXPECT_NEAR(z, hz, 1e-4f);

    // Heights in the model's own coordinates, the object's position left out.
    EXPECT_EQ(Call(kSetPos, {p_, floor, F(100), F(100), F(100)}), 1);
    float height = 9;
    // The floor reaches 5 file units, or 0.127, to either side. So 0.1 lies on it and 0.2 beside
    // it, and the answer stays 0 although the object now stands at a height of 100.
    EXPECT_EQ(Call(kGetPolyDataHeight, {p_, floor, F(0.1f), F(-0.1f), Ref(height)}), 1);
    EXPECT_EQ(height, 0.0f);
    // Set back to 9 so that the two refused calls can be seen to leave it alone.
    height = 9;
    EXPECT_EQ(Call(kGetPolyDataHeight, {p_, floor, F(0.2f), F(0), Ref(height)}), 0) << "beside the floor";
    EXPECT_EQ(Call(kGetPolyDataHeight, {p_, none, F(0), F(0), Ref(height)}), 0) << "no polygon data";
    EXPECT_EQ(height, 9.0f);

    // Misses keep the references: a pixel beside the floor, one outside the
    // viewport, an object without polygon data, a bad object number.
    const struct {
        const char* what;
        std::intptr_t object, sx, sy;
    } misses[] = {{"beside the floor", floor, 10, 10},
                  {"outside the viewport", floor, 800, 300},
                  {"no polygon data", none, 403, 302},
                  {"no object", 7, 403, 302}};
    for (const auto& m : misses) {
        // The values are reset for each miss: three nines add up to 27, and a row that wrote a hit
        // point would shift the sum.
        x = y = z = 9;
        EXPECT_EQ(Call(kPickInstance, {p_, m.object, m.sx, m.sy, Ref(x), Ref(y), Ref(z)}), 0) << m.what;
        EXPECT_EQ(x + y + z, 27.0f) << m.what;
    }
}

TEST_P(MotionRows, MotionRowsStoreWhatTheyAreGivenAndKeepTheirFailureValues)
{
    const int i = int(Call(kNewInstance, {p_}));
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "wave"), 0) << "no name yet";
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(errors_.texts.empty());
    // The message names the motion that was asked for, and the next motion's message below has its
    // own wording, so the two loads can be told apart in the log.
    EXPECT_NE(errors_.texts.back().find("モーション【 wave 】のロードにおいて"), std::string::npos);
    EXPECT_EQ(Call(kLoadNextMotion, {p_, i}, "bend"), 0);
    EXPECT_NE(errors_.texts.back().find("ネクストモーション【 bend 】のロードにおいて"), std::string::npos);
    EXPECT_EQ(Call(kExistMotion, {p_, i}, "wave"), 0);
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "tip"), -1) << "no motion";

    // Setters store without clamping or ordering; playback clamps later.
    EXPECT_EQ(Call(kSetMotionFrameRange, {p_, i, F(10), F(5)}), 1);
    EXPECT_EQ(Call(kSetMotionLoopRange, {p_, i, F(7), F(3)}), 1);
    EXPECT_EQ(Call(kSetMotionState, {p_, i, 9}), 1);
    EXPECT_EQ(Call(kSetMotionFrame, {p_, i, F(-4)}), 1);
    const CInstance& o = *List().Get(i);
    EXPECT_EQ(o.motionState.minFrame, 10.0f);
    EXPECT_EQ(o.motionState.maxFrame, 5.0f);
    EXPECT_EQ(o.motionState.loopEnd, 3.0f);
    EXPECT_EQ(Call(kGetMotionState, {p_, i}), 9);
    EXPECT_EQ(AsFloat(Call(kGetMotionFrame, {p_, i})), -4.0f);
    // The same words 3 and 4 go to all five rows. Rows that take floats read them as raw bits, so
    // 3 arrives as AsFloat(3), about 4.2e-45, and not as 3.0; the mode is a plain integer and
    // stays 3.
    for (std::uint32_t row :
         {kSetNextMotionState, kSetNextMotionFrame, kSetNextMotionFrameRange, kSetNextMotionLoopRange, kSetFrameRate})
        EXPECT_EQ(Call(row, {p_, i, 3, 4}), 1) << row;
    EXPECT_EQ(o.nextMotionState.mode, 3);
    EXPECT_EQ(o.nextMotionState.minFrame, AsFloat(3));
    EXPECT_EQ(o.nextMotionState.loopEnd, AsFloat(4));
    EXPECT_EQ(o.frameRate, AsFloat(3));

    // A bad plug-in or object number: every row's failure value.
    const struct {
        std::uint32_t row;
        // In this table only the bone index row fails with -1, because 0 is the valid index of the
        // first bone.
        std::intptr_t failure;
    } rows[] = {{kLoadMotion, 0},
                {kExistMotion, 0},
                {kGetMotionState, 0},
                {kGetMotionFrame, 0},
                {kSetMotionState, 0},
                {kSetMotionFrame, 0},
                {kSetMotionFrameRange, 0},
                {kSetMotionLoopRange, 0},
                {kLoadNextMotion, 0},
                {kSetNextMotionState, 0},
                {kSetNextMotionFrame, 0},
                {kSetNextMotionFrameRange, 0},
                {kSetNextMotionLoopRange, 0},
                {kSetBlendRate, 0},
                {kSetBlend, 0},
                {kIsBlend, 0},
                {kSwapMotion, 0},
                {kFreeNextMotion, 0},
                {kGetFrameRate, 0},
                {kSetFrameRate, 0},
                {kGetMotionBoneIndex, -1}};
    FakeString name("wave");
    // One argument list serves all the rows, although a string word means nothing to those that
    // take numbers. The failure has to come from the plug-in or object number, whatever the
    // remaining arguments hold.
    for (const auto& r : rows) {
        // The test made a single object, so the number after it is an empty slot.
        EXPECT_EQ(Call(r.row, {p_, i + 1, name.Word(), 1}), r.failure) << r.row << " on an empty slot";
        EXPECT_EQ(Call(r.row, {p_ + 3, i, name.Word(), 1}), r.failure) << r.row << " on a bad plug-in";
    }
}

TEST_P(MotionRows, LoadsFailTheirWayAndTheBoneIndexWaitsForTheLoad)
{
    const int i = New(2, "Model\\Arm");
    // A job's failure is reported on the worker; the row answered when queued.
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "broken"), GetParam() ? 1 : 0);
    // A threaded load may still be running here; the motion and the error list are read only once
    // it has settled.
    Settle();
    EXPECT_EQ(List().Get(i)->GetMotion(), nullptr);
    ASSERT_FALSE(errors_.texts.empty());
    EXPECT_NE(errors_.texts.back().find("モーション【 Model\\Arm - broken 】"), std::string::npos);
    // The row answers 1, so an empty name counts as a successful request although no motion
    // results from it.
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, ""), 1) << "an empty name leaves no motion";
    EXPECT_EQ(List().Get(i)->GetMotion(), nullptr);

    CloseGate();
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "wave"), 1);
    // With thread loading the closed gate keeps the load pending, so there is no motion to search
    // and the answer is -1. Without it the motion was loaded inside the call above and the index
    // is there at once.
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "tip"), GetParam() ? -1 : 1);
    OpenGate();
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "tip"), 1);
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "root"), 0);
    // Bone names are compared with their case.
    EXPECT_EQ(Call(kGetMotionBoneIndex, {p_, i}, "TIP"), -1);
}

TEST_P(MotionRows, SkeletonRowsEditBonesAndShapes)
{
    const int i = New(2, "Model\\Arm");
    float v[3] = {1, 1, 1};
    const auto refs = [&] { return std::vector<std::intptr_t>{Ref(v[0]), Ref(v[1]), Ref(v[2])}; };
    // Calls a row that takes a bone or shape number and three references, in the order plug-in,
    // object, number, x, y, z. The results land in v, which therefore holds the answer of the
    // latest successful call.
    const auto call3 = [&](std::uint32_t row, std::int32_t n) {
        std::vector<std::intptr_t> args{p_, i, n};
        for (std::intptr_t r : refs())
            args.push_back(r);
        return Call(row, args);
    };

    EXPECT_EQ(call3(kGetBoneAngleMax, 1), 1);
    EXPECT_EQ(v[0], 180.0f);
    EXPECT_EQ(Call(kSetBoneAngleMin, {p_, i, 1, F(0), F(0), F(0)}), 1);
    EXPECT_EQ(call3(kGetBoneAngleMin, 1), 1);
    // v still held the 180 degree maximum, so a zero sum shows that the row wrote the new minimum.
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0f);
    EXPECT_EQ(call3(kGetBoneAngleMax, 1), 1);
    EXPECT_EQ(v[2], 180.0f) << "the maximum keeps its value";
    EXPECT_EQ(Call(kSetBoneAngleMax, {p_, i, 1, F(-5), F(-6), F(-7)}), 1) << "no ordering";
    EXPECT_EQ(call3(kGetBoneAngleMax, 1), 1);
    // The maximum of -7 now lies below the minimum of 0; the row stores it as given.
    EXPECT_EQ(v[2], -7.0f);

    const struct {
        std::uint32_t set, get;
        float initial;
    } floats[] = {{kSetBoneMass, kGetBoneMass, 1.0f},
                  {kSetBoneDamping, kGetBoneDamping, 0.5f},
                  {kSetBoneCollisionFactor, kGetBoneCollisionFactor, 0.2f}};
    // A setting is read at its initial value, set to -2.5 and read back, which shows that negative
    // values are kept as they are.
    for (const auto& f : floats) {
        EXPECT_EQ(AsFloat(Call(f.get, {p_, i, 0})), f.initial) << f.get;
        EXPECT_EQ(Call(f.set, {p_, i, 0, F(-2.5f)}), 1) << f.set;
        EXPECT_EQ(AsFloat(Call(f.get, {p_, i, 0})), -2.5f) << f.get;
        // The arm has bones 0 and 1, so 2 is the first number past the list. The getter's failure
        // value 0.0 could also be a stored setting; the setter's answer of 0 below has no such
        // double meaning.
        EXPECT_EQ(AsFloat(Call(f.get, {p_, i, 2})), 0.0f) << f.get << " of the bone count";
        EXPECT_EQ(Call(f.set, {p_, i, -1, F(1)}), 0) << f.set;
    }
    EXPECT_EQ(Call(kSetBoneDynamic, {p_, i, 1, 1}), 1);
    EXPECT_EQ(Call(kIsBoneDynamic, {p_, i, 1}), 1);
    EXPECT_EQ(Call(kSetBoneDynamic, {p_, i, 2, 1}), 0);

    // The bone's local rotation as angles, once a motion posed it.
    EXPECT_EQ(Call(kSetBoneDynamic, {p_, i, 1, 0}), 1);
    EXPECT_EQ(Call(kLoadMotion, {p_, i}, "wave"), 1);
    Settle();
    EXPECT_EQ(Call(kSetMotionFrame, {p_, i, F(1)}), 1);
    Frame();
    EXPECT_EQ(call3(kGetBoneRotation, 1), 1);
    EXPECT_NEAR(v[0], 0.0f, 1e-3f);
    EXPECT_NEAR(v[1], 0.0f, 1e-3f);
    // The angle is relative to the parent: the tip's own 45 degrees, not the 75 it makes together
    // with the root's 30.
    EXPECT_NEAR(v[2], kWave[1].tip, 1e-3f);
    EXPECT_EQ(call3(kGetBoneRotation, 2), 0);

    // Shapes: a new one has type 0, the origin, radius 0 and no bone.
    EXPECT_EQ(Call(kShapeCount, {p_, i}), 0);
    // No shape answers -1, because 0 is a real type, the one a new shape starts with.
    EXPECT_EQ(Call(kGetShapeType, {p_, i, 0}), -1);
    EXPECT_EQ(Call(kAddShape, {p_, i}), 1);
    EXPECT_EQ(Call(kAddShape, {p_, i}), 1);
    EXPECT_EQ(Call(kShapeCount, {p_, i}), 2);
    EXPECT_EQ(Call(kGetShapeBone, {p_, i, 0}), -1);
    EXPECT_EQ(Call(kGetShapeType, {p_, i, 0}), 0);
    EXPECT_EQ(AsFloat(Call(kGetShapeRadius, {p_, i, 0})), 0.0f);
    // Only shape 1 is filled in. Finding its values under number 0 later shows that the other
    // shape was the one removed.
    EXPECT_EQ(Call(kSetShapeType, {p_, i, 1, 77}), 1);
    EXPECT_EQ(Call(kSetShapeBone, {p_, i, 1, 99}), 1) << "any bone number";
    EXPECT_EQ(Call(kSetShapeRadius, {p_, i, 1, F(0.75f)}), 1);
    EXPECT_EQ(Call(kSetShapeP, {p_, i, 1, F(1), F(2), F(3)}), 1);
    EXPECT_EQ(Call(kSetShapeQ, {p_, i, 1, F(4), F(5), F(6)}), 1);
    EXPECT_EQ(call3(kGetShapeP, 1), 1);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(call3(kGetShapeQ, 1), 1);
    EXPECT_EQ(v[2], 6.0f);
    EXPECT_EQ(Call(kRemoveShape, {p_, i, 2}), 0) << "the count is no shape";
    EXPECT_EQ(Call(kShapeCount, {p_, i}), 2);
    EXPECT_EQ(Call(kRemoveShape, {p_, i, 0}), 1);
    EXPECT_EQ(Call(kGetShapeType, {p_, i, 0}), 77) << "the later shape moved down";
    EXPECT_EQ(Call(kGetShapeBone, {p_, i, 0}), 99);
    EXPECT_EQ(AsFloat(Call(kGetShapeRadius, {p_, i, 0})), 0.75f);
    // One shape is left, so number 1, valid before the removal, is now refused.
    EXPECT_EQ(Call(kSetShapeRadius, {p_, i, 1, F(1)}), 0);
}

TEST_P(MotionRows, SavedBoneSettingsComeBackWithTheModel)
{
    // The ".bone" file is written beside the current folder's copy of the
    // model; a loose-file read is for debug mode, so the file is checked here.
    testsupport::TempFolder work;
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // follow and before the temporary folder goes away.
    const auto previous = std::filesystem::current_path();
    std::filesystem::create_directories(work.Join("Model/Arm"));
    std::filesystem::current_path(work.Join(""));
    const int i = New(2, "Model\\Arm");
    EXPECT_EQ(Call(kSetBoneDynamic, {p_, i, 1, 1}), 1);
    EXPECT_EQ(Call(kSetBoneMass, {p_, i, 1, F(3)}), 1);
    EXPECT_EQ(Call(kAddShape, {p_, i}), 1);
    // The result is kept and asserted only after the folder has been restored. An ASSERT at this
    // point would return early on failure and leave the process in the temporary folder.
    const bool saved = Call(kSaveBoneFile, {p_, i}) == 1;
    std::filesystem::current_path(previous);
    ASSERT_TRUE(saved);
    std::ifstream file(work.Join("Model/Arm/Arm.bone"), std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A skeleton outside the scene, so the values checked below can only come from the saved bytes
    // and not from the object that was edited.
    CSkeleton back;
    ASSERT_TRUE(back.Create({-1, 0}, "Model\\Arm\\Arm.pol", nullptr));
    ASSERT_TRUE(back.ReadBoneImage(bytes.data(), bytes.size()));
    EXPECT_TRUE(back.bones.Bone(1).dynamic);
    // 3 differs from the initial mass of 1, and the single shape from the none that a freshly
    // loaded arm has, so settings that were not saved would show.
    EXPECT_EQ(back.bones.Bone(1).mass, 3.0f);
    EXPECT_EQ(back.shapes.Count(), 1);
}

TEST_P(MotionRows, AnObjectWithoutPolygonDataHasNoBones)
{
    const int i = int(Call(kNewInstance, {p_}));
    const int released = New(2, "Model\\Arm");
    // An empty name takes the model away again, so the loop covers an object that never had
    // polygon data and one that lost it.
    EXPECT_EQ(Call(kLoadInstance, {p_, released}, ""), 1);
    float v[3] = {4, 4, 4};
    for (const int object : {i, released}) {
        const struct {
            std::uint32_t row;
            // What follows the plug-in and object numbers, which the loop puts in front. Bone 0
            // exists in the arm model, so for the bone rows it is the missing model that makes the
            // call fail.
            std::vector<std::intptr_t> args;
            std::intptr_t failure;
        } rows[] = {
            {kSaveBoneFile, {}, 0},
            {kIsBoneDynamic, {0}, 0},
            {kSetBoneDynamic, {0, 1}, 0},
            {kGetBoneRotation, {0, Ref(v[0]), Ref(v[1]), Ref(v[2])}, 0},
            {kGetBoneAngleMin, {0, Ref(v[0]), Ref(v[1]), Ref(v[2])}, 0},
            {kSetBoneAngleMax, {0, F(1), F(1), F(1)}, 0},
            {kSetBoneMass, {0, F(1)}, 0},
            {kGetBoneMass, {0}, 0},
            {kGetBoneDamping, {0}, 0},
            {kGetBoneCollisionFactor, {0}, 0},
            {kShapeCount, {}, 0},
            {kGetShapeType, {0}, -1},
            {kGetShapeBone, {0}, -1},
            {kGetShapeRadius, {0}, 0},
            {kSetShapeP, {0, F(1), F(1), F(1)}, 0},
            {kRemoveShape, {0}, 0},
        };
        for (const auto& r : rows) {
            std::vector<std::intptr_t> args{p_, object};
            args.insert(args.end(), r.args.begin(), r.args.end());
            EXPECT_EQ(Call(r.row, args), r.failure) << r.row << " on object " << object;
        }
    }
    // The getters share v, so three fours adding up to 12 show that the failing calls wrote
    // nothing.
    EXPECT_EQ(v[0] + v[1] + v[2], 12.0f);
    // Losing the model also has to drop the bone matrices, or a pose of bones that no longer exist
    // would remain.
    EXPECT_TRUE(Bones(released).empty());
}

} // namespace
} // namespace sealengine
