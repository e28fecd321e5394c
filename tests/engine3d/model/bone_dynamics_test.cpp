#include "engine3d/model/bone_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "engine3d/model/skeleton.h"

namespace sealengine {
namespace {

float Distance(const math::Vector3& a, const math::Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool Finite(const math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A static root (turned by rootTurn), a swinging joint one unit up from it
// and a swinging tip one unit further along, with world transforms and
// previous positions as a finished frame leaves them.
class SwingChain {
public:
    explicit SwingChain(math::Quaternion rootTurn = {0, 0, 0, 1})
    {
        EXPECT_TRUE(skeleton.Create({-1, 0, 1}, "chain.pol", nullptr));
        pose.resize(3);
        pose[0].rotation = rootTurn;
        pose[1].translation = {0, 1, 0};
        pose[2].translation = {0, 1, 0};
        EXPECT_TRUE(skeleton.SetPose(pose));
        skeleton.bones.Bone(1).dynamic = skeleton.bones.Bone(2).dynamic = true;
        skeleton.dynamicsOn = true;
        Settle();
    }
    void Settle()
    {
        std::vector<math::Matrix4> matrices;
        skeleton.GetSkinMatrices(matrices);
        skeleton.StorePreviousPositions();
    }
    math::Vector3 Position(std::int32_t bone) const { return skeleton.GetBonePosition(bone); }

    CSkeleton skeleton;
    std::vector<CSQT> pose;
};

TEST(BoneDynamicsTest, WithoutDynamicBonesThePoseReachesEveryBoneAndNothingElseMoves)
{
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Create({-1, 0}, "x.pol", nullptr));
    std::vector<CSQT> pose(2);
    pose[1].translation = {0, 2, 0};
    pose[1].rotation = {0, 0.6f, 0, 0.8f};
    EXPECT_FALSE(skeleton.UpdateDynamics(pose, 0.016f)); // the world transforms wait for GetSkinMatrices
    EXPECT_EQ(skeleton.bones.Bone(1).local.translation.y, 2);
    EXPECT_EQ(skeleton.bones.Bone(1).local.rotation.y, 0.6f);
    EXPECT_EQ(skeleton.bones.Bone(1).velocity.y, 0);
    EXPECT_EQ(skeleton.bones.Bone(1).force.y, 0);

    // With dynamics on, a dynamic bone keeps the rotation the dynamics gave it.
    SwingChain chain;
    chain.skeleton.bones.Bone(1).local.rotation = {0.6f, 0, 0, 0.8f};
    chain.pose[0].translation = {5, 0, 0};
    chain.skeleton.UpdateDynamics(chain.pose, 0.016f);
    EXPECT_EQ(chain.skeleton.bones.Bone(0).local.translation.x, 5);
    EXPECT_NE(chain.skeleton.bones.Bone(1).local.rotation.w, 1);
    // A pose of another length copies nothing.
    chain.skeleton.ApplyPoseToStaticBones(std::vector<CSQT>(2));
    EXPECT_EQ(chain.skeleton.bones.Bone(0).local.translation.x, 5);
}

TEST(BoneDynamicsTest, ForcesFollowMassAndDamping)
{
    CBoneList bones;
    ASSERT_TRUE(bones.Build({-1, -1}));
    bones.Bone(0).mass = 0;
    bones.Bone(1).mass = 2;
    for (std::int32_t i : {0, 1})
        bones.Bone(i).velocity = {1, 0, 0};
    ApplyGravity(bones);
    ApplyDamping(bones);
    ComputeAcceleration(bones);
    const math::Vector3 none = bones.Bone(0).acceleration;
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    const math::Vector3 heavy = bones.Bone(1).acceleration;
    EXPECT_FLOAT_EQ(heavy.x, -0.25f);
    EXPECT_FLOAT_EQ(heavy.y, -9.8f);
}

TEST(BoneDynamicsTest, RotationBetweenTurnsTheSecondOntoTheFirst)
{
    math::Quaternion q;
    ASSERT_TRUE(QuaternionRotationBetween({0, 1, 0}, {1, 0, 0}, q));
    math::Matrix4 m;
    math::QuaternionToMatrix4(m, q);
    const math::Vector3 turned = math::TransformCoord(m, {1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    EXPECT_FALSE(QuaternionRotationBetween({1, 0, 0}, {-1, 0, 0}, q));
}

TEST(BoneDynamicsTest, MoveBoneTurnsTheJointSoTheTipReachesTheTarget)
{
    // The joint's frame is turned with the root: the walk must aim in it.
    const math::Quaternion turns[] = {{0, 0, 0, 1}, {0, 0.70710678f, 0, 0.70710678f}, {0.2f, 0.4f, -0.1f, 0.8888194f}};
    const math::Vector3 sideways[] = {{1, 0, 0}, {0, 0, 1}, {0.6f, 0, -0.8f}};
    for (const math::Quaternion& turn : turns)
        for (const math::Vector3& side : sideways) {
            SwingChain chain(turn);
            const math::Vector3 joint = chain.Position(1), tip = chain.Position(2);
            // One unit from the joint, square to the bone as it hangs in the root's frame.
            math::Matrix4 r;
            math::QuaternionToMatrix4(r, turn);
            const math::Vector3 w = math::TransformCoord(r, side);
            const math::Vector3 target{joint.x + w.x, joint.y + w.y, joint.z + w.z};
            chain.skeleton.MoveBone(2, {target.x - tip.x, target.y - tip.y, target.z - tip.z});
            EXPECT_LT(Distance(chain.Position(2), target), 1e-4) << side.x << " " << side.z;
            EXPECT_LT(Distance(chain.Position(1), joint), 1e-6);
        }
}

TEST(BoneDynamicsTest, MoveBoneStopsAtStaticBonesAndKeepsLimits)
{
    SwingChain chain;
    const math::Quaternion before = chain.skeleton.bones.Bone(0).local.rotation;
    // The joint's parent is static: the walk stops at once.
    chain.skeleton.MoveBone(1, {1, 0, 0});
    chain.skeleton.MoveBone(0, {1, 0, 0});
    chain.skeleton.MoveBone(3, {1, 0, 0});
    chain.skeleton.MoveBone(-1, {1, 0, 0});
    EXPECT_EQ(chain.skeleton.bones.Bone(0).local.rotation.w, before.w);
    EXPECT_EQ(chain.skeleton.bones.Bone(1).local.rotation.w, 1);

    CBone& joint = chain.skeleton.bones.Bone(1);
    joint.angleMinimum = {-10, -10, -10};
    joint.angleMaximum = {10, 10, 10};
    // A quarter turn asked for; the joint stops at its limits.
    chain.skeleton.MoveBone(2, {1, -1, 0.5f});
    const math::Vector3 angles = math::QuaternionToEulerDegrees(joint.local.rotation);
    for (float a : {angles.x, angles.y, angles.z}) {
        EXPECT_GE(a, -10.001f);
        EXPECT_LE(a, 10.001f);
    }
    EXPECT_GT(std::fabs(angles.z), 9.9f);
}

TEST(BoneDynamicsTest, GravitySwingsTheChainDownAndPausedFramesKeepVelocities)
{
    SwingChain chain;
    // Lay the chain sideways from its root.
    chain.pose[1].translation = {1, 0, 0};
    chain.pose[2].translation = {1, 0, 0};
    ASSERT_TRUE(chain.skeleton.SetPose(chain.pose));
    chain.Settle();
    std::vector<math::Matrix4> matrices;
    for (int frame = 0; frame < 30; ++frame) {
        chain.skeleton.UpdateDynamics(chain.pose, 1.0f / 60);
        chain.skeleton.GetSkinMatrices(matrices);
    }
    EXPECT_LT(chain.Position(2).y, -0.1f);
    EXPECT_NEAR(Distance(chain.Position(1), chain.Position(2)), 1, 1e-4);
    EXPECT_LT(chain.skeleton.bones.Bone(2).velocity.y, 0);

    const math::Vector3 velocity = chain.skeleton.bones.Bone(2).velocity;
    chain.skeleton.UpdateDynamics(chain.pose, 0);
    EXPECT_EQ(chain.skeleton.bones.Bone(2).velocity.y, velocity.y);
    chain.skeleton.UpdateDynamics(chain.pose, -0.016f);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Finite(chain.skeleton.bones.Bone(i).velocity)) << i;
        EXPECT_TRUE(Finite(chain.Position(i))) << i;
    }
}

CBoneCollisionShape Sphere(std::int32_t bone, math::Vector3 p)
{
    CBoneCollisionShape shape;
    shape.bone = bone;
    shape.P = p;
    shape.radius = 0.25f;
    return shape;
}

TEST(BoneDynamicsTest, ACollidedBoneKeepsItsCollisionFactorOfTheVelocity)
{
    SwingChain chain;
    // The tip's sphere overlaps one carried by the static root, beside and below it.
    chain.skeleton.shapes.Append(Sphere(2, {0, 0, 0}));
    chain.skeleton.shapes.Append(Sphere(0, {0.3f, 1.8f, 0}));
    const math::Vector3 before = chain.Position(2);
    const float dt = 1.0f / 60;
    chain.skeleton.UpdateDynamics(chain.pose, dt);
    const CBone& tip = chain.skeleton.bones.Bone(2);
    ASSERT_TRUE(tip.collided);
    EXPECT_TRUE(chain.skeleton.bones.Bone(0).collided);
    const math::Vector3 now = chain.Position(2);
    EXPECT_GT(Distance(now, before), 1e-3);
    EXPECT_NEAR(tip.velocity.x, 0.2f * (now.x - before.x) / dt, 1e-4);
    EXPECT_NEAR(tip.velocity.y, 0.2f * (now.y - before.y) / dt, 1e-4);
    EXPECT_NEAR(tip.velocity.z, 0.2f * (now.z - before.z) / dt, 1e-4);
}

TEST(BoneDynamicsTest, OnlyNeighbouringShapesPushEachOther)
{
    struct Case {
        const char* what;
        std::vector<CBoneCollisionShape> shapes;
        bool hit;
    };
    const Case cases[] = {
        {"neighbours", {Sphere(2, {0, 0, 0}), Sphere(0, {0.3f, 1.8f, 0}), Sphere(0, {9, 9, 9})}, true},
        {"one between", {Sphere(2, {0, 0, 0}), Sphere(0, {9, 9, 9}), Sphere(0, {0.3f, 1.8f, 0})}, false},
    };
    for (const Case& c : cases) {
        SwingChain chain;
        chain.skeleton.shapes.shapes = c.shapes;
        chain.skeleton.ResolveShapeCollisions();
        EXPECT_EQ(chain.skeleton.bones.Bone(2).collided, c.hit) << c.what;
        EXPECT_EQ(chain.skeleton.bones.Bone(0).collided, c.hit) << c.what;
        EXPECT_EQ(chain.skeleton.bones.Bone(1).local.rotation.w == 1, !c.hit) << c.what;
    }
}

// The moves update only the way down to the moved bone while they walk; the
// side branches below the turned joints must still end where the locals put
// them, to the bit.
TEST(BoneDynamicsTest, MovesLeaveEveryWorldTransformFollowingTheLocals)
{
    // A static root; a swinging trunk that forks at bone 2, each fork with a twig.
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Create({-1, 0, 1, 2, 2, 4, 3, 1}, "tree.pol", nullptr));
    std::vector<CSQT> pose(8);
    for (std::size_t i = 1; i < pose.size(); ++i)
        pose[i].translation = {i % 2 ? 0.5f : -0.5f, 1, 0};
    // The swinging bones keep the locals they had: they start from the pose.
    ASSERT_TRUE(skeleton.SetPose(pose));
    for (std::int32_t i = 1; i < 8; ++i)
        skeleton.bones.Bone(i).dynamic = true;
    skeleton.dynamicsOn = true;
    skeleton.shapes.Append(Sphere(5, {0, 0, 0}));
    skeleton.shapes.Append(Sphere(0, {0.2f, 2.5f, 0}));
    const auto expectCurrent = [&](const char* after) {
        std::vector<CDualQuaternion> worlds;
        for (std::int32_t i = 0; i < 8; ++i)
            worlds.push_back(skeleton.bones.Bone(i).world);
        skeleton.bones.UpdateWorldTransforms();
        for (std::int32_t i = 0; i < 8; ++i) {
            const CDualQuaternion& now = skeleton.bones.Bone(i).world;
            EXPECT_EQ(std::memcmp(&now.real, &worlds[std::size_t(i)].real, sizeof now.real), 0) << after << " " << i;
            EXPECT_EQ(std::memcmp(&now.dual, &worlds[std::size_t(i)].dual, sizeof now.dual), 0) << after << " " << i;
        }
    };
    std::vector<math::Matrix4> kept, computed;
    for (int frame = 0; frame < 20; ++frame) {
        pose[0].rotation = math::QuaternionFromEulerDegrees(0, 0, 3.0f * float(frame));
        ASSERT_TRUE(skeleton.UpdateDynamics(pose, 1.0f / 60));
        // The skin matrices of the transforms as the step left them.
        skeleton.GetSkinMatrices(kept, true);
        expectCurrent("a step");
        skeleton.GetSkinMatrices(computed);
        EXPECT_EQ(std::memcmp(kept.data(), computed.data(), computed.size() * sizeof computed[0]), 0) << frame;
    }
    EXPECT_NE(skeleton.bones.Bone(2).local.rotation.w, 1); // the trunk swung
    skeleton.MoveBone(5, {0.3f, -0.2f, 0.1f});
    expectCurrent("a move");

    // A bone outside the turned one's subtree: the whole subtree follows.
    skeleton.bones.Bone(3).local.rotation = {0, 0, 0.6f, 0.8f};
    skeleton.bones.UpdateWorldTransformsAlong(3, 5);
    expectCurrent("another branch");
}

// The bits a long swing leaves in the skin matrices, kept from a run of the
// step as first written: a faster form of the step must give them all. A
// trunk of eight swinging bones (limits wide, narrow and one-sided, so that
// some joints clamp and others do not) with a swinging twig and a static
// bone off its middle, a sphere on the tip pushed by one on the static
// trunk, a turning root, paused and long frames, and moves from outside.
TEST(BoneDynamicsTest, ALongSwingKeepsItsBits)
{
    //                       0   1  2  3  4  5  6  7  8  9 10 11
    const std::vector<std::int32_t> parents{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 4};
    CSkeleton skeleton;
    ASSERT_TRUE(skeleton.Create(parents, "trunk.pol", nullptr));
    std::vector<CSQT> pose(parents.size());
    for (std::size_t i = 1; i < pose.size(); ++i)
        pose[i].translation = {i == 10 ? 0.4f : 0.0f, i == 11 ? 0.3f : 0.5f, i % 3 == 0 ? 0.1f : 0.0f};
    pose[3].rotation = math::QuaternionFromEulerDegrees(0, 0, 20);
    ASSERT_TRUE(skeleton.SetPose(pose));
    const math::Vector3 limits[] = {{45, 45, 45}, {20, 60, 10}, {180, 180, 180}, {5, 5, 90}};
    for (std::int32_t i = 2; i <= 10; ++i) {
        CBone& bone = skeleton.bones.Bone(i);
        bone.dynamic = true;
        bone.angleMaximum = limits[i % 4];
        bone.angleMinimum = {-limits[i % 4].x, i == 6 ? 0.0f : -limits[i % 4].y, -limits[i % 4].z};
    }
    skeleton.dynamicsOn = true;
    skeleton.shapes.Append(Sphere(9, {0, 0, 0}));
    skeleton.shapes.Append(Sphere(1, {0.2f, 3.5f, 0}));

    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        for (std::size_t k = 0; k < size; ++k)
            hash = (hash ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
    };
    std::vector<math::Matrix4> matrices;
    int collided = 0;
    for (int frame = 0; frame < 240; ++frame) {
        pose[0].rotation = math::QuaternionFromEulerDegrees(10.0f * std::sin(0.05f * float(frame)), 0,
                                                            40.0f * std::sin(0.11f * float(frame)));
        const float dt = frame % 50 == 7 ? 0.0f : (frame % 9 == 0 ? 1.0f / 20 : 1.0f / 60);
        ASSERT_TRUE(skeleton.UpdateDynamics(pose, dt));
        if (frame % 40 == 13)
            skeleton.MoveBone(9, {0.05f, 0.02f, -0.03f});
        if (frame % 40 == 27)
            skeleton.ResolveShapeCollisions();
        collided += skeleton.bones.Bone(9).collided;
        skeleton.GetSkinMatrices(matrices, frame % 40 != 13 && frame % 40 != 27);
        mix(matrices.data(), matrices.size() * sizeof matrices[0]);
    }
    EXPECT_GT(collided, 0) << "the spheres met";
    EXPECT_EQ(hash, 0xc97de3c47ad935a2ull);
}

} // namespace
} // namespace sealengine
