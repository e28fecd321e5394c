/*
 * Checks that a CSkeleton can be built from the parent links of a model and the ".bone" file
 * beside it, written back to such a file, and posed. Create needs links that form a tree; a
 * skeleton without a file gets default settings. SetPose stores one local transform per bone, and
 * GetSkinMatrices combines them along the parent links. A model names parents by bone id, whereas
 * the Create overload that takes a list uses indices from 0.
 */
#include "engine3d/model/skeleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/poly_data.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/bonec/bone_writer.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

// A model of bones only: each entry is a bone's parent id, ids counting from 1.
polfile::Model Bones(const std::vector<std::int32_t>& parentIds)
{
    polfile::Model model;
    for (std::size_t i = 0; i < parentIds.size(); ++i) {
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = "b" + std::to_string(i);
        // The id is one above the index, so {-1, 1} makes bone 0 a root and bone 1 its child.
        bone.id = static_cast<std::int32_t>(i) + 1;
        bone.parent = parentIds[i];
    }
    return model;
}

// Models and their ".bone" files in the 3D archive, read through a resource
// manager that builds the models.
class SkeletonTest : public testing::Test {
protected:
    // Has to run before Create, which reads through the archive. A second call replaces the whole
    // archive, so a test passes all its files at once.
    void Pack(const std::map<std::string, Bytes>& files)
    {
        archive = std::make_unique<testtextures::Pictures>(std::map<std::string, testtextures::Size>{}, files);
    }
    // The skeleton of a packed model; the model is kept for the test.
    bool Create(const std::string& name, CSkeleton& skeleton)
    {
        models.emplace_back(FetchPolyData(*archive->resources, name));
        // An ASSERT would not compile in a function that returns a value, so a failed fetch is
        // recorded and the call goes on.
        EXPECT_TRUE(models.back()) << name;
        return skeleton.Create(models.back().Get(), *archive->resources);
    }
    // The test's references are released before the caches are cleared, so no model is still held
    // by the fixture at that point. The archive is null if a test did not call Pack.
    void TearDown() override
    {
        models.clear();
        if (archive)
            archive->resources->ClearCaches();
    }

    testsupport::SealErrorCapture boxes;
    std::unique_ptr<testtextures::Pictures> archive;
    std::vector<RefPtr<CPolyData>> models;
};

