/*
 * These tests build motion files in memory with the motfile writer, load them into CMotionData and
 * compare sampling, blending and material keys with values worked out separately. Expected poses
 * come from CSQT::Interpolate on the loaded keys. Expected blend matrices come from a CBoneList
 * that composes a pose on motion A's parent links, so the blend is checked against the skeleton's
 * arithmetic. The last two tests go through CMotion and CResourceManager on a temporary folder and
 * follow reference counts as data is loaded, shared and trimmed. The fixture captures error texts,
 * so a test can also require silence.
 */
#include "engine3d/model/motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/main_system_services.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/motc/mot_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

// Loaded translations are file units times this factor: 36 units in the walk's first key load as
// 0.9144, and 100 units become 2.54. Expected values that start from file units must include it.
constexpr float kScale = 0.0254f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Motion data with its one reference, dropped at the end of the scope.
class Held {
public:
    Held() : data_(new CMotionData) {}
    ~Held() { data_->Release(); }
    // Two holders of one pointer would each release the single reference, so a Held can't be
    // copied.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CMotionData* operator->() const { return data_; }
    CMotionData& operator*() const { return *data_; }

private:
    CMotionData* data_;
};

// An empty mpr string is passed as a null pointer with size 0, which stands for a motion without
// material text. A test that needs a non-null but empty text can't use this helper.
bool Load(CMotionData& data, const Bytes& mot, const std::string& mpr = "")
{
    return data.LoadMOT(mot.data(), mot.size(), mpr.empty() ? nullptr : mpr.data(), mpr.size());
}

// Frames in 30 keys: translation x = 100 · k file units, rotation about Z by 3k degrees.
motfile::Motion Ramp()
{
    motfile::Motion m;
    m.frameCount = 30;
    motfile::Track& track = m.tracks.emplace_back();
    track.name = "ramp";
    track.id = 1;
    for (int k = 0; k < 30; ++k) {
        // A quaternion stores the sine and cosine of half the angle, so 3k degrees become 3k · π /
        // 360 radians. Key 10 turns by 30 degrees: half is about 0.2618, giving z = 0.2588 and w =
        // 0.9659.
        const float half = 3.0f * static_cast<float>(k) * 3.14159265f / 360.0f;
        motfile::Key key;
        key.t[0] = 100.0f * static_cast<float>(k);
        key.q[2] = std::sin(half);
        key.q[3] = std::cos(half);
        track.keys.push_back(key);
    }
    return m;
}

// Rotations are compared component by component, so a quaternion and its negative count as
// different here even though they turn the same way. The expected pose therefore has to carry the
// same sign as the sampled one.
void ExpectSQT(const CSQT& s, const CSQT& want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(s.translation.x, want.translation.x, tolerance);
    EXPECT_NEAR(s.translation.y, want.translation.y, tolerance);
    EXPECT_NEAR(s.translation.z, want.translation.z, tolerance);
    EXPECT_NEAR(s.rotation.x, want.rotation.x, tolerance);
    EXPECT_NEAR(s.rotation.y, want.rotation.y, tolerance);
    EXPECT_NEAR(s.rotation.z, want.rotation.z, tolerance);
    EXPECT_NEAR(s.rotation.w, want.rotation.w, tolerance);
}

// Between keys the blended rotations are a little shorter than unit length
// (close rotations blend linearly), which the skeleton's dual quaternions and
// the blend's matrices carry slightly differently.
void ExpectMatrix(const math::Matrix4& m, const math::Matrix4& want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], want.m[i], 1e-3f) << "element " << i;
}

const math::Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// The skeleton's own composition of a pose on the tracks' hierarchy: what a
// blend must give.
std::vector<math::Matrix4> SkeletonMatrices(const CMotionData& hierarchy, const std::vector<CSQT>& pose)
{
    std::vector<std::int32_t> parents;
    // Only the parent links are taken from the hierarchy, not its keys. That lets a caller compose
    // a pose sampled from one motion on the skeleton of another, provided the pose has no more
    // entries than the hierarchy has tracks.
    for (const CMotionBoneTrack& track : hierarchy.tracks)
        parents.push_back(track.parentTrack);
    CBoneList bones;
    EXPECT_TRUE(bones.Build(parents));
    for (std::size_t i = 0; i < pose.size(); ++i)
        bones.Bone(static_cast<std::int32_t>(i)).local = pose[i];
    // All local transforms have to be in place before this update, because the world transforms
    // read below are derived from them along the parent links.
    bones.UpdateWorldTransforms();
    std::vector<math::Matrix4> out;
    for (std::int32_t i = 0; i < bones.Count(); ++i)
        out.push_back(CDualQuaternion::ToMatrix(bones.GetWorldDualQuaternion(i)));
    return out;
}

