/*
 * Drives the 2D detection with small floors and checks that its answers follow the objects placed
 * in it. Floor polygons are set per object, a map is built out of these lists, and the height,
 * move, path and pick queries read the installed map. Setting an object's polygons shows in the
 * next query, while removing an object shows only after a rebuild. The later tests interleave
 * building and installing, by hand and with a worker thread, to check that the newest lists win.
 */
#include "engine3d/model/detect_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "base/thread/worker_thread_manager.h"
#include "engine3d/model/camera.h"
#include "tests/engine3d/model/floor_fixture.h"

namespace sealengine {
namespace {

using V = math::Vector3;
using floorfixture::kFloorHalf;
using floorfixture::kFloorStep;

// Scene objects are only keys to the 2D detection.
const CInstance* Object(int n)
{
    // Distinct addresses that stay the same for the whole run. No CInstance lives there, so the
    // result must not be dereferenced, and n has to stay within 0 to 3.
    static char tokens[4];
    return reinterpret_cast<const CInstance*>(&tokens[n]);
}

class DetectMapTest : public testing::Test {
protected:
    DetectMapTest()
    {
        camera.position = {0, 1, -100};
        projection.Set(640, 480, 0.1f, 1000, 120);
    }

    // Two stacked floors, at y 0 and at kFloorStep. The pointer is null when the model could not
    // be built, so the tests that use it assert it first.
    floorfixture::PolyPtr floors = floorfixture::FloorData(2);
    C2DDetection detection;
    CCamera camera;
    CProjection projection;
};

TEST_F(DetectMapTest, WithoutFloorsQueriesFindNothing)
{
    const V from{1, 2, 3};
    // Without a map the move is refused and the start comes back, not the target.
    const V moved = detection.ResolveMove(from, {5, 6, 7}, 0.25f);
    EXPECT_EQ(moved.x, 1);
    EXPECT_EQ(moved.y, 2);
    EXPECT_EQ(moved.z, 3);
    EXPECT_EQ(detection.GetFloorHeight(0, 0), 0);
    EXPECT_FALSE(detection.FindPath({0, 0, 0}, {0.1f, 0, 0}, camera, projection));
    EXPECT_TRUE(detection.GetPathPoints().empty());
    V out{};
    EXPECT_FALSE(detection.IntersectSegment({0, 1, 0}, {0, -1, 0}, {}, out));
    std::vector<CLine> lines;
    EXPECT_TRUE(detection.GetDebugLines(lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(detection.SetInstancePolygons(Object(0), nullptr, {}));
}

TEST_F(DetectMapTest, ObjectsAddMoveAndLeaveTheirFloors)
{
    ASSERT_TRUE(floors);
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, 1, 0}));
    // Both floors cover the origin and the upper one wins: the offset 1 plus 0.0635.
    EXPECT_NEAR(detection.GetFloorHeight(0, 0), 1 + kFloorStep, 1e-5f);

    // Moving replaces the list: nothing is left under the old place.
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {10, 0, 0}));
    // The floor reaches just 0.127 to either side of its offset, so with the object at x 10
    // nothing covers the origin, and 0 is the answer for no floor.
    EXPECT_EQ(detection.GetFloorHeight(0, 0), 0);
    EXPECT_NEAR(detection.GetFloorHeight(10, 0), kFloorStep, 1e-5f);

    ASSERT_TRUE(detection.SetInstancePolygons(Object(1), floors.get(), {0, 0, 0}));
    std::vector<CLine> lines;
    EXPECT_TRUE(detection.GetDebugLines(lines));
    // Two objects with two floors of two triangles make 8 triangles, with 3 edges drawn for each
    // of them.
    EXPECT_EQ(lines.size(), 24u);
    ASSERT_TRUE(detection.FindPath({0, 0, 0}, {0.05f, 0, 0.05f}, camera, projection));
    EXPECT_EQ(detection.GetPathPoints().size(), 3u);
    EXPECT_FALSE(detection.GetSmoothedPathPoints().empty());

    // The released object's floor stays until the posted rebuild runs.
    detection.RemoveInstance(Object(0));
    EXPECT_NEAR(detection.GetFloorHeight(10, 0), kFloorStep, 1e-5f);
    std::atomic<std::uint8_t> pending{1};
    thread::CWorkerThreadManager worker;
    // The worker is not started here. The job waits in the queue until RunQueuedJob, which keeps
    // the order of rebuild and checks fixed. The job sets the pending byte back to 0.
    worker.Post(new C2DDetectionRebuildJob(&detection, &pending));
    ASSERT_TRUE(worker.RunQueuedJob());
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(detection.GetFloorHeight(10, 0), 0);
    EXPECT_NEAR(detection.GetFloorHeight(0, 0), kFloorStep, 1e-5f);
    // The rebuild drops the paths of the old map.
    EXPECT_TRUE(detection.GetPathPoints().empty());

    detection.RemoveInstance(Object(1));
    worker.Post(new C2DDetectionRebuildJob(&detection, nullptr));
    ASSERT_TRUE(worker.RunQueuedJob());
    // The last list is gone, so the rebuilt map answers like one that never had floors.
    EXPECT_EQ(detection.GetFloorHeight(0, 0), 0);
    EXPECT_FALSE(detection.FindPath({0, 0, 0}, {0.05f, 0, 0.05f}, camera, projection));
    V out{};
    EXPECT_FALSE(detection.IntersectSegment({0, 1, 0}, {0, -1, 0}, {}, out));
}

