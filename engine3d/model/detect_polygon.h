#pragma once
#include <cstdint>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"

// Walkable floor triangles. The y axis is up; the floor map works in the XZ
// plane and takes heights from the triangles' planes.
namespace sealengine {

class CPolyData;
class CPolyFace;
class CPolyMesh;
class CViewPyramid;

// A debug-line end: position and 32-bit ARGB colour.
class CPoint {
public:
    CPoint() = default;
    CPoint(float px, float py, float pz, std::uint32_t c) : x(px), y(py), z(pz), colour(c) {}
    virtual ~CPoint() = default;

    float x = 0, y = 0, z = 0;
    std::uint32_t colour = 0xFFFFFFFFu;
};

class CLine {
public:
    CLine() = default;
    CLine(const CPoint& a, const CPoint& b) : start(a), end(b) {}
    virtual ~CLine() = default;

    CPoint start, end;
};

// One floor triangle with its XZ edge lines, plane and path-search state.
class CDetectPolygon {
public:
    virtual ~CDetectPolygon() = default;

    // Fills vertices, edge lines, plane and centroid; no neighbours, path
    // fields cleared.
    void Build(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2);
    // For a point on the triangle's plane: whether it lies on the triangle.
    bool Contains(const math::Vector3& point) const;
    // Whether (x, z) lies inside the triangle's XZ projection.
    bool ContainsXZ(float x, float z) const;
    // Height of the plane at (x, z).
    float HeightAt(float x, float z) const;
    // usable = some vertex lies inside the pyramid.
    void UpdateVisibility(const CViewPyramid& pyramid);

    math::Vector3 vertices[3] = {};
    CDetectPolygon* neighbours[3] = {}; // across P0P1, P1P2, P2P0; null for a wall
    float edgeLines[3][3] = {};         // A, B, C of each edge's XZ line
    math::Plane plane{0, 0, 0, 0};
    math::Vector3 centroid{0, 0, 0};
    CDetectPolygon* parent = nullptr;
    float cost = 0;
    float estimate = 0;
    bool usable = false;
};

// The floor triangles of one model instance, moved to its position.
class CDetectPolygonList {
public:
    virtual ~CDetectPolygonList() = default;

    // The upward-facing triangles of the meshes named exactly "collision",
    // each corner plus offset. False when a mesh is missing or a corner names
    // no vertex of the data.
    bool Build(const CPolyData& data, const math::Vector3& offset);
    // Drops a wall, a ceiling, a degenerate triangle and one with a
    // coordinate that is no finite number.
    void AddTriangle(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2);

    std::vector<CDetectPolygon> triangles;

private:
    bool AddMesh(const CPolyData& data, const CPolyMesh& mesh, const math::Vector3& offset);
    bool AddFace(const CPolyData& data, const CPolyFace& face, const math::Vector3& offset);
};

} // namespace sealengine
