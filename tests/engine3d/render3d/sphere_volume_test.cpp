/*
 * Checks a list's bounding sphere against values worked out by hand: the centre is the middle of
 * the box around the sphere centres, and the radius reaches the far side of whichever sphere
 * extends furthest from there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/render3d/sphere_volume.h"

namespace sealengine {
namespace {

TEST(SphereVolumeList, BoundingSphereEnclosesEverySphereAroundTheMiddleOfTheCentres)
{
    struct Case {
        const char* what;
        std::vector<CSphereVolume> spheres;
        CSphereVolume bound;
    } cases[] = {
        {"empty", {}, {{0, 0, 0}, 0}},
        {"one", {{{1, 2, 3}, 4}}, {{1, 2, 3}, 4}},
        {"two on x", {{{0, 0, 0}, 1}, {{10, 0, 0}, 3}}, {{5, 0, 0}, 8}},
        // The box of the centres runs from (-2, 0, 0) to (2, 4, 0); the
        // small sphere far from the middle decides the radius.
        {"three", {{{-2, 0, 0}, 5}, {{2, 4, 0}, 1}, {{0, 2, 0}, 0.5f}}, {{0, 2, 0}, 2.8284271f + 5}},
    };
    for (const Case& c : cases) {
        CSphereVolumeList list;
        for (const CSphereVolume& s : c.spheres)
            list.Add(s);
        // For two on x the middle is 5, so the spheres reach 5 + 1 = 6 and 5 + 3 = 8, and the
        // larger wins.
        const CSphereVolume bound = list.GetBoundingSphere();
        EXPECT_FLOAT_EQ(bound.centre.x, c.bound.centre.x) << c.what;
        EXPECT_FLOAT_EQ(bound.centre.y, c.bound.centre.y) << c.what;
        EXPECT_FLOAT_EQ(bound.centre.z, c.bound.centre.z) << c.what;
        EXPECT_FLOAT_EQ(bound.radius, c.bound.radius) << c.what;
    }
}

} // namespace
} // namespace sealengine