// The framework builds a new fixture for each test, so the captured texts start empty and a check
// for silence covers that test alone.
class MotionTest : public testing::Test {
protected:
    testsupport::SealErrorCapture boxes;
};

TEST_F(MotionTest, LoadsTracksWithParentsAndScale)
{
    Held data;
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Walk(30))));
    EXPECT_EQ(data->frameCount, 30);
    ASSERT_EQ(data->GetTrackCount(), 5);
    // The walk is a root with two chains of two: tracks 1 and 3 hang from track 0, track 2 from
    // track 1 and track 4 from track 3.
    const std::int32_t parents[] = {-1, 0, 1, 0, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(data->tracks[i].parentTrack, parents[i]) << i;
        EXPECT_EQ(data->tracks[i].keys.size(), 30u);
    }
    EXPECT_EQ(data->tracks[2].name, "shin_l");
    EXPECT_EQ(data->tracks[2].id, 12);
    // The id from the file and the resolved index are separate fields: the shin keeps parent id
    // 11, while its parentTrack checked above is index 1.
    EXPECT_EQ(data->tracks[2].parentId, 11);
    EXPECT_NEAR(data->tracks[0].keys[0].translation.y, 36 * kScale, 1e-6f);
    EXPECT_TRUE(boxes.texts.empty());

    // A second load replaces the first.
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Swing(4))));
    EXPECT_EQ(data->GetTrackCount(), 1);
    EXPECT_EQ(data->frameCount, 4);
}

TEST_F(MotionTest, UnreadableFilesFailTheLoad)
{
    for (const char* kind : {"bad-tag", "short-frame", "version-1", "huge-tracks"}) {
        Bytes file;
        // Break is asserted on its own, so a kind it doesn't know stops the test instead of
        // leaving an empty file that would fail to load for the wrong reason.
        ASSERT_TRUE(motfile::Break(kind, motfile::Walk(8), file));
        Held data;
        EXPECT_FALSE(Load(*data, file)) << kind;
    }
}

