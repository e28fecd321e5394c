#pragma once
#include <cstdint>
#include <vector>

#include "base/math/matrix_quaternion.h"

namespace sealengine {

class CPolyData;
class CPolyMesh;

// An upward-facing ground triangle, with what the queries need of it.
struct HeightPolygon {
    math::Vector3 corners[3];
    // a·x + b·z + c for the edges P0→P1, P1→P2, P2→P0: 0 or less inside.
    float edges[3][3];
    // Unit normal and d, so that a·x + b·y + c·z + d = 0 on the plane.
    math::Plane plane;
};

// The ground of one model, in its own coordinates: the upward triangles of
// the meshes asking for height detection, bucketed into a uniform X/Z grid.
// Built once with the model, then only read (no lock).
class CHeightDetection {
public:
    static constexpr std::int32_t kDefaultCells = 128;

    CHeightDetection() = default;
    virtual ~CHeightDetection() = default;

    void Clear();
    // Adds the faces of every mesh with the height-detection flag; false on a
    // missing mesh or a corner naming no vertex.
    bool AddPolyData(const CPolyData& data);
    bool AddFace(std::int32_t face, const CPolyMesh& mesh, const CPolyData& data);
    // Keeps the triangle only when it faces up with this corner order (and
    // its corners are finite); true either way.
    bool AddTriangle(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2);
    // Sizes the grid over the kept corners and lists each triangle in every
    // cell its bounding rectangle touches. False only for a grid size below
    // 1 or beyond kMaxCells cells.
    bool BuildGrid();

    // The highest ground under (x, z).
    bool GetHeight(float x, float z, float& height) const;
    // The point of the ground met by the segment with the smallest depth
    // under m (row vectors, the depth taken from columns 2 and 3).
    bool IntersectSegment(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& m,
                          math::Vector3& point) const;
    static bool IsPointInTriangle(const math::Vector3& p, const HeightPolygon& polygon);

    std::int32_t built = 0;
    std::vector<HeightPolygon> polygons;
    std::vector<std::vector<std::int32_t>> cells; // cell (ix, iz) at ix + cellsX × iz
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    std::int32_t cellsX = kDefaultCells, cellsZ = kDefaultCells;

    static constexpr std::int64_t kMaxCells = std::int64_t(1) << 22;

private:
    void FillCells();
    // True when the cells match the grid size and the extent is usable.
    bool Ready() const;
    // The cell of a coordinate, truncated toward zero; -1 below the grid
    // (or NaN), count above it, so no value ever reaches the int conversion
    // out of range.
    static std::int32_t CellOf(float value, float low, float high, std::int32_t count);
};

} // namespace sealengine
