// Path finding over the floor map's triangles (members of CDetectPolygonMap).
#include <algorithm>
#include <cstddef>

#include "engine3d/model/camera.h"
#include "engine3d/model/collision_shape.h"
#include "engine3d/model/detect_polygon_map.h"

namespace sealengine {
namespace {

// Must stay at least twice kCapsuleRadius (0.5 here), or IsBlocked's cell range could miss a wall
// edge still within reach of the walk.
constexpr float kWalkMargin = 0.5f;
constexpr float kCapsuleRadius = 0.25f;

float DistanceSquared(const math::Vector3& a, const math::Vector3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

} // namespace

bool CDetectPolygonMap::IsBlocked(const math::Vector3& a, const math::Vector3& b)
{
    const CellRange range = RangeOf(std::min(a.x, b.x) - kWalkMargin, std::min(a.z, b.z) - kWalkMargin,
                                    std::max(a.x, b.x) + kWalkMargin, std::max(a.z, b.z) + kWalkMargin);
    if (range.Empty())
        return false;
    // Heights are dropped from the walk and the wall edges alike, so only the distance in the XZ
    // plane counts.
    const math::Vector3 walk0{a.x, 0, a.z}, walk1{b.x, 0, b.z};
    // Kept squared to match the distance it is compared with: (0.25 + 0.25)² = 0.25. Exactly 0.25
    // still blocks.
    const float reach = (kCapsuleRadius + kCapsuleRadius) * (kCapsuleRadius + kCapsuleRadius);
    return ForEachWallEdge(range, [&](const math::Vector3& pi, const math::Vector3& pj) {
        float s, t;
        math::Vector3 c1, c2;
        return ClosestPointsSegmentSegment(walk0, walk1, {pi.x, 0, pi.z}, {pj.x, 0, pj.z}, s, t, c1, c2) <= reach;
    });
}

void CDetectPolygonMap::SmoothPath()
{
    smoothPath_.clear();
    if (rawPath_.empty())
        return;
    const std::size_t m = rawPath_.size();
    smoothPath_.push_back(rawPath_[0]);
    // A point is kept only when the straight walk from the last kept point to the one after it is
    // blocked. With raw points A, B, C, D: if A to C is clear, B goes, and A to D then decides on
    // C.
    for (std::size_t i = 1; i + 1 < m; ++i)
        if (IsBlocked(smoothPath_.back(), rawPath_[i + 1]))
            smoothPath_.push_back(rawPath_[i]);
    if (m >= 2)
        smoothPath_.push_back(rawPath_[m - 1]);
}

// On success the raw path is start, the triangles' centroids, goal; on failure both paths stay
// empty.
bool CDetectPolygonMap::FindPath(const math::Vector3& start, const math::Vector3& goal, const CCamera& camera,
                                 const CProjection& projection)
{
    rawPath_.clear();
    smoothPath_.clear();
    CDetectPolygon* s = FindPolygonAt(start.x, start.z);
    CDetectPolygon* g = FindPolygonAt(goal.x, goal.z);
    if (!s || !g)
        return false;
    const CViewPyramid pyramid(camera, projection);
    for (CDetectPolygon& t : triangles_)
        t.UpdateVisibility(pyramid);

    // Holds only for pointers into triangles_, so neighbours must point there too.
    auto index = [this](const CDetectPolygon* t) { return static_cast<std::size_t>(t - triangles_.data()); };
    std::vector<char> inOpen(triangles_.size(), 0), inClosed(triangles_.size(), 0);
    std::vector<CDetectPolygon*> open;
    s->cost = 0;
    s->parent = nullptr;
    s->estimate = DistanceSquared(g->centroid, s->centroid);
    open.push_back(s);
    inOpen[index(s)] = 1;

    const std::size_t limit = kExpansionsPerTriangle * triangles_.size() + 1;
    for (std::size_t expansions = 0; expansions < limit; ++expansions) {
        std::size_t chosen = open.size();
        for (std::size_t i = 0; i < open.size(); ++i) {
            const CDetectPolygon* t = open[i];
            if (!t->usable)
                continue;
            // On a tie the triangle opened earlier wins.
            if (chosen == open.size() || t->cost + t->estimate < open[chosen]->cost + open[chosen]->estimate)
                chosen = i;
        }
        // No usable triangle is open; an unusable start triangle ends here at once.
        if (chosen == open.size())
            return false;
        CDetectPolygon* n = open[chosen];
        // Tested when chosen, not when first reached, so a cheaper route can still replace the
        // goal's parent.
        if (n == g) {
            std::vector<math::Vector3> chain;
            // Walks from goal to start, hence the reversed insert below; the size bound ends it
            // even if parents form a loop.
            for (const CDetectPolygon* t = g; t && chain.size() <= triangles_.size(); t = t->parent)
                chain.push_back(t->centroid);
            rawPath_.push_back(start);
            rawPath_.insert(rawPath_.end(), chain.rbegin(), chain.rend());
            rawPath_.push_back(goal);
            SmoothPath();
            return true;
        }
        for (CDetectPolygon* u : n->neighbours) {
            if (!u)
                continue;
            // Steps add squared lengths: centroids 3 apart after a cost of 4 give 13.
            const float c = DistanceSquared(u->centroid, n->centroid) + n->cost;
            const std::size_t k = index(u);
            // The flags come first because an unvisited triangle's cost is left from an earlier
            // search.
            if ((!inOpen[k] && !inClosed[k]) || c < u->cost) {
                u->cost = c;
                u->parent = n;
                u->estimate = DistanceSquared(g->centroid, u->centroid);
                // A cheaper route reopens a closed triangle, so expansions need the limit above.
                inClosed[k] = 0;
                if (!inOpen[k]) {
                    open.push_back(u);
                    inOpen[k] = 1;
                }
            }
        }
        // The index is still right, as neighbours were only appended.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(chosen));
        inOpen[index(n)] = 0;
        inClosed[index(n)] = 1;
        if (open.empty())
            return false;
    }
    return false;
}

} // namespace sealengine
