#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/model/bone.h"
#include "tools/motc/mot_writer.h"

namespace sealengine {
namespace {

using Parents = std::vector<std::int32_t>;

std::vector<std::int32_t> OrderOf(const CBoneList& list)
{
    std::vector<std::int32_t> order;
    for (const CBone* bone : list.Order())
        order.push_back(bone->index);
    return order;
}

void ExpectQuaternion(const math::Quaternion& q, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

void ExpectMatrix(const math::Matrix4& m, const math::Matrix4& want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], want.m[i], 1e-5f) << "element " << i;
}

// A quarter turn about Z: with row vectors it takes (x, y, z) to (-y, x, z).
const math::Quaternion kQuarterZ{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};

CSQT Sqt(math::Quaternion rotation, math::Vector3 translation)
{
    CSQT sqt;
    sqt.rotation = rotation;
    sqt.translation = translation;
    return sqt;
}

TEST(BoneListTest, OrdersParentsFirst)
{
    const struct {
        Parents parents;
        std::vector<std::int32_t> order;
    } cases[] = {
        {{}, {}},
        {{-1}, {0}},
        {{2, -1, 1}, {1, 2, 0}},
        {{-1, 0, 0}, {0, 1, 2}},
        {{1, 2, 3, -1}, {3, 2, 1, 0}},
        {{1, -1, -1, 2}, {1, 0, 2, 3}},
    };
    for (const auto& c : cases) {
        CBoneList list;
        ASSERT_TRUE(list.Build(c.parents));
        ASSERT_EQ(list.Count(), static_cast<std::int32_t>(c.parents.size()));
        EXPECT_EQ(OrderOf(list), c.order) << "parents of " << c.parents.size() << " bones";
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Bone(i).index, i);
            EXPECT_EQ(list.Bone(i).parent, c.parents[static_cast<std::size_t>(i)]);
        }
    }
}

TEST(BoneListTest, NewBonesHoldTheDefaults)
{
    CBoneList list;
    ASSERT_TRUE(list.Build({-1}));
    const CBone& bone = list.Bone(0);
    EXPECT_FALSE(bone.dynamic);
    EXPECT_EQ(bone.angleMinimum.x, -180.0f);
    EXPECT_EQ(bone.angleMaximum.z, 180.0f);
    EXPECT_EQ(bone.damping, 0.5f);
    EXPECT_EQ(bone.mass, 1.0f);
    EXPECT_EQ(bone.collisionFactor, 0.2f);
    ExpectQuaternion(bone.local.rotation, 0, 0, 0, 1, 0);
    ExpectQuaternion(bone.world.dual, 0, 0, 0, 0, 0);
}

// Ordering bones whose parent links loop would never end: such parents, and
// parents that name no bone, leave the list empty.
TEST(BoneListTest, RefusesLoopsAndStrayParents)
{
    const Parents refused[] = {{0}, {1, 0}, {1, 2, 0}, {-1, 2, 3, 1}, {-1, 0, 3, 2}, {5}, {-1, 1}, {-2}};
    for (const Parents& parents : refused) {
        CBoneList list;
        ASSERT_TRUE(list.Build({-1, 0}));
        EXPECT_FALSE(list.Build(parents)) << "first parent " << parents[0];
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(list.Order().empty());
        list.UpdateWorldTransforms();
    }
}

// The parents of a motion's tracks, by index, as the motion data resolves them.
Parents TrackParents(const motfile::Motion& motion)
{
    std::map<std::int32_t, std::int32_t> indexOf;
    for (std::size_t i = 0; i < motion.tracks.size(); ++i)
        indexOf.emplace(motion.tracks[i].id, static_cast<std::int32_t>(i));
    Parents parents;
    for (const motfile::Track& track : motion.tracks)
        parents.push_back(track.parent == -1 ? -1 : indexOf.at(track.parent));
    return parents;
}