TEST_F(MotionTest, ParentIdsResolveToTrackIndices)
{
    // The parentIds are id values as the file holds them, while want holds positions in the track
    // list. In the first case both children name id 7, which is the id of track 0, so both resolve
    // to 0.
    const struct {
        std::vector<std::int32_t> ids, parentIds, want;
    } cases[] = {
        {{7, 8, 9}, {-1, 7, 7}, {-1, 0, 0}},
        {{7, 8, 9}, {-1, 99, 8}, {-1, -1, 1}}, // an id no track has stays unlinked
        {{7, 7, 9}, {-1, -1, 7}, {-1, -1, 0}}, // the first track of an id wins
    };
    for (const auto& c : cases) {
        motfile::Motion m;
        m.frameCount = 1;
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            m.tracks.push_back({"t" + std::to_string(i), c.ids[i], c.parentIds[i], {motfile::Key()}});
        Held data;
        ASSERT_TRUE(Load(*data, motfile::Write(m)));
        for (std::size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(data->tracks[i].parentTrack, c.want[i]) << "track " << i;
    }
}

// Blending follows parent links until a root: links that loop would never end.
TEST_F(MotionTest, ParentLinksThatLoopFailTheLoad)
{
    Bytes loop;
    ASSERT_TRUE(motfile::Break("parent-loop", motfile::Walk(8), loop));
    Held data;
    EXPECT_FALSE(Load(*data, loop));

    motfile::Motion self = motfile::Swing(2);
    // A track that names its own id is the shortest possible loop, a case that a search for longer
    // cycles could miss.
    self.tracks[0].parent = self.tracks[0].id;
    Held own;
    EXPECT_FALSE(Load(*own, motfile::Write(self)));
    // After the failure the track is still there but unlinked. Its parent id still names the track
    // itself, so resolving again has to fail again.
    EXPECT_EQ(own->tracks[0].parentTrack, -1);
    EXPECT_FALSE(own->ResolveParents());
}

TEST_F(MotionTest, SamplingBlendsNeighbourKeysAndHoldsTheEnds)
{
    Held data;
    ASSERT_TRUE(Load(*data, motfile::Write(Ramp())));
    const std::vector<CSQT>& keys = data->tracks[0].keys;
    // CSQT::Interpolate takes the later key first, and the weight belongs to that first argument.
    // At 12.25 the result is a quarter of key 13 and three quarters of key 12. Times past the last
    // key hold it, and negative times and NaN give the first. 1e30 doesn't fit a 32-bit integer,
    // so the time has to be limited before it becomes a key index.
    const struct {
        float t;
        CSQT want;
    } cases[] = {
        {12.25f, CSQT::Interpolate(keys[13], keys[12], 0.25f)},
        {0.5f, CSQT::Interpolate(keys[1], keys[0], 0.5f)},
        {28.5f, CSQT::Interpolate(keys[29], keys[28], 0.5f)},
        {45.0f, keys[29]},
        {1e30f, keys[29]},
        {0.0f, keys[0]},
        {-3.0f, keys[0]},
        {kNaN, keys[0]},
    };
    // This pins the argument order without SampleFrame: 12.25 · 100 · 0.0254 is 31.115, whereas
    // swapped keys would give 12.75 · 2.54 = 32.385.
    EXPECT_NEAR(cases[0].want.translation.x, 12.25f * 100 * kScale, 1e-4f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<CSQT> pose(3); // resized to the track count
        data->SampleFrame(pose, c.t);
        ASSERT_EQ(pose.size(), 1u);
        ExpectSQT(pose[0], c.want);
    }
}

TEST_F(MotionTest, MotionWithoutFramesSamplesTheIdentity)
{
    Held data;
    // A frame count of 0 leaves the five tracks in place with no keys, so the pose still needs
    // five entries although nothing can be read for them.
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Walk(0))));
    ASSERT_EQ(data->GetTrackCount(), 5);
    for (float t : {-1.0f, 0.0f, 7.5f}) {
        std::vector<CSQT> pose;
        data->SampleFrame(pose, t);
        ASSERT_EQ(pose.size(), 5u);
        for (const CSQT& s : pose)
            ExpectSQT(s, CSQT());
    }
}

TEST_F(MotionTest, BlendWeightZeroIsMotionAOnItsSkeleton)
{
    Held a, b;
    ASSERT_TRUE(Load(*a, motfile::Write(motfile::Walk(30))));
    ASSERT_TRUE(Load(*b, motfile::Write(motfile::Swing(30))));
    // The times cover the first key, a point between keys, the last key, and two values beyond the
    // end, where the last key holds.
    for (float t1 : {0.0f, 12.25f, 29.0f, 45.0f, 1e30f}) {
        SCOPED_TRACE(t1);
        std::vector<CSQT> pose;
        a->SampleFrame(pose, t1);
        const std::vector<math::Matrix4> want = SkeletonMatrices(*a, pose);
        std::vector<math::Matrix4> matrices;
        // Motion B has a single track and A has five. At weight 0 neither B's pose nor its smaller
        // track count may show in the result.
        BlendMotions(matrices, t1, *a, *b, 3.5f, 0.0f);
        ASSERT_EQ(matrices.size(), 5u);
        for (std::size_t i = 0; i < want.size(); ++i)
            ExpectMatrix(matrices[i], want[i]);
    }
}