TEST_F(SkeletonTest, ReadsTheBoneFileBesideTheModel)
{
    bonefile::File settings;
    settings.bones.resize(2);
    settings.bones[1] = {1, {-30, -20, -10}, {10, 20, 30}, 0.75f, 2.0f, 0.4f};
    bonefile::Shape& shape = settings.shapes.emplace_back();
    // The vertex indices are written unsorted and with a repeat; reading turns {3, 1, 3} into {1,
    // 3}.
    shape = {0, {0, 1.5f, 0}, {1, 2, 3}, 0.25f, 1, {3, 1, 3}};
    Pack({{"chara\\body\\body.pol", polfile::Write(Bones({-1, 1}))},
          {"chara\\body\\body.bone", bonefile::Write(settings)},
          {"chara\\bare\\bare.pol", polfile::Write(Bones({-1, 1}))},
          {"chara\\none\\none.pol", polfile::Write(polfile::Model{})},
          {"chara\\none\\none.bone", Bytes{'x'}}});

    CSkeleton body;
    ASSERT_TRUE(Create("chara\\body", body));
    EXPECT_EQ(body.path, "chara\\body\\body.bone");
    EXPECT_TRUE(body.dynamicsOn);
    EXPECT_FALSE(body.bones.Bone(0).dynamic);
    const CBone& swing = body.bones.Bone(1);
    EXPECT_TRUE(swing.dynamic);
    EXPECT_EQ(swing.angleMinimum.x, -30);
    EXPECT_EQ(swing.angleMaximum.z, 30);
    EXPECT_EQ(swing.damping, 0.75f);
    EXPECT_EQ(swing.mass, 2.0f);
    EXPECT_EQ(swing.collisionFactor, 0.4f);
    ASSERT_EQ(body.shapes.Count(), 1);
    const CBoneCollisionShape& read = body.shapes.shapes[0];
    EXPECT_EQ(read.P.y, 1.5f);
    EXPECT_EQ(read.Q.z, 3.0f);
    EXPECT_EQ(read.radius, 0.25f);
    EXPECT_EQ(read.bone, 1);
    EXPECT_EQ(read.indices, (std::vector<std::int32_t>{1, 3}));

    // No file: the defaults, no shapes, no dynamics.
    CSkeleton bare;
    ASSERT_TRUE(Create("chara\\bare", bare));
    EXPECT_FALSE(bare.dynamicsOn);
    EXPECT_EQ(bare.bones.Bone(1).mass, 1.0f);
    EXPECT_EQ(bare.shapes.Count(), 0);

    // No bones: nothing is read, not even the broken file beside it.
    CSkeleton none;
    ASSERT_TRUE(Create("chara\\none", none));
    EXPECT_EQ(none.bones.Count(), 0);
    EXPECT_EQ(none.path, "");
    // Starts with three entries to show that the list is cut to the number of bones, here none.
    std::vector<math::Matrix4> matrices(3);
    none.GetSkinMatrices(matrices);
    EXPECT_TRUE(matrices.empty());

    // Creating from a null model fails and also discards the two bones that body held.
    EXPECT_FALSE(body.Create(nullptr, *archive->resources));
    EXPECT_EQ(body.bones.Count(), 0);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SkeletonTest, BoneFilesThatDoNotFitFailTheSkeleton)
{
    const bonefile::File chain = bonefile::Chain(4);
    std::map<std::string, Bytes> files;
    // Hides the fixture's member of the same name: this list holds the names to create, while
    // Create still stores the fetched models in the member.
    std::vector<std::string> models;
    // Every kind gets the same sound model of four chained bones, so a failure can come just from
    // its ".bone" file.
    auto add = [&](const std::string& kind, const Bytes& bone) {
        const std::string folder = "m\\" + kind + "\\" + kind;
        files[folder + ".pol"] = polfile::Write(Bones({-1, 1, 2, 3}));
        files[folder + ".bone"] = bone;
        models.push_back("m\\" + kind);
    };
    // This file is well formed but describes three bones for a model of four; the two counts must
    // agree.
    bonefile::File three = chain;
    three.bones.pop_back();
    add("three", bonefile::Write(three));
    for (const char* kind : {"bad-tag", "version-1", "short-bone", "short-shape", "huge-shapes", "huge-indices"}) {
        Bytes broken;
        ASSERT_TRUE(bonefile::Break(kind, chain, broken)) << kind;
        add(kind, broken);
    }
    Pack(files);
    for (const std::string& name : models) {
        CSkeleton skeleton;
        EXPECT_FALSE(Create(name, skeleton)) << name;
    }
    // What was read before the cut stays: every bone, and the shapes before the last.
    CSkeleton cut;
    ASSERT_FALSE(Create("m\\short-shape", cut));
    EXPECT_TRUE(cut.bones.Bone(3).dynamic);
    EXPECT_EQ(cut.bones.Bone(3).angleMaximum.y, 45);
    EXPECT_EQ(cut.shapes.Count(), 2);
}

// In the first model bones 2 and 3 name each other as parent, and in the second the bone names
// itself. Unlike a bad ".bone" file, bad links leave no bones behind.
TEST_F(SkeletonTest, ParentsThatAreNoTreeFailTheSkeleton)
{
    Pack({{"m\\loop\\loop.pol", polfile::Write(Bones({-1, 3, 2}))}, {"m\\self\\self.pol", polfile::Write(Bones({1}))}});
    CSkeleton skeleton;
    EXPECT_FALSE(Create("m\\loop", skeleton));
    EXPECT_FALSE(Create("m\\self", skeleton));
    EXPECT_EQ(skeleton.bones.Count(), 0);
    // These are indices, with -1 for a root. The cases are a loop without a root, a loop beside
    // one, an index just past the end, a number below -1, and a bone that is its own parent.
    for (const std::vector<std::int32_t>& parents :
         std::vector<std::vector<std::int32_t>>{{1, 0}, {-1, 2, 1}, {-1, 2}, {-2}, {0}})
        EXPECT_FALSE(skeleton.Create(parents, "x.pol", nullptr)) << testing::PrintToString(parents);
    // A parent may stand later in the list than its child: bone 0 hangs on 2, which hangs on the
    // root 1.
    EXPECT_TRUE(skeleton.Create({2, -1, 1}, "x.pol", nullptr));
}