TEST(BoneListTest, WalkSkeletonBuildsAndItsLoopedCopyIsRefused)
{
    motfile::Motion walk = motfile::Walk(4);
    CBoneList list;
    ASSERT_TRUE(list.Build(TrackParents(walk)));
    EXPECT_EQ(OrderOf(list), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    // What the broken "parent-loop" file holds: the hip hangs from the right shin.
    walk.tracks.front().parent = walk.tracks.back().id;
    EXPECT_FALSE(list.Build(TrackParents(walk)));
}

TEST(SQTTest, Interpolates)
{
    const CSQT from = Sqt({0, 0, 0, 1}, {0, 10, -4});
    const CSQT to = Sqt(kQuarterZ, {2, 20, 4});
    const CSQT start = CSQT::Interpolate(to, from, 0);
    ExpectQuaternion(start.rotation, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(start.translation.y, 10);
    const CSQT end = CSQT::Interpolate(to, from, 1);
    ExpectQuaternion(end.rotation, kQuarterZ.x, kQuarterZ.y, kQuarterZ.z, kQuarterZ.w);
    const CSQT middle = CSQT::Interpolate(to, from, 0.25f);
    EXPECT_FLOAT_EQ(middle.translation.x, 0.5f);
    EXPECT_FLOAT_EQ(middle.translation.y, 12.5f);
    EXPECT_FLOAT_EQ(middle.translation.z, -2.0f);
    // A quarter of a quarter turn: 22.5 degrees about Z.
    const float half = 22.5f * 3.14159265f / 360.0f;
    ExpectQuaternion(middle.rotation, 0, 0, std::sin(half), std::cos(half));
}

TEST(SQTTest, TakesTheShorterWayAndBlendsCloseRotationsLinearly)
{
    // to · from = -0.5: to is negated, the half-way point lies between -to and from.
    const CSQT from = Sqt({0, 0, 0, 1}, {0, 0, 0});
    const CSQT to = Sqt({0, 0, std::sqrt(0.75f), -0.5f}, {0, 0, 0});
    const CSQT half = CSQT::Interpolate(to, from, 0.5f);
    const float a = std::sin(30.0f * 3.14159265f / 180.0f);
    ExpectQuaternion(half.rotation, 0, 0, -a, std::cos(30.0f * 3.14159265f / 180.0f));

    const CSQT close = CSQT::Interpolate(Sqt({0, 0, 0.0998f, 0.995f}, {0, 0, 0}), from, 0.5f);
    ExpectQuaternion(close.rotation, 0, 0, 0.0499f, 0.9975f, 1e-6f);
}

TEST(DualQuaternionTest, FromSQTPutsTheTranslationInTheFourthRow)
{
    const CDualQuaternion plain = CDualQuaternion::FromSQT(Sqt({0, 0, 0, 1}, {1, 2, 3}));
    ExpectQuaternion(plain.real, 0, 0, 0, 1, 0);
    ExpectQuaternion(plain.dual, 0.5f, 1, 1.5f, 0, 0);
    math::Matrix4 want{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
    ExpectMatrix(CDualQuaternion::ToMatrix(plain), want);

    // Turned and moved: the rotation block is the engine's quaternion matrix
    // and the fourth row the translation as given.
    const float n = std::sqrt(0.1f * 0.1f + 0.7f * 0.7f + 0.2f * 0.2f + 0.67f * 0.67f);
    const math::Quaternion q{0.1f / n, -0.7f / n, 0.2f / n, 0.67f / n};
    math::QuaternionToMatrix4(want, q);
    want(3, 0) = -4;
    want(3, 1) = 0.5f;
    want(3, 2) = 9;
    ExpectMatrix(CDualQuaternion::ToMatrix(CDualQuaternion::FromSQT(Sqt(q, {-4, 0.5f, 9}))), want);

    // The identity sits at the origin.
    ExpectMatrix(CDualQuaternion::ToMatrix(CDualQuaternion()), {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
}

TEST(DualQuaternionTest, MultiplyAppliesTheRightFactorFirst)
{
    // b moves 2 along Y; a turns a quarter about Z and moves 1 along X. The
    // point (0, 2, 0) turned is (-2, 0, 0), moved (-1, 0, 0).
    const CDualQuaternion a = CDualQuaternion::FromSQT(Sqt(kQuarterZ, {1, 0, 0}));
    const CDualQuaternion b = CDualQuaternion::FromSQT(Sqt({0, 0, 0, 1}, {0, 2, 0}));
    const math::Matrix4 ab = CDualQuaternion::ToMatrix(CDualQuaternion::Multiply(a, b));
    ExpectMatrix(ab, {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}});
    // The same as the matrices' product, b's before a's.
    math::Matrix4 product;
    math::MultiplyMatrix(CDualQuaternion::ToMatrix(a), CDualQuaternion::ToMatrix(b), product);
    ExpectMatrix(ab, product);
    // The other order moves first and turns the move: (1, 0, 0) + (0, 2, 0).
    const math::Matrix4 ba = CDualQuaternion::ToMatrix(CDualQuaternion::Multiply(b, a));
    EXPECT_NEAR(ba(3, 0), 1, 1e-6f);
    EXPECT_NEAR(ba(3, 1), 2, 1e-6f);
}

// Every world transform goes through these products: they must keep the
// formulas' bits, whose order of terms decides the last bit and zero signs.
TEST(DualQuaternionTest, ProductsAreTheFormulasToTheBit)
{
    const auto hamilton = [](const math::Quaternion& p, const math::Quaternion& q) {
        return math::Quaternion{
            p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
            p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
    };
    const auto same = [](const math::Quaternion& a, const math::Quaternion& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const math::Quaternion cases[] = {{0, 0, 0, 1},
                                      {-0.0f, 0, -0.0f, 1},
                                      {0.1f, -0.7f, 0.2f, 0.67f},
                                      {1e-20f, 3, -0.0f, 1e20f},
                                      {0.5f, 0.5f, -0.5f, -0.5f},
                                      {-0.0f, -0.0f, -0.0f, -0.0f}};
    for (const math::Quaternion& p : cases)
        for (const math::Quaternion& q : cases) {
            const long i = &p - cases, j = &q - cases;
            EXPECT_TRUE(same(MultiplyQuaternion(p, q), hamilton(p, q))) << i << " x " << j;
            const CSQT sqt = Sqt(p, {q.x, q.y, q.z});
            const math::Quaternion d = hamilton({q.x, q.y, q.z, 0}, p);
            const CDualQuaternion dq = CDualQuaternion::FromSQT(sqt);
            EXPECT_TRUE(same(dq.dual, {0.5f * d.x, 0.5f * d.y, 0.5f * d.z, 0.5f * d.w})) << i << " x " << j;
            CDualQuaternion a, b;
            a.real = p, a.dual = q, b.real = q, b.dual = cases[(std::size_t(i) + 2) % std::size(cases)];
            const CDualQuaternion ab = CDualQuaternion::Multiply(a, b);
            const math::Quaternion d1 = hamilton(a.real, b.dual), d2 = hamilton(a.dual, b.real);
            EXPECT_TRUE(same(ab.real, hamilton(p, q))) << i << " x " << j;
            EXPECT_TRUE(same(ab.dual, {d1.x + d2.x, d1.y + d2.y, d1.z + d2.z, d1.w + d2.w})) << i << " x " << j;
        }
}

// Bone 0 hangs from bone 2, which hangs from the root bone 1: its world
// transform is right only when its parents are composed before it.
TEST(BoneListTest, WorldTransformsComposeParentsFirst)
{
    CBoneList list;
    ASSERT_TRUE(list.Build({2, -1, 1}));
    list.Bone(1).local = Sqt(kQuarterZ, {1, 0, 0});
    list.Bone(2).local = Sqt({0, 0, 0, 1}, {0, 2, 0});
    list.Bone(0).local = Sqt({0, 0, 0, 1}, {0, 0, 3});
    list.UpdateWorldTransforms();
    const struct {
        std::int32_t bone;
        math::Vector3 position;
    } cases[] = {{1, {1, 0, 0}}, {2, {-1, 0, 0}}, {0, {-1, 0, 3}}, {-1, {0, 0, 0}}, {3, {0, 0, 0}}};
    for (const auto& c : cases) {
        const math::Vector3 p = list.GetBonePosition(c.bone);
        EXPECT_NEAR(p.x, c.position.x, 1e-5f) << "bone " << c.bone;
        EXPECT_NEAR(p.y, c.position.y, 1e-5f) << "bone " << c.bone;
        EXPECT_NEAR(p.z, c.position.z, 1e-5f) << "bone " << c.bone;
    }
    ExpectQuaternion(list.GetWorldDualQuaternion(0).real, kQuarterZ.x, kQuarterZ.y, kQuarterZ.z, kQuarterZ.w);
    for (std::int32_t outside : {-1, 3}) {
        const CDualQuaternion none = list.GetWorldDualQuaternion(outside);
        ExpectQuaternion(none.real, 0, 0, 0, 1, 0);
        ExpectQuaternion(none.dual, 0, 0, 0, 0, 0);
    }
}

// A turn of one bone's local, followed by the update of that bone and the
// bones below it, leaves every world transform as a full update makes it.
TEST(BoneListTest, SubtreeUpdateMatchesTheFullUpdate)
{
    // Bone 3 holds the chain 3-4-5 and hangs from 1; bone 2 is beside it.
    const Parents parents{-1, 0, 1, 1, 3, 4, 0};
    CBoneList full, subtree;
    ASSERT_TRUE(full.Build(parents));
    ASSERT_TRUE(subtree.Build(parents));
    for (CBoneList* list : {&full, &subtree}) {
        for (std::int32_t i = 0; i < list->Count(); ++i)
            list->Bone(i).local = Sqt({0, 0, std::sin(0.1f * float(i)), std::cos(0.1f * float(i))}, {0, 1, 0.5f});
        list->UpdateWorldTransforms();
    }
    for (std::int32_t root : {3, 0, 5, -1, 7}) {
        SCOPED_TRACE(root);
        for (CBoneList* list : {&full, &subtree})
            if (root >= 0 && root < list->Count())
                list->Bone(root).local.rotation = kQuarterZ;
        full.UpdateWorldTransforms();
        subtree.UpdateWorldTransforms(root);
        for (std::int32_t i = 0; i < full.Count(); ++i) {
            const CDualQuaternion a = full.GetWorldDualQuaternion(i), b = subtree.GetWorldDualQuaternion(i);
            EXPECT_TRUE(a.real.x == b.real.x && a.real.y == b.real.y && a.real.z == b.real.z && a.real.w == b.real.w &&
                        a.dual.x == b.dual.x && a.dual.y == b.dual.y && a.dual.z == b.dual.z && a.dual.w == b.dual.w)
                << "bone " << i;
        }
    }
}

} // namespace
} // namespace sealengine