// The blend of all tracks at once is each track's accumulated blend, to the bit.
TEST_F(MotionTest, BlendMotionsIsEachTracksAccumulatedBlend)
{
    Held a, b;
    ASSERT_TRUE(Load(*a, motfile::Write(motfile::Walk(30))));
    ASSERT_TRUE(Load(*b, motfile::Write(motfile::Swing(30))));
    for (const float w : {0.0f, 0.3f, 1.0f}) {
        const float t1 = 7.5f, t2 = 2.25f;
        std::vector<math::Matrix4> matrices;
        BlendMotions(matrices, t1, *a, *b, t2, w);
        ASSERT_EQ(matrices.size(), a->tracks.size());
        CMotionData::BlendFrames frames;
        // These values are filled in by hand from the two times: 7 and 8 are the whole frames
        // around 7.5, and 2 and 3 those around 2.25. Changing t1 or t2 means changing them too.
        frames.c = 7, frames.d = 8, frames.e = 2, frames.f = 3;
        frames.t1 = t1, frames.t2 = t2, frames.w = w;
        for (std::size_t i = 0; i < matrices.size(); ++i) {
            // The accumulation works on the matrix it is handed, so it has to start from the
            // identity.
            math::Matrix4 want = kIdentity;
            a->AccumulateBlendMatrix(want, static_cast<std::int32_t>(i), frames, *b);
            // A comparison of bytes tells even 0 from -0, so both routes must do the same float
            // operations in the same order. ExpectMatrix would let a difference of 1e-3 pass.
            EXPECT_EQ(std::memcmp(matrices[i].m, want.m, sizeof want.m), 0) << "track " << i << " at weight " << w;
        }
    }
}

TEST_F(MotionTest, BlendWeightOneIsMotionBOnTheHierarchyOfA)
{
    // B: the walk played backwards with every track a root.
    motfile::Motion reversed = motfile::Walk(30);
    for (motfile::Track& track : reversed.tracks) {
        // Without links in B, a blend that composed on B's hierarchy would leave every bone at its
        // local transform and miss the expected matrices, which use A's links.
        track.parent = -1;
        track.keys.assign(track.keys.rbegin(), track.keys.rend());
    }
    Held a, b;
    ASSERT_TRUE(Load(*a, motfile::Write(motfile::Walk(30))));
    ASSERT_TRUE(Load(*b, motfile::Write(reversed)));
    std::vector<CSQT> pose;
    b->SampleFrame(pose, 7.75f);
    // The pose is sampled from B but composed on A's links. This runs before the loop further down
    // overwrites pose with the half-way blend.
    const std::vector<math::Matrix4> want = SkeletonMatrices(*a, pose);
    std::vector<math::Matrix4> matrices(9); // resized to A's track count
    BlendMotions(matrices, 20.5f, *a, *b, 7.75f, 1.0f);
    ASSERT_EQ(matrices.size(), 5u);
    for (std::size_t i = 0; i < want.size(); ++i)
        ExpectMatrix(matrices[i], want[i]);

    // Half way: each bone's transform is the blend of both, composed on A's links.
    std::vector<CSQT> poseA;
    a->SampleFrame(poseA, 20.5f);
    // The mix is made on local transforms and composed afterwards; averaging finished world
    // matrices would give another result. B's pose comes first, so the weight counts towards B, as
    // it does in BlendMotions.
    for (std::size_t i = 0; i < pose.size(); ++i)
        pose[i] = CSQT::Interpolate(pose[i], poseA[i], 0.5f);
    const std::vector<math::Matrix4> half = SkeletonMatrices(*a, pose);
    BlendMotions(matrices, 20.5f, *a, *b, 7.75f, 0.5f);
    for (std::size_t i = 0; i < half.size(); ++i)
        ExpectMatrix(matrices[i], half[i]);
}