TEST(SkeletonFileTest, SavesTheSettingsAndReadsThemBack)
{
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Create({-1, 0}, "chara\\body\\body.pol", nullptr));
    CBone& swing = skeleton.bones.Bone(1);
    swing.dynamic = true;
    swing.angleMinimum = {-5, -6, -7};
    swing.damping = 0.25f;
    CBoneCollisionShape shape;
    shape.P = {1, 2, 3};
    shape.radius = 0.5f;
    shape.bone = 1;
    shape.AddBoneIndex(4);
    shape.AddBoneIndex(2);
    skeleton.shapes.Append(shape);

    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.Join("chara/body"));
    {
        // The path taken from the model name is relative, so the temporary folder is made the
        // current one while saving.
        testsupport::ScopedCurrentFolder inside(folder.Path());
        ASSERT_TRUE(skeleton.SaveBoneFile());
    }
    const Bytes saved = testsupport::ReadBytes(folder.Join("chara/body/body.bone"));
    ASSERT_EQ(saved.size(), 144u);

    CSkeleton again;
    // The second skeleton has another name but the same number of bones, which is what the image
    // has to fit. Writing it again must give identical bytes.
    ASSERT_TRUE(again.Create({-1, 0}, "other.pol", nullptr));
    ASSERT_TRUE(again.ReadBoneImage(saved.data(), saved.size()));
    EXPECT_EQ(again.MakeBoneImage(), saved);
    EXPECT_TRUE(again.bones.Bone(1).dynamic);
    EXPECT_EQ(again.bones.Bone(1).angleMinimum.z, -7);
    // The indices were added as 4 and then 2, and come back in rising order.
    EXPECT_EQ(again.shapes.shapes[0].indices, (std::vector<std::int32_t>{2, 4}));
}

TEST(SkeletonFileTest, SavingRefusesPathsOutsideTheCurrentFolder)
{
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.Join("game/chara"));
    // The current folder lies one level below the temporary one, so a path that climbed out with
    // ".." would leave its file where the check after the loop looks. Being declared after folder,
    // this object is destroyed first and the test leaves the folder before it is removed.
    testsupport::ScopedCurrentFolder inside(folder.Join("game"));
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Create({-1}, "chara\\body.pol", nullptr));
    // A model name from a save image decides the path.
    for (const char* path : {"..\\body.bone", "chara\\..\\..\\body.bone", "../body.bone", "\\tmp\\body.bone",
                             "/tmp/body.bone", "C:\\body.bone", ""}) {
        skeleton.path = path;
        EXPECT_FALSE(skeleton.SaveBoneFile()) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Join("body.bone")));
    skeleton.path = "chara\\body.bone";
    EXPECT_TRUE(skeleton.SaveBoneFile());
    // Saving does not create folders, so a path into one that does not exist fails.
    skeleton.path = "missing\\body.bone";
    EXPECT_FALSE(skeleton.SaveBoneFile());
}

TEST(SkeletonPoseTest, PoseSetsTheLocalsAndMatricesComposeThem)
{
    CSkeleton skeleton;
    // Bone 0 is the child of bone 1.
    ASSERT_TRUE(skeleton.Create({1, -1}, "x.pol", nullptr));
    // A pose must have exactly one entry per bone; an empty one is refused and does not make the
    // pose valid.
    EXPECT_FALSE(skeleton.SetPose({}));
    EXPECT_FALSE(skeleton.poseValid);

    std::vector<CSQT> pose(2);
    pose[1].translation = {1, 2, 3};
    pose[1].rotation = {0, 0, 0.70710678f, 0.70710678f}; // a quarter turn about Z
    pose[0].translation = {1, 0, 0};
    ASSERT_TRUE(skeleton.SetPose(pose));
    EXPECT_TRUE(skeleton.poseValid);
    std::vector<math::Matrix4> matrices;
    // Bone 0 needs the matrix of bone 1, its parent, so working through the bones in index order
    // would not be enough.
    skeleton.GetSkinMatrices(matrices);
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_FLOAT_EQ(matrices[1](3, 0), 1);
    EXPECT_FLOAT_EQ(matrices[1](3, 1), 2);
    // The child's X offset turned onto +Y by its parent.
    EXPECT_NEAR(matrices[0](3, 0), 1, 1e-6);
    // The offset (1, 0, 0) becomes (0, 1, 0) after the quarter turn, and adding the parent's (1,
    // 2, 3) gives (1, 3, 3). The translation is in row 3 of the matrix.
    EXPECT_NEAR(matrices[0](3, 1), 3, 1e-6);
    EXPECT_NEAR(matrices[0](3, 2), 3, 1e-6);

    // A pose for another model leaves the last locals.
    EXPECT_FALSE(skeleton.SetPose(std::vector<CSQT>(3)));
    EXPECT_EQ(skeleton.bones.Bone(1).local.translation.z, 3);

    skeleton.Clear();
    EXPECT_FALSE(skeleton.poseValid);
    EXPECT_EQ(skeleton.bones.Count(), 0);
}

} // namespace
} // namespace sealengine
