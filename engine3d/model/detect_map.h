#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/math/vector_math.h"
#include "base/thread/critical_section.h"
#include "engine3d/foundation/load_job.h"
#include "engine3d/model/detect_polygon_map.h"

namespace sealengine {

class CInstance;
class CPolyData;

// The walkable-floor map of one scene: one floor list per scene object with
// a collision mesh, merged into one polygon map whenever a list changes.
// The list lock guards the lists, the map lock the map and every query on
// it; the two are never held together.
class C2DDetection {
public:
    static constexpr int kGridSize = 128;

    C2DDetection() = default;
    virtual ~C2DDetection();
    C2DDetection(const C2DDetection&) = delete;
    C2DDetection& operator=(const C2DDetection&) = delete;

    // Replaces the object's list with the floors of its polygon data placed
    // at position, then rebuilds the map. True without polygon data; false
    // (nothing changed) when the list cannot be built. The object reads its
    // polygon data and position under its own lock and calls this.
    bool SetInstancePolygons(const CInstance* object, const CPolyData* data, const math::Vector3& position);
    // Forgets the object's list; the map keeps it until the next rebuild.
    void RemoveInstance(const CInstance* object);
    // Builds a map from the current lists and installs it, unless a map
    // built from later lists is installed already.
    void Rebuild();
    void Clear();

    // Where a move of a circle of the radius from from to to ends, on the
    // floor; from itself without a map.
    math::Vector3 ResolveMove(const math::Vector3& from, const math::Vector3& to, float radius);
    // 0 without a map.
    float GetFloorHeight(float x, float z);
    bool FindPath(const math::Vector3& start, const math::Vector3& goal, const CCamera& camera,
                  const CProjection& projection);
    std::vector<math::Vector3> GetPathPoints();
    std::vector<math::Vector3> GetSmoothedPathPoints();
    bool IntersectSegment(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& matrix,
                          math::Vector3& out);
    bool GetDebugLines(std::vector<CLine>& lines);

    // Rebuild's two steps, apart so that a test can interleave two rebuilds.
    // The build takes a number under the list lock; the install keeps the
    // map only when its number is above the installed one's.
    std::unique_ptr<CDetectPolygonMap> BuildMap(std::uint64_t& generation);
    void InstallMap(std::unique_ptr<CDetectPolygonMap> map, std::uint64_t generation);

private:
    thread::CCriticalSection listLock_;
    thread::CCriticalSection mapLock_;
    std::map<const CInstance*, std::unique_ptr<CDetectPolygonList>> lists_; // under listLock_
    std::unique_ptr<CDetectPolygonMap> map_;                                // under mapLock_
    std::uint64_t builtGeneration_ = 0;                                     // under listLock_
    std::uint64_t installedGeneration_ = 0;                                 // under mapLock_
};

// The worker job that rebuilds a scene's map after an object released its
// polygon data. It holds a plain pointer: the owner waits for the worker to
// go idle before the 2D detection goes away.
class C2DDetectionRebuildJob : public CLoadJob {
public:
    C2DDetectionRebuildJob(C2DDetection* detection, std::atomic<std::uint8_t>* pending)
        : CLoadJob(pending),
          detection_(detection)
    {}

protected:
    void Body() override { detection_->Rebuild(); }

private:
    C2DDetection* detection_;
};

} // namespace sealengine