// A motion without frames, or a track that B lacks, has no key to read: it
// takes part as the identity pose.
TEST_F(MotionTest, MissingKeysBlendAsTheIdentity)
{
    Held empty, walk, swing;
    ASSERT_TRUE(Load(*empty, motfile::Write(motfile::Walk(0))));
    ASSERT_TRUE(Load(*walk, motfile::Write(motfile::Walk(30))));
    ASSERT_TRUE(Load(*swing, motfile::Write(motfile::Swing(30))));
    std::vector<math::Matrix4> matrices;

    // Motion A has the walk's five tracks but no keys. At weight 0 the keys of the walk given as B
    // must not fill the gap.
    BlendMotions(matrices, 5.0f, *empty, *walk, 5.0f, 0.0f);
    ASSERT_EQ(matrices.size(), 5u);
    for (const math::Matrix4& m : matrices)
        ExpectMatrix(m, kIdentity);

    // With the roles swapped and weight 1, B has nothing to read. The result must be the identity
    // rather than a fallback to A's keys.
    BlendMotions(matrices, 5.0f, *walk, *empty, 5.0f, 1.0f);
    for (const math::Matrix4& m : matrices)
        ExpectMatrix(m, kIdentity);

    // Only track 0 of the swing exists: tracks 1 to 4 of the walk blend with the identity.
    std::vector<CSQT> pose;
    walk->SampleFrame(pose, 5.0f);
    std::vector<CSQT> swingPose;
    swing->SampleFrame(swingPose, 5.0f);
    pose[0] = swingPose[0];
    for (std::size_t i = 1; i < pose.size(); ++i)
        pose[i] = CSQT();
    // The identity applies to the local transforms of tracks 1 to 4. Composed on the walk's links,
    // these bones still follow the swing's movement of track 0.
    const std::vector<math::Matrix4> want = SkeletonMatrices(*walk, pose);
    BlendMotions(matrices, 5.0f, *walk, *swing, 5.0f, 1.0f);
    for (std::size_t i = 0; i < want.size(); ++i)
        ExpectMatrix(matrices[i], want[i]);
}

TEST_F(MotionTest, FindTrackMatchesWholeNamesExactly)
{
    Held data;
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Walk(2))));
    const struct {
        const char* name;
        std::int32_t index;
    } cases[] = {{"hip", 0}, {"shin_r", 4}, {"HIP", -1}, {"hi", -1}, {"hips", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(data->FindTrack(c.name), c.index) << c.name;
}

TEST_F(MotionTest, MaterialTracksFromTheTextAreSorted)
{
    Held data;
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Walk(30)), motfile::SampleMPR()));
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(data->objectMulDiffuse.size(), 2u);
    // (r, g, b) written, alpha 0, mode 1.
    EXPECT_EQ(data->objectMulDiffuse[1].frame, 20);
    EXPECT_EQ(data->objectMulDiffuse[1].mode, 1);
    EXPECT_EQ(data->objectMulDiffuse[1].value.a, 0.0f);
    const std::array<float, 4> diffuse = data->GetObjectMulDiffuse(10);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.75f);
    EXPECT_FLOAT_EQ(diffuse[2], 0.625f);
    EXPECT_EQ(data->GetObjectAddAmbient(0)[0], 0.25f);

    // The presence check comes before the indexing, because indexing a map by a missing name adds
    // an empty entry.
    ASSERT_EQ(data->meshMulDiffuse.count("body"), 1u);
    const std::vector<CMulColorKey>& body = data->meshMulDiffuse["body"];
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0].frame, 0);
    EXPECT_EQ(body[1].frame, 20);
    EXPECT_EQ(data->meshMulAlpha["body"].size(), 1u);
    EXPECT_EQ(data->meshAddAmbient.size(), 1u);

    const std::vector<CIndexKey>& eyes = data->meshTextureAnime["eyes"];
    ASSERT_EQ(eyes.size(), 3u);
    const std::int32_t frames[] = {0, 10, 20}, indices[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eyes[i].frame, frames[i]);
        EXPECT_EQ(eyes[i].value.index, indices[i]);
        // Texture keys come out with mode 0, where the colour keys above have mode 1.
        EXPECT_EQ(eyes[i].mode, 0);
    }

    // Without a text: neutral object colours.
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Walk(30))));
    // The same object is loaded again, so the tracks of the first text must be gone. Neutral means
    // 1 for colours that multiply and 0 for those that add.
    EXPECT_TRUE(data->meshTextureAnime.empty());
    EXPECT_EQ(data->GetObjectMulDiffuse(5), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(data->GetObjectAddAmbient(5), (std::array<float, 4>{0, 0, 0, 0}));
}

