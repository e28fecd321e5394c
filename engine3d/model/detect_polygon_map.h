#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"
#include "engine3d/model/detect_polygon.h"

namespace sealengine {

class CCamera;
class CProjection;

// The floor triangles of every instance of a scene in one map: a uniform
// grid over the XZ plane, triangles linked across shared edges, and the
// floor, wall, pick and path queries. A wall is an edge no other triangle
// shares. The map has no lock of its own (the 2D detection holds one).
class CDetectPolygonMap {
public:
    // An inclusive range of cells; empty when nothing lies on the map.
    struct CellRange {
        int col0 = 0, row0 = 0, col1 = -1, row1 = -1;
        bool Empty() const { return col0 > col1 || row0 > row1; }
    };

    static constexpr int kMaxGridSize = 1024;

    // cols and rows are held to 1 ... kMaxGridSize.
    explicit CDetectPolygonMap(int cols = 128, int rows = 128);
    virtual ~CDetectPolygonMap() = default;
    CDetectPolygonMap(const CDetectPolygonMap&) = delete;
    CDetectPolygonMap& operator=(const CDetectPolygonMap&) = delete;

    bool Build(const std::vector<const CDetectPolygonList*>& lists);

    // The highest floor at (x, z); 0 off the map or where no triangle is.
    float GetFloorHeight(float x, float z) const;
    // The first triangle of the point's cell that covers (x, z), or null.
    CDetectPolygon* FindPolygonAt(float x, float z);
    // Writes where a move of a circle of radius r from from to to stops
    // into out when it crosses a wall (y 0); out is untouched otherwise.
    void HitWall(const math::Vector3& from, const math::Vector3& to, float r, math::Vector3& out);
    // Keeps p at least r from every wall edge and corner near it (y 0).
    void PushOutOfWalls(math::Vector3& p, float r);
    // The hit of the segment with the floor nearest to the viewer of m.
    bool Pick(const math::Vector3& start, const math::Vector3& end, const math::Matrix4& m, math::Vector3& out);
    // Appends one line per triangle edge: dark red linked, cyan walls.
    bool GetDebugLines(std::vector<CLine>& lines) const;

    // A walking path over triangles seen from the camera: fills the raw and
    // the smooth path.
    bool FindPath(const math::Vector3& start, const math::Vector3& goal, const CCamera& camera,
                  const CProjection& projection);
    void SmoothPath();
    // Whether the straight walk from a to b passes within 0.5 of a wall.
    bool IsBlocked(const math::Vector3& a, const math::Vector3& b);

    // Cell of a point and cell range of a rectangle; out-of-range, huge and
    // NaN coordinates give cells off the map, never an undefined conversion.
    void CellOf(float x, float z, int& col, int& row) const;
    CellRange RangeOf(float x0, float z0, float x1, float z1) const;
    // The triangles registered in the cells, each once, in array order.
    std::vector<CDetectPolygon*> CollectPolygons(const CellRange& range);
    // Calls visit(from, to) for each wall edge (an edge without a neighbour)
    // of the triangles in the cells, until visit answers true; answers that.
    template <class Visit>
    bool ForEachWallEdge(const CellRange& range, Visit visit)
    {
        for (const CDetectPolygon* polygon : CollectPolygons(range))
            for (int i = 0; i < 3; ++i)
                if (!polygon->neighbours[i] && visit(polygon->vertices[i], polygon->vertices[(i + 1) % 3]))
                    return true;
        return false;
    }

    const std::vector<CDetectPolygon>& Triangles() const { return triangles_; }
    const std::vector<math::Vector3>& RawPath() const { return rawPath_; }
    const std::vector<math::Vector3>& SmoothedPath() const { return smoothPath_; }
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }

private:
    // Searches stop after this many expansions per triangle: reopened
    // triangles could otherwise keep a search on a large map going for long.
    static constexpr std::size_t kExpansionsPerTriangle = 8;

    void RegisterPolygons();
    void ClearNeighbours();
    void LinkNeighbours();
    // The cells whose sides the segment's XZ projection crosses, and the
    // cells of its end points.
    std::vector<CDetectPolygon*> CollectCrossedPolygons(const math::Vector3& start, const math::Vector3& end);
    // Continuous cell coordinate along one axis; finite for any input.
    double CellCoordinate(float value, float minimum, float maximum, int count) const;
    static int CellIndex(double coordinate, int count);
    // The triangles of the point's cell; none off the map.
    std::span<CDetectPolygon* const> CellAt(float x, float z) const;
    std::span<CDetectPolygon* const> Cell(int col, int row) const;

    std::vector<CDetectPolygon> triangles_;
    // Cell i holds cellItems_[cellStart_[i] ... cellStart_[i + 1]), in
    // registration order: one block for all cells, not one per cell.
    std::vector<std::size_t> cellStart_;
    std::vector<CDetectPolygon*> cellItems_;
    std::vector<CellRange> registered_; // each triangle's cells
    float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0;
    int cols_;
    int rows_;
    std::vector<math::Vector3> rawPath_;
    std::vector<math::Vector3> smoothPath_;
};

} // namespace sealengine
