/*
 * Exercises the placing of bone-mounted collision spheres and the push between them, along with
 * index and shape lists, the closest points of two segments and a growing clip box. The sphere and
 * segment cases sit in tables whose first field names the case in a failure message. World
 * transforms are updated before colliding, since the expected centres depend on them.
 */
#include "engine3d/model/collision_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/model/bone.h"

namespace sealengine {
namespace {

CBoneCollisionShape Sphere(math::Vector3 p, float radius, std::int32_t bone, std::int32_t type = 0)
{
    CBoneCollisionShape shape;
    shape.type = type;
    shape.P = p;
    shape.radius = radius;
    shape.bone = bone;
    return shape;
}

TEST(CollisionShapeTest, SpheresPlacedByTheirBonesPushFromAToB)
{
    // Bone 1 sits 0.2 along X from bone 0 and is turned a quarter about Z,
    // so a sphere at P (0.3, 0.2, 0) on it lands at (0, 0.3, 0).
    CBoneList bones;
    ASSERT_TRUE(bones.Build({-1, 0}));
    bones.Bone(1).local.translation = {0.2f, 0, 0};
    bones.Bone(1).local.rotation = {0, 0, 0.70710678f, 0.70710678f};
    bones.UpdateWorldTransforms();

    struct Case {
        const char* what;
        CBoneCollisionShape a, b;
        bool hit;
        math::Vector3 push;
    };
    // The radii add up to 0.5, and a hit pushes by 0.5 minus the distance: 0.3 apart gives 0.2
    // along +Y, 0.2 apart gives 0.3 along -Y. Type 1 on A prevents a hit although the spheres
    // overlap, and equal centres hit with a zero push, having no direction between them.
    const Case cases[] = {
        {"0.3 apart", Sphere({0, 0, 0}, 0.25f, 0), Sphere({0.3f, 0.2f, 0}, 0.25f, 1), true, {0, 0.2f, 0}},
        {"0.6 apart", Sphere({0, -0.3f, 0}, 0.25f, 0), Sphere({0.3f, 0.2f, 0}, 0.25f, 1), false, {}},
        {"type 1", Sphere({0, 0, 0}, 0.25f, 0, 1), Sphere({0.3f, 0.2f, 0}, 0.25f, 1), false, {}},
        {"bone out of range: P itself",
         Sphere({0.2f, 0.2f, 0}, 0.25f, 7),
         Sphere({0.2f, 0, 0}, 0.25f, -1),
         true,
         {0, -0.3f, 0}},
        {"same centre", Sphere({0, 0, 0}, 0.25f, 0), Sphere({0, 0, 0}, 0.25f, 0), true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts from a value no case expects, so a hit that leaves push unwritten fails.
        math::Vector3 push{9, 9, 9};
        EXPECT_EQ(CBoneCollisionShape::Collide(c.a, c.b, bones, push), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(push.x, c.push.x, 1e-6) << c.what;
            EXPECT_NEAR(push.y, c.push.y, 1e-6) << c.what;
            EXPECT_NEAR(push.z, c.push.z, 1e-6) << c.what;
        }
    }
}

TEST(CollisionShapeTest, IndexListsAndShapeLists)
{
    CBoneCollisionShape shape;
    for (std::int32_t index : {3, 1, 3, -2, 2})
        shape.AddBoneIndex(index);
    // Sorted, with the repeated 3 stored once and the negative index kept.
    EXPECT_EQ(shape.indices, (std::vector<std::int32_t>{-2, 1, 2, 3}));

    CBoneCollisionShapeList list;
    for (float r : {1.0f, 2.0f, 3.0f})
        list.Append(Sphere({0, 0, 0}, r, 0));
    EXPECT_FALSE(list.Remove(3));
    EXPECT_FALSE(list.Remove(-1));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Remove(1));
    ASSERT_EQ(list.Count(), 2);
    // Removing index 1 took radius 2 out and moved radius 3 down into its place.
    EXPECT_EQ(list.shapes[1].radius, 3.0f);
}

TEST(CollisionShapeTest, ClosestPointsOfTwoSegments)
{
    struct Case {
        const char* what;
        math::Vector3 p1, q1, p2, q2;
        float distance2, s, t;
    };
    // Distances are squared: "past the second's end" pairs (0, 2, 0) with (1, 3, 0), giving 1 + 1
    // = 2. Parallel segments have many closest pairs, and s = t = 0 is the expected choice; a
    // segment of no length gets parameter 0.
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}, 0, 0.5f, 0.5f},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1, 0, 0},
        {"two points", {1, 2, 3}, {1, 2, 3}, {1, 0, 3}, {1, 0, 3}, 4, 0, 0},
        {"point and segment", {2, 1, 0}, {2, 1, 0}, {0, 0, 0}, {4, 0, 0}, 1, 0, 0.5f},
        {"segment and point", {0, 0, 0}, {4, 0, 0}, {5, 0, 0}, {5, 0, 0}, 1, 1, 0},
        {"past the second's end", {0, 0, 0}, {0, 2, 0}, {1, 3, 0}, {1, 5, 0}, 2, 1, 0},
        {"skew", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 1, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        // Valid parameters lie in 0..1, so -1 exposes one that was never set.
        float s = -1, t = -1;
        math::Vector3 c1, c2;
        EXPECT_NEAR(ClosestPointsSegmentSegment(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2), c.distance2, 1e-6) << c.what;
        EXPECT_NEAR(s, c.s, 1e-6) << c.what;
        EXPECT_NEAR(t, c.t, 1e-6) << c.what;
        EXPECT_NEAR(c1.x, c.p1.x + (c.q1.x - c.p1.x) * s, 1e-6) << c.what;
        EXPECT_NEAR(c2.y, c.p2.y + (c.q2.y - c.p2.y) * t, 1e-6) << c.what;
    }
}

TEST(CollisionShapeTest, EmptyClipBoxBecomesItsFirstPoint)
{
    CClipBox box;
    box.Extend({1, -2, 3});
    EXPECT_EQ(box.minimumX, 1);
    EXPECT_EQ(box.maximumX, 1);
    EXPECT_EQ(box.minimumY, -2);
    EXPECT_EQ(box.maximumZ, 3);
    box.Extend({3, 0, -1});
    // The box now spans x 1..3, y -2..0 and z -1..3.
    const math::Vector3 centre = box.Centre();
    EXPECT_EQ(centre.x, 2);
    EXPECT_EQ(centre.y, -1);
    EXPECT_EQ(centre.z, 1);
}

} // namespace
} // namespace sealengine
