/*
 * Keeps one floor list per scene object and answers movement, height, path and picking queries
 * from a single map merged out of those lists. Changes go to the lists first; a map is then built
 * from them under the list lock and swapped in under the map lock, so queries are not held up by a
 * build. Generation numbers settle which of several overlapping rebuilds wins.
 */
#include "engine3d/model/detect_map.h"

#include <utility>

#include "engine3d/model/detect_polygon.h"

namespace sealengine {

C2DDetection::~C2DDetection() = default;

bool C2DDetection::SetInstancePolygons(const CInstance* object, const CPolyData* data, const math::Vector3& position)
{
    if (!data)
        return true;
    // Built before any lock is taken, so a failed build leaves the old list and map as they were.
    auto list = std::make_unique<CDetectPolygonList>();
    if (!list->Build(*data, position))
        return false;
    {
        thread::CCriticalLock lock(listLock_);
        lists_[object] = std::move(list);
    }
    Rebuild();
    return true;
}

void C2DDetection::RemoveInstance(const CInstance* object)
{
    thread::CCriticalLock lock(listLock_);
    lists_.erase(object);
}

std::unique_ptr<CDetectPolygonMap> C2DDetection::BuildMap(std::uint64_t& generation)
{
    thread::CCriticalLock lock(listLock_);
    // Numbered under the same lock that guards reading the lists, so the number tells how recent
    // their content is. The map copies the triangles, so lists may be replaced or erased once this
    // returns.
    generation = ++builtGeneration_;
    std::vector<const CDetectPolygonList*> lists;
    lists.reserve(lists_.size());
    for (const auto& entry : lists_)
        lists.push_back(entry.second.get());
    auto map = std::make_unique<CDetectPolygonMap>(kGridSize, kGridSize);
    map->Build(lists);
    return map;
}

void C2DDetection::InstallMap(std::unique_ptr<CDetectPolygonMap> map, std::uint64_t generation)
{
    // Declared outside the locked scope, so the replaced map is destroyed after the lock is
    // released and queries do not wait for that.
    std::unique_ptr<CDetectPolygonMap> old;
    {
        thread::CCriticalLock lock(mapLock_);
        // Builds are numbered in the order they read the lists, so a lower
        // number is a map of older lists, however late it comes.
        if (generation <= installedGeneration_)
            return;
        installedGeneration_ = generation;
        old = std::exchange(map_, std::move(map));
    }
}

void C2DDetection::Rebuild()
{
    std::uint64_t generation = 0;
    auto map = BuildMap(generation);
    InstallMap(std::move(map), generation);
}

void C2DDetection::Clear()
{
    // The lists go first and take a number, so that a build from the old
    // lists still running cannot install its map after the clear.
    std::uint64_t generation = 0;
    {
        thread::CCriticalLock lock(listLock_);
        lists_.clear();
        generation = ++builtGeneration_;
    }
    thread::CCriticalLock lock(mapLock_);
    map_.reset();
    // With build 4 still running, Clear takes number 5 and records it here; InstallMap then turns
    // 4 away and accepts 6.
    if (generation > installedGeneration_)
        installedGeneration_ = generation;
}

math::Vector3 C2DDetection::ResolveMove(const math::Vector3& from, const math::Vector3& to, float radius)
{
    thread::CCriticalLock lock(mapLock_);
    if (!map_)
        return from;
    // HitWall writes only on a hit, so the target is preset. Stopping at one wall can leave the
    // circle overlapping another, hence the push afterwards; both steps may set y to 0, so the
    // floor height comes last.
    math::Vector3 result = to;
    map_->HitWall(from, to, radius, result);
    map_->PushOutOfWalls(result, radius);
    result.y = map_->GetFloorHeight(result.x, result.z);
    return result;
}

float C2DDetection::GetFloorHeight(float x, float z)
{
    thread::CCriticalLock lock(mapLock_);
    return map_ ? map_->GetFloorHeight(x, z) : 0.0f;
}

bool C2DDetection::FindPath(const math::Vector3& start, const math::Vector3& goal, const CCamera& camera,
                            const CProjection& projection)
{
    thread::CCriticalLock lock(mapLock_);
    return map_ && map_->FindPath(start, goal, camera, projection);
}

std::vector<math::Vector3> C2DDetection::GetPathPoints()
{
    thread::CCriticalLock lock(mapLock_);
    return map_ ? map_->RawPath() : std::vector<math::Vector3>{};
}

std::vector<math::Vector3> C2DDetection::GetSmoothedPathPoints()
{
    thread::CCriticalLock lock(mapLock_);
    return map_ ? map_->SmoothedPath() : std::vector<math::Vector3>{};
}

bool C2DDetection::IntersectSegment(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& matrix,
                                    math::Vector3& out)
{
    thread::CCriticalLock lock(mapLock_);
    return map_ && map_->Pick(start, end, matrix, out);
}

bool C2DDetection::GetDebugLines(std::vector<CLine>& lines)
{
    thread::CCriticalLock lock(mapLock_);
    return map_ ? map_->GetDebugLines(lines) : true;
}

} // namespace sealengine