TEST_F(MotionTest, MaterialTextRules)
{
    const std::string parseFailed = "MPRデータの解析に失敗しました";
    // A refused text with an empty message must fail silently. That holds for values of the wrong
    // shape: a frame written as 10.0, too few numbers, a word in place of a number, a fractional
    // texture index, or a mesh name that isn't a list of one. An unknown key and a text that
    // breaks off each have a message of their own.
    const struct {
        const char* text;
        bool ok;
        std::string message;
    } cases[] = {
        {"ObjectMulDiffuse = (10, 1, 0.5, 0.5)", true, ""},
        {"MeshMulAlpha = (3, 1)", true, ""}, // before any "Mesh": the mesh named ""
        {"ObjectMulDiffuse = (10.0, 1, 0.5, 0.5)", false, ""},
        {"ObjectMulDiffuse = (10, 1, 0.5)", false, ""},
        {"ObjectAddAmbient = (10, 1, 0.5, red)", false, ""},
        {"ObjectMulAlpha = (1)", false, ""},
        {"MeshTextureAnime = (0, 1.5)", false, ""},
        {"Mesh = body", false, ""},
        {"Mesh = (\"a\", \"b\")", false, ""},
        {"MeshColor = (1, 1, 1, 1)", false, "MPRデータに解析できない定義名【 MeshColor 】が現れました"},
        {"ObjectMulAlpha = (", false, parseFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The capture belongs to the fixture and would carry texts from one case into the next, so
        // it is emptied for each.
        boxes.texts.clear();
        Held data;
        EXPECT_EQ(data->ParseMPR(c.text, std::strlen(c.text)), c.ok);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            // The parser may say more first; ours comes last.
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts.back(), c.message);
        }
    }

    Held data;
    // Four numbers are the frame and three channels. The reader supplies the rest, alpha 0 and
    // mode 1, which the checks below confirm.
    const char* text = "ObjectMulDiffuse = (10, 1, 0.5, 0.5) MeshMulAlpha = (3, 1)";
    ASSERT_TRUE(data->ParseMPR(text, std::strlen(text)));
    ASSERT_EQ(data->objectMulDiffuse.size(), 1u);
    const CMulColorKey& key = data->objectMulDiffuse[0];
    EXPECT_EQ(key.frame, 10);
    EXPECT_EQ(key.mode, 1);
    EXPECT_EQ(key.value.r, 1.0f);
    EXPECT_EQ(key.value.g, 0.5f);
    EXPECT_EQ(key.value.b, 0.5f);
    EXPECT_EQ(key.value.a, 0.0f);
    EXPECT_EQ(data->meshMulAlpha.count(""), 1u);
}

TEST_F(MotionTest, BadMaterialTextKeepsItsKeysUnsortedAndTheMotionLoads)
{
    Held data;
    ASSERT_TRUE(Load(*data, motfile::Write(motfile::Swing(4)),
                     "ObjectMulAlpha = (20, 1) ObjectMulAlpha = (0, 0.5) Wrong = 1 ObjectMulAlpha = (5, 0)"));
    EXPECT_EQ(data->GetTrackCount(), 1);
    // Reading stops at the unknown key, so the key at frame 5 is never added. The sort is skipped
    // as well, which leaves 20 before 0, the order of the text.
    ASSERT_EQ(data->objectMulAlpha.size(), 2u);
    EXPECT_EQ(data->objectMulAlpha[0].frame, 20);
    EXPECT_EQ(data->objectMulAlpha[1].frame, 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
}

class FakeDebugMode final : public IDebugMode {
public:
    bool IsDebugMode() override { return true; }
};

TEST_F(MotionTest, MotionLoadsThroughTheResourceManager)
{
    testsupport::TempFolder tmp;
    tmp.Write("base/Girl/Walk.mot", motfile::Write(motfile::Walk(8)));
    tmp.Write("base/Girl/Walk.mpr", motfile::SampleMPR());
    tmp.Write("base/Girl/Bad.mot", std::string("NOT"));
    // The manager receives the address of this object, so it is declared first and outlives the
    // manager.
    FakeDebugMode debug;
    CResourceManager manager(nullptr, nullptr, nullptr, &debug);
    ASSERT_TRUE(manager.Open(platform::fs::FromNativePath(tmp.Join("base"))));

    CMotion* motion = new CMotion;
    // The manager has to be set before Load, which finds the files through it.
    motion->resources = &manager;
    ASSERT_TRUE(motion->Load("Girl", "Walk"));
    EXPECT_EQ(motion->GetName(), "Walk");
    EXPECT_EQ(motion->GetTrackCount(), 5);
    ASSERT_NE(motion->GetData(), nullptr);
    // One name brings in both files: a texture track can only come from the .mpr beside the .mot.
    EXPECT_EQ(motion->GetData()->meshTextureAnime.size(), 1u);

    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"Bad", false}, {"Missing", false}, {"", true}};
    for (const auto& c : cases) {
        // The walk is loaded again before each case, so the checks below show that old data was
        // dropped. A failed load clears the object just as an empty name does, but only the empty
        // name answers true.
        ASSERT_TRUE(motion->Load("Girl", "Walk"));
        EXPECT_EQ(motion->Load("Girl", c.name), c.ok) << c.name;
        EXPECT_EQ(motion->GetName(), "");
        EXPECT_EQ(motion->GetData(), nullptr);
        EXPECT_EQ(motion->GetTrackCount(), 0);
    }

    motion->AddReference();
    EXPECT_EQ(motion->ReleaseReference(), 1);
    // The count reaches 0 here, so the pointer must not be used afterwards.
    EXPECT_EQ(motion->ReleaseReference(), 0);
}

