/*
 * Turns the collision meshes of polygon data into floor triangles and gives each one the geometry
 * for point tests. The list walks meshes, faces and corners, offsets the corners and keeps only
 * upward-facing triangles. Each triangle's plane and edge lines are computed once when it is
 * built, and the XZ inside test and the height formula rely on that upward facing.
 */
#include "engine3d/model/detect_polygon.h"

#include <cmath>

#include "engine3d/model/camera.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"

namespace sealengine {
namespace {

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Finite(const math::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

void CDetectPolygon::Build(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2)
{
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    for (int i = 0; i < 3; ++i) {
        const math::Vector3& a = vertices[i];
        const math::Vector3& b = vertices[(i + 1) % 3];
        // A*x + B*z + C is zero on the edge and, for an upward-facing triangle, negative on the
        // inner side. Corners (0,0,0), (0,0,1), (1,0,0) give -x for the first edge and x + z - 1
        // for the second; at x = z = 0.25 these are -0.25 and -0.5.
        edgeLines[i][0] = a.z - b.z;
        edgeLines[i][1] = b.x - a.x;
        edgeLines[i][2] = b.z * a.x - a.z * b.x;
        neighbours[i] = nullptr;
    }
    math::Vector3 normal = Cross(Sub(p1, p0), Sub(p2, p1));
    math::NormalizeVector3(normal);
    // d makes a*x + b*y + c*z + d zero at p0 and so on the whole triangle; HeightAt solves this
    // for y.
    plane = {normal.x, normal.y, normal.z, -Dot(normal, p0)};
    constexpr float kThird = 0.33333334f;
    centroid = {(p0.x + p1.x + p2.x) * kThird, (p0.y + p1.y + p2.y) * kThird, (p0.z + p1.z + p2.z) * kThird};
    parent = nullptr;
    cost = 0;
    estimate = 0;
    usable = false;
}

bool CDetectPolygon::Contains(const math::Vector3& point) const
{
    // Seen along the normal, every edge must turn the same way round the point; zero passes, so
    // points on an edge belong to the triangle.
    const math::Vector3 n{plane.a, plane.b, plane.c};
    for (int i = 0; i < 3; ++i) {
        const math::Vector3 a = Sub(vertices[i], point);
        const math::Vector3 b = Sub(vertices[(i + 1) % 3], point);
        if (Dot(n, Cross(a, b)) < 0)
            return false;
    }
    return true;
}

bool CDetectPolygon::ContainsXZ(float x, float z) const
{
    // The negated comparison also refuses a coordinate that is no number.
    for (const auto& line : edgeLines)
        if (!(line[0] * x + line[1] * z + line[2] <= 0))
            return false;
    return true;
}

// Needs a plane.b other than 0, which AddTriangle ensures for the triangles it keeps.
float CDetectPolygon::HeightAt(float x, float z) const { return (-plane.a * x - plane.c * z - plane.d) / plane.b; }

void CDetectPolygon::UpdateVisibility(const CViewPyramid& pyramid)
{
    usable = pyramid.Contains(vertices[0]) || pyramid.Contains(vertices[1]) || pyramid.Contains(vertices[2]);
}

bool CDetectPolygonList::Build(const CPolyData& data, const math::Vector3& offset)
{
    // Triangles added before a failure stay in the list, so a caller that gets false has to
    // discard it.
    triangles.clear();
    for (const CPolyMesh* mesh : data.meshes) {
        if (!mesh)
            return false;
        if (mesh->name != "collision")
            continue;
        if (!AddMesh(data, *mesh, offset))
            return false;
    }
    return true;
}

bool CDetectPolygonList::AddMesh(const CPolyData& data, const CPolyMesh& mesh, const math::Vector3& offset)
{
    for (const CPolyFace& face : mesh.faces)
        if (!AddFace(data, face, offset))
            return false;
    return true;
}

bool CDetectPolygonList::AddFace(const CPolyData& data, const CPolyFace& face, const math::Vector3& offset)
{
    math::Vector3 p[3];
    for (int k = 0; k < 3; ++k) {
        const std::int32_t index = face.corners[k].vertexIndex;
        if (index < 0 || static_cast<std::size_t>(index) >= data.vertices.size())
            return false;
        const float* position = data.vertices[static_cast<std::size_t>(index)].position;
        p[k] = {position[0] + offset.x, position[1] + offset.y, position[2] + offset.z};
    }
    AddTriangle(p[0], p[1], p[2]);
    return true;
}

void CDetectPolygonList::AddTriangle(const math::Vector3& p0, const math::Vector3& p1, const math::Vector3& p2)
{
    // A coordinate that is no number would slip past the facing test and
    // reach the map's cell arithmetic.
    if (!Finite(p0) || !Finite(p1) || !Finite(p2))
        return;
    const math::Vector3 n = Cross(Sub(p1, p0), Sub(p2, p1));
    const float length = std::sqrt(Dot(n, n));
    // A degenerate triangle has length 0, and 0 / 0 is no number; the negated test drops it
    // together with walls (n.y of 0) and ceilings (n.y below 0).
    if (!(n.y / length > 0))
        return;
    CDetectPolygon& triangle = triangles.emplace_back();
    triangle.Build(p0, p1, p2);
    // Products of huge coordinates overflow: a normal that is no number
    // would give the plane no height.
    if (!(triangle.plane.b > 0) || !std::isfinite(triangle.plane.d))
        triangles.pop_back();
}

} // namespace sealengine