TEST_F(DetectMapTest, ResolveMoveStopsAtWallsOnTheFloor)
{
    ASSERT_TRUE(floors);
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, 3, 0}));
    const float r = 0.02f;
    const V moved = detection.ResolveMove({0, 0, 0}, {0, 0, 1}, r);
    // The wall is at z 0.127 and the move stops a radius short of it, at 0.107. The y comes from
    // the floor and not from the start or the target, which are both at 0.
    EXPECT_NEAR(moved.z, kFloorHalf - r, 1e-5f);
    EXPECT_NEAR(moved.x, 0, 1e-5f);
    EXPECT_NEAR(moved.y, 3 + kFloorStep, 1e-5f);
    V hit{};
    math::Matrix4 m{}; // depth -y: the viewer is above
    // This entry takes y into depth, and m(3, 3) keeps w at 1. The floors at 3 and 3.0635 get
    // depths -3 and -3.0635, and the smaller one is the hit.
    m(1, 2) = -1;
    m(3, 3) = 1;
    ASSERT_TRUE(detection.IntersectSegment({0.01f, 9, 0.01f}, {0.01f, -9, 0.01f}, m, hit));
    EXPECT_NEAR(hit.y, 3 + kFloorStep, 1e-5f);
}

TEST_F(DetectMapTest, ClearDropsListsMapAndPaths)
{
    ASSERT_TRUE(floors);
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {}));
    ASSERT_TRUE(detection.FindPath({0, 0, 0}, {0.05f, 0, 0.05f}, camera, projection));
    detection.Clear();
    EXPECT_TRUE(detection.GetPathPoints().empty());
    EXPECT_TRUE(detection.GetSmoothedPathPoints().empty());
    // Shows that the lists went too: a list left behind would bring its floor back here.
    detection.Rebuild();
    EXPECT_EQ(detection.GetFloorHeight(0, 0), 0);
}

TEST_F(DetectMapTest, AMapOfOlderListsIsNeverInstalledLast)
{
    ASSERT_TRUE(floors);
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, 1, 0}));
    // A rebuild reads the lists, then a move rebuilds and installs before
    // the first one gets to install.
    std::uint64_t early = 0;
    // The value in early belongs to this map and must go to InstallMap with it. It is what lets
    // the older map be turned down after a move or a clear.
    auto stale = detection.BuildMap(early);
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, 5, 0}));
    detection.InstallMap(std::move(stale), early);
    EXPECT_NEAR(detection.GetFloorHeight(0, 0), 5 + kFloorStep, 1e-5f);

    // The same across a clear.
    stale = detection.BuildMap(early);
    detection.Clear();
    detection.InstallMap(std::move(stale), early);
    EXPECT_EQ(detection.GetFloorHeight(0, 0), 0);
}

TEST_F(DetectMapTest, WorkerRebuildsAndMovesEndOnTheLatestLists)
{
    ASSERT_TRUE(floors);
    thread::CWorkerThreadManager worker;
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, float(i), 0}));
        // Rebuilds now run beside the moves made on this thread, so a job may finish its map after
        // a newer move has installed its own.
        worker.Post(new C2DDetectionRebuildJob(&detection, nullptr));
        (void)detection.GetFloorHeight(0, 0);
    }
    ASSERT_TRUE(detection.SetInstancePolygons(Object(0), floors.get(), {0, 100, 0}));
    // Checked while jobs may still be queued, and again once the worker is idle, so a late job
    // cannot bring an older height back. Floats near 100 are about 0.000008 apart, hence the wider
    // tolerance.
    EXPECT_NEAR(detection.GetFloorHeight(0, 0), 100 + kFloorStep, 1e-3f);
    worker.WaitIdle();
    EXPECT_NEAR(detection.GetFloorHeight(0, 0), 100 + kFloorStep, 1e-3f);
    worker.Shutdown();
}

} // namespace
} // namespace sealengine