// Objects playing one file share its data through the manager's store; the
// frame's trim drops it once no object holds it, and the next load reads the
// file again.
TEST_F(MotionTest, MotionsOfOneFileShareTheirDataUntilTheTrim)
{
    testsupport::TempFolder tmp;
    tmp.Write("base/Girl/Walk.mot", motfile::Write(motfile::Walk(8)));
    tmp.Write("base/Girl/Run.mot", motfile::Write(motfile::Walk(6)));
    FakeDebugMode debug;
    CResourceManager manager(nullptr, nullptr, nullptr, &debug);
    ASSERT_TRUE(manager.Open(platform::fs::FromNativePath(tmp.Join("base"))));
    auto load = [&](const char* name) {
        // Adopt takes over the reference the new object starts with, so the RefPtr ends up as its
        // only owner.
        auto motion = RefPtr<CMotion>::Adopt(new CMotion);
        motion->resources = &manager;
        EXPECT_TRUE(motion->Load("Girl", name)) << name;
        return motion;
    };

    RefPtr<CMotion> a = load("Walk"), b = load("Walk"), run = load("Run");
    ASSERT_NE(a->GetData(), nullptr);
    EXPECT_EQ(a->GetData(), b->GetData());
    EXPECT_NE(a->GetData(), run->GetData());
    EXPECT_EQ(a->GetData()->GetRefCount(), 3); // two objects and the store
    std::vector<CSQT> poseA, poseB;
    a->GetData()->SampleFrame(poseA, 2.5f);
    // A sample at another time, taken through the second object, sits between two samples at 2.5.
    // If sampling left any state in the shared data, the last one could differ from the first.
    b->GetData()->SampleFrame(poseB, 6.25f);
    a->GetData()->SampleFrame(poseB, 2.5f);
    ASSERT_EQ(poseA.size(), poseB.size());
    // The same bits, field by field (a CSQT also holds its virtual table's address).
    for (std::size_t i = 0; i < poseA.size(); ++i) {
        EXPECT_EQ(std::memcmp(&poseA[i].rotation, &poseB[i].rotation, sizeof(math::Quaternion)), 0) << i;
        EXPECT_EQ(std::memcmp(&poseA[i].translation, &poseB[i].translation, sizeof(math::Vector3)), 0) << i;
    }

    // Held across a trim, the data stays shared: an edited file is not read.
    tmp.Write("base/Girl/Walk.mot", motfile::Write(motfile::Walk(4)));
    // One object still holds the data, so the trim must keep it. The frame count tells the
    // versions apart: 8 is the data first read, 4 the file just written.
    b.Reset();
    manager.TrimCaches();
    RefPtr<CMotion> c = load("Walk");
    EXPECT_EQ(c->GetData(), a->GetData());
    EXPECT_EQ(c->GetData()->frameCount, 8);

    // Let go by every object, it goes at the trim; the next load reads the file.
    a.Reset();
    c.Reset();
    manager.TrimCaches();
    RefPtr<CMotion> d = load("Walk");
    EXPECT_EQ(d->GetData()->frameCount, 4);
    // The two references are the new object and the store, so the reloaded data has been stored
    // again.
    EXPECT_EQ(d->GetData()->GetRefCount(), 2);
}

} // namespace
} // namespace sealengine
